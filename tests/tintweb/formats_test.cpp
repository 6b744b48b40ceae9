// End-to-end tests of tintweb's themes, colours and formats with the real
// library and the shipped syntax base (the stub library where a test needs
// spans of its own): theme files and their faults, --dump-theme and
// --list-themes, the ansi format's backgrounds, depths and --color, line
// ranges and marked lines in every format, fragments and linked style
// sheets, the latex document (compiled by pdflatex where it is installed),
// the rtf document (read by unrtf where it is installed) and the
// configuration file.
#include <set>

#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

// The trailing slash is part of the constant, so tests append a bare file name such as sample.c.
const std::string kSamples = std::string(TINTREL_SOURCE_DIR) + "/tests/syntax/samples/";

// Fixture for the tests below. The three variables it saves decide whether ansi output is coloured
// and how many colours it uses, so they are pinned to known values; otherwise the expected
// sequences would change with the terminal that runs the tests.
class TintwebFormats : public TintwebTest {
 protected:
  void SetUp() override {
    TintwebTest::SetUp();
    Store("Coloring", RealLibrary());
    Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
    // The values are saved before the lines below change them. Saving later would make TearDown
    // put back the test's own settings.
    for (const char* name : {"COLORTERM", "TERM", "NO_COLOR"}) saved_.push_back(Saved(name));
    SetEnvironment("COLORTERM", "");
    SetEnvironment("TERM", "dumb");
    Unset("NO_COLOR");
  }
  // Undoes SetUp in reverse: the environment first, the base fixture last. A variable that was set
  // but empty is set to empty again, and one that did not exist is removed, which is why saved_
  // holds optionals.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        SetEnvironment(name.c_str(), *value);
      } else {
        Unset(name.c_str());
      }
    }
    TintwebTest::TearDown();
  }
  // The value is copied into a string at once, because the pointer from getenv may stop being
  // valid when the environment changes. nullopt means the variable was not set.
  static std::pair<std::string, std::optional<std::string>> Saved(const char* name) {
    const char* value = std::getenv(name);
    return {name, value ? std::optional<std::string>(value) : std::nullopt};
  }
  static void Unset(const char* name) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so this does the same as unsetenv.
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
  }
  Outcome Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return Start(Tintweb(), args, input);
  }
  // Twelve plain lines "row1x" to "row12x".
  std::string Rows() const {
    // The x closes the number, so a search for row1x does not also match row10x, row11x or row12x.
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "row" + std::to_string(i) + "x\n";
    return Write("rows.txt", text);
  }
  // A theme file of 16 lines, colour k #0000kk, with line `replace` (if
  // any) instead of colour `index`'s.
  std::string ThemeFile(const std::string& name, int index = -1, const std::string& replace = "") const {
    // Colour k stands on line k + 1, so a fault put in place of colour `index` is reported at line
    // index + 1. The default index of -1 equals no k and leaves the theme whole.
    std::string text;
    for (int k = 0; k < 16; ++k) {
      char line[32];
      std::snprintf(line, sizeof line, "%d #0000%02x\n", k, k);
      text += k == index ? replace + "\n" : line;
    }
    return Write(name, text);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Checks a mistake on the command line: status 2, nothing on standard output, and the hint on a
// line of its own after the message. Only the start of the error text is compared, so callers may
// pass a shortened message such as "tintweb: --color-depth".
void ExpectUsageError(const Outcome& run, const std::string& firstLine) {
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.substr(0, firstLine.size()), firstLine) << run.err;
  EXPECT_NE(run.err.find("\ntry 'tintweb --help'\n"), std::string::npos) << run.err;
}

// Counts matches that do not overlap. `piece` must not be empty, since the search moves on by its
// length.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// The numbers k of "row<k>x" in an output, in order.
std::vector<int> RowsIn(const std::string& text) {
  std::vector<int> rows;
  for (std::size_t at = text.find("row"); at != std::string::npos; at = text.find("row", at + 3)) {
    std::size_t end = text.find('x', at);
    // Only one or two digits between "row" and "x" count. In row12x the x is 5 places after the r
    // and is taken; in a file name like rows.txt it is 6 places after and is passed over, so stoi
    // does not see that text.
    if (end != std::string::npos && end > at + 3 && end < at + 6) rows.push_back(std::stoi(text.substr(at + 3, end - at - 3)));
  }
  return rows;
}

// ---------------------------------------------------------------- theme files

