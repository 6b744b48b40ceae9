// pager_test.cpp: the keys and the drawing tintshow has beyond the plain
// viewer, in a real terminal (tmux): the less-like keys, search, go-to-line,
// sideways scroll, line numbers, resizing, UTF-8 text, --bytes, --tabs, and
// text from a pipe with the keys from the terminal. POSIX builds only.
#ifndef _WIN32

#include "tests/tintshow/terminal_fixture.h"

namespace tintshow_test {
namespace {

using Screen = std::vector<std::vector<Cell>>;

// The attribute a match is shown in: plain text 0x17 in reverse.
constexpr int kReversePlain = 0x71;

class PagerTest : public TerminalTest {
 protected:
  // Runs keys one step after the other; after each, row 0 must begin with
  // top (and, when given, the last row with note).
  struct Step {
    const char* keys;  // tmux key names
    const char* top;   // what row 0 then begins with
    const char* note;  // what the last row then begins with, or null
  };
  void RunSteps(const Terminal& terminal, const std::vector<Step>& steps) const {
    for (const Step& step : steps) {
      terminal.Keys(step.keys);
      EXPECT_TRUE(terminal.WaitForRow(0, step.top)) << step.keys << ": " << terminal.Row(0);
      if (step.note != nullptr) {
        EXPECT_TRUE(terminal.WaitForRow(kHeight - 1, step.note))
            << step.keys << ": " << terminal.Row(kHeight - 1);
      }
    }
  }
  void RestartStatus() const { fs::remove(dir_.root() / "status"); }
};

TEST_F(PagerTest, LessKeysPageAndStep) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  RunSteps(terminal, {
                         {"f", "L23", nullptr},
                         {"Space", "L37", nullptr},  // count - rows
                         {"b", "L14", nullptr},
                         {"j", "L15", nullptr},
                         {"Enter", "L16", nullptr},
                         {"k", "L15", nullptr},
                         {"G", "L37", nullptr},
                         {"g", "L00", nullptr},
                     });
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("L00", 0), 0u);
}

// With the shipped base, a C text of 20,000 lines whose comments cross the
// screens' edges: far jumps (G, N g), the lines before the screen parsed on
// threads, show the screens, colours and all, that one thread shows, and so
// do screens between the jumps afterwards.
TEST_F(PagerTest, FarJumpsOnThreadsShowWhatOneThreadShows) {
  dir_.Publish(LibraryPath(), platform::ExecutableDirectory() + "ColorSet.Hrc");
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    char line[128];
    if (i % 50 == 0) {
      std::snprintf(line, sizeof line, "n%05d = %d; /* a comment opens here", i, i);
    } else if (i % 50 == 30) {
      std::snprintf(line, sizeof line, "n%05d and closes here */ char* s = \"text %d\";", i, i);
    } else {
      std::snprintf(line, sizeof line, "n%05d static int f(int x) { return x + 0x%x; } // %d", i, i, i);
    }
    text += line;
    text += '\n';
  }
  const fs::path file = dir_.Text("long.c", text);
  const struct {
    const char* keys;
    const char* top;
  } steps[] = {{"G", "n19977"}, {"1 2 3 1 1 g", "n12310"}, {"G", "n19977"},
               {"1 5 0 1 5 g", "n15014"}, {"5 0 1 0 g", "n05009"}, {"G", "n19977"}};  // tops inside comments
  std::vector<std::string> screens[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "one thread" : "four threads");
    RestartStatus();
    Terminal terminal(Command({"--jump-threads", run == 0 ? "1" : "4", file.string()}));
    ASSERT_TRUE(terminal.WaitForRow(0, "n00000"));
    for (const auto& step : steps) {
      terminal.Keys(step.keys);
      ASSERT_TRUE(terminal.WaitForRow(0, step.top)) << step.keys << ": " << terminal.Row(0);
      ASSERT_TRUE(terminal.Settle());
      screens[run].push_back(terminal.Tmux("capture-pane -p -e -N -t view"));
    }
    terminal.Keys("q");
    EXPECT_EQ(WaitForStatus(), 0);
  }
  ASSERT_EQ(screens[0].size(), screens[1].size());
  for (size_t i = 0; i < screens[0].size(); ++i) {
    EXPECT_EQ(screens[0][i], screens[1][i]) << steps[i].keys;
    EXPECT_NE(screens[0][i].find("\x1b["), std::string::npos) << "coloured at all";
  }
}

