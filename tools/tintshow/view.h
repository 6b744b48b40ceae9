// view.h: what tintshow shows and how keys move it. Entry points: ScrollTop
// (the key table), DrawScreen (one whole screen into a CellTarget),
// AppendAnsiLine (one line as coloured ANSI text, for output that is not a
// terminal) and LineSpans (a line's chain in a region list).
#ifndef TINTREL_TINTSHOW_VIEW_H
#define TINTREL_TINTSHOW_VIEW_H

#include <string>

#include "tintrel.h"

namespace tintshow {

// The cell operations drawing needs, in the console's terms: a run of count
// cells from (column, row) on.
class CellTarget {
 public:
  virtual ~CellTarget() = default;
  virtual void FillAttribute(unsigned char attribute, int count, int column, int row) = 0;
  virtual void FillCharacter(char character, int count, int column, int row) = 0;
  virtual void WriteText(const char* text, int count, int column, int row) = 0;
};

// The text on show: its lines, their spans as the engine left them (not
// finished: in the order they were made, overlaps included), and the file
// type's colour for every cell no span colours.
struct ShownText {
  GetLineProc lines;           // line n's text and length; null past the end
  int lineCount;               // lines of the text, at least 1
  const RegionList* regions;   // spans of the lines, or null for none
  unsigned char color;         // ColorByte of plain text
};

// The first span of line in regions, or null when it has none or lies
// outside the list.
const ColorRegion* LineSpans(const RegionList* regions, int line);

// The top line after key: Page Up and Down move by a screen, End and Home go
// to the ends, Up and Down move by a line, within [0, count - height] (and
// never below 0); any other key leaves it. *leave is set for Escape.
int ScrollTop(int key, int top, int height, int count, bool* leave);

// Draws the height x width screen with line top in row 0. For each row: the
// file type's colour and blanks over the whole row, then each span of the
// line in list order (a later one over an earlier one; cells past the row's
// end are not coloured), then the line's first min(width, length) bytes.
// Rows past the last line stay blank.
void DrawScreen(CellTarget* target, const ShownText& text, int top, int width, int height);

// Appends line as the view draws it, over its own length: each byte's glyph
// (AppendCellGlyph) in its cell's colour, an SGR sequence wherever the
// colour changes, then a reset and a line feed.
void AppendAnsiLine(std::string* out, const ShownText& text, int line);

}  // namespace tintshow

#endif  // TINTREL_TINTSHOW_VIEW_H
