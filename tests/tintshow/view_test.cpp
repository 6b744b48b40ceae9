// view_test.cpp: tintshow's key table, its drawing into a grid that acts as
// a console screen buffer, and its ANSI lines; on every build.
#include "tools/tintshow/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace tp = platform;
using tintshow::ShownText;

namespace {

// A screen buffer with the console's rules: a run goes on into the next row
// and stops at the buffer's end; every byte is one cell. A character of
// UTF-8 text is its UTF-8 in its first cell; the second cell of a wide one
// is empty, so a row reads as the text.
class Grid : public tintshow::CellTarget {
 public:
  Grid(int width, int height)
      : width_(width), chars_(size_t(width * height), "#"), attrs_(size_t(width * height), 0xee) {}
  void FillAttribute(unsigned char attribute, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(attrs_.size()); ++i, ++n) {
      attrs_[size_t(i)] = attribute;
    }
  }
  void FillCharacter(char character, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(chars_.size()); ++i, ++n) {
      chars_[size_t(i)] = std::string(1, character);
    }
  }
  void WriteText(const char* text, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(chars_.size()); ++i, ++n) {
      chars_[size_t(i)] = std::string(1, text[n]);
    }
  }
  void WriteCharacter(char32_t character, int cells, int column, int row) override {
    std::string utf8;
    tp::AppendCharacterUtf8(&utf8, character);
    chars_[size_t(Index(column, row))] = utf8;
    if (cells == 2) chars_[size_t(Index(column, row) + 1)] = "";
  }
  void AddMark(char32_t mark, int column, int row) override {
    tp::AppendCharacterUtf8(&chars_[size_t(Index(column, row))], mark);
  }
  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < width_; ++c) out += chars_[size_t(row * width_ + c)];
    return out;
  }
  // The attributes of a row, one hex digit pair per cell.
  std::string Colors(int row) const {
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (int c = 0; c < width_; ++c) {
      unsigned char a = attrs_[size_t(row * width_ + c)];
      out += digits[a >> 4];
      out += digits[a & 15];
      out += ' ';
    }
    out.pop_back();
    return out;
  }

 private:
  int Index(int column, int row) const { return row * width_ + column; }
  int width_;
  std::vector<std::string> chars_;
  std::vector<unsigned char> attrs_;
};

// Lines and spans for the view, built by hand in the engine's layout.
std::vector<std::string> g_lines;
const char* TINTREL_CALL TestLine(int line, int* length) {
  if (line < 0 || line >= int(g_lines.size())) return nullptr;
  *length = int(g_lines[size_t(line)].size());
  return g_lines[size_t(line)].data();
}

class Spans {
 public:
  explicit Spans(int lines) : records_(size_t(lines) + 1) {
    records_[0].count = lines;
    spans_.reserve(64);
  }
  // Appends [start, end) in colour to line.
  Spans& Add(int line, int start, int end, int color) {
    spans_.push_back(ColorRegion{color, start, end, nullptr, 0});
    ColorRegion* span = &spans_.back();
    RegionList& record = records_[size_t(line) + 1];
    if (record.lastSpan != nullptr) record.lastSpan->next = span; else record.firstSpan = span;
    record.lastSpan = span;
    return *this;
  }
  const RegionList* list() const { return records_.data(); }

 private:
  std::vector<RegionList> records_;
  std::vector<ColorRegion> spans_;  // reserved up front: addresses stay put
};

ShownText Text(const Spans& spans, unsigned char color) {
  return ShownText{TestLine, int(g_lines.size()), spans.list(), color};
}

