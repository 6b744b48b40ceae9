// terminal_test.cpp: the built tintshow in a real terminal: tmux runs it in
// an 80 x 24 pane on a private server, keys go in with send-keys, and the
// screen (characters and colours) comes back with capture-pane. Every wait
// polls the screen for the picture it expects, with a bound; nothing is
// timed. POSIX builds only: the Windows build has no tmux to drive.
#ifndef _WIN32

#include "tests/tintshow/terminal_fixture.h"

namespace tintshow_test {
namespace {

// Row r shows the text that begins with start, blank-filled to the full
// width, every cell in the file type's colour unless an exception is given.
void ExpectPlainRow(const std::vector<std::vector<Cell>>& screen, int row,
                    const std::string& start) {
  ASSERT_LT(row, static_cast<int>(screen.size()));
  std::string text = Terminal::RowText(screen, row);
  EXPECT_EQ(text, start + std::string(size_t(kWidth) - start.size(), ' ')) << "row " << row;
  for (size_t c = 0; c < screen[size_t(row)].size(); ++c) {
    EXPECT_EQ(screen[size_t(row)][c].attribute, 0x17) << "row " << row << " column " << c;
  }
}

TEST_F(TerminalTest, FirstScreenShowsLinesInTheirColours) {
  Terminal terminal(Command(std::vector<std::string>{"--tabs", "0", long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00 plain")) << terminal.Row(0);
  auto screen = terminal.Screen();
  ASSERT_GE(screen.size(), size_t(kHeight));
  for (int row = 0; row < kHeight; ++row) {
    ASSERT_EQ(screen[size_t(row)].size(), size_t(kWidth)) << "row " << row;
  }
  ExpectPlainRow(screen, 0, "L00 plain");
  ExpectPlainRow(screen, kRows - 1, "L22 plain");
  // The last row is the status line, in the reverse of the plain colour.
  std::string status = long_.string() + " lines 1-23/60 38%";
  EXPECT_EQ(Terminal::RowText(screen, kRows), status + std::string(size_t(kWidth) - status.size(), ' '));
  for (const Cell& cell : screen[size_t(kRows)]) EXPECT_EQ(cell.attribute, 0x71);

  // With --tabs 0 a tab is one cell with the console's glyph for byte 9;
  // the keyword after it starts in column 1.
  const auto& tab = screen[1];
  EXPECT_EQ(Terminal::RowText(screen, 1).substr(0, 7), "\u25cbif x");
  EXPECT_EQ(tab[0].attribute, 0x17);
  EXPECT_EQ(tab[1].attribute, 0x1e);
  EXPECT_EQ(tab[2].attribute, 0x1e);
  EXPECT_EQ(tab[3].attribute, 0x17);

  // Overlapping spans: the k, painted later, wins over the whole match.
  const int expected[] = {0x1e, 0x1e, 0x17, 0x4f, 0x1a, 0x1a, 0x1a, 0x17, 0x1e, 0x1e, 0x1e, 0x1e, 0x17};
  EXPECT_EQ(Terminal::RowText(screen, 2).substr(0, 12), "if keys else");
  for (int c = 0; c < 13; ++c) EXPECT_EQ(screen[2][size_t(c)].attribute, expected[c]) << "column " << c;

  // A line longer than the row: its first 80 characters; the keyword's span
  // colours column 79 and nothing of the next row.
  EXPECT_EQ(Terminal::RowText(screen, 3), std::string(78, 'a') + " i");
  EXPECT_EQ(screen[3][78].attribute, 0x17);
  EXPECT_EQ(screen[3][79].attribute, 0x1e);
  EXPECT_EQ(screen[4][0].attribute, 0x17);
}

TEST_F(TerminalTest, PagingAndLineStepsStayWithinTheText) {
  Terminal terminal(Command(std::vector<std::string>{"--tabs", "0", long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  struct Step {
    const char* keys;  // tmux key names
    const char* top;   // what row 0 then begins with
  } steps[] = {
      {"PageDown", "L23"},
      {"PageDown", "L37"},            // count - rows
      {"PageDown Up", "L36"},         // a third Page Down stayed at 37
      {"PageUp", "L13"},
      {"PageUp", "L00"},
      {"End", "L37"},
      {"Down Up", "L36"},             // Down at the end did nothing
      {"Home", "L00"},
      {"Up Down", "\u25cbif"},        // Up at the top did nothing: line 1
      {"Down Down", "aaaa"},
      {"PageUp Down", "\u25cbif"},   // Page Up from 3 went to 0
  };
  for (const Step& step : steps) {
    terminal.Keys(step.keys);
    EXPECT_TRUE(terminal.WaitForRow(0, step.top)) << step.keys << ": " << terminal.Row(0);
  }
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("\u25cbif", 0), 0u) << terminal.Row(0);
  EXPECT_EQ(terminal.Row(kRows - 1).rfind("L23", 0), 0u) << terminal.Row(kRows - 1);
}

TEST_F(TerminalTest, ShortFileLeavesBlankRowsAndDoesNotScroll) {
  Terminal terminal(Command(short_));
  ASSERT_TRUE(terminal.WaitForRow(4, "L04"));
  terminal.Keys("End PageDown Down");
  ASSERT_TRUE(terminal.Settle());
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L00 plain");
  ExpectPlainRow(screen, 4, "L04 plain");
  for (int row = 5; row < kRows; ++row) ExpectPlainRow(screen, row, "");
  EXPECT_EQ(Terminal::RowText(screen, kRows).rfind(short_.string() + " lines 1-5/5 (END) ", 0), 0u)
      << Terminal::RowText(screen, kRows);
}

TEST_F(TerminalTest, FileOfOneLineMoreThanTheScreen) {
  Terminal terminal(Command(screenAndOne_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("Down");
  ASSERT_TRUE(terminal.WaitForRow(0, "L01"));
  terminal.Keys("Down");  // no further
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("L01", 0), 0u);
  EXPECT_EQ(terminal.Row(kRows - 1).rfind("L23", 0), 0u);
  terminal.Keys("Home End");
  ASSERT_TRUE(terminal.WaitForRow(0, "L01"));
  terminal.Keys("Home");
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("PageDown");
  ASSERT_TRUE(terminal.WaitForRow(0, "L01"));
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("L01", 0), 0u);
}

TEST_F(TerminalTest, LetterKeyRepaintsWithoutScrolling) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("PageDown");
  ASSERT_TRUE(terminal.WaitForRow(0, "L23"));
  ASSERT_TRUE(terminal.Settle());  // stray text over row 0, then "x"
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L23 plain");
  ExpectPlainRow(screen, kRows - 1, "L45 plain");
}

// -X: the normal screen, where the last page stays after Escape; the
// status line's row is the shell's then.
TEST_F(TerminalTest, EscapeLeavesWithTheTerminalRestoredAndTheDrawingKept) {
  Terminal terminal(Command(std::vector<std::string>{"-X", long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "0");  // hidden while viewing
  EXPECT_EQ(terminal.Display("#{alternate_on}"), "0");
  terminal.Keys("PageDown");
  ASSERT_TRUE(terminal.WaitForRow(0, "L23"));
  terminal.Keys("Escape");
  EXPECT_EQ(WaitForStatus(), 0);
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "1");
  ASSERT_TRUE(terminal.WaitForRow(kRows, "after-exit"));
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L23 plain");
  ExpectPlainRow(screen, kRows - 1, "L45 plain");
  for (const Cell& cell : screen[size_t(kRows)]) EXPECT_EQ(cell.attribute, -1);
}

// Without -X the view is on the alternate screen: leaving it brings back
// what the terminal showed before (the banner), and the shell goes on
// below that.
TEST_F(TerminalTest, AlternateScreenGivesTheScreenOfBeforeBack) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  EXPECT_EQ(terminal.Display("#{alternate_on}"), "1");
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ASSERT_TRUE(terminal.WaitForRow(1, "after-exit"));
  EXPECT_EQ(terminal.Row(0), std::string(kBanner, sizeof kBanner - 2));
  EXPECT_EQ(terminal.Display("#{alternate_on}"), "0");
  for (int row = 2; row < kHeight; ++row) EXPECT_EQ(terminal.Row(row), "") << row;
}

TEST_F(TerminalTest, InterruptRestoresTheTerminalToo) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("C-c");
  EXPECT_EQ(WaitForStatus(), 128 + 2);  // ended by SIGINT
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "1");
  EXPECT_EQ(terminal.Display("#{alternate_on}"), "0");
  ASSERT_TRUE(terminal.WaitForRow(1, "after-exit"));
}

// With the keyboard as standard input and no file: the banner and the
// usage line.
TEST_F(TerminalTest, NoFileAndATerminalGivesTheUsageLine) {
  Terminal terminal(Command(std::vector<std::string>{}));
  EXPECT_EQ(WaitForStatus(), 2);
  ASSERT_TRUE(terminal.WaitForRow(1, "Use:   tintshow.exe  <file>"));
  EXPECT_EQ(terminal.Row(0), std::string(kBanner, sizeof kBanner - 2));
}

}  // namespace
}  // namespace tintshow_test

#endif  // _WIN32
