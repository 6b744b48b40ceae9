// view.h: what tintshow shows and how keys move it. Entry points: ScrollTop
// (the paging table), ActOnKey (every key of the viewer: paging, search,
// go-to-line, sideways scroll, line numbers), ClampToScreen (after a
// resize), DrawScreen (one whole screen into a CellTarget), LayOutLine (a
// line's bytes as cells) and LineSpans (a line's chain in a region list).
#ifndef TINTREL_TINTSHOW_VIEW_H
#define TINTREL_TINTSHOW_VIEW_H

#include <string>
#include <vector>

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
  // One character of UTF-8 text in cells cells (1, or 2 for a wide one).
  virtual void WriteCharacter(char32_t character, int cells, int column, int row) = 0;
};

// Where the spans of a line come from when they are made on demand: before
// drawing, the view asks for the lines of the screen (and may show a note
// first when that takes long, see NeedsLongWork).
class SpanSource {
 public:
  virtual ~SpanSource() = default;
  // Makes the spans of lines [first, first + count) ready.
  virtual void Prepare(int first, int count) = 0;
  // True when Prepare(first, count) has much to do (a note is worth showing).
  virtual bool NeedsLongWork(int first, int count) const = 0;
  // The first span of line (after Prepare), or null.
  virtual const ColorRegion* Spans(int line) const = 0;
};

// The text on show: its lines, their spans as the engine left them (not
// finished: in the order they were made, overlaps included), and the file
// type's colour for every cell no span colours. The spans come from
// regions, or from source when it is not null.
struct ShownText {
  GetLineProc lines;           // line n's text and length; null past the end
  int lineCount;               // lines of the text, at least 1
  const RegionList* regions;   // spans of the lines, or null for none
  unsigned char color;         // ColorByte of plain text
  SpanSource* source = nullptr;  // spans made on demand, instead of regions
};

// How lines are turned into cells.
struct DrawOptions {
  bool utf8 = false;  // valid UTF-8 sequences drawn as their characters (wcwidth cells)
  int tabs = 0;       // tab stops every tabs cells; 0: a tab is one cell, its console glyph
  // Cells of a character (as platform::CharacterCells, which it is when null).
  int (*characterCells)(char32_t) = nullptr;
};

// One glyph of a laid-out line: the bytes it stands for and the cells it
// takes. Invariant: glyphs of a line are in byte order, without gaps, and
// their cells follow each other without gaps.
struct Glyph {
  int byte;        // first byte of the line it stands for
  int bytes;       // how many bytes (1, or the length of a UTF-8 sequence)
  int cell;        // first cell
  int cells;       // cells it takes (2 for a wide character, up to the stop for a tab)
  char32_t code;   // the byte (drawn as its console glyph) or the character
  bool character;  // code is a character of UTF-8 text, not a byte
  bool blank;      // drawn as blanks (an expanded tab)
};

// Lays out text[0, length): bytes one cell each (the console's glyph), or
// with options.utf8 each valid sequence of a printable character as that
// character (a zero-width one joins the glyph before it), and tabs expanded
// with options.tabs. Stops after the glyph that reaches maxCells, so a
// screen never lays out more of a long line than it can show. Answers the
// cells laid out (the line's width when it fits). glyphs may be null when
// only the width is wanted.
int LayOutLine(const char* text, int length, const DrawOptions& options, std::vector<Glyph>* glyphs,
               int maxCells = 0x7fffffff);

// The first span of line in regions, or null when it has none or lies
// outside the list.
const ColorRegion* LineSpans(const RegionList* regions, int line);

// The top line after key: Page Up and Down move by a screen, End and Home go
// to the ends, Up and Down move by a line, within [0, count - height] (and
// never below 0; Page Down and Down never move a top line that lies past
// count - height upwards); any other key leaves it. *leave is set for
// Escape.
int ScrollTop(int key, int top, int height, int count, bool* leave);

// A match of a search: bytes [start, end) of line. line < 0: none.
struct Match {
  int line = -1;
  int start = 0;
  int end = 0;
};

// Everything the keys change. Invariant: 0 <= top < lineCount, left >= 0
// and a multiple of the sideways step.
struct ViewState {
  int top = 0;                // the line in row 0
  int left = 0;               // the first cell of the lines shown (sideways scroll)
  bool numbers = false;       // the line-number column is shown
  Match match;                // the last match found, in reverse colours
  std::string note;           // shown on the last row until the next key
  char prompt = 0;            // '/' or '?' while a search is typed, else 0
  std::string typed;          // the text typed into the prompt
  std::string search;         // the last search's text; empty before the first
  bool backward = false;      // the last search went backward ('?')
  std::string count;          // digits typed before g or Enter
};

// A key as the console reports it.
struct Key {
  int code = 0;        // virtual-key code
  char character = 0;  // the byte it types, or 0
};

// Cells the sideways scroll moves by.
inline constexpr int kSidewaysStep = 8;

// Acts on key in a width x height screen. False when the key leaves the
// viewer (q, Q, Escape outside the prompt).
bool ActOnKey(ViewState* view, const Key& key, const ShownText& text, const DrawOptions& options,
              int width, int height);

// After the screen took a new size: the top line back inside
// [0, max(count - height, 0)].
void ClampToScreen(ViewState* view, const ShownText& text, int height);

// The width of the line-number column for count lines: the digits of count
// and one blank.
int NumberColumnWidth(int count);

// Draws the height x width screen of view into target. For each row: the
// file type's colour and blanks over the whole row; the line number when
// view.numbers; then, of line top + row laid out as LayOutLine does, the
// cells from view.left on: the colour of each span in list order (a later
// one over an earlier one, each covering the cells of the bytes it covers;
// cells past the row's end are not coloured), the match in reverse colours,
// then the glyphs. Rows past the last line stay blank; while a note or the
// prompt is shown, the last row shows it instead.
void DrawScreen(CellTarget* target, const ShownText& text, const ViewState& view,
                const DrawOptions& options, int width, int height);

// Draws note alone on row (the last row's note, drawn before a long wait).
void DrawNote(CellTarget* target, const ShownText& text, const DrawOptions& options,
              const std::string& note, int width, int row);

// The same with only the top line set: the drawing of the plain viewer.
void DrawScreen(CellTarget* target, const ShownText& text, int top, int width, int height);

}  // namespace tintshow

#endif  // TINTREL_TINTSHOW_VIEW_H