TEST(ScrollTop, KeyTable) {
  struct Case {
    int key, top, height, count, expected;
  } cases[] = {
      {tp::kVkPageUp, 3, 10, 50, 0},     // not below 0
      {tp::kVkPageUp, 25, 10, 50, 15},
      {tp::kVkPageDown, 0, 10, 50, 10},
      {tp::kVkPageDown, 35, 10, 50, 40},  // not past count - height
      {tp::kVkPageDown, 0, 10, 11, 1},    // H + 1 lines
      {tp::kVkPageDown, 0, 10, 4, 0},     // shorter than the screen
      {tp::kVkEnd, 0, 10, 50, 40},
      {tp::kVkEnd, 0, 10, 11, 1},
      {tp::kVkEnd, 0, 10, 4, 0},
      {tp::kVkHome, 33, 10, 50, 0},
      {tp::kVkUp, 0, 10, 50, 0},
      {tp::kVkUp, 7, 10, 50, 6},
      {tp::kVkDown, 0, 10, 11, 1},
      {tp::kVkDown, 1, 10, 11, 1},  // no further
      {tp::kVkDown, 0, 10, 4, 0},
      {tp::kVkDown, 0, 10, 10, 0},  // exactly a screen
      {tp::kVkLeft, 5, 10, 50, 5},
      {tp::kVkRight, 5, 10, 50, 5},
      {'A', 5, 10, 50, 5},
  };
  for (const Case& c : cases) {
    bool leave = true;
    EXPECT_EQ(tintshow::ScrollTop(c.key, c.top, c.height, c.count, &leave), c.expected)
        << "key " << c.key << " top " << c.top << " count " << c.count;
    EXPECT_FALSE(leave);
  }
  bool leave = false;
  EXPECT_EQ(tintshow::ScrollTop(tp::kVkEscape, 4, 10, 50, &leave), 4);
  EXPECT_TRUE(leave);
}

TEST(DrawScreen, RowsPastTheLastLineAreBlankInTheFileTypeColour) {
  g_lines = {"ab", "c"};
  Spans spans(2);
  Grid grid(5, 4);
  tintshow::DrawScreen(&grid, Text(spans, 0x17), 0, 5, 4);
  EXPECT_EQ(grid.Row(0), "ab   ");
  EXPECT_EQ(grid.Row(1), "c    ");
  EXPECT_EQ(grid.Row(2), "     ");
  EXPECT_EQ(grid.Row(3), "     ");
  for (int r = 0; r < 4; ++r) EXPECT_EQ(grid.Colors(r), "17 17 17 17 17");
}

TEST(DrawScreen, LaterSpansPaintOverEarlierOnes) {
  g_lines = {"abcdef"};
  Spans spans(1);
  spans.Add(0, 0, 6, 0x12).Add(0, 1, 4, 0x1e).Add(0, 2, 3, 0x4f).Add(0, 5, 5, 0x00);
  Grid grid(8, 1);
  tintshow::DrawScreen(&grid, Text(spans, 0x17), 0, 8, 1);
  EXPECT_EQ(grid.Row(0), "abcdef  ");
  EXPECT_EQ(grid.Colors(0), "12 1e 4f 1e 12 12 17 17");
}

TEST(DrawScreen, LongLineAndSpanStopAtTheRowsEnd) {
  g_lines = {"0123456789", "x"};
  Spans spans(2);
  spans.Add(0, 3, 9, 0x2e);  // runs past the last column
  Grid grid(5, 2);
  tintshow::DrawScreen(&grid, Text(spans, 0x07), 0, 5, 2);
  EXPECT_EQ(grid.Row(0), "01234");
  EXPECT_EQ(grid.Colors(0), "07 07 07 2e 2e");
  EXPECT_EQ(grid.Row(1), "x    ");
  EXPECT_EQ(grid.Colors(1), "07 07 07 07 07");  // nothing carried into the next row
}

TEST(DrawScreen, SpansStartingAtOrPastTheRowsEndColourNothing) {
  g_lines = {"abc", "d"};
  Spans spans(2);
  spans.Add(0, 4, 9, 0x4e).Add(0, 7, 9, 0x4e).Add(0, 2, 4, 0x5f);
  Grid grid(4, 2);
  tintshow::DrawScreen(&grid, Text(spans, 0x07), 0, 4, 2);
  EXPECT_EQ(grid.Colors(0), "07 07 5f 5f");  // a span may colour blanks past the text
  EXPECT_EQ(grid.Colors(1), "07 07 07 07");
}

TEST(DrawScreen, ControlBytesKeepOneCellEach) {
  g_lines = {std::string("a\tb\0c\r", 6)};
  Spans spans(1);
  Grid grid(8, 1);
  tintshow::DrawScreen(&grid, Text(spans, 0x07), 0, 8, 1);
  EXPECT_EQ(grid.Row(0), std::string("a\tb\0c\r  ", 8));
}