TEST_F(PagerTest, QLeavesInBothCases) {
  for (const char* key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    RestartStatus();
    Terminal terminal(Command(long_));
    ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
    terminal.Keys(key);
    EXPECT_EQ(WaitForStatus(), 0);
    EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
  }
}

TEST_F(PagerTest, NumberThenGOrEnterGoesToThatLine) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("4 5");
  EXPECT_TRUE(terminal.WaitForRow(kHeight - 1, ":45")) << terminal.Row(kHeight - 1);
  RunSteps(terminal, {
                         {"g", "L44", nullptr},
                         {"7 Enter", "L06", nullptr},
                         {"1 g", "L00", nullptr},
                         {"9 9 9 g", "L59", nullptr},  // past the end: the last line
                         {"Down", "L59", nullptr},
                         {"PageUp", "L36", nullptr},
                     });
  // The rows below the last line are blank.
  ASSERT_TRUE(terminal.Settle());
  terminal.Keys("9 9 g");
  ASSERT_TRUE(terminal.WaitForRow(0, "L59"));
  ASSERT_TRUE(terminal.WaitForRow(1, std::string(kWidth, ' ')));
}

TEST_F(PagerTest, SearchForwardBackwardAgainWrappedAndNotFound) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  // The prompt is on the last row while the text is typed.
  terminal.Keys("/ L 3");
  ASSERT_TRUE(terminal.WaitForRow(kHeight - 1, "/L3")) << terminal.Row(kHeight - 1);
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L30"));
  // The match in reverse colours, the rest of the line as before.
  Screen screen = terminal.Screen();
  EXPECT_EQ(screen[0][0].attribute, kReversePlain);
  EXPECT_EQ(screen[0][1].attribute, kReversePlain);
  EXPECT_EQ(screen[0][2].attribute, 0x17);
  EXPECT_EQ(screen[1][0].attribute, kReversePlain);  // every match on screen is shown
  EXPECT_EQ(screen[1][2].attribute, 0x17);
  EXPECT_EQ(screen[10][0].attribute, 0x17);  // L40 has none
  RunSteps(terminal, {
                         {"n", "L31", nullptr},
                         {"N", "L30", nullptr},
                         {"'?' L 2 Enter", "L29", nullptr},    // backward from the top line
                         {"n", "L28", nullptr},              // n keeps the direction
                         {"/ l 4 Enter", "L40", nullptr},    // no capital: any case
                         {"/ P L A I N Enter", "L40", "not found: PLAIN"},  // a capital: exact case
                         {"/ L 5 8 Enter", "L58", nullptr},
                         {"/ L 5 Enter", "L58", nullptr},    // from the top line on
                         {"n", "L59", nullptr},
                         {"n", "L50", "search wrapped: continued from the top"},
                         {"N", "L59", "search wrapped: continued from the bottom"},
                         {"/ x y z Enter", "L59", "not found: xyz"},
                     });
  // The next key clears the note: the status line is back.
  terminal.Keys("x");
  EXPECT_TRUE(terminal.WaitForRow(kHeight - 1, long_.string() + " lines 60-60/60 (END) "))
      << terminal.Row(kHeight - 1);
}