TEST_F(TintwebFormats, ThemeFilesRejectWhatIsNotATheme) {
  std::string c = kSamples + "sample.c";
  // Each bad line comes with the index of the colour whose line it replaces. The first two numbers
  // stand where they would look right after wrapping: 4294967297 is 2^32 + 1 and becomes 1 in 32
  // bits, so a reader that wraps would accept it as colour 1.
  const std::vector<std::pair<std::string, int>> wrong = {
      {"4294967296 #ff0000", 0},  // wraps to 0 when read into an int
      {"4294967297 #00ff00", 1},
      {"2147483648 #000000", 0},
      {"16 #000000", 15},
      {"-1 #000000", 1},
      {"+1 #000000", 1},
      {"1 #00000g", 1},
      {"1 #0000000", 1},
      {"1 #00000", 1},
      {"1 #000000 bold bold", 1},
      {"1 #000000 heavy", 1},
      {"1 #000000bold", 1},
  };
  for (const auto& [line, index] : wrong) {
    SCOPED_TRACE(line);
    std::string file = ThemeFile("wrong.theme", index, line);
    ExpectUsageError(Run({"-f", "html", "-t", file, c}),
                     "tintweb: --theme: " + file + ":" + std::to_string(index + 1) + ": not a line 'N #rrggbb'");
  }
  // Styles per colour, a comment after a line, a colour without spaces.
  std::string file = ThemeFile("styled.theme", 15, "15 #fafafa BOLD italic underline ; keywords");
  std::string styled = Run({"-f", "html", "-t", file, c}).out;
  // BOLD in capitals works like bold, the styles come out in a fixed order, and the text after the
  // semicolon leaves no trace in the rule.
  EXPECT_NE(styled.find(".f15 { color: #fafafa; font-weight: bold; font-style: italic; text-decoration: underline; }"),
            std::string::npos)
      << styled.substr(0, 900);
  EXPECT_NE(styled.find(".f14 { color: #00000e; }"), std::string::npos);
}

TEST_F(TintwebFormats, ThemeFilesPastTheLimitAreRefused) {
  std::string c = kSamples + "sample.c";
  std::string theme = ReadFile(ThemeFile("base.theme"));
  // Exactly 64 KB: read. One byte more: refused, whatever it holds.
  std::string full = theme + "; " + std::string(64 * 1024 - theme.size() - 3, 'x') + "\n";
  // The filler is one comment line: "; " and the newline take three bytes, hence the 3 subtracted
  // above. The 16 theme lines take 166 bytes, which leaves 65367 x's to reach 65536. As the filler
  // is a comment, the theme stays valid and only its size is tested.
  ASSERT_EQ(full.size(), 64u * 1024);
  Outcome fits = Run({"-f", "html", "-t", Write("full.theme", full), c});
  EXPECT_EQ(fits.status, 0) << fits.err;
  // The extra byte is an empty line, so the size alone can be the reason for the refusal.
  std::string big = Write("big.theme", full + "\n");
  ExpectFailure(Run({"-f", "html", "-t", big, c}), "tintweb: the theme file " + big + " is larger than 64 KB");
#ifndef _WIN32
  // A theme that never ends is not read to its end.
  ExpectFailure(Run({"-t", "/dev/zero", c}), "tintweb: the theme file /dev/zero is larger than 64 KB");
#endif
}

TEST_F(TintwebFormats, DumpedThemesReadBackAsTheSameTheme) {
  std::string c = kSamples + "sample.c";
  std::vector<std::string> names;
  // The lambda runs at once and its vector lives as long as the loop. A theme's name is the text
  // before the first space of its line; --color never keeps escape sequences out of that name.
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::istringstream in(Run({"--list-themes", "--color", "never"}).out);
         for (std::string l; std::getline(in, l);) lines.push_back(l);
         return lines;
       }())
    names.push_back(line.substr(0, line.find(' ')));
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_GE(names.size(), 6u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Outcome dump = Run({"--dump-theme", name});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("; keywords, headings\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("; comments\n"), std::string::npos);
    std::string file = Write(name + ".theme", dump.out);
    for (const char* format : {"html", "ansi", "rtf"}) {
      std::vector<std::string> byName = {"-f", format, "-t", name, c}, byFile = {"-f", format, "-t", file, c};
      // At 24 bits the exact colours are written. SetUp's TERM gives 16 colours, where two
      // different colours could end up as the same code and hide a difference between the dumped
      // theme and the named one.
      if (std::string(format) == "ansi") {
        byName.insert(byName.begin(), {"--color-depth", "24"});
        byFile.insert(byFile.begin(), {"--color-depth", "24"});
      }
      EXPECT_EQ(Run(byFile).out, Run(byName).out) << format;
    }
  }
  ExpectUsageError(Run({"--dump-theme", "nosuch"}), "tintweb: --dump-theme: no theme named 'nosuch'");
  ExpectUsageError(Run({"--print-css", "nosuch"}), "tintweb: --print-css: no theme named 'nosuch'");
}

