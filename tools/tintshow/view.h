// view.h: what tintshow shows and how keys move it. Entry points: ScrollTop
// (the paging table), ActOnKey (every key of the viewer: paging, search,
// go-to-line, percent, marks, sideways scroll, wrapping, line numbers, help,
// the next and previous file), ClampToScreen (after a resize), DrawScreen
// (one whole screen into a CellTarget), LayOutLine (a line's bytes as
// cells), LineSpans (a line's chain in a region list), LineMatcher and
// PlainMatcher (what a search looks for), kKeyHelp (the keys, for the help
// screen and --help).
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
  // A combining mark shown with the character last written at (column, row).
  virtual void AddMark(char32_t mark, int column, int row) {
    (void)mark;
    (void)column;
    (void)row;
  }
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
  std::string name{};          // the file's name on the status line
  int fileNumber = 1;          // which of the files named it is, from 1
  int fileCount = 1;           // how many files were named
};

// How lines are turned into cells.
struct DrawOptions {
  bool utf8 = false;  // valid UTF-8 sequences drawn as their characters (wcwidth cells)
  int tabs = 0;       // tab stops every tabs cells; 0: a tab is one cell, its console glyph
                      // (the viewer's own default is kDefaultTabs)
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
  bool blank;      // drawn as blanks (an expanded tab), or nothing (cells 0)
  bool shown = false;  // drawn as its code in reverse video: "<FF>" for a byte,
                       // "<U+0085>" for a character that has no glyph
};

// Tab stops of the viewer when none are asked for.
inline constexpr int kDefaultTabs = 8;

// Lays out text[0, length): bytes one cell each (the console's glyph), or
// with options.utf8 each valid sequence of a printable character as that
// character, a combining mark in the glyph before it, an invisible
// character (platform::IsInvisibleCharacter) in the glyph before it or in
// a glyph of no cells, and each byte that is no valid UTF-8 (and each
// character that has no glyph) shown as its code in reverse video; tabs
// expanded with options.tabs. Stops after the glyph that reaches maxCells,
// so a screen never lays out more of a long line than it can show. Answers
// the cells laid out (the line's width when it fits). glyphs may be null
// when only the width is wanted.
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

// What a search looks for in a line.
class LineMatcher {
 public:
  virtual ~LineMatcher() = default;
  // Takes text as what to look for from now on; false with *error (one
  // line) when it cannot be, and the last one is kept.
  virtual bool SetPattern(const std::string& text, std::string* error) = 0;
  // The first match in line[0, length) that starts at or after byte from:
  // true with [*start, *end).
  virtual bool Find(const char* line, int length, int from, int* start, int* end) = 0;
};

// Looks for the text as it is; in any case when it has no capital letter.
class PlainMatcher : public LineMatcher {
 public:
  bool SetPattern(const std::string& text, std::string* error) override;
  bool Find(const char* line, int length, int from, int* start, int* end) override;

 private:
  std::string needle_;  // folded to lower case when caseless_
  bool caseless_ = false;
};

// A place in the text: a line and, when lines are wrapped, which of its
// screen rows.
struct Position {
  int line = 0;
  int row = 0;
};

// Everything the keys change. Invariant: 0 <= top < lineCount, 0 <= topRow
// < rows of line top (0 unless wrapping), left >= 0 (0 when wrapping).
struct ViewState {
  int top = 0;                // the line in row 0
  int topRow = 0;             // with wrap: which of the top line's rows is in row 0
  int left = 0;               // the first cell of the lines shown (sideways scroll)
  bool numbers = false;       // the line-number column is shown
  bool wrap = false;          // long lines go on in the rows below instead of being cut
  int shift = 0;              // cells Left and Right move by; 0: half the text's width
  bool statusLine = false;    // the last row shows the status line, not text
  bool help = false;          // the help screen is shown instead of the text
  int helpTop = 0;            // the line of the help screen in row 0
  Match match;                // the last match found, in reverse colours
  std::string note;           // shown on the last row until the next key
  char prompt = 0;            // '/' or '?' while a search is typed, else 0
  std::string typed;          // the text typed into the prompt
  std::string search;         // the last search's text; empty before the first
  bool backward = false;      // the last search went backward ('?')
  std::string count;          // digits typed before a key that takes a count
  char pending = 0;           // m, ' or : typed: the next key completes it
  Position marks[26];         // the marks a to z
  bool marked[26] = {};       // which of them are set
  int switchFile = 0;         // set with a false ActOnKey: +1 next file (:n), -1 previous (:p)
  LineMatcher* matcher = nullptr;  // what a search looks for; null: plain text
};

// A key as the console reports it.
struct Key {
  int code = 0;        // virtual-key code
  char character = 0;  // the byte it types, or 0
};

// The keys of the viewer, one per line, for the help screen and --help.
extern const char kKeyHelp[];

// Acts on key in a width x height screen. False when the key leaves the
// viewer (q, Q, Escape outside the prompt), or this file for another
// (view->switchFile, :n and :p).
bool ActOnKey(ViewState* view, const Key& key, const ShownText& text, const DrawOptions& options,
              int width, int height);

// After the screen took a new size: the top line back inside
// [0, max(count - rows, 0)] (with wrap: no further down than where the
// last row of the text is on the last row of the screen).
void ClampToScreen(ViewState* view, const ShownText& text, const DrawOptions& options, int width,
                   int height);

// The rows of a height rows screen that show text: all but the status line.
int TextRows(const ViewState& view, int height);

// True when every line of the text fits the text rows of a width x height
// screen (for -F).
bool FitsOneScreen(const ViewState& view, const ShownText& text, const DrawOptions& options,
                   int width, int height);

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
