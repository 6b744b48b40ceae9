// tintweb --threads: a long file coloured in chunks of lines on several
// threads gives the page one thread gives, byte for byte, in every format,
// on texts whose chunks begin inside comments, strings and here-documents.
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

}  // namespace
}  // namespace tintweb_test