TEST_F(PagerTest, EscapeAndBackspaceInThePrompt) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("/ L 4 BSpace 3");
  ASSERT_TRUE(terminal.WaitForRow(kHeight - 1, "/L3 "));
  terminal.Keys("Escape");  // cancels the prompt only
  ASSERT_TRUE(terminal.WaitForRow(kHeight - 1, long_.string() + " lines 1-23/60 38%"));
  EXPECT_EQ(ReadFile(dir_.root() / "status"), "");
  terminal.Keys("/ L 4 BSpace 3 Enter");
  ASSERT_TRUE(terminal.WaitForRow(0, "L30"));
}

TEST_F(PagerTest, SidewaysScrollShiftsTextAndSpans) {
  // Line 0: "keys" from column 7, its spans 0x1A over the word and 0x4F
  // over the k; line 1 is 100 characters wide.
  fs::path file = dir_.Text("wide.tst", "123456 keys if\n" + std::string(98, 'w') + "yz\nif");
  Terminal terminal(Command(std::vector<std::string>{"--shift", "8", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "123456 keys"));
  terminal.Keys("Right");
  ASSERT_TRUE(terminal.WaitForRow(0, "eys if "));
  Screen screen = terminal.Screen();
  // The span crosses the left edge: its cells from column 8 on are in view.
  EXPECT_EQ(screen[0][0].attribute, 0x1a);
  EXPECT_EQ(screen[0][1].attribute, 0x1a);
  EXPECT_EQ(screen[0][2].attribute, 0x1a);
  EXPECT_EQ(screen[0][3].attribute, 0x17);
  EXPECT_EQ(screen[0][4].attribute, 0x1e);  // "if" moved with its text
  EXPECT_EQ(screen[0][5].attribute, 0x1e);
  EXPECT_EQ(Terminal::RowText(screen, 1), std::string(80, 'w'));
  EXPECT_EQ(Terminal::RowText(screen, 2), std::string(80, ' '));  // "if" is left of the view
  terminal.Keys("Right Right");
  ASSERT_TRUE(terminal.WaitForRow(1, std::string(74, 'w') + "yz    "));
  for (int i = 0; i < 12; ++i) terminal.Keys("Right");  // stops before the widest line's end
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(1), std::string(2, 'w') + "yz" + std::string(76, ' '));
  terminal.Keys("Left");
  ASSERT_TRUE(terminal.WaitForRow(1, std::string(10, 'w') + "yz"));
  for (int i = 0; i < 14; ++i) terminal.Keys("Left");  // never left of column 0
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(0).rfind("123456 keys if", 0), 0u);
}

// Without --shift, Left and Right move by half the screen's width.
TEST_F(PagerTest, SidewaysScrollByHalfAScreen) {
  fs::path file = dir_.Text("wide.tst", std::string(98, 'w') + "yz\n" + std::string(200, 'v'));
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(0, "wwww"));
  terminal.Keys("Right");
  ASSERT_TRUE(terminal.WaitForRow(0, std::string(58, 'w') + "yz" + std::string(20, ' ')));
  terminal.Keys("Right Right Right");
  ASSERT_TRUE(terminal.WaitForRow(1, std::string(40, 'v') + std::string(40, ' ')));  // from cell 160
  terminal.Keys("Right");  // no line reaches past cell 200: no further
  ASSERT_TRUE(terminal.Settle());
  EXPECT_EQ(terminal.Row(1), std::string(40, 'v') + std::string(40, ' '));
  terminal.Keys("Left");
  ASSERT_TRUE(terminal.WaitForRow(1, std::string(80, 'v')));
  EXPECT_EQ(terminal.Row(0), std::string(80, ' '));
}