TEST_F(TintwebFormats, ListThemesShowsColouredSamples) {
  Outcome list = Run({"--list-themes"});
  EXPECT_EQ(list.status, 0);
  std::istringstream in(list.out);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    SCOPED_TRACE(line);
    // The test is for a line that starts with "console ", as rfind from position 0 can match only
    // there. That theme alone is excused from the bold 256-colour keyword. The samples use 256
    // colours although SetUp's dumb TERM gives 16 to -f ansi.
    if (line.rfind("console ", 0) != 0) {
      EXPECT_NE(line.find("\x1b[0;1;38;5;"), std::string::npos) << "a bold keyword";
    }
    EXPECT_NE(line.find("return"), std::string::npos);
    EXPECT_NE(line.find(";48;5;"), std::string::npos) << "on the theme's background";
    EXPECT_NE(line.find("\x1b[0m  "), std::string::npos) << "reset before the description";
  }
  EXPECT_GE(lines, 6);
  // These are the decimal bytes of #1b2029: 0x1b is 27, 0x20 is 32 and 0x29 is 41. The inline html
  // of the night theme has the same background.
  EXPECT_NE(Run({"--list-themes", "--color-depth", "24"}).out.find(";48;2;27;32;41m"), std::string::npos)
      << "night's background in 24 bits";
  // This stays set until TearDown, so a check that needs colours has to come before it.
  SetEnvironment("NO_COLOR", "1");
  EXPECT_EQ(Run({"--list-themes"}).out.find('\x1b'), std::string::npos);
}

// ---------------------------------------------------------------- ansi

// Text in the page's background gets no background sequence, and the
// default theme's keywords are bold where the text is the terminal's own
// colour; a span on another background gets that background.
TEST_F(TintwebFormats, AnsiLeavesTheTerminalsBackground) {
  Outcome ansi = Run({"-f", "ansi", kSamples + "sample.c"});
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  for (std::size_t at = ansi.out.find("\x1b["); at != std::string::npos; at = ansi.out.find("\x1b[", at + 1)) {
    // Takes the text between "\x1b[" and the closing m, for example "0;1" from "\x1b[0;1m".
    // Checking each number alone works because output without a theme uses palette codes; in a
    // form like 38;5;97 the last number would be a colour, not a code.
    std::string sequence = ansi.out.substr(at + 2, ansi.out.find('m', at) - at - 2);
    std::istringstream codes(sequence);
    for (std::string code; std::getline(codes, code, ';');) {
      int n = std::stoi(code);
      EXPECT_FALSE((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) << "a background: " << sequence;
      EXPECT_NE(n, 37) << "the text in grey, not the terminal's colour";
      EXPECT_NE(n, 97) << "keywords in white, which a light terminal hides";
    }
  }
  std::string c = Write("k.c", "int f() { return 0; }\n");
  std::string line = Run({"-f", "ansi", c}).out;
  EXPECT_NE(line.find("\x1b[0;1mreturn"), std::string::npos) << line;
  EXPECT_NE(line.find("\x1b[0m "), std::string::npos) << "the text in the terminal's colour: " << line;

  // Spans of the stub, whose page is bright white on blue (1f).
  UseStub("span 0 0 2 1e\nspan 0 3 5 4e\nspan 0 6 8 1f\n");
  Outcome stub = Run({"-f", "ansi", Write("a.stub", "ab cd ef\n")});
  // The first hex digit of a span is its background and the second its text colour. 1e has the
  // page's background 1, so only 93 is written; 4e has another background and adds 41; 1f equals
  // the page in both, so ef gets no colour at all. A reset closes each coloured span and the line.
  EXPECT_EQ(stub.out, "\x1b[0;93mab\x1b[0m \x1b[0;93;41mcd\x1b[0m ef\x1b[0m\n") << stub.out;
}

TEST_F(TintwebFormats, AnsiColourDepths) {
  std::string c = Write("k.c", "int f() { return 0; }\n");
  struct Case {
    const char* colorterm;
    const char* term;
    std::vector<std::string> args;
    std::string expected;  // the sequence of the keyword "return" in the night theme
  };
  // --color-depth wins over COLORTERM, and COLORTERM wins over TERM: 24bit gives 24 bits even with
  // a dumb terminal. An empty COLORTERM counts as not set. The keyword is pure white, which is 97
  // in the palette, 255;255;255 in 24 bits, and 231 in 256 colours, the last cell of the colour
  // cube: 16 + 36*5 + 6*5 + 5.
  const std::vector<Case> cases = {
      {"", "dumb", {}, "\x1b[0;1;97mreturn"},  // 16: the palette, with the theme's styles
      {"", "xterm-256color", {}, "\x1b[0;1;38;5;231mreturn"},
      {"", "xterm", {}, "\x1b[0;1;38;5;231mreturn"},  // 256 unless TERM says 16
      {"", "screen", {}, "\x1b[0;1;38;5;231mreturn"},
      {"", "linux", {}, "\x1b[0;1;97mreturn"},
      {"", "vt100", {}, "\x1b[0;1;97mreturn"},
      {"truecolor", "xterm", {}, "\x1b[0;1;38;2;255;255;255mreturn"},
      {"24bit", "dumb", {}, "\x1b[0;1;38;2;255;255;255mreturn"},
      {"truecolor", "xterm", {"--color-depth", "16"}, "\x1b[0;1;97mreturn"},
      {"", "dumb", {"--color-depth", "256"}, "\x1b[0;1;38;5;231mreturn"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.colorterm) + " " + k.term);
    SetEnvironment("COLORTERM", k.colorterm);
    SetEnvironment("TERM", k.term);
    std::vector<std::string> args = {"-f", "ansi", "-t", "night", c};
    args.insert(args.begin(), k.args.begin(), k.args.end());
    Outcome run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(k.expected), std::string::npos) << run.out;
  }
  // Without a theme the terminal's own palette, at every depth.
  SetEnvironment("COLORTERM", "truecolor");
  EXPECT_EQ(Run({"-f", "ansi", c}).out, Run({"-f", "ansi", "--color-depth", "16", c}).out);
  ExpectUsageError(Run({"-f", "ansi", "--color-depth", "8", c}), "tintweb: --color-depth");
}

