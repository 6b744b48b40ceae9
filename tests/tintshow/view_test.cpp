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
// and stops at the buffer's end; every byte is one cell.
class Grid : public tintshow::CellTarget {
 public:
  Grid(int width, int height)
      : width_(width), chars_(size_t(width * height), '#'), attrs_(size_t(width * height), 0xee) {}
  void FillAttribute(unsigned char attribute, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(attrs_.size()); ++i, ++n) {
      attrs_[size_t(i)] = attribute;
    }
  }
  void FillCharacter(char character, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(chars_.size()); ++i, ++n) {
      chars_[size_t(i)] = character;
    }
  }
  void WriteText(const char* text, int count, int column, int row) override {
    for (int i = Index(column, row), n = 0; n < count && i < int(chars_.size()); ++i, ++n) {
      chars_[size_t(i)] = text[n];
    }
  }
  std::string Row(int row) const { return chars_.substr(size_t(row * width_), size_t(width_)); }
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
  std::string chars_;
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

TEST(AnsiLine, ColoursEachRunAndShowsEveryByteAsOneGlyph) {
  g_lines = {"if\tx", "", std::string("\x80z", 2)};
  Spans spans(3);
  spans.Add(0, 0, 4, 0x17).Add(0, 0, 2, 0x1e).Add(0, 3, 9, 0x1a).Add(2, 0, 1, 0x4f);
  ShownText text = Text(spans, 0x07);
  std::string out;
  for (int line = 0; line < 3; ++line) tintshow::AppendAnsiLine(&out, text, line);
  EXPECT_EQ(out,
            "\x1b[93;44mif\x1b[37;44m\u25cb\x1b[92;44mx\x1b[0m\n"
            "\n"
            "\x1b[97;41m\u0410\x1b[37;40mz\x1b[0m\n");
}

}  // namespace
