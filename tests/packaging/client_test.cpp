// The sample client (samples/client.c), built with the tree: run as a user
// runs it, its spans must be those the library gives through its table for
// the same lines, and each failure must name what failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/dynlib.h"
#include "tintrel.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Runs the built client as a separate process and compares what it prints with text made here from
// the library's own function table. The fixture gives each test a scratch directory, writes the
// input files there and captures both output streams in it. One path goes through the shell and
// the client, the other loads the library into this process and formats its spans the same way.
// The two meet in the tests as plain strings, so a difference in line splitting, spans or colours
// shows up as unequal text.
const char* const kExe = ".exe";
#else
const char* const kExe = "";
#endif

// The line callback has no parameter for user data, so the lines it serves live at file scope;
// Expected fills them before it parses.
std::vector<std::string> gLines;

const char* TINTREL_CALL GetLine(int line, int* length) {
  // Outside the range the result is null and *length is left untouched.
  if (line < 0 || line >= static_cast<int>(gLines.size())) return nullptr;
  *length = static_cast<int>(gLines[line].size());
  // The pointer goes into gLines, which must not change while a parse runs. An empty line gives
  // length 0 but still a non-null pointer, unlike a line that does not exist.
  return gLines[line].data();
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps CR bytes, which the tests depend on. A file that cannot be opened reads as
  // "".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int status;
  std::string out, err;
};

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = platform::ExecutableDirectory();
    ASSERT_FALSE(bin_.empty());
    dir_ = fs::temp_directory_path() /
           ("tintrel-client-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
            std::to_string(std::rand()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The name is appended directly, so bin_ has to end with a separator.
  std::string Library() const { return bin_ + platform::LibraryFileName(); }
  std::string Base() const { return bin_ + "ColorSet.Hrc"; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // client is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  Outcome Client(const std::vector<std::string>& args) const {
    std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    std::string command = "\"" + bin_ + "client" + kExe + "\"";
    for (const std::string& a : args) command += " \"" + a + "\"";
    // The shell truncates both files on each run, so several runs in one test do not mix their
    // output.
    command += " >\"" + out + "\" 2>\"" + err + "\"";
#ifdef _WIN32
    // cmd /c strips one outer pair of quotes; this extra pair keeps those around the program path.
    command = "\"" + command + "\"";
#endif
    int status = std::system(command.c_str());
#ifndef _WIN32
    // std::system gives a wait status here, not the exit code. A client ended by a signal becomes
    // -1, which matches neither 0 nor 1.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    Outcome run{status, ReadFile(out), ReadFile(err)};
#ifdef _WIN32
    // Text mode writes each line break as CR LF.
    for (std::string* text : {&run.out, &run.err}) {
      for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;) text->erase(at, 1);
    }
#endif
    return run;
  }

  // What the client must print for a file of these lines: the spans the
  // library gives through its own table, in the client's format.
  std::string Expected(const std::string& file, const std::vector<std::string>& lines) const {
    std::string error;
    platform::DynamicLibrary* library = platform::OpenDynamicLibrary(Library().c_str(), &error);
    EXPECT_NE(library, nullptr) << error;
    // ASSERT macros need a void function, hence the plain return after the EXPECT.
    if (!library) return "";
    auto getTable = reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(library, "GetTintrelProc"));
    TintrelTable t{};
    t.size = sizeof t;
    EXPECT_TRUE(getTable && getTable(&t));
    ColorBase* base = t.LoadColorBase(Base().c_str(), 7);
    EXPECT_NE(base, nullptr);
    FileType* type = t.FindFileType(base, file.c_str(), 0);
    FileTypeInfo info{};
    SchemeInfo scheme{};
    EXPECT_TRUE(t.GetFileTypeInfo(base, type, &info));
    EXPECT_TRUE(t.GetSchemeInfo(base, info.scheme, &scheme));
    gLines = lines;
    int count = static_cast<int>(lines.size());
    ParseContext* context = t.CreateParseContext();
    RegionList* regions = t.CreateRegionList(context, count);
    t.SetLineSource(context, GetLine, nullptr);
    t.SetContextFileType(context, type, type, info.scheme);
    t.ParseLines(context, 0, count);
    t.FinishRegions(context);
    std::string out = file + " " + scheme.name + " " + std::to_string(count) + "\n";
    int spans = 0;
    for (int k = 0; k < count; ++k) {
      for (const ColorRegion* s = regions[k + 1].firstSpan; s; s = s->next) {
        // A span from 5 to 5 covers no character and is not expected in the output.
        if (s->start >= s->end) continue;
        char colour[8];
        // The mask leaves at most two hex digits: 0x1A5 prints as "A5".
        std::snprintf(colour, sizeof colour, "%02X", s->color & 0xFF);
        out += std::to_string(k) + " " + std::to_string(s->start) + " " + std::to_string(s->end) + " " +
               colour + "\n";
        ++spans;
      }
    }
    EXPECT_GT(spans, 0) << "the fixture must get colours, or the comparison shows nothing";
    // The library is closed last, because the table's functions are code inside it. The text in
    // out is already a copy.
    t.FreeParseContext(context);
    t.FreeColorBase(base);
    platform::CloseDynamicLibrary(library);
    return out;
  }

  std::string bin_;
  fs::path dir_;
};

