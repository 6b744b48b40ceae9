// keys_test.cpp: the keys and options tintshow has for pager users, in a
// real terminal (tmux): the help screen, half pages and their control keys,
// line steps with counts, percent, marks, wrapping, searches with patterns
// of the syntax base's kind and with plain text, -F, and several files.
// POSIX builds only.
#ifndef _WIN32

#include "tests/tintshow/terminal_fixture.h"

namespace tintshow_test {
namespace {

using Screen = std::vector<std::vector<Cell>>;
constexpr int kReversePlain = 0x71;

class KeysTest : public TerminalTest {
 protected:
  // Runs keys one step after the other; after each, row 0 must begin with
  // top (and, when given, the status row with last).
  struct Step {
    const char* keys;  // tmux key names
    const char* top;   // what row 0 then begins with
    const char* last;  // what the last row then begins with, or null
  };
  void RunSteps(const Terminal& terminal, const std::vector<Step>& steps) const {
    for (const Step& step : steps) {
      terminal.Keys(step.keys);
      EXPECT_TRUE(terminal.WaitForRow(0, step.top)) << step.keys << ": " << terminal.Row(0);
      if (step.last != nullptr) {
        EXPECT_TRUE(terminal.WaitForRow(kRows, step.last)) << step.keys << ": " << terminal.Row(kRows);
      }
    }
  }
};

TEST_F(KeysTest, HelpScreenAndBack) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("h");
  ASSERT_TRUE(terminal.WaitForRow(0, "tintshow keys:"));
  EXPECT_TRUE(terminal.WaitForRow(kRows, "HELP: any key goes back to the text"));
  std::string all;
  for (int row = 1; row < kRows; ++row) all += terminal.Row(row) + "\n";
  for (const char* key : {"Ctrl-D", "N p, N %", "m a-z", ":n :p", "w ", "/ text"}) {
    EXPECT_NE(all.find(key), std::string::npos) << key;
  }
  terminal.Keys("q");  // goes back, does not leave
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  EXPECT_TRUE(terminal.WaitForRow(kRows, long_.string() + " lines 1-23/60 38%"));
  EXPECT_EQ(ReadFile(dir_.root() / "status"), "");
  // On a screen shorter than the help, Space shows the rest.
  terminal.Tmux("resize-window -t view -x 80 -y 10");
  ASSERT_TRUE(terminal.WaitForRow(9, long_.string() + " lines 1-9/60 15%"));
  terminal.Keys("h");
  ASSERT_TRUE(terminal.WaitForRow(9, "HELP: Space for more, any other key goes back"));
  terminal.Keys("Space");
  ASSERT_TRUE(terminal.WaitForRow(8, "  :n :p"));
  EXPECT_TRUE(terminal.WaitForRow(9, "HELP: any key goes back to the text"));
  terminal.Keys("b");
  ASSERT_TRUE(terminal.WaitForRow(0, "tintshow keys:"));
  terminal.Keys("x");
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
}

// 60 lines, 23 rows of text: half a screen is 11 lines, the last top 37.
TEST_F(KeysTest, HalfPagesLineStepsPercentAndMarks) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  RunSteps(terminal, {
                         {"d", "L11", nullptr},
                         {"C-d", "L22", nullptr},
                         {"u", "L11", nullptr},
                         {"C-u", "L00", nullptr},
                         {"C-u", "L00", nullptr},  // not above the first line
                         {"C-f", "L23", nullptr},
                         {"C-f C-f", "L37", nullptr},  // not past the end
                         {"C-d", "L37", nullptr},
                         {"C-b", "L14", nullptr},
                         {"g C-n", "        if x", nullptr},  // line 1, its tab expanded
                         {"e", "if keys else", nullptr},
                         {"C-p", "        if x", nullptr},
                         {"y", "L00", nullptr},
                         {"5 j", "L05", nullptr},
                         {"2 k", "aaaa", nullptr},   // line 3
                         {"5 0 p", "L30", nullptr},
                         {"2 5 %", "L15", nullptr},
                         {"1 0 0 p", "L59", nullptr},  // the last line, as N g would
                         {"p", "L00", nullptr},        // no count: 0 percent
                         {"1 5 g m a", "L14", "mark a set"},
                         {"G", "L37", nullptr},
                         {"\"'\" a", "L14", nullptr},
                         {"\"'\" b", "L14", "mark b is not set"},
                     });
}