TEST_F(PagerTest, LineNumbersFromTheOptionAndTheKey) {
  Terminal terminal(Command(std::vector<std::string>{"-n", long_.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, " 1 L00 plain"));
  Screen screen = terminal.Screen();
  // The tab expands from the text's first cell, right of the gutter.
  EXPECT_EQ(Terminal::RowText(screen, 1).substr(0, 15), " 2         if x");
  EXPECT_EQ(Terminal::RowText(screen, kRows - 1).substr(0, 12), "23 L22 plain");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(screen[0][size_t(c)].attribute, 0x1f) << c;  // intensity flipped
  EXPECT_EQ(screen[0][3].attribute, 0x17);
  EXPECT_EQ(screen[1][10].attribute, 0x17);
  EXPECT_EQ(screen[1][11].attribute, 0x1e);  // the keyword after the tab, moved by the column
  // The long line loses the column's width at its end.
  EXPECT_EQ(Terminal::RowText(screen, 3), " 4 " + std::string(77, 'a'));
  terminal.Keys("'#'");
  ASSERT_TRUE(terminal.WaitForRow(0, "L00 plain"));
  terminal.Keys("'#'");
  ASSERT_TRUE(terminal.WaitForRow(0, " 1 L00 plain"));
}

// tmux gives the pane a new size and the viewer a SIGWINCH: the whole screen
// is drawn again at the new size, with the top line kept in bounds.
TEST_F(PagerTest, ResizeSmallerAndLarger) {
  Terminal terminal(Command(long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00"));
  terminal.Keys("End");
  ASSERT_TRUE(terminal.WaitForRow(0, "L37"));
  terminal.Tmux("resize-window -t view -x 50 -y 10");
  ASSERT_TRUE(terminal.WaitFor([](const Screen& screen) {
    return screen.size() >= 10 && Terminal::RowText(screen, 8).rfind("L45", 0) == 0;
  })) << terminal.Row(8);
  terminal.Keys("End");  // the end of the text for the new height
  ASSERT_TRUE(terminal.WaitForRow(0, "L51"));
  Screen small = terminal.Screen();
  for (int row = 0; row < 9; ++row) {
    EXPECT_EQ(small[size_t(row)].size(), 50u) << row;
    EXPECT_EQ(Terminal::RowText(small, row),
              "L" + std::to_string(51 + row) + " plain" + std::string(41, ' ')) << row;
  }
  // The name too long for the row: its front gives way to the position.
  const std::string status = " lines 52-60/60 (END)";
  std::string name = long_.string();
  if (name.size() + status.size() > 50) name = "..." + name.substr(name.size() - (50 - 3 - status.size()));
  EXPECT_EQ(Terminal::RowText(small, 9).rfind(name + status, 0), 0u) << Terminal::RowText(small, 9);
  terminal.Tmux("resize-window -t view -x 90 -y 30");
  // top 51 is past count - 29 now: it comes back to 31, so every row is used.
  ASSERT_TRUE(terminal.WaitForRow(0, "L31"));
  Screen large = terminal.Screen();
  ASSERT_GE(large.size(), 30u);
  for (int row = 0; row < 29; ++row) {
    EXPECT_EQ(Terminal::RowText(large, row),
              "L" + std::to_string(31 + row) + " plain" + std::string(81, ' ')) << row;
    for (const Cell& cell : large[size_t(row)]) EXPECT_EQ(cell.attribute, 0x17) << row;
  }
  terminal.Keys("PageUp");
  ASSERT_TRUE(terminal.WaitForRow(0, "if keys else")) << terminal.Row(0);  // line 2
  EXPECT_TRUE(terminal.WaitForRow(28, "L30 plain"));
}

// "Grüße Привет 中文" with "ü" and "中文" alone as keywords.
const char kUtf8Text[] =
    "Gr\xc3\xbc\xc3\x9f" "e \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xb8\xad\xe6\x96\x87!\n"
    "a \xc3\xbc b \xe4\xb8\xad\xe6\x96\x87 if\n"
    "bad \xff\xc3 end";

TEST_F(PagerTest, Utf8TextAsCharactersWithSpansOnTheirCells) {
  fs::path file = dir_.Text("utf8.tst", kUtf8Text);
  Terminal terminal(Command(file));
  ASSERT_TRUE(terminal.WaitForRow(0, "Gr\u00fc\u00dfe"));
  Screen screen = terminal.Screen();
  // A wide character is one entry of the capture and two cells of the row.
  EXPECT_EQ(Terminal::RowText(screen, 0),
            "Gr\u00fc\u00dfe \u041f\u0440\u0438\u0432\u0435\u0442 \u4e2d\u6587!" + std::string(80 - 18, ' '));
  EXPECT_EQ(screen[0].size(), size_t(80 - 2));
  // Line 1: "a ü b 中文 if": the span over the two bytes of ü colours its one
  // cell; the one over 中文 its two characters; "if" starts at cell 11.
  const std::vector<std::pair<std::string, int>> expected = {
      {"a", 0x17}, {" ", 0x17}, {"\u00fc", 0x2f}, {" ", 0x17}, {"b", 0x17}, {" ", 0x17},
      {"\u4e2d", 0x2f}, {"\u6587", 0x2f}, {" ", 0x17}, {"i", 0x1e}, {"f", 0x1e}, {" ", 0x17},
  };
  ASSERT_GE(screen[1].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen[1][i].glyph, expected[i].first) << i;
    EXPECT_EQ(screen[1][i].attribute, expected[i].second) << i;
  }
  // Bytes that are no valid sequence show their code in reverse video.
  EXPECT_EQ(Terminal::RowText(screen, 2).substr(0, 16), "bad <FF><C3> end");
  for (int c = 4; c < 12; ++c) EXPECT_EQ(screen[2][size_t(c)].attribute, kReversePlain) << c;
  EXPECT_EQ(screen[2][12].attribute, 0x17);
}

TEST_F(PagerTest, BytesOptionDrawsOneCellPerByte) {
  fs::path file = dir_.Text("utf8.tst", kUtf8Text);
  Terminal terminal(Command(std::vector<std::string>{"--bytes", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "Gr\u251c\u255d\u251c\u042fe "));
  Screen screen = terminal.Screen();
  EXPECT_EQ(screen[1][2].attribute, 0x2f);  // the two cells of ü's two bytes
  EXPECT_EQ(screen[1][3].attribute, 0x2f);
  EXPECT_EQ(screen[1][4].attribute, 0x17);
}

TEST_F(PagerTest, TabsOptionExpandsToTheStops) {
  fs::path file = dir_.Text("tabs.tst", "\tif x\nab\tc\tif\n1234\tz");
  Terminal terminal(Command(std::vector<std::string>{"--tabs", "4", file.string()}));
  ASSERT_TRUE(terminal.WaitForRow(0, "    if x "));
  Screen screen = terminal.Screen();
  EXPECT_EQ(screen[0][3].attribute, 0x17);
  EXPECT_EQ(screen[0][4].attribute, 0x1e);
  EXPECT_EQ(screen[0][5].attribute, 0x1e);
  EXPECT_EQ(Terminal::RowText(screen, 1).substr(0, 11), "ab  c   if ");
  EXPECT_EQ(screen[1][8].attribute, 0x1e);
  EXPECT_EQ(Terminal::RowText(screen, 2).substr(0, 10), "1234    z ");
}

TEST_F(PagerTest, TextFromAPipeKeysFromTheTerminal) {
  Terminal terminal(Command(std::vector<std::string>{"--name", "piped.tst", "-"}, long_));
  ASSERT_TRUE(terminal.WaitForRow(0, "L00 plain"));
  EXPECT_EQ(terminal.Screen()[2][0].attribute, 0x1e);  // coloured as a .tst file
  RunSteps(terminal, {{"PageDown", "L23", nullptr}, {"/ L 4 0 Enter", "L40", nullptr}});
  terminal.Keys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  EXPECT_EQ(ReadFile(dir_.root() / "mode-after"), ReadFile(dir_.root() / "mode-before"));
}

}  // namespace
}  // namespace tintshow_test

#endif  // _WIN32