TEST(DrawScreen, TopLineIsRowZero) {
  g_lines = {"l0", "l1", "l2", "l3", "l4"};
  Spans spans(5);
  spans.Add(3, 0, 2, 0x1c);
  Grid grid(3, 3);
  tintshow::DrawScreen(&grid, Text(spans, 0x07), 2, 3, 3);
  EXPECT_EQ(grid.Row(0), "l2 ");
  EXPECT_EQ(grid.Row(1), "l3 ");
  EXPECT_EQ(grid.Colors(1), "1c 1c 07");
  EXPECT_EQ(grid.Row(2), "l4 ");
}

// A region list made for a window of lines: records count from its first line.
TEST(LineSpans, FollowsTheHeadersFirstLine) {
  g_lines = {"a", "b", "c"};
  Spans spans(3);
  spans.Add(0, 0, 1, 0x1e);
  std::vector<RegionList> shifted(spans.list(), spans.list() + 4);
  shifted[0].firstLine = 5;
  EXPECT_EQ(tintshow::LineSpans(shifted.data(), 5), shifted[1].firstSpan);
  EXPECT_EQ(tintshow::LineSpans(shifted.data(), 4), nullptr);
  EXPECT_EQ(tintshow::LineSpans(shifted.data(), 8), nullptr);
  EXPECT_EQ(tintshow::LineSpans(nullptr, 0), nullptr);
}


// Cells of a character for these tests, the same on every build: CJK
// ideographs are wide, combining accents take none, C1 controls are not
// printable.
int TestCells(char32_t c) {
  if (c >= 0x4e00 && c <= 0x9fff) return 2;
  if (c >= 0x300 && c <= 0x36f) return 0;
  if (c >= 0x80 && c < 0xa0) return -1;
  return 1;
}

tintshow::DrawOptions Utf8(int tabs = 0) {
  tintshow::DrawOptions options;
  options.utf8 = true;
  options.tabs = tabs;
  options.characterCells = TestCells;
  return options;
}

// Each glyph as "byte+bytes@cell*cells".
std::string Layout(const std::string& text, const tintshow::DrawOptions& options) {
  std::vector<tintshow::Glyph> glyphs;
  int cells = tintshow::LayOutLine(text.data(), int(text.size()), options, &glyphs);
  std::string out;
  for (const tintshow::Glyph& g : glyphs) {
    out += std::to_string(g.byte) + "+" + std::to_string(g.bytes) + "@" + std::to_string(g.cell) +
           "*" + std::to_string(g.cells) + (g.shown ? "s" : g.character ? "c" : g.blank ? "t" : "b") + " ";
  }
  return out + "= " + std::to_string(cells);
}

TEST(LayOutLine, BytesCharactersAndTabs) {
  tintshow::DrawOptions bytes;
  struct Case {
    std::string text;
    tintshow::DrawOptions options;
    const char* layout;
  } cases[] = {
      {"a\xc3\xbc", bytes, "0+1@0*1b 1+1@1*1b 2+1@2*1b = 3"},
      {"a\xc3\xbc", Utf8(), "0+1@0*1b 1+2@1*1c = 2"},
      {"\xe4\xb8\xadx", Utf8(), "0+3@0*2c 3+1@2*1b = 3"},                // wide
      {"e\xcc\x81x", Utf8(), "0+3@0*1b 3+1@1*1b = 2"},                   // combining mark joins e
      // C1 as <U+0085>, a stray byte and one cut short as <FF>, <C3>
      {"\xc2\x85\xff\xc3", Utf8(), "0+2@0*8s 2+1@8*4s 3+1@12*4s = 16"},
      {"\xe0\x80\x80\xed\xa0\x80", Utf8(), "0+1@0*4s 1+1@4*4s 2+1@8*4s 3+1@12*4s 4+1@16*4s 5+1@20*4s = 24"},  // overlong, surrogate
      {"a\xe2\x80\x8b" "b", Utf8(), "0+4@0*1b 4+1@1*1b = 2"},               // ZWSP: no cell, with a
      {"\xe2\x80\x8d" "b", Utf8(), "0+3@0*0c 3+1@0*1b = 1"},                // ZWJ first: a glyph of no cells
      {"\xcc\x81x", Utf8(), "0+2@0*1c 2+1@1*1b = 2"},                        // a mark first: on a blank
      {"\xff", bytes, "0+1@0*1b = 1"},                                       // --bytes: the console glyph
      {"\xf0\x9f\x98\x80", Utf8(), "0+4@0*1c = 1"},
      {"\tab\tc", Utf8(4), "0+1@0*4t 1+1@4*1b 2+1@5*1b 3+1@6*2t 4+1@8*1b = 9"},
      {"\t", bytes, "0+1@0*1b = 1"},                                    // no --tabs: one cell
  };
  for (const Case& c : cases) EXPECT_EQ(Layout(c.text, c.options), c.layout) << c.text;
}

