// End-to-end tests of tintweb with the stub library (tintweb_stub), whose
// spans each test lists: the page writer, the line table, the start-up
// failures and the fall-back to the files beside the program.
#include "tests/tintweb/tintweb_harness.h"

#include <cstdio>
#include <map>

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

// Lines of every length from 0 to 40, each ended by one of the four breaks
// in turn, so that breaks fall at every place of the blocks the line table
// is scanned in; the page has the lines.
PageCase BreaksEverywhere() {
  const char* breaks[] = {"\n", "\r\n", "\r", "\n\r"};
  PageCase c{"breaks at every place of a block", "", "", ""};
  for (int n = 0; n <= 40; ++n) {
    std::string line(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26));
    c.text += line + breaks[n % 4];
    c.body += line + "\n";
  }
  c.body += "\n";  // the empty line after the last break
  return c;
}

TEST_F(TintwebTest, LineBreaks) {
  const std::vector<PageCase> cases = {
      BreaksEverywhere(),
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

// Lines that put each byte the formats escape at every place of the
// blocks the writers scan (16 and 8 bytes), inside and outside spans,
// beside lines with nothing to escape, and lines longer than the writers'
// buffer. The pages must be the lines escaped byte by byte.
struct LineCut {
  std::string text;
  std::vector<std::pair<int, int>> spans;  // start, end (sorted, disjoint)
  std::vector<int> colors;                 // each span's colour
};

std::vector<LineCut> LinesToEscape(const std::string& specials) {
  std::vector<LineCut> lines;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int k = 0; k < 48; ++k) {
    LineCut line;
    line.text = letters.substr(0, 40);
    const int at = k % 40;
    line.text[static_cast<std::size_t>(at)] = specials[static_cast<std::size_t>(k) % specials.size()];
    // A span ending at, starting at, or holding the byte, by turns.
    if (k % 3 == 0) line.spans = {{std::max(0, at - 5), at}, {at + 1, std::min(40, at + 9)}};
    if (k % 3 == 1) line.spans = {{at, std::min(40, at + 17)}};
    if (k % 3 == 2) line.spans = {{std::max(0, at - 2), std::min(40, at + 3)}};
    lines.push_back(line);
  }
  // Nothing to escape, spans of every length from 1 to 33 side by side.
  LineCut plain;
  for (int n = 1, start = 0; n <= 33; start += n + n % 3, ++n) {
    plain.spans.push_back({start, start + n});
  }
  plain.text.assign(static_cast<std::size_t>(plain.spans.back().second + 5), 'p');
  lines.push_back(plain);
  // Past the buffer (256 KB): one with nothing to escape, one with a byte to escape.
  LineCut longPlain;
  longPlain.text.assign(300000, 'q');
  longPlain.spans = {{10, 20}, {70000, 290000}, {299990, 300000}};
  lines.push_back(longPlain);
  LineCut longEscaped = longPlain;
  longEscaped.text[150000] = specials[0];
  lines.push_back(longEscaped);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t s = 0; s < lines[i].spans.size(); ++s) lines[i].colors.push_back((i + s) % 2 ? 0x4e : 0x1e);
  return lines;
}

std::string StubDirectives(const std::vector<LineCut>& lines) {
  std::string spans;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t s = 0; s < lines[i].spans.size(); ++s) {
      char color[8];
      std::snprintf(color, sizeof color, "%x", lines[i].colors[s]);
      spans += "span " + std::to_string(i) + " " + std::to_string(lines[i].spans[s].first) + " " +
               std::to_string(lines[i].spans[s].second) + " " + color + "\n";
    }
  return spans;
}

