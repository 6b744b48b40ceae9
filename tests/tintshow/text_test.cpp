// text_test.cpp: what tintshow draws of a text in a real terminal (tmux):
// tabs expanded to their stops, combining marks, zero-width characters,
// emoji joined by ZWJ, CJK and bytes that are no UTF-8, in the C locale as
// in a UTF-8 one; the last line of a text that ends with a line break; and
// standard input as the text when no file is named. POSIX builds only.
#ifndef _WIN32

#include "tests/tintshow/terminal_fixture.h"

namespace tintshow_test {
namespace {

using Screen = std::vector<std::vector<Cell>>;

// The cells of a row from its first: each entry's glyph and attribute.
using Cells = std::vector<std::pair<std::string, int>>;
void ExpectCells(const Screen& screen, int row, const Cells& expected) {
  ASSERT_LT(row, static_cast<int>(screen.size()));
  ASSERT_GE(screen[size_t(row)].size(), expected.size()) << Terminal::RowText(screen, row);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen[size_t(row)][i].glyph, expected[i].first) << "row " << row << " entry " << i;
    EXPECT_EQ(screen[size_t(row)][i].attribute, expected[i].second) << "row " << row << " entry " << i;
  }
}

TEST_F(TerminalTest, TabsExpandToEveryEighthCellWithTheirSpans) {
  fs::path file = dir_.Text("tabs.tst", "\tif x\nab\tc\tif\n\t\tkeys");
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(0, "        if x ")) << terminal.Row(0);
  Screen screen = terminal.Screen();
  EXPECT_EQ(screen[0][7].attribute, 0x17);
  EXPECT_EQ(screen[0][8].attribute, 0x1e);
  EXPECT_EQ(screen[0][9].attribute, 0x1e);
  EXPECT_EQ(screen[0][10].attribute, 0x17);
  EXPECT_EQ(Terminal::RowText(screen, 1).substr(0, 19), "ab      c       if ");
  EXPECT_EQ(screen[1][16].attribute, 0x1e);
  // Two tabs, then a span over "keys" whose first letter has one of its own.
  EXPECT_EQ(Terminal::RowText(screen, 2).substr(0, 21), std::string(16, ' ') + "keys ");
  EXPECT_EQ(screen[2][15].attribute, 0x17);
  EXPECT_EQ(screen[2][16].attribute, 0x4f);
  EXPECT_EQ(screen[2][17].attribute, 0x1a);
  EXPECT_EQ(screen[2][19].attribute, 0x1a);
  EXPECT_EQ(screen[2][20].attribute, 0x17);
}

// A base with a span from one @ to the next, over whatever lies between.
const char kMixedHrc[] =
    "<Tintrel>\n"
    "  <Scheme Name=\"show\">\n"
    "    <RegExp Start=\"/@/\" End=\"/@/\" Color0=\"0x4E\"/>\n"
    "    <KeyWords Color=\"0x0E\"><Word Name=\"if\"/></KeyWords>\n"
    "  </Scheme>\n"
    "  <Files Exts=\"/\\.tst$/\" Scheme=\"show\" Color=\"0x17\"/>\n"
    "</Tintrel>\n";

// "café" twice from e and U+0301, a zero-width space, man ZWJ woman, CJK,
// and a line of them all with a span across them and a stray byte.
const char kMixedText[] =
    "cafe\xcc\x81 cafe\xcc\x81 if\n"
    "a\xe2\x80\x8b" "b if\n"
    "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 z if\n"
    "\xe4\xb8\xad\xe6\x96\x87 if\n"
    "@e\xcc\x81\xe2\x80\x8b\xe4\xb8\xad\xf0\x9f\x91\xa8@ if \xff";