TEST_F(TintwebFormats, ColorWhenAndNoColor) {
  // The source itself holds an escape character. It must come out in caret notation, ^[ for 0x1b,
  // so the expected plain text has "^[[2J": the two characters for the escape, then the "[2J" that
  // followed it.
  std::string c = Write("k.c", "int f() { return 0; } /* \x1b[2J */\n");
  std::string coloured = Run({"-f", "ansi", c}).out;
  // If the reference had no colours it would not differ from the plain text, and the cases below
  // could not tell the two apart.
  ASSERT_NE(coloured.find('\x1b'), std::string::npos);
  const std::string plain = "int f() { return 0; } /* ^[[2J */\n";
  struct Case {
    std::optional<std::string> noColor;
    std::vector<std::string> args;
    bool colours;
  };
  // A non-empty NO_COLOR turns colours off, an explicit --color always overrules it, and an empty
  // NO_COLOR counts as not set.
  const std::vector<Case> cases = {
      {std::nullopt, {"--color", "never"}, false}, {std::nullopt, {"--color", "always"}, true},
      {std::nullopt, {"--color", "auto"}, true},   {std::string("1"), {}, false},
      {std::string("1"), {"--color", "always"}, true}, {std::string(""), {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((k.noColor ? "NO_COLOR=" + *k.noColor : "") + " " + (k.args.empty() ? "" : k.args[1]));
    if (k.noColor) {
      SetEnvironment("NO_COLOR", *k.noColor);
    } else {
      // An earlier case may have set the variable, so a case without it has to remove it.
      Unset("NO_COLOR");
    }
#ifdef _WIN32
    if (k.noColor && k.noColor->empty()) continue;  // an empty value unsets it there
#endif
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"-f", "ansi", c});
    Outcome run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, k.colours ? coloured : plain);
  }
  ExpectUsageError(Run({"--color", "sometimes", c}), "tintweb: --color");
}

// ---------------------------------------------------------------- lines

TEST_F(TintwebFormats, LineRangesInEveryFormat) {
  std::string rows = Rows();
  struct Case {
    std::vector<std::string> ranges;
    std::vector<int> shown;
  };
  const std::vector<Case> cases = {
      {{"3:4", "10:"}, {3, 4, 10, 11, 12}},
      {{":2"}, {1, 2}},
      {{"5"}, {5}},
      {{"6:+2"}, {6, 7, 8}},
      {{"11:40"}, {11, 12}},
      {{"2:3", "3:5"}, {2, 3, 4, 5}},
      {{"13:"}, {}},
  };
  for (const char* format : {"html", "ansi", "latex", "rtf"}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(format) + " " + k.ranges[0]);
      std::vector<std::string> args = {"-f", format};
      for (const std::string& r : k.ranges) args.insert(args.end(), {"-r", r});
      args.push_back(rows);
      Outcome run = Run(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(RowsIn(run.out), k.shown);
    }
  }
  // The list holds only texts that are wrong for both options, because each goes through -r and
  // -H. A form like "10:", which -r accepts, does not belong here. The eleven nines are more than
  // a 32-bit number can hold.
  for (const char* wrong : {"0", "5:3", "x", ":", "3:+y", "", "99999999999", "1:2:3", "-1"}) {
    SCOPED_TRACE(wrong);
    ExpectUsageError(Run({"-f", "html", "-r", wrong, rows}), "tintweb: --line-range: '" + std::string(wrong) + "'");
    ExpectUsageError(Run({"-f", "html", "-H", wrong, rows}), "tintweb: --highlight-line: '" + std::string(wrong) + "'");
  }
  // Each option's message gives its own forms.
  ExpectUsageError(Run({"-f", "html", "-H", "0", rows}),
                   "tintweb: --highlight-line: '0' is not a line or lines (N or N:M, lines count from 1)");
  ExpectUsageError(Run({"-f", "html", "-r", "0", rows}),
                   "tintweb: --line-range: '0' is not a line or lines (N, A:B, A:, :B or A:+N, lines count from 1)");
  // The classic page stays as it is.
  ExpectUsageError(Run({"-r", "1:2", rows}), "tintweb: --line-range needs --format html");
  // Both expected texts are only the beginning of the message: the two options also work with
  // ansi, latex and rtf.
  ExpectUsageError(Run({"-H", "1", rows}), "tintweb: --highlight-line needs --format html");
}