// A piece as the old page (html: and the html format) writes it: a zero
// byte ends it.
std::string EscapedPiece(const std::string& piece, bool html) {
  std::string out;
  for (unsigned char c : piece) {
    if (c == 0) break;
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (html && c == '"') {
      out += "&quot;";
    } else if (html && ((c < 0x20 && c != '\t') || c == 0x7f)) {
      char picture[16];
      std::snprintf(picture, sizeof picture, "&#x%X;", c == 0x7f ? 0x2421 : 0x2400 + c);
      out += picture;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EscapedLines(const std::vector<LineCut>& lines, bool html) {
  std::string body;
  for (const LineCut& line : lines) {
    int pos = 0;
    for (std::size_t s = 0; s < line.spans.size(); ++s) {
      auto [start, end] = line.spans[s];
      body += EscapedPiece(line.text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(start - pos)), html);
      pos = end;
      if (html && start == end) continue;  // no empty element
      bool ownBackground = line.colors[s] == 0x4e;
      if (html) {
        body += ownBackground ? "<span class=\"f14 b4\">" : "<span class=\"f14\">";
      } else {
        body += ownBackground ? "<font style='background:#800000'><font color=#ffff00>" : "<font color=#ffff00>";
      }
      body += EscapedPiece(line.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), html);
      body += html ? "</span>" : ownBackground ? "</font></font>" : "</font>";
    }
    body += EscapedPiece(line.text.substr(static_cast<std::size_t>(pos)), html) + "\n";
  }
  return body;
}

// Where two long texts part, for a failure's message.
std::string Parting(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  return "they part at byte " + std::to_string(at) + ": written \"" + actual.substr(from, 80) + "\", expected \"" +
         expected.substr(from, 80) + "\"";
}

std::string JoinedLines(const std::vector<LineCut>& lines) {
  std::string text;
  for (const LineCut& line : lines) text += line.text + "\n";
  text.pop_back();
  return text;
}

TEST_F(TintwebTest, EveryByteToEscapeAtEveryPlaceOfALine) {
  using namespace std::string_literals;
  {
    SCOPED_TRACE("the page");
    std::vector<LineCut> lines = LinesToEscape("<>&\0"s);
    UseStub(StubDirectives(lines));
    Outcome run = Render(Write("text.stub", JoinedLines(lines)));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = StubPage(EscapedLines(lines, false));
    EXPECT_TRUE(run.out == expected) << Parting(run.out, expected);
  }
  {
    SCOPED_TRACE("html");
    std::vector<LineCut> lines = LinesToEscape("<>&\"\x01\x1b\x7f\t\0"s);
    UseStub(StubDirectives(lines));
    Outcome run = Start(Tintweb(), {"-f", "html", "--fragment", "--binary", Write("text.stub", JoinedLines(lines))});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = "<pre class=\"tintweb\">" + EscapedLines(lines, true) + "</pre>\n";
    EXPECT_TRUE(run.out == expected) << Parting(run.out, expected);
  }
}

// The ansi format on the same lines: a sequence wherever the colour
// changes, the control bytes in the page's colour and made visible.
TEST_F(TintwebTest, AnsiRunsAndControlBytesAtEveryPlaceOfALine) {
  using namespace std::string_literals;
  std::vector<LineCut> lines = LinesToEscape("\x01\x1b\x7f\t\xc2\x85<"s);
  // On every other line 0xC2 starts a C1 control in UTF-8 (U+0080 to
  // U+009F); on the others it is the start of another character or none.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& text = lines[i].text;
    std::size_t at = text.find('\xc2');
    if (at != std::string::npos && at + 1 < text.size()) text[at + 1] = static_cast<char>(i % 4 == 0 ? 0x80 + i % 32 : 0xa9);
  }
  // The stub's page colour and the spans' colours, as the terminal's palette.
  const std::map<int, std::string> sequences = {{0x1f, "\x1b[0m"}, {0x1e, "\x1b[0;93m"}, {0x4e, "\x1b[0;93;41m"}};
  std::string expected, uncoloured;  // with --color always; with never: the same without sequences
  for (const LineCut& line : lines) {
    std::vector<int> colors(line.text.size(), 0x1f);
    for (std::size_t s = 0; s < line.spans.size(); ++s)
      for (int i = line.spans[s].first; i < line.spans[s].second; ++i) colors[static_cast<std::size_t>(i)] = line.colors[s];
    int current = -1;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line.text[i]);
      bool c1 = c == 0xc2 && i + 1 < line.text.size() && (static_cast<unsigned char>(line.text[i + 1]) & 0xe0) == 0x80;
      bool control = (c < 0x20 && c != '\t') || c == 0x7f || c1;
      int color = control ? 0x1f : colors[i];
      if (color != current) expected += sequences.at(current = color);
      std::string shown(1, static_cast<char>(c));
      if (c1) {
        char form[16];
        std::snprintf(form, sizeof form, "<U+%04X>", static_cast<unsigned char>(line.text[++i]));
        shown = form;
      } else if (control) {
        shown = std::string("^") + static_cast<char>(c == 0x7f ? '?' : c + 0x40);
      }
      expected += shown;
      uncoloured += shown;
    }
    expected += "\x1b[0m\n";
    uncoloured += "\n";
  }
  UseStub(StubDirectives(lines));
  std::string file = Write("text.stub", JoinedLines(lines));
  for (auto [when, wanted] : {std::pair{"always", &expected}, std::pair{"never", &uncoloured}}) {
    SCOPED_TRACE(when);
    Outcome run = Start(Tintweb(), {"-f", "ansi", "--color", when, file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == *wanted) << Parting(run.out, *wanted);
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