void ExpectMixedScreen(const Terminal& terminal) {
  ASSERT_TRUE(terminal.WaitForRow(3, "\u4e2d\u6587 if")) << terminal.Row(3);
  Screen screen = terminal.Screen();
  const int p = 0x17, k = 0x1e, s = 0x4e, r = 0x71;
  ExpectCells(screen, 0, {{"c", p}, {"a", p}, {"f", p}, {"e\u0301", p}, {" ", p}, {"c", p}, {"a", p},
                          {"f", p}, {"e\u0301", p}, {" ", p}, {"i", k}, {"f", k}, {" ", p}});
  // Nothing of the line is lost after the mark: every row is 80 cells.
  EXPECT_EQ(screen[0].size(), size_t(kWidth));
  ExpectCells(screen, 1, {{"a", p}, {"b", p}, {" ", p}, {"i", k}, {"f", k}, {" ", p}});
  EXPECT_EQ(screen[1].size(), size_t(kWidth - 0));
  // The joiner takes no cell; the two emoji two cells each.
  ExpectCells(screen, 2, {{"\U0001F468", p}, {"\U0001F469", p}, {" ", p}, {"z", p}, {" ", p}, {"i", k},
                          {"f", k}, {" ", p}});
  EXPECT_EQ(screen[2].size(), size_t(kWidth - 2));
  ExpectCells(screen, 3, {{"\u4e2d", p}, {"\u6587", p}, {" ", p}, {"i", k}, {"f", k}, {" ", p}});
  ExpectCells(screen, 4, {{"@", s}, {"e\u0301", s}, {"\u4e2d", s}, {"\U0001F468", s}, {"@", s}, {" ", p},
                          {"i", k}, {"f", k}, {" ", p}, {"<", r}, {"F", r}, {"F", r}, {">", r}, {" ", p}});
  EXPECT_EQ(screen[4].size(), size_t(kWidth - 2));
}

TEST_F(TerminalTest, UnicodeTextInAUtf8Locale) {
  WriteFile(dir_.root() / "show.hrc", kMixedHrc);
  fs::path file = dir_.Text("mixed.tst", kMixedText);
  Terminal terminal(Command(file));  // the fixture's C.UTF-8
  ExpectMixedScreen(terminal);
}

// With LANG unset (the C locale, as in many containers) the terminal is
// taken to show UTF-8 all the same.
TEST_F(TerminalTest, UnicodeTextInTheCLocale) {
  WriteFile(dir_.root() / "show.hrc", kMixedHrc);
  fs::path file = dir_.Text("mixed.tst", kMixedText);
  for (const char* locale : {"-u LC_ALL -u LANG -u LC_CTYPE ", "LC_ALL=C ", "LC_ALL=POSIX "}) {
    SCOPED_TRACE(locale);
    fs::remove(dir_.root() / "status");
    environment_ = locale;
    Terminal terminal(Command(file));
    ExpectMixedScreen(terminal);
  }
}

// The last line of a text that ends with a line break is the last line
// shown: with -n, G puts line 30 of 30 on the last text row.
TEST_F(TerminalTest, NoLineAfterTheLastLineBreak) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "L" + std::to_string(100 + i).substr(1) + " plain\n";
  fs::path file = dir_.Text("thirty.tst", text);
  Terminal terminal(Command(std::vector<std::string>{"-n", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, " 1 L00 plain"));
  terminal.Keys("G");
  ASSERT_TRUE(terminal.WaitForRow(0, " 8 L07 plain")) << terminal.Row(0);
  EXPECT_EQ(terminal.Row(kRows - 1).rfind("30 L29 plain", 0), 0u) << terminal.Row(kRows - 1);
  EXPECT_EQ(terminal.Row(kRows), file.string() + " lines 8-30/30 (END)" +
                                     std::string(size_t(kWidth) - file.string().size() - 20, ' '));
  terminal.Keys("Down");  // already at the end
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(kRows - 1).rfind("30 L29 plain", 0), 0u) << terminal.Row(kRows - 1);
}

// No file named and standard input a pipe: the pipe is the text, the keys
// come from the terminal.
TEST_F(TerminalTest, StandardInputWithoutADash) {
  Terminal terminal(Command(std::vector<std::string>{"--name", "piped.tst"}, long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00 plain"));
  EXPECT_EQ(terminal.Screen()[2][0].attribute, 0x1e);  // coloured as a .tst file
  EXPECT_TRUE(terminal.WaitForRow(kRows, "(standard input) lines 1-23/60 38%")) << terminal.Row(kRows);
  terminal.Keys("PageDown");
  ASSERT_TRUE(terminal.WaitForRow(0, "L23"));
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
}

}  // namespace
}  // namespace tintshow_test

#endif  // _WIN32