// A 203-cell line: cut at the edge, or wrapped into three rows (w,
// --wrap), the keyword at its end coloured in the third; the steps count
// rows then.
TEST_F(KeysTest, WrapToggleAndOption) {
  std::string text = std::string(200, 'a') + " if\n";
  for (int i = 1; i < 30; ++i) text += "L" + std::to_string(100 + i).substr(1) + "\n";
  fs::path file = dir_.Text("wide.tst", text);
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(1, "L01"));
  EXPECT_EQ(terminal.Row(0), std::string(80, 'a'));
  terminal.Keys("w");
  ASSERT_TRUE(terminal.WaitForRow(3, "L01"));
  Screen screen = terminal.Screen();
  EXPECT_EQ(Terminal::RowText(screen, 1), std::string(80, 'a'));
  EXPECT_EQ(Terminal::RowText(screen, 2), std::string(40, 'a') + " if" + std::string(37, ' '));
  EXPECT_EQ(screen[2][41].attribute, 0x1e);
  EXPECT_EQ(screen[2][40].attribute, 0x17);
  terminal.Keys("Down");  // a row of the long line
  ASSERT_TRUE(terminal.WaitForRow(2, "L01"));
  EXPECT_EQ(terminal.Row(1).rfind(std::string(40, 'a') + " if", 0), 0u);
  terminal.Keys("G");  // the last row of text is the last line: 23 lines of one row
  ASSERT_TRUE(terminal.WaitForRow(kRows - 1, "L29"));
  EXPECT_EQ(terminal.Row(0).rfind("L07", 0), 0u);
  terminal.Keys("g Down Down");  // the long line's last row on top
  ASSERT_TRUE(terminal.WaitForRow(1, "L01"));
  EXPECT_EQ(terminal.Row(0).rfind(std::string(40, 'a') + " if", 0), 0u);
  terminal.Keys("k");
  ASSERT_TRUE(terminal.WaitForRow(0, std::string(80, 'a')));
  EXPECT_EQ(terminal.Row(1).rfind(std::string(40, 'a') + " if", 0), 0u);
  terminal.Keys("w");  // cut again: the line from its first cell
  ASSERT_TRUE(terminal.WaitForRow(1, "L01"));
  EXPECT_EQ(terminal.Row(0), std::string(80, 'a'));
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);

  fs::remove(dir_.root() / "status");
  Terminal wrapped(Command(std::vector<std::string>{"--wrap", file.string()}));
  ASSERT_TRUE(wrapped.WaitForRow(3, "L01"));
  EXPECT_EQ(wrapped.Row(2).rfind(std::string(40, 'a') + " if", 0), 0u);
  // Line numbers keep a gutter of their own: the rows a line goes on in
  // leave it blank, and the text wraps at the rest of the width.
  wrapped.Keys("'#'");
  ASSERT_TRUE(wrapped.WaitForRow(3, " 2 L01"));
  EXPECT_EQ(wrapped.Row(0), " 1 " + std::string(77, 'a'));
  EXPECT_EQ(wrapped.Row(1), "   " + std::string(77, 'a'));
  EXPECT_EQ(wrapped.Row(2).rfind("   " + std::string(46, 'a') + " if", 0), 0u);
}

TEST_F(KeysTest, PatternSearchEveryMatchAndBadPatterns) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("/ L [ 3 4 ] 9 Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L39"));
  terminal.Keys("n");
  ASSERT_TRUE(terminal.WaitForRow(0, "L49"));
  // Every match on the screen, not only the one found.
  terminal.Keys("g / p l a i n Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  Screen screen = terminal.Screen();
  for (int row : {0, 4, 22}) {
    for (int c = 4; c < 9; ++c) EXPECT_EQ(screen[size_t(row)][size_t(c)].attribute, kReversePlain) << row;
    EXPECT_EQ(screen[size_t(row)][3].attribute, 0x17) << row;
  }
  EXPECT_EQ(screen[2][0].attribute, 0x1e);  // line 2 has none: its own colours
  // A pattern that does not compile: one line, the last search kept.
  terminal.Keys("/ '(' a Enter");
  ASSERT_TRUE(terminal.WaitForRow(kRows, "not a pattern: (a"));
  EXPECT_EQ(terminal.Row(0).rfind("L00", 0), 0u);
  terminal.Keys("n");
  ASSERT_TRUE(terminal.WaitForRow(0, "L04"));
  // Without a capital the case is ignored; \W is no capital.
  terminal.Keys("/ l 0 5 '\\' W p Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L05"));
}