// A row lays out only what it can show: a line of 8 MB costs a screen's
// width of glyphs, and its spans past the row colour nothing.
TEST(LayOutLine, StopsAtTheCellsAsked) {
  std::string huge(8 << 20, 'x');
  std::vector<tintshow::Glyph> glyphs;
  EXPECT_EQ(tintshow::LayOutLine(huge.data(), int(huge.size()), Utf8(4), &glyphs, 10), 10);
  EXPECT_EQ(glyphs.size(), 10u);
  EXPECT_EQ(tintshow::LayOutLine("\t\txy", 4, Utf8(4), &glyphs, 5), 8);  // a tab is laid out whole
  EXPECT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(tintshow::LayOutLine("e\xcc\x81", 3, Utf8(), &glyphs, 1), 1);  // with its mark
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].bytes, 3);
  g_lines = {huge};
  Spans spans(1);
  spans.Add(0, 2, 4, 0x1e).Add(0, 7, 8 << 20, 0x4f);
  Grid grid(6, 1);
  tintshow::ViewState view;
  view.left = 3;
  tintshow::DrawScreen(&grid, Text(spans, 0x07), view, Utf8(), 6, 1);
  EXPECT_EQ(grid.Row(0), "xxxxxx");
  EXPECT_EQ(grid.Colors(0), "1e 07 07 07 4f 4f");
}

TEST(DrawScreen, Utf8SpansColourTheCellsOfTheirBytes) {
  // "aü中b": ü is bytes 1-2 (cell 1), 中 bytes 3-5 (cells 2-3), b byte 6.
  g_lines = {"a\xc3\xbc\xe4\xb8\xad" "b"};
  Spans spans(1);
  spans.Add(0, 1, 3, 0x2f).Add(0, 4, 5, 0x1e).Add(0, 6, 9, 0x4e);  // a span from inside 中
  Grid grid(8, 1);
  tintshow::ViewState view;
  tintshow::DrawScreen(&grid, Text(spans, 0x07), view, Utf8(), 8, 1);
  EXPECT_EQ(grid.Row(0), "a\u00fc\u4e2db   ");
  EXPECT_EQ(grid.Colors(0), "07 2f 1e 1e 4e 4e 4e 07");
  // One cell further left, 中 lies across the left edge and shows blank.
  view.left = 3;
  tintshow::DrawScreen(&grid, Text(spans, 0x07), view, Utf8(), 8, 1);
  EXPECT_EQ(grid.Row(0), " b      ");
  EXPECT_EQ(grid.Colors(0), "1e 4e 4e 4e 07 07 07 07");
}

// A mixed line: "é" from e and a combining acute, a zero-width space, 中,
// a stray byte, and a span from the accent to the middle of 中.
TEST(DrawScreen, MarksJoinInvisiblesVanishBadBytesShowTheirCode) {
  g_lines = {"e\xcc\x81\xe2\x80\x8b\xe4\xb8\xadx\xff" "ya\xe2\x80\x8b" "b"};
  Spans spans(1);
  spans.Add(0, 1, 7, 0x2f);  // bytes of the accent, the ZWSP and the first of 中
  Grid grid(12, 1);
  tintshow::ViewState view;
  tintshow::DrawScreen(&grid, Text(spans, 0x17), view, Utf8(), 12, 1);
  EXPECT_EQ(grid.Row(0), "e\u0301\u4e2dx<FF>yab ");  // the ZWSP after a takes nothing of b
  EXPECT_EQ(grid.Colors(0), "2f 2f 2f 17 71 71 71 71 17 17 17 17");
  // --bytes draws the same line as the console's glyphs, one a byte.
  tintshow::DrawScreen(&grid, Text(spans, 0x17), view, tintshow::DrawOptions{}, 12, 1);
  EXPECT_EQ(grid.Row(0).substr(0, 1), "e");
  EXPECT_EQ(grid.Colors(0), "17 2f 2f 2f 2f 2f 2f 17 17 17 17 17");
}

