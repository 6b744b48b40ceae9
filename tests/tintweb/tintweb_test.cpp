// End-to-end tests of tintweb with the stub library (tintweb_stub), whose
// spans each test lists: the page writer, the line table, the start-up
// failures and the fall-back to the files beside the program.
#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

// ---------------------------------------------------------------- the page

TEST_F(TintwebTest, PagesOfListedSpans) {
  using namespace std::string_literals;
  // In a span's colour the high hex digit is the background and the low one the text. On the 1f
  // page, 1e keeps background 1 and so needs only a font colour, while 4e adds the style wrapper
  // and a second closing tag. The zero-byte text needs the s suffix, or the literal would end at
  // its first zero. There, columns 0 to 5 print "ab", 5 to 13 print " ef x" and 13 to 14 print
  // "z": each piece stops at its own zero.
  const std::vector<PageCase> cases = {
      {"same and other background, text between and after", "ab cd ef",
       "span 0 0 2 1e\nspan 0 3 5 4e\n",
       "<font color=#ffff00>ab</font> <font style='background:#800000'><font color=#ffff00>cd</font>"
       "</font> ef\n"},
      {"text before the first span", "xy zz", "span 0 3 5 1a\n", "xy <font color=#00ff00>zz</font>\n"},
      {"colours 7 and 8, background 8", "dim gray bk", "span 0 0 3 18\nspan 0 4 8 17\nspan 0 9 11 89\n",
       "<font color=#404040>dim</font> <font color=#808080>gray</font> "
       "<font style='background:#404040'><font color=#0000ff>bk</font></font>\n"},
      {"markup characters, outside and inside spans", "x<y>&z a<b&lt;", "span 0 7 14 1e\n",
       "x&lt;y&gt;&amp;z <font color=#ffff00>a&lt;b&amp;lt;</font>\n"},
      {"a line without spans", "plain line", "", "plain line\n"},
      {"percent signs are text", "100% %s %n %%", "span 0 5 7 1e\n",
       "100% <font color=#ffff00>%s</font> %n %%\n"},
      {"a zero byte ends its piece only", "ab\0cd ef x\0y z"s, "span 0 0 5 1e\nspan 0 13 14 1c\n",
       "<font color=#ffff00>ab</font> ef x<font color=#ff0000>z</font>\n"},
      {"a span past the line's end is cut", "abc", "span 0 1 10 1e\n", "a<font color=#ffff00>bc</font>\n"},
      {"nonsense columns read nothing outside the line", "abc\nxyz",
       "span 0 -5 2147483647 1e\nspan 1 1 0 1e\n",
       "<font color=#ffff00>abc</font>\nx<font color=#ffff00></font>yz\n"},
      {"spans on several lines, lengths from the line source", "ab\r\ncd\n\nlast",
       "span 0 0 -1 1e\nspan 1 1 -1 4f\nspan 3 0 -1 1b\n",
       "<font color=#ffff00>ab</font>\nc<font style='background:#800000'><font color=#ffffff>d</font>"
       "</font>\n\n<font color=#00ffff>last</font>\n"},
  };
  // Every case rewrites the same base and text file before its run, so nothing carries over from
  // the case before.
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.label);
    UseStub(c.spans);
    Outcome run = Render(Write("text.stub", c.text));
    EXPECT_EQ(run.out, StubPage(c.body));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
}

// The sixteen console colours, each as the foreground of a one-character span.
TEST_F(TintwebTest, ConsoleColoursAsRgb) {
  // The index is the colour number: 1 adds blue, 2 green and 4 red, at 80 each, so 6 is 808000.
  // From 9 up the same parts are at ff, and 8 is dark gray, not black.
  const char* rgb[16] = {"000000", "000080", "008000", "008080", "800000", "800080", "808000", "808080",
                         "404040", "0000ff", "00ff00", "00ffff", "ff0000", "ff00ff", "ffff00", "ffffff"};
  std::string spans, body;
  const char* digits = "0123456789abcdef";
  for (int c = 0; c < 16; ++c) {
    // For c = 10 this gives "span 0 10 11 1a". Background 1 is the page's own, so no style wrapper
    // is expected, and colour f gets its font tag although it equals the page's text colour.
    spans += "span 0 " + std::to_string(c) + " " + std::to_string(c + 1) + " 1" + digits[c] + "\n";
    body += std::string("<font color=#") + rgb[c] + ">" + digits[c] + "</font>";
  }
  UseStub(spans);
  // The digit string is also the file's text, so the character for colour c stands at column c,
  // where its span points.
  Outcome run = Render(Write("text.stub", digits));
  EXPECT_EQ(run.out, StubPage(body + "\n"));
  EXPECT_EQ(run.status, 0);
}