// n goes on after the whole match: a pattern that also matches inside the
// match found (f?printf in "fprintf") does not hold n on the same line.
TEST_F(KeysTest, NextMatchStartsAfterTheMatch) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "L" + std::to_string(100 + i).substr(1) + "\n";
  text += "int printf (x\nint fprintf (y\nint printf (z\n";
  for (int i = 0; i < 30; ++i) text += "M" + std::to_string(100 + i).substr(1) + "\n";
  fs::path file = dir_.Text("calls.tst", text);
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  RunSteps(terminal, {
                         {"/ f ? p r i n t f Enter", "int printf (x", nullptr},
                         {"n", "int fprintf (y", nullptr},
                         {"n", "int printf (z", nullptr},
                         {"N", "int fprintf (y", nullptr},
                         {"N", "int printf (x", nullptr},
                     });
}

TEST_F(KeysTest, PlainSearchLooksForTheText) {
  fs::path file = dir_.Text("signs.tst", "a (b\nL[3] x\nL3");
  Terminal terminal(Command(std::vector<std::string>{"--plain-search", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "a (b"));
  terminal.Keys("/ L [ 3 Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L[3] x"));
  terminal.Keys("g / '(' b Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "a (b"));
  Screen screen = terminal.Screen();
  EXPECT_EQ(screen[0][2].attribute, kReversePlain);
  EXPECT_EQ(screen[0][3].attribute, kReversePlain);
  EXPECT_EQ(screen[0][1].attribute, 0x17);
}

// -F: a text that fits one screen is written out and tintshow ends at
// once; a longer one is shown as always.
TEST_F(KeysTest, QuitIfOneScreen) {
  Terminal terminal(Command(std::vector<std::string>{"-F", short_.string()}));
  EXPECT_EQ(WaitForStatus(), 0);
  ASSERT_TRUE(terminal.WaitForRow(5, "L04 plain"));
  EXPECT_EQ(terminal.Row(0), std::string(kBanner, sizeof kBanner - 2));
  EXPECT_EQ(terminal.Row(1), "L00 plain");
  EXPECT_EQ(terminal.Screen()[1][0].attribute, 0x17);

  fs::remove(dir_.root() / "status");
  Terminal longer(Command(std::vector<std::string>{"-F", long_.string()}));
  ASSERT_TRUE(longer.WaitForRow(0, "L00"));
  ASSERT_TRUE(longer.Settle());
  EXPECT_EQ(ReadFile(dir_.root() / "status"), "");
  longer.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
}

TEST_F(KeysTest, SeveralFilesWithColonNAndColonP) {
  Terminal terminal(Command(std::vector<std::string>{short_.string(), long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(kRows, short_.string() + " (file 1 of 2) lines 1-5/5 (END)"))
      << terminal.Row(kRows);
  RunSteps(terminal, {
                         {": p", "L00", "no previous file"},
                         {": n", "L00", nullptr},
                     });
  ASSERT_TRUE(terminal.WaitForRow(kRows, long_.string() + " (file 2 of 2) lines 1-23/60 38%"));
  ASSERT_TRUE(terminal.WaitForRow(2, "if keys else"));
  RunSteps(terminal, {
                         {"G", "L37", nullptr},
                         {": n", "L37", "no next file"},
                         {": p", "L00", nullptr},
                     });
  ASSERT_TRUE(terminal.WaitForRow(kRows, short_.string() + " (file 1 of 2)"));
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
}

// A file of the list that cannot be read is passed over with its error on
// the status row, at the start and with :n and :p; the session goes on.
TEST_F(KeysTest, FilesThatCannotBeReadArePassedOver) {
  std::string missing = (dir_.root() / "missing.tst").string();
  std::string gone = (dir_.root() / "gone.tst").string();
  Terminal terminal(
      Command(std::vector<std::string>{missing, short_.string(), gone, long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(kRows, "cannot open " + missing)) << terminal.Row(kRows);
  EXPECT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("j");
  ASSERT_TRUE(terminal.WaitForRow(kRows, short_.string() + " (file 2 of 4)")) << terminal.Row(kRows);
  terminal.Keys(": n");  // over the gone one to the last
  ASSERT_TRUE(terminal.WaitForRow(kRows, "cannot open " + gone)) << terminal.Row(kRows);
  EXPECT_TRUE(terminal.WaitForRow(2, "if keys else"));
  terminal.Keys("j");
  ASSERT_TRUE(terminal.WaitForRow(kRows, long_.string() + " (file 4 of 4)")) << terminal.Row(kRows);
  // Back over the unreadable one to the second; from there, no file before
  // it can be read: it stays where it is.
  terminal.Keys("5 g");
  ASSERT_TRUE(terminal.WaitForRow(kRows, long_.string() + " (file 4 of 4) lines 5-27"));
  terminal.Keys(": p");
  ASSERT_TRUE(terminal.WaitForRow(kRows, "cannot open " + gone)) << terminal.Row(kRows);
  terminal.Keys("j");
  ASSERT_TRUE(terminal.WaitForRow(kRows, short_.string() + " (file 2 of 4)")) << terminal.Row(kRows);
  terminal.Keys(": p");
  ASSERT_TRUE(terminal.WaitForRow(kRows, "cannot open " + missing)) << terminal.Row(kRows);
  terminal.Keys("j");
  ASSERT_TRUE(terminal.WaitForRow(kRows, short_.string() + " (file 2 of 4)")) << terminal.Row(kRows);
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
}

// A name too long for the status row loses its front, not the line range
// and the percentage, in any width.
TEST_F(KeysTest, LongNameLeavesTheStatusOnTheRow) {
  fs::path deep = dir_.root() / std::string(70, 'd');
  fs::create_directories(deep);
  fs::path file = deep / "long-name.tst";
  WriteFile(file, ReadFile(long_));
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  const std::string status = " lines 1-23/60 38%";
  // "..." and the name's last characters, to fill the row.
  auto expected = [&](size_t width) {
    return "..." + file.string().substr(file.string().size() - (width - 3 - status.size())) + status;
  };
  EXPECT_TRUE(terminal.WaitForRow(kRows, expected(kWidth))) << terminal.Row(kRows);
  EXPECT_EQ(expected(kWidth).find("/long-name.tst lines"), kWidth - status.size() - 14);
  terminal.Tmux("resize-window -t view -x 40 -y 24");
  EXPECT_TRUE(terminal.WaitForRow(kRows, expected(40))) << terminal.Row(kRows);
  // No room for any of the name with the rest: the row is cut at its end.
  terminal.Tmux("resize-window -t view -x 20 -y 24");
  EXPECT_TRUE(terminal.WaitForRow(kRows, file.string().substr(0, 20))) << terminal.Row(kRows);
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
}

// Wrapped at the end, then cut: the cut lines fill the screen again up to
// the last line (the top does not stay where the wrapped rows put it).
TEST_F(KeysTest, CuttingWrappedLinesAtTheEndRefillsTheScreen) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "L" + std::to_string(100 + i).substr(1) + " " + std::string(150, 'x') + "\n";
  fs::path file = dir_.Text("wide.tst", text);
  Terminal terminal(Command(std::vector<std::string>{"--wrap", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(2, "L01"));
  terminal.Keys("G");
  ASSERT_TRUE(terminal.WaitForRow(kRows - 2, "L29"));
  terminal.Keys("w");
  ASSERT_TRUE(terminal.WaitForRow(kRows - 1, "L29")) << terminal.Row(0);
  EXPECT_EQ(terminal.Row(0).rfind("L07", 0), 0u);
  EXPECT_TRUE(terminal.WaitForRow(kRows, file.string() + " lines 8-30/30 (END)")) << terminal.Row(kRows);
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
}

}  // namespace
}  // namespace tintshow_test

#endif  // _WIN32