TEST_F(ClientTest, PrintsTheSpansOfEveryLineAsTheTableGivesThem) {
  // CR LF, LF LF (two breaks), LF CR, a lone CR, and a last line without a
  // break.
  std::string file =
      Write("mixed.c", "int a = 1;\r\n/* open\n\n still */ char c;\n\rint d;\rreturn \"s\"; // end");
  Outcome run = Client({Library(), Base(), file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Six lines result: LF LF leaves the empty third one, while LF CR counts as a single break. The
  // comment opened in the second line closes in the fourth, so parser state must carry across
  // lines.
  EXPECT_EQ(run.out, Expected(file, {"int a = 1;", "/* open", "", " still */ char c;", "int d;", "return \"s\"; // end"}));
}

TEST_F(ClientTest, ColoursTheShippedSample) {
  std::string sample = ReadFile(fs::path(TINTREL_SOURCE_DIR) / "samples" / "wordcount.c");
  // The loop below splits at LF alone, which is right only without any CR.
  ASSERT_EQ(sample.find('\r'), std::string::npos);
  // Starting with one line means a final LF adds an empty last line: "a\n" gives "a" and "", a
  // count of 2.
  std::vector<std::string> lines(1);
  for (char c : sample) {
    if (c == '\n') lines.emplace_back(); else lines.back() += c;
  }
  std::string file = Write("wordcount.c", sample);
  Outcome run = Client({Library(), Base(), file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Expected(file, lines));
}

TEST_F(ClientTest, EachFailureSaysWhatFailedAndExitsOne) {
  // A valid input, so that in each case below only the argument under test can fail.
  std::string file = Write("a.c", "int x;\n");
  std::string broken = Write("broken.hrc", "this is no base");
  std::string notLibrary = Write("not-a-library.so", "plain text");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "Use: client LIBRARY BASE FILE\n"},
      {{Library(), Base()}, "Use: client LIBRARY BASE FILE\n"},
      {{(dir_ / "missing.so").string(), Base(), file},
       "client: cannot load the library: " + (dir_ / "missing.so").string() + "\n"},
      {{notLibrary, Base(), file}, "client: cannot load the library: " + notLibrary + "\n"},
      {{Library(), (dir_ / "missing.hrc").string(), file},
       "client: the base does not load: " + (dir_ / "missing.hrc").string() + "\n"},
      {{Library(), broken, file}, "client: the base does not load: " + broken + "\n"},
      {{Library(), Base(), (dir_ / "missing.c").string()},
       "client: cannot read: " + (dir_ / "missing.c").string() + "\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Client(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    // Standard output must stay empty, so a failing run may not print a partial result first.
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, c.message);
  }
}

}  // namespace