TEST(DrawScreen, StatusLineWrapAndEveryMatch) {
  g_lines = {"ab ab", "0123456789abc", "z", "ab"};
  Spans spans(4);
  spans.Add(1, 9, 11, 0x1e);  // "9a", across the wrap
  Grid grid(5, 4);
  tintshow::ViewState view;
  view.statusLine = true;
  tintshow::PlainMatcher matcher;
  std::string error;
  ASSERT_TRUE(matcher.SetPattern("ab", &error));
  view.matcher = &matcher;
  view.search = "ab";
  tintshow::ShownText text = Text(spans, 0x17);
  text.name = "f.txt";
  tintshow::DrawScreen(&grid, text, view, tintshow::DrawOptions{}, 5, 4);
  EXPECT_EQ(grid.Row(0), "ab ab");
  EXPECT_EQ(grid.Colors(0), "71 71 17 71 71");  // both matches
  EXPECT_EQ(grid.Row(3), "f.txt");              // the status line, cut at the width
  // Wrapped: line 1 takes three rows; the span goes on in the next row.
  view.wrap = true;
  view.top = 1;
  grid = Grid(12, 4);
  tintshow::DrawScreen(&grid, text, view, tintshow::DrawOptions{}, 5, 4);
  EXPECT_EQ(grid.Row(0).substr(0, 5), "01234");
  EXPECT_EQ(grid.Row(1).substr(0, 5), "56789");
  EXPECT_EQ(grid.Colors(1).substr(0, 14), "17 17 17 17 1e");
  EXPECT_EQ(grid.Row(2).substr(0, 5), "abc  ");
  EXPECT_EQ(grid.Colors(2).substr(0, 14), "e1 71 17 17 17");  // the span, then a match over it
  tintshow::DrawScreen(&grid, text, view, tintshow::DrawOptions{}, 12, 4);
  EXPECT_EQ(grid.Row(3), "f.txt lines ");
  view.wrap = false;
  view.top = 0;
  grid = Grid(40, 3);
  tintshow::DrawScreen(&grid, text, view, tintshow::DrawOptions{}, 40, 3);
  EXPECT_EQ(grid.Row(2), "f.txt lines 1-2/4 50%                   ");
  view.top = 2;
  tintshow::DrawScreen(&grid, text, view, tintshow::DrawOptions{}, 40, 3);
  EXPECT_EQ(grid.Row(2), "f.txt lines 3-4/4 (END)                 ");
}

TEST(DrawScreen, NumbersMatchAndNote) {
  g_lines = {"one", "two x", "three"};
  Spans spans(3);
  spans.Add(1, 0, 3, 0x1e);
  Grid grid(8, 3);
  tintshow::ViewState view;
  view.numbers = true;
  view.match = tintshow::Match{1, 2, 5};
  view.note = "hi";
  tintshow::DrawScreen(&grid, Text(spans, 0x17), view, tintshow::DrawOptions{}, 8, 3);
  EXPECT_EQ(grid.Row(0), "1 one   ");
  EXPECT_EQ(grid.Colors(0), "1f 1f 17 17 17 17 17 17");
  EXPECT_EQ(grid.Row(1), "2 two x ");
  EXPECT_EQ(grid.Colors(1), "1f 1f 1e 1e e1 71 71 17");  // the match reversed over the span
  EXPECT_EQ(grid.Row(2), "hi      ");                  // the note on the last row
  EXPECT_EQ(grid.Colors(2), "71 71 71 71 71 71 71 71");
}

// Keys as a terminal gives them: a letter with its code and its byte.
tintshow::Key Typed(char c) {
  int code = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  return tintshow::Key{code, c};
}

struct Viewer {
  Viewer() { view.shift = 8; }
  tintshow::ViewState view;
  Spans spans{0};
  bool Press(const std::string& keys) {
    bool stay = true;
    for (char c : keys) {
      tintshow::Key key = c == '\n' ? tintshow::Key{tp::kVkReturn, '\r'}
                          : c == '\x1b' ? tintshow::Key{tp::kVkEscape, '\x1b'}
                          : c == '<' ? tintshow::Key{tp::kVkLeft, 0}
                          : c == '>' ? tintshow::Key{tp::kVkRight, 0}
                                     : Typed(c);
      stay = tintshow::ActOnKey(&view, key, Text(spans, 0x07), tintshow::DrawOptions{}, 20, 5);
      if (!stay) break;
    }
    return stay;
  }
};