TEST_F(TintwebFormats, LineNumbersInEveryFormat) {
  std::string rows = Rows();
  // The number is right-aligned in six columns and two spaces follow, so "     9  " and "    10  "
  // both take eight.
  std::string ansi = Run({"-f", "ansi", "--color", "never", "-n", "-r", "9:10", rows}).out;
  // Eight columns in all, so that tabs keep their stops.
  EXPECT_EQ(ansi, "     9  row9x\n    10  row10x\n");
  // In colour the numbers are dim, and the text's colours start after them.
  std::string coloured = Run({"-f", "ansi", "--color", "always", "-n", "-r", "9:10", rows}).out;
  EXPECT_EQ(coloured.rfind("\x1b[0;2m     9\x1b[0m  \x1b[0", 0), 0u) << coloured;
  EXPECT_NE(coloured.find("\n\x1b[0;2m    10\x1b[0m  \x1b[0"), std::string::npos) << coloured;
  std::string html = Run({"-f", "html", "-n", "-r", "3:4", "-r", "9", rows}).out;
  EXPECT_NE(html.find("<span class=\"line\" id=\"L3\" style=\"counter-set: line 2\"><span class=\"f7\">row3x</span>\n</span>"
                      "<span class=\"line\" id=\"L4\"><span class=\"f7\">row4x</span>\n</span>"
                      "<span class=\"line\" id=\"L9\" style=\"counter-set: line 8\"><span class=\"f7\">row9x</span>\n</span>"),
            std::string::npos)
      << html;
  std::string latex = Run({"-f", "latex", "-n", "-r", "12", rows}).out;
  EXPECT_NE(latex.find("{\\color{tintwebi}  12}  row12x\n"), std::string::npos) << latex;
  // The first space after \cf9 ends the control word and is not text. What remains is "  12  ",
  // the number in four columns and two spaces, just as in the latex output above.
  std::string rtf = Run({"-f", "rtf", "-n", "-r", "12", rows}).out;
  EXPECT_NE(rtf.find("{\\cf9   12  }{\\cf8 row12x}\\par}"), std::string::npos) << rtf;
  // Titles where a document has one.
  EXPECT_NE(Run({"-f", "rtf", "--title", "A {b}", rows}).out.find("{\\info{\\title A \\{b\\}}}"), std::string::npos);
  // The title is ordinary LaTeX text, so %, &, _ and # need a backslash there, unlike in the code
  // itself, which is set in alltt.
  EXPECT_NE(Run({"-f", "latex", "--title", "50% & x_1 #", rows}).out.find("\\bfseries 50\\% \\& x\\_1 \\#}"),
            std::string::npos);
  ExpectUsageError(Run({"-f", "ansi", "--title", "x", rows}), "tintweb: --title needs --format html, latex or rtf");
}