// CR LF and LF CR pair into one break, while two equal characters are two. Every line is written
// with a line end, the last one too, so a text with n breaks gives n + 1 of them: the empty file
// gives one, a lone LF two.
TEST_F(TintwebTest, LineBreaks) {
  const std::vector<PageCase> cases = {
      {"empty file", "", "", "\n"},
      {"LF LF is two breaks: the blank line stays", "a\n\nb", "", "a\n\nb\n"},
      {"CR LF CR LF is two", "a\r\n\r\nb", "", "a\n\nb\n"},
      {"a final CR LF leaves an empty last line", "a\r\n", "", "a\n\n"},
      {"lone CR, LF CR", "a\rb\n\rc", "", "a\nb\nc\n"},
      {"CR CR is two breaks", "a\r\rb", "", "a\n\nb\n"},
      {"LF CR LF is one break and a lone LF", "a\n\r\nb", "", "a\n\nb\n"},
      {"CR CR CR is three breaks", "a\r\r\rb", "", "a\n\n\nb\n"},
      {"a break as the last byte", "\n", "", "\n\n"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.label);
    UseStub(c.spans);
    Outcome run = Render(Write("text.stub", c.text));
    EXPECT_EQ(run.out, StubPage(c.body));
    EXPECT_EQ(run.status, 0);
  }
}

// ---------------------------------------------------------------- failures

TEST_F(TintwebTest, NoArgumentPrintsUsage) {
  // Status 2 and text on standard output set this apart from the failures that ExpectFailure
  // checks.
  Outcome run = Start(Tintweb(), {});
  EXPECT_EQ(run.out, "Use:   tintweb.exe <file>\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tintweb: no file named\n");
}

// The steps build on each other, and the store keeps what an earlier step set. The base still
// points nowhere when the library steps run, so they also show that library errors are reported
// ahead of a missing base.
TEST_F(TintwebTest, FailuresSayWhatFailedForWhichPath) {
  UseStub("");
  std::string missing = (dir_ / "missing.stub").string();
  // The expected text stops at the colon because the reason after it is not compared. Where an
  // expected text ends in a line end, the whole message is fixed.
  ExpectFailure(Render(missing), "tintweb: cannot open " + missing + ": ");

  std::string other = Write("text.other", "x");
  Outcome run = Render(other);
  ExpectFailure(run, "tintweb: no file type matches " + other + "\n");

  std::string text = Write("text.stub", "x");
  std::string nowhere = (dir_ / "nowhere.hrc").string();
  Store("ColorBaseHrc", nowhere);
  ExpectFailure(Render(text), "tintweb: no syntax base at " + nowhere + "\n");

  // The text file exists but is no library, so this fails in loading rather than in finding a
  // path.
  Store("Coloring", text);
  ExpectFailure(Render(text), "tintweb: cannot load the library " + text + ": ");

  Store("Coloring", StubLibrary());
  // The stub reads this variable inside the child process, which inherits it from the test.
  SetEnvironment("TINTWEB_STUB_REFUSE", "1");
  ExpectFailure(Render(text), "tintweb: the library " + StubLibrary() + " did not fill its function table\n");
  SetEnvironment("TINTWEB_STUB_REFUSE", "0");
}

TEST_F(TintwebTest, MissingStoreValuesWithNothingBesideTheProgram) {
  // A copy of the program alone in a directory has no neighbours to fall back on.
  fs::path lonely = dir_ / "lonely";
  fs::create_directories(lonely);
  fs::path program = lonely / (std::string("tintweb") + kExe);
  fs::copy_file(Tintweb(), program);
  std::string text = Write("text.stub", "x");

  // SetUp removed both values, and the library is missed first. Storing "Coloring" lets the second
  // run get as far as the base.
  ExpectFailure(Start(program.string(), {text}),
                "tintweb: no Tintrel library: the settings store has no \"Coloring\" value");
  Store("Coloring", StubLibrary());
  ExpectFailure(Start(program.string(), {text}),
                "tintweb: no syntax base: the settings store has no \"ColorBaseHrc\" value");
}

TEST_F(TintwebTest, MissingStoreValuesFallBackToTheFilesBesideTheProgram) {
  // The build layout: library, program and ColorSet.Hrc in one directory.
  fs::path layout = dir_ / "bin";
  fs::create_directories(layout);
  fs::copy_file(Tintweb(), layout / (std::string("tintweb") + kExe));
  // The stub is copied under the real library's file name, since its own name, tintweb_stub, is
  // not the one RealLibrary uses.
  fs::copy_file(StubLibrary(), layout / platform::LibraryFileName());
  std::ofstream(layout / "ColorSet.Hrc", std::ios::binary)
      << "stubbase\ncolor 1f\nsuffix .stub\nspan 0 0 1 1e\n";
  // The text lies outside the layout directory, so the files can be found only from the program's
  // place, not from the text's.
  std::string text = Write("text.stub", "ab");
  Outcome run = Start((layout / (std::string("tintweb") + kExe)).string(), {text});
  // The coloured "a" comes from the span in ColorSet.Hrc, which shows that this base was the one
  // loaded.
  EXPECT_EQ(run.out, StubPage("<font color=#ffff00>a</font>b\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace tintweb_test
