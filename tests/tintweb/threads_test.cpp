// tintweb --threads: a long file coloured in chunks of lines on several
// threads gives the page one thread gives, byte for byte, in every format,
// on texts whose chunks begin inside comments, strings and here-documents.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

// The sources of the engine, one after another: real C++ whose block
// comments, strings and nested braces fall across any chunk boundary.
std::string EngineSources() {
  std::string text;
  for (const char* name : {"parser.cpp", "regions.cpp", "dispatch.cpp", "keywords.cpp", "blocks.cpp",
                           "filters.cpp", "context.cpp", "chunks.cpp"}) {
    std::ifstream in(fs::path(TINTREL_SOURCE_DIR) / "library/engine" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text += bytes.str();
  }
  return text;
}

TEST_F(TintwebTest, ThreadsGiveThePageOfOneThread) {
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  const std::string sources = EngineSources();
  // A comment and a here-document that each hold half the text.
  std::string shell;
  for (int i = 0; i < 3000; ++i) {
    shell += i == 1000 ? "cat <<EOF\n" : i == 2500 ? "EOF\n" : "echo \"line " + std::to_string(i) + "\" # note\n";
  }
  const std::string c = "/* opened here\n" + sources + "\n*/\n" + sources;
  const struct {
    const char* name;
    const std::string& text;
  } files[] = {{"engine.cpp", sources}, {"commented.c", c}, {"here.sh", shell}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = Write(file.name, file.text);
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, {"-f", "html", "-n"}, {"-f", "ansi"}}) {
      std::vector<std::string> args = format;
      args.insert(args.end(), {"--threads", "1", path});
      const Outcome one = Start(Tintweb(), args);
      ASSERT_EQ(one.status, 0) << one.err;
      ASSERT_GT(one.out.size(), file.text.size());
      for (const char* threads : {"2", "3", "8"}) {
        args[args.size() - 2] = threads;
        const Outcome many = Start(Tintweb(), args);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_TRUE(many.out == one.out) << threads << " threads: the page differs";
      }
      // The default (threads on a machine of several processors), and
      // chunks of a few lines, so that hundreds of them are settled and
      // written in turn.
      std::vector<std::string> plain = format;
      plain.push_back(path);
      std::vector<std::string> small = format;
      small.insert(small.end(), {"--threads", "4", "--threads-from", "1", "--thread-chunk", "7", path});
      for (const std::vector<std::string>& other : {plain, small}) {
        const Outcome run = Start(Tintweb(), other);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == one.out) << other[other.size() - 2] << ": the page differs";
      }
    }
  }
}

TEST_F(TintwebTest, ThreadsMustBeAPositiveNumber) {
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  const std::string path = Write("a.c", "int x;\n");
  for (const char* bad : {"0", "-2", "many"}) {
    const Outcome run = Start(Tintweb(), {"--threads", bad, path});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
  }
}

// The hidden --phase-times (for the benches) leaves the page alone and
// notes each step once, in the order they happen, with times that never
// go back; the first chunk only where the text went on threads.
TEST_F(TintwebTest, PhaseTimesNoteEachStepInOrder) {
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  const std::string path = Write("engine.cpp", EngineSources());
  const std::vector<std::string> threaded = {"--threads", "3", "--threads-from", "1", "--thread-chunk", "50"};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> steps;
  } cases[] = {
      {{"--threads", "1"}, {"base-loaded", "text-read", "coloured", "page-written", "released"}},
      {threaded, {"base-loaded", "text-read", "first-chunk", "coloured", "page-written", "released"}},
      {{"-f", "html", "-n", "--threads", "3", "--threads-from", "1"},
       {"base-loaded", "text-read", "first-chunk", "coloured", "page-written", "released"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(path);
    SCOPED_TRACE(args[args.size() - 2]);
    const Outcome plain = Start(Tintweb(), args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    args.insert(args.begin(), "--phase-times");
    const Outcome timed = Start(Tintweb(), args);
    ASSERT_EQ(timed.status, 0) << timed.err;
    EXPECT_TRUE(timed.out == plain.out) << "the page differs";
    const std::string head = "tintweb: phases (ms since main):";
    ASSERT_EQ(timed.err.compare(0, head.size(), head), 0) << timed.err;
    ASSERT_EQ(timed.err.back(), '\n');
    std::istringstream words(timed.err.substr(head.size()));
    std::vector<std::string> steps;
    std::string step;
    double ms = 0, last = 0;
    while (words >> step >> ms) {
      steps.push_back(step);
      EXPECT_GE(ms, last) << step;
      last = ms;
    }
    EXPECT_EQ(steps, c.steps) << timed.err;
  }
}

#ifndef _WIN32
// The page of a long file on threads goes out while the chunks are still
// being formatted; a device that refuses the bytes is still one failure,
// said once, and the run's status says so.
TEST_F(TintwebTest, AWriteThatFailsOnThreadsIsAFailure) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  const std::string path = Write("engine.cpp", EngineSources());
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    const Outcome run =
        Start(Tintweb(), {"--threads", threads, "--threads-from", "1", "--thread-chunk", "50", "-o", "/dev/full", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}
#endif

}  // namespace
}  // namespace tintweb_test