TEST_F(TintwebFormats, MarkedLinesInEveryFormat) {
  std::string rows = Rows();
  std::string html = Run({"-f", "html", "-H", "2", "-H", "5:6", rows}).out;
  EXPECT_EQ(Count(html, "<span class=\"hl\">"), 3) << html;
  EXPECT_NE(html.find("<span class=\"hl\"><span class=\"f7\">row2x</span></span>\n<span class=\"f7\">row3x</span>\n"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find(".hl { background: #191919; display: inline-block; width: 100%; }"), std::string::npos);
  std::string numbered = Run({"-f", "html", "-n", "-H", "2", rows}).out;
  // With numbers, the mark is a second class on the line's own span rather than a span inside it,
  // and the newline follows the closing tag.
  EXPECT_NE(numbered.find("<span class=\"line hl\" id=\"L2\"><span class=\"f7\">row2x</span></span>\n"),
            std::string::npos)
      << numbered;
  std::string inlined = Run({"-f", "html", "--inline-styles", "-H", "2", rows}).out;
  EXPECT_NE(inlined.find("<span class=\"hl\" style=\"background: #191919; display: inline-block; width: 100%\">"
                         "<span style=\"color: #808080\">row2x"),
            std::string::npos)
      << inlined;

  std::string ansi = Run({"-f", "ansi", "-H", "2", rows}).out;
  // Without a theme the mark is code 7, reverse video, which swaps the terminal's own two colours
  // and so shows on a light or a dark screen. The rows on either side must not have it.
  const std::string firstThree = "\x1b[0mrow1x\x1b[0m\n\x1b[0;7mrow2x\x1b[0m\n\x1b[0mrow3x\x1b[0m\n";
  EXPECT_EQ(ansi.substr(0, firstThree.size()), firstThree) << ansi;
  std::string themed = Run({"-f", "ansi", "-t", "light", "--color-depth", "24", "-H", "3", rows}).out;
  EXPECT_EQ(Count(themed, ";48;2;214;214;214m"), 1) << themed;
  EXPECT_NE(themed.find(";48;2;214;214;214mrow3x"), std::string::npos);
  EXPECT_EQ(Count(Run({"-f", "latex", "-H", "4:5", rows}).out, "\\colorbox{tintwebmark}{"), 2);
  // Text of html class f7 is \cf8 in rtf, one higher, so sixteen colours take entries 1 to 16 of
  // the colour table and the mark's background comes next, at 17.
  EXPECT_EQ(Count(Run({"-f", "rtf", "-H", "4:5", rows}).out, "\\cbpat17"), 2);
}

// ---------------------------------------------------------------- html fragments and style sheets

TEST_F(TintwebFormats, FragmentsAndLinkedStyleSheets) {
  std::string c = kSamples + "sample.c";
  Outcome fragment = Run({"-f", "html", "--fragment", c});
  ASSERT_EQ(fragment.status, 0) << fragment.err;
  EXPECT_EQ(fragment.out.rfind("<pre class=\"tintweb\">", 0), 0u) << fragment.out.substr(0, 80);
  EXPECT_EQ(fragment.out.substr(fragment.out.size() - 7), "</pre>\n");
  for (const char* none : {"<html", "<style", "<head", "<body", "<!DOCTYPE"})
    EXPECT_EQ(fragment.out.find(none), std::string::npos) << none;
  EXPECT_NE(fragment.out.find("<span class=\"f11\">int</span>"), std::string::npos);
  Outcome inlined = Run({"-f", "html", "--fragment", "--inline-styles", "-t", "night", c});
  EXPECT_EQ(inlined.out.rfind("<pre class=\"tintweb\" style=\"background: #1b2029; color: #c8ccd4\">", 0), 0u)
      << inlined.out.substr(0, 100);
  // The search includes the f because the pre element keeps its class "tintweb" even with inline
  // styles.
  EXPECT_EQ(inlined.out.find("class=\"f"), std::string::npos);
  // Numbers there are text of their own, as no style sheet draws them.
  Outcome numbered = Run({"-f", "html", "--fragment", "--inline-styles", "-n", "-r", "12", c});
  // The number is padded to the same eight columns as in ansi output. user-select: none keeps it
  // out of text that a reader copies from the page.
  EXPECT_NE(numbered.out.find("<span class=\"line\" id=\"L12\" style=\"counter-set: line 11\">"
                              "<span style=\"opacity: 0.6; user-select: none\">    12  </span>"),
            std::string::npos)
      << numbered.out;

  Outcome linked = Run({"-f", "html", "--css", "style/a&b.css", c});
  // The ampersand has to be escaped inside the attribute; the rest of the path is passed on as
  // given.
  EXPECT_NE(linked.out.find("<link rel=\"stylesheet\" href=\"style/a&amp;b.css\">\n</head>"), std::string::npos);
  EXPECT_EQ(linked.out.find("<style>"), std::string::npos);
  // The printed sheet serves every page that links it, whatever its options.
  std::string sheet = Run({"--print-css", "light"}).out;
  for (const char* rule : {"body { margin: 0; background: #ffffff; color: #333333; }",
                           "pre.tintweb { background: #ffffff; color: #333333; }", ".f15 { color: #000000; font-weight: bold; }",
                           ".f2 { color: #3a7d22; font-style: italic; }", ".b4 { background: #9a1f1f; }",
                           ".hl { background: #d6d6d6; display: inline-block; width: 100%; }", ".line::before { content: counter(line);"})
    EXPECT_NE(sheet.find(rule), std::string::npos) << rule << "\n" << sheet;
  std::string own = Run({"-f", "html", "-t", "light", c}).out;
  std::istringstream rules(sheet);
  // Goes one way only: each colour rule and body rule of the printed sheet must also be in the
  // page's own. The rules for marked and numbered lines are not compared, as this page asks for
  // neither.
  for (std::string rule; std::getline(rules, rule);)
    if (rule.rfind(".f", 0) == 0 || rule.rfind(".b", 0) == 0 || rule.rfind("body", 0) == 0) {
      EXPECT_NE(own.find(rule), std::string::npos) << "the page's own sheet has the rule " << rule;
    }

  ExpectUsageError(Run({"-f", "ansi", "--css", "x.css", c}), "tintweb: --css needs --format html");
  ExpectUsageError(Run({"-f", "html", "--css", "x.css", "--inline-styles", c}),
                   "tintweb: --css and --inline-styles do not go together");
  ExpectUsageError(Run({"-f", "rtf", "--fragment", c}), "tintweb: --fragment needs --format html or latex");
}

#ifndef _WIN32
// Pages with every new html option pass tidy without a warning.
TEST_F(TintwebFormats, HtmlPagesWithNewOptionsValidate) {
  // A missing tidy fails this test, whereas the tests with pdflatex and unrtf are skipped when
  // their program is not installed.
  ASSERT_EQ(std::system("tidy -v >/dev/null 2>&1"), 0) << "tidy (Debian package tidy) is needed";
  const std::vector<std::vector<std::string>> variants = {
      {"--css", "a.css"}, {"-n", "-r", "2:4", "-r", "9:", "-H", "3"}, {"-H", "1:2", "--inline-styles", "-t", "paper"}};
  for (const auto& variant : variants) {
    std::vector<std::string> args = {"-f", "html"};
    args.insert(args.end(), variant.begin(), variant.end());
    args.push_back(kSamples + "sample.c");
    Outcome run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // tidy exits with 1 for warnings and 2 for errors, so status 0 with empty error output means
    // that it had nothing to report.
    Outcome tidy = Start("tidy", {"-e", "-q", "-utf8", Write("page.html", run.out)});
    EXPECT_EQ(tidy.status, 0) << variant[0] << ":\n" << tidy.err;
    EXPECT_EQ(tidy.err, "") << variant[0];
  }
}

// ---------------------------------------------------------------- latex and rtf

bool Have(const std::string& program) { return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0; }

// Text with every character that LaTeX and RTF treat specially, tabs,
// UTF-8 and bytes of no character.
std::string HostileText() {
  // The bytes e4 b8 ad are one character, U+4E2D or 20013 in decimal, which the rtf test looks
  // for. ff and fe never occur in UTF-8. The doubled <, > and - are there because LaTeX fonts join
  // such pairs into one sign.
  return "int main() {\n\tchar* s = \"a\\\\b{c}$&#^_%~ <<x>> `q' --x caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\";\n"
         "\t/* \x01\x1b[2J \xff\xfe */ return 0; // done\n}\n\n";
}

TEST_F(TintwebFormats, LatexDocumentsCompile) {
  if (!Have("pdflatex")) GTEST_SKIP() << "pdflatex (Debian package texlive-latex-base) is not installed";
  std::string hostile = Write("hostile.c", HostileText());
  const std::vector<std::vector<std::string>> variants = {
      {kSamples + "sample.c"},
      {"-n", "-H", "2:3", "--title", "T $&_%#{}~^\\ <x>", "-t", "night", hostile},
      {"-r", "2", "-t", "console", kSamples + "sample.py"},
  };
  int n = 0;
  for (const auto& variant : variants) {
    std::vector<std::string> args = {"-f", "latex"};
    args.insert(args.end(), variant.begin(), variant.end());
    Outcome run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Each variant gets its own name, so the check for the pdf cannot be satisfied by a file left
    // from the variant before.
    std::string name = "doc" + std::to_string(n++);
    Write(name + ".tex", run.out);
    // pdflatex writes its output into the current directory, hence the cd. The two options keep it
    // from waiting for input and make it stop with a failure status at the first error.
    Outcome tex = Start("sh", {"-c", "cd '" + dir_.string() + "' && pdflatex -interaction=nonstopmode -halt-on-error " +
                                         name + ".tex"});
    EXPECT_EQ(tex.status, 0) << variant.back() << "\n" << tex.out.substr(tex.out.size() > 3000 ? tex.out.size() - 3000 : 0);
    EXPECT_TRUE(fs::exists(dir_ / (name + ".pdf")));
  }
  // The characters come through as LaTeX reads them in alltt.
  std::string doc = Run({"-f", "latex", hostile}).out;
  // The source has two backslashes in a row, each written as a command of its own; the last brace
  // closes the coloured group around them.
  EXPECT_NE(doc.find("\\textbackslash{}\\textbackslash{}}"), std::string::npos) << doc;
  // In alltt only the backslash and the braces are special, so $&#^_% stay as they are. The {}
  // after each <, > and - keeps pairs from joining into one sign. The accented e is passed
  // through, while the two characters after it become question marks.
  EXPECT_NE(doc.find("b\\{c\\}$&#^_%~ <{}<{}x>{}>{} \\textasciigrave{}q\\textquotesingle{} -{}-{}x caf\xc3\xa9 ? ?"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\n        {"), std::string::npos) << "a tab as spaces to column 8";
  // A fragment stands in a document of one's own.
  std::string fragment = Run({"-f", "latex", "--fragment", hostile}).out;
  EXPECT_EQ(fragment.find("\\documentclass"), std::string::npos);
  EXPECT_EQ(fragment.find("\\begin{document}"), std::string::npos);
  // The host document loads the packages itself, since a fragment has no preamble in which to ask
  // for color and alltt.
  Write("host.tex", "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{color}\n\\usepackage{alltt}\n"
                    "\\begin{document}\nBefore.\n\\input{fragment}\nAfter.\n\\end{document}\n");
  Write("fragment.tex", fragment);
  Outcome host = Start("sh", {"-c", "cd '" + dir_.string() + "' && pdflatex -interaction=nonstopmode -halt-on-error host.tex"});
  EXPECT_EQ(host.status, 0) << host.out.substr(host.out.size() > 3000 ? host.out.size() - 3000 : 0);
}

TEST_F(TintwebFormats, RtfDocumentsReadInUnrtf) {
  if (!Have("unrtf")) GTEST_SKIP() << "unrtf (Debian package unrtf) is not installed";
  std::string hostile = Write("hostile.c", HostileText());
  Outcome run = Run({"-f", "rtf", "-n", "-H", "2", hostile});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\\rtf1\\ansi", 0), 0u);
  int depth = 0, least = 1;  // groups open; the fewest open after the first
  for (std::size_t i = 0; i < run.out.size(); ++i) {
    char ch = run.out[i];
    if (ch == '\\') {
      // Skipping the character after a backslash keeps the escaped braces \{ and \} of the text
      // out of the count.
      ++i;  // an escaped character, or a control word's first letter
    } else if (ch == '{' || ch == '}') {
      depth += ch == '{' ? 1 : -1;
      // The document's own closing brace is left out, as it rightly brings the depth to 0. In
      // output that ends with "}" and a newline, that brace is at size - 2, where i + 2 equals the
      // size. A drop to 0 at an earlier brace does count.
      if (i > 0 && i + 2 < run.out.size()) least = std::min(least, depth);
    }
  }
  EXPECT_EQ(depth, 0) << "balanced groups";
  EXPECT_GE(least, 1) << "the document's group closes only at its end";
  Outcome read = Start("unrtf", {"--html", Write("doc.rtf", run.out)});
  ASSERT_EQ(read.status, 0) << read.err;
  const std::string& html = read.out;
  for (const char* piece : {"b{c}$&amp;#^_%~ &lt;&lt;x&gt;&gt;", "caf&eacute;", "&#20013;", "return", "// done"})
    EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
  EXPECT_NE(html.find("#9c5a00"), std::string::npos) << "strings in the light theme's colour";
  EXPECT_NE(html.find("background:#d6d6d6"), std::string::npos) << "the marked line";
  EXPECT_EQ(html.find("\x1b"), std::string::npos);
}
#endif

// ---------------------------------------------------------------- the configuration file

TEST_F(TintwebFormats, ConfigurationFileGivesDefaults) {
  std::string c = kSamples + "sample.c";
  fs::create_directories(dir_ / "config" / "tintrel");
  const std::string conf = (dir_ / "config" / "tintrel" / "tintweb.conf").string();
  // Opening the file empties it, so each call replaces the text before. The stream is a temporary
  // and closes at the end of the statement, so the file is complete before the next run reads it.
  auto configure = [&](const std::string& text) { std::ofstream(conf, std::ios::binary) << text; };
  // Taken before the configuration file exists, so it is the output without defaults from a file.
  const std::string golden = Run({c}).out;

  // Covers the accepted forms: a comment, an empty line, spaces around an option, and a value
  // after a space or an equals sign. The title keeps its inner space without quotes.
  configure("# my defaults\n\n-f html\n  -n  \n--theme night\n--title=My code\n");
  Outcome configured = Run({c});
  EXPECT_EQ(configured.status, 0) << configured.err;
  EXPECT_EQ(configured.out, Run({"--no-config", "-f", "html", "-n", "-t", "night", "--title", "My code", c}).out);
  EXPECT_NE(configured.out.find("<title>My code</title>"), std::string::npos);
  // The command line's own options win, in either spelling.
  EXPECT_EQ(Run({"-t", "light", c}).out, Run({"--no-config", "-f", "html", "-n", "-t", "light", "--title", "My code", c}).out);
  EXPECT_EQ(Run({"--theme=light", c}).out, Run({"-t", "light", c}).out);
  // An option of the file that does not go with the command line's is an error as if typed.
  ExpectUsageError(Run({"-f", "page", c}), "tintweb: --line-numbers needs --format html");
  EXPECT_EQ(Run({"--no-config", c}).out, golden);

  const std::vector<std::pair<std::string, std::string>> wrong = {
      {"-f html\n--bogus\n", ":2: unknown option '--bogus'"},
      {"file.c\n", ":1: not an option"},
      {"-n yes\n", ":1: '-n' takes no value"},
      {"--theme\n", ":1: '--theme' needs a value"},
      {"--no-config\n", ":1: '--no-config' has no place here"},
  };
  for (const auto& [text, error] : wrong) {
    SCOPED_TRACE(text);
    configure(text);
    ExpectFailure(Run({c}), "tintweb: " + conf + error);
    // The faulty file is still in place here, so --no-config must keep it from being read as
    // options at all.
    EXPECT_EQ(Run({"--no-config", c}).out, golden);
  }
  // Help works whatever the file holds, and says where it is.
  Outcome help = Run({"--help"});
  // The file still holds the last faulty text from the loop above, which would stop an ordinary
  // run.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("$XDG_CONFIG_HOME/tintrel/tintweb.conf"), std::string::npos);
  EXPECT_NE(help.out.find(conf), std::string::npos) << help.out;
  for (const char* option : {"--dump-theme", "--color-depth", "--color", "--line-range", "--highlight-line",
                             "--fragment", "--css", "--print-css", "--no-config", "latex", "rtf"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tintweb_test
