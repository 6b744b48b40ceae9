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
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00 plain")) << terminal.Row(0);
  auto screen = terminal.Screen();
  ASSERT_GE(screen.size(), size_t(kHeight));
  for (int row = 0; row < kHeight; ++row) {
    ASSERT_EQ(screen[size_t(row)].size(), size_t(kWidth)) << "row " << row;
  }
  ExpectPlainRow(screen, 0, "L00 plain");
  ExpectPlainRow(screen, 23, "L23 plain");

  // A tab is one cell with the console's glyph for byte 9; the keyword after
  // it starts in column 1.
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
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  struct Step {
    const char* keys;  // tmux key names
    const char* top;   // what row 0 then begins with
  } steps[] = {
      {"PageDown", "L24"},
      {"PageDown", "L36"},            // count - H
      {"PageDown Up", "L35"},         // a third Page Down stayed at 36
      {"PageUp", "L11"},
      {"PageUp", "L00"},
      {"End", "L36"},
      {"Down Up", "L35"},             // Down at the end did nothing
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
  EXPECT_EQ(terminal.Row(23).rfind("L24", 0), 0u) << terminal.Row(23);
}

TEST_F(TerminalTest, ShortFileLeavesBlankRowsAndDoesNotScroll) {
  Terminal terminal(Command(short_));
  ASSERT_TRUE(terminal.WaitForRow(4, "L04"));
  terminal.Keys("End PageDown Down");
  ASSERT_TRUE(terminal.Settle());
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L00 plain");
  ExpectPlainRow(screen, 4, "L04 plain");
  for (int row = 5; row < kHeight; ++row) ExpectPlainRow(screen, row, "");
}

TEST_F(TerminalTest, FileOfOneLineMoreThanTheScreen) {
  Terminal terminal(Command(screenAndOne_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("Down");
  ASSERT_TRUE(terminal.WaitForRow(0, "L01"));
  terminal.Keys("Down");  // no further
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("L01", 0), 0u);
  EXPECT_EQ(terminal.Row(23).rfind("L24", 0), 0u);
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
  ASSERT_TRUE(terminal.WaitForRow(0, "L24"));
  ASSERT_TRUE(terminal.Settle());  // stray text over row 0, then "x"
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L24 plain");
  ExpectPlainRow(screen, 23, "L47 plain");
}

TEST_F(TerminalTest, EscapeLeavesWithTheTerminalRestoredAndTheDrawingKept) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "0");  // hidden while viewing
  terminal.Keys("PageDown");
  ASSERT_TRUE(terminal.WaitForRow(0, "L24"));
  terminal.Keys("Escape");
  EXPECT_EQ(WaitForStatus(), 0);
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "1");
  // The drawing stays: the shell's next line comes below it, in the
  // terminal's own colours, so the drawing moved up by one row.
  ASSERT_TRUE(terminal.WaitForRow(23, "after-exit"));
  auto screen = terminal.Screen();
  ExpectPlainRow(screen, 0, "L25 plain");
  ExpectPlainRow(screen, 22, "L47 plain");
  for (const Cell& cell : screen[23]) EXPECT_EQ(cell.attribute, -1);
}

TEST_F(TerminalTest, InterruptRestoresTheTerminalToo) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("C-c");
  EXPECT_EQ(WaitForStatus(), 128 + 2);  // ended by SIGINT
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
  EXPECT_EQ(terminal.Display("#{cursor_flag}"), "1");
  ASSERT_TRUE(terminal.WaitForRow(23, "after-exit"));
}

}  // namespace
}  // namespace tintshow_test

#endif  // _WIN32
