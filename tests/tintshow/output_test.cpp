// output_test.cpp: the built tintshow run with standard input and output
// that are not a console, on every build: the whole file as ANSI-coloured
// text, the usage line, and one line on standard error for each failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tintshow/tool_fixture.h"

namespace tintshow_test {
namespace {

TEST(Output, WithoutAConsoleTheFileIsWrittenOnceAsAnsiText) {
  ToolDirectory dir;
  fs::path file = dir.Text("sample.tst", "if keys else\n\tif x\r\n\r\nplain \x80\r\n");
  RunResult run = dir.Tintshow({file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Line 0: the keyword spans and the two overlapping spans of "keys" (the
  // later k over the whole match). Line 1: the tab is one cell with its
  // console glyph and the keyword starts at column 1. Line 2 is empty, and
  // so is the line after the final CR LF. Byte 0x80 is the Cyrillic А.
  EXPECT_EQ(run.out, std::string(kBanner) +
                         "\x1b[93;44mif\x1b[37;44m \x1b[97;41mk\x1b[92;44meys\x1b[37;44m "
                         "\x1b[93;44melse\x1b[0m\n"
                         "\x1b[37;44m\u25cb\x1b[93;44mif\x1b[37;44m x\x1b[0m\n"
                         "\n"
                         "\x1b[37;44mplain \u0410\x1b[0m\n"
                         "\n");
}

TEST(Output, NoArgumentGivesBannerAndUsage) {
  ToolDirectory dir;
  RunResult run = dir.Tintshow({});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(kBanner) + "Use:   tintshow.exe  <file>\n");
  EXPECT_EQ(run.err, "");
}

// Every failure: exit status 1, the banner alone on standard output, and one
// line on standard error that names what failed.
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
    EXPECT_EQ(run.out, kBanner);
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
  EXPECT_EQ(run.out, kBanner);
  EXPECT_NE(run.err.find("Coloring"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tintshow_test