TEST(ActOnKey, KeysSearchAndLines) {
  g_lines.clear();
  for (int i = 0; i < 30; ++i) g_lines.push_back("line " + std::to_string(i) + (i == 17 ? " Needle at 17" : ""));
  g_lines[4] = std::string(40, '-') + "needle far right";
  struct Case {
    const char* keys;
    int top, left;
    const char* note;
  } cases[] = {
      {" ", 5, 0, ""},
      {"ffb", 5, 0, ""},
      {"G", 25, 0, ""},
      {"Gg", 0, 0, ""},
      {"jj\nk", 2, 0, ""},
      {"12g", 11, 0, ""},
      {"12\n", 11, 0, ""},
      {"12", 0, 0, ":12"},
      {"0g", 0, 0, ""},
      {"/needle\n", 4, 24, ""},           // first match, scrolled into view
      {"/needle\nn", 17, 0, ""},          // no capital: any case
      {"/Needle\n", 17, 0, ""},
      {"/needle\nnn", 4, 24, "search wrapped: continued from the top"},
      {"/needle\nN", 17, 0, "search wrapped: continued from the bottom"},
      {"20g?needle\n", 17, 0, ""},
      {"/NEEDLE\n", 0, 0, "not found: NEEDLE"},
      {"/nee\x1b", 0, 0, ""},             // Escape cancels the prompt
      {"n", 0, 0, "no search yet: type / or ?"},
      {"10g>>", 9, 0, ""},                // no line on screen is wider than 8 cells...
      {">>><", 0, 16, ""},                // ...but line 4 is
      {"<", 0, 0, ""},
  };
  for (const Case& c : cases) {
    Viewer viewer;
    EXPECT_TRUE(viewer.Press(c.keys)) << c.keys;
    EXPECT_EQ(viewer.view.top, c.top) << c.keys;
    EXPECT_EQ(viewer.view.left, c.left) << c.keys;
    EXPECT_EQ(viewer.view.note, c.note) << c.keys;
  }
  for (const char* leave : {"q", "Q", "\x1b", "/x\x1bq"}) {
    Viewer viewer;
    EXPECT_FALSE(viewer.Press(leave)) << leave;
  }
  Viewer numbers;
  numbers.Press("#");
  EXPECT_TRUE(numbers.view.numbers);
  numbers.Press("#");
  EXPECT_FALSE(numbers.view.numbers);
}

}  // namespace

namespace {

// Wrapped, a place is a line and one of its rows: the steps count rows,
// the end is where the last row is on the last row of the screen, and a
// taller screen brings the place back to it.
TEST(ActOnKey, WrappedRowsAndTheirBounds) {
  g_lines = {"0123456789abc", "z", "y"};  // three rows, then one each, at width 5
  Spans spans(3);
  ShownText text = Text(spans, 0x07);
  tintshow::ViewState view;
  view.wrap = true;
  struct Case {
    tp::VirtualKey key;
    int top, topRow;
  } cases[] = {
      {tp::kVkDown, 0, 1}, {tp::kVkDown, 0, 2}, {tp::kVkDown, 0, 2},  // the end: rows 2 to 4 show
      {tp::kVkUp, 0, 1},   {tp::kVkEnd, 0, 2},  {tp::kVkHome, 0, 0},
      {tp::kVkPageDown, 0, 2}, {tp::kVkPageUp, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tintshow::ActOnKey(&view, tintshow::Key{c.key, 0}, text, tintshow::DrawOptions{}, 5, 3));
    EXPECT_EQ(view.top, c.top) << c.key;
    EXPECT_EQ(view.topRow, c.topRow) << c.key;
  }
  view.topRow = 2;
  tintshow::ClampToScreen(&view, text, tintshow::DrawOptions{}, 5, 5);  // all five rows fit
  EXPECT_EQ(view.top, 0);
  EXPECT_EQ(view.topRow, 0);
  // w goes back to cut lines, from the line's first cell.
  view.topRow = 1;
  ASSERT_TRUE(tintshow::ActOnKey(&view, tintshow::Key{'W', 'w'}, text, tintshow::DrawOptions{}, 5, 3));
  EXPECT_FALSE(view.wrap);
  EXPECT_EQ(view.topRow, 0);
}

}  // namespace
