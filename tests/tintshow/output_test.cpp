// output_test.cpp: the built tintshow run with standard input and output
// that are not a console, on every build: the whole file as ANSI-coloured
// text with its control bytes made visible, text from standard input, the
// usage line, the options, and one line on standard error for each failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tintshow/tool_fixture.h"

namespace tintshow_test {
namespace {

TEST(Output, WithoutAConsoleTheFileIsWrittenOnceAsAnsiText) {
  ToolDirectory dir;
  fs::path file = dir.Text("sample.tst", "if keys else\n\tif x\r\n\r\nplain \x80 Gr\xc3\xbc\xc3\x9f" "e\r\n");
  RunResult run = dir.Tintshow({file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // No banner: only the lines. Line 0: the keyword spans and the two
  // overlapping spans of "keys" (the later k over the whole match). Line 1:
  // the tab stays a tab and the keyword starts after it. Line 2 is empty;
  // the final CR LF ends the last line and starts no other (the output has
  // the file's lines, no more). The bytes of the file go out as they are:
  // 0x80 and the UTF-8 of "Grüße" alike.
  EXPECT_EQ(run.out,
            "\x1b[93;44mif\x1b[37;44m \x1b[97;41mk\x1b[92;44meys\x1b[37;44m "
            "\x1b[93;44melse\x1b[0m\n"
            "\x1b[37;44m\t\x1b[93;44mif\x1b[37;44m x\x1b[0m\n"
            "\n"
            "\x1b[37;44mplain \x80 Gr\xc3\xbc\xc3\x9f" "e\x1b[0m\n");
}

// The file's own control bytes never reach the terminal: an OSC title and a
// screen clear come out in caret notation, and the only ESC bytes of the
// output are the colour sequences. (CR breaks lines, so it is never inside
// one.)
TEST(Output, ControlBytesOfTheFileAreWrittenInCaretNotation) {
  ToolDirectory dir;
  fs::path file = dir.Text("hostile.tst", "if \x1b]0;pwned\x07 x\n\x1b[2J\x1b[Hbell\x07\bback\x0c\x7f");
  RunResult run = dir.Tintshow({file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\x1b[93;44mif\x1b[37;44m ^[]0;pwned^G x\x1b[0m\n"
            "\x1b[37;44m^[[2J^[[Hbell^G^Hback^L^?\x1b[0m\n");
  for (size_t at = run.out.find('\x1b'); at != std::string::npos; at = run.out.find('\x1b', at + 1)) {
    size_t end = run.out.find('m', at);
    ASSERT_NE(end, std::string::npos);
    std::string sequence = run.out.substr(at, end + 1 - at);
    EXPECT_EQ(sequence.find_first_not_of("\x1b[0123456789;m"), std::string::npos) << sequence.substr(1);
  }
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  EXPECT_EQ(run.out.find('\b'), std::string::npos);
}

// The text from standard input, the file type chosen by --name.
TEST(Output, StandardInputWithAName) {
  ToolDirectory dir;
  fs::path file = dir.Text("input.txt", "if x\n");
  RunResult run = dir.RunWithInput(TintshowPath(), {"--name", "f.tst", "-"}, file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\x1b[93;44mif\x1b[37;44m x\x1b[0m\n");
}

TEST(Output, HelpVersionAndUsageErrors) {
  ToolDirectory dir;
  RunResult help = dir.Tintshow({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--line-numbers", "--bytes", "--tabs", "--syntax", "--name", "--list",
                             "--version", "--wrap", "--shift", "--plain-search", "-F", "-X"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // The keys, after the options.
  for (const char* key : {"Keys:", "Ctrl-D", "N p, N %", "m a-z", ":n :p", "  w "}) {
    EXPECT_NE(help.out.find(key), std::string::npos) << key;
  }
  RunResult version = dir.Tintshow({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tintshow ", 0), 0u) << version.out;
  fs::path file = dir.Text("sample.tst", "x");
  struct Case {
    std::vector<std::string> args;
    const char* named;  // what the message must name
  } cases[] = {
      {{"--tabs", "65", file.string()}, "--tabs"},
      {{"--tabs", "-1", file.string()}, "--tabs"},
      {{"--tabs", file.string()}, "--tabs"},
      {{"--shift", "0", file.string()}, "--shift"},
      {{"--wrong", file.string()}, "--wrong"},
  };
  for (const Case& c : cases) {
    RunResult run = dir.Tintshow(c.args);
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("try 'tintshow --help'"), std::string::npos) << run.err;
  }
}

// With no file named, standard input that is not a terminal is the text
// (the banner and usage line with a terminal are in the terminal suite).
TEST(Output, NoArgumentReadsStandardInputThatIsNoTerminal) {
  ToolDirectory dir;
  fs::path file = dir.Text("input.txt", "if x\n");
  RunResult run = dir.RunWithInput(TintshowPath(), {"--name", "f.tst"}, file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\x1b[93;44mif\x1b[37;44m x\x1b[0m\n");
}

// Piped, the text has as many lines as the file: a final line break adds
// no empty line, an empty file writes nothing, and empty lines of the text
// (the last one before a final break among them) stay.
TEST(Output, PipedTextHasTheFilesLinesAndNoMore) {
  ToolDirectory dir;
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"", ""},
      {"\n", "\n"},
      {"x\n", "\x1b[37;44mx\x1b[0m\n"},
      {"x", "\x1b[37;44mx\x1b[0m\n"},
      {"x\n\n", "\x1b[37;44mx\x1b[0m\n\n"},
      {"x\r\n\r\n", "\x1b[37;44mx\x1b[0m\n\n"},
  };
  for (const auto& c : cases) {
    fs::path file = dir.Text("lines.tst", c.text);
    RunResult run = dir.Tintshow({file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(std::string(c.text));
  }
}

// Several files without a console: one after the other.
TEST(Output, SeveralFilesOneAfterTheOther) {
  ToolDirectory dir;
  fs::path first = dir.Text("a.tst", "if a");
  fs::path second = dir.Text("b.tst", "else b");
  RunResult run = dir.Tintshow({first.string(), second.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\x1b[93;44mif\x1b[37;44m a\x1b[0m\n\x1b[93;44melse\x1b[37;44m b\x1b[0m\n");
}

// Every failure: exit status 1, nothing on standard output (which is not a
// console, so no banner), and one line on standard error that names what
// failed.
TEST(Output, EachFailureSaysWhatFailedInOneLine) {
  ToolDirectory dir;
  fs::path text = dir.Text("sample.tst", "if x\n");
  fs::path other = dir.Text("notes.txt", "if x\n");
  fs::path missingLibrary = dir.root() / "no-such-library";
  fs::path missingBase = dir.root() / "no-such-base.hrc";
  fs::path missingFile = dir.root() / "no-such-file.tst";
  fs::path base = dir.root() / "show.hrc";
  struct Case {
    const char* what;
    std::string library;  // "Coloring"
    std::string syntax;   // "ColorBaseHrc"
    fs::path file;        // the argument
    std::string named;    // what the message must name
  } cases[] = {
      {"missing file", LibraryPath(), base.string(), missingFile, missingFile.string()},
      {"library not loadable", missingLibrary.string(), base.string(), text,
       missingLibrary.string()},
      {"not a library", base.string(), base.string(), text, base.string()},
      {"base not loadable", LibraryPath(), missingBase.string(), text, missingBase.string()},
      {"base without a root element", LibraryPath(), text.string(), text, text.string()},
      {"no file type", LibraryPath(), base.string(), other, other.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolDirectory::Publish(c.library, c.syntax);
    RunResult run = dir.Tintshow({c.file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tintshow: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

// A copy of the program with no library beside it and nothing in the store
// has no library to load.
TEST(Output, NoLibraryAnywhere) {
  ToolDirectory dir;
  fs::create_directories(dir.root() / "alone");
  fs::path alone = dir.root() / "alone" / ("tintshow" + std::string(kExe));
  fs::copy_file(TintshowPath(), alone);
  ToolDirectory::Publish("", (dir.root() / "show.hrc").string());
  RunResult run = dir.Run(alone.string(), {dir.Text("sample.tst", "x").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Coloring"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tintshow_test
