// Outputs that must never destroy a file: an output that is one of the
// inputs, outputs through links, onto FIFOs and devices, and names as long
// as a file name may be. Run with the real library and the shipped base.
#include <chrono>
#include <set>
#include <thread>

#include "tests/tintweb/tintweb_harness.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace tintweb_test {
namespace {

class TintwebSafety : public RealTintwebTest {
 protected:
  // The prefix of a command run in the test's directory, for relative names.
  std::string InDirectory() const {
#ifdef _WIN32
    return "cd /d \"" + dir_.string() + "\" && ";
#else
    return "cd '" + dir_.string() + "' && ";
#endif
  }
  // The names in a directory that a writer left behind as temporaries.
  static std::set<std::string> Temporaries(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(".tintweb-", 0) == 0 || name.find(".tmp") != std::string::npos) found.insert(name);
    }
    return found;
  }
};

const char kSource[] = "int main(void) { return 0; }\n";

TEST_F(TintwebSafety, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  const std::string main = Write("main.c", kSource);
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string named;  // the output the error names
  };
  std::vector<Case> cases = {
      {"the same name", {main, "-o", main}, main},
      {"another spelling", {main, "-o", (dir_ / "." / "main.c").string()}, (dir_ / "." / "main.c").string()},
  };
#ifndef _WIN32
  fs::create_hard_link(main, dir_ / "hard.c");
  fs::create_symlink("main.c", dir_ / "link.c");
  cases.push_back({"a hard link", {main, "-o", (dir_ / "hard.c").string()}, (dir_ / "hard.c").string()});
  cases.push_back({"a symbolic link", {main, "-o", (dir_ / "link.c").string()}, (dir_ / "link.c").string()});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectFailure(Run(c.args), "tintweb: cannot write " + c.named + ": it is one of the inputs");
    EXPECT_EQ(ReadFile(main), kSource);
  }
  // Standard input redirected from the output.
  ExpectFailure(Start(Tintweb(), {"--name", "x.c", "-", "-o", main}, main),
                "tintweb: cannot write " + main + ": it is one of the inputs");
  EXPECT_EQ(ReadFile(main), kSource);
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(TintwebSafety, APageThatWouldReplaceAnotherInputIsRefused) {
  // "-d out a out/a.html": the page of a is named like the second input.
  fs::create_directories(dir_ / "out");
  Write("a", "int a;\n");
  Write("out/a.html", "<p>precious</p>\n");
  Outcome run = Start(Tintweb(), {"-d", "out", "-j", "1", "a", fs::path("out/a.html").make_preferred().string()}, "",
                      InDirectory());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(": it is one of the inputs\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_EQ(ReadFile(dir_ / "out" / "a.html"), "<p>precious</p>\n");
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(TintwebSafety, ALegalLongNameCanBeWritten) {
  const std::string source = Write("a.c", kSource);
  const std::string page = Run({source}).out;
  ASSERT_FALSE(page.empty());
  const std::string name = std::string(245, 'p') + ".html";  // 250 bytes: a name may have 255
  const std::string target = (dir_ / name).string();
  for (int run = 0; run < 2; ++run) {  // made, then replaced
    Outcome made = Run({source, "-o", target});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(ReadFile(target), page);
  }
  EXPECT_TRUE(Temporaries(dir_).empty());
}

#ifndef _WIN32
TEST_F(TintwebSafety, ALinkIsFollowedAndKept) {
  const std::string source = Write("a.c", kSource);
  const std::string page = Run({source}).out;
  fs::create_directories(dir_ / "pages");
  Write("pages/old.html", "old");
  fs::create_symlink("pages/old.html", dir_ / "link.html");        // to a file
  fs::create_symlink("pages/new.html", dir_ / "dangling.html");    // to no file yet
  fs::create_symlink("link.html", dir_ / "chain.html");            // to a link
  for (const char* link : {"link.html", "dangling.html", "chain.html"}) {
    SCOPED_TRACE(link);
    Outcome run = Run({source, "-o", (dir_ / link).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / link));
    EXPECT_EQ(ReadFile(dir_ / link), page);
  }
  EXPECT_EQ(ReadFile(dir_ / "pages" / "old.html"), page);
  EXPECT_EQ(ReadFile(dir_ / "pages" / "new.html"), page);
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(TintwebSafety, AFifoIsWrittenInPlace) {
  const std::string source = Write("a.c", kSource);
  const std::string page = Run({source}).out;
  ASSERT_LT(page.size(), 16384u);  // fits in the pipe: the writer never waits
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing: the tool's open finds a reader at once.
  int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  Outcome run = Run({source, "-o", fifo.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string got(65536, '\0');
  ssize_t n = read(fd, got.data(), got.size());
  close(fd);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(got, page);
  // Nobody reading: refused at once rather than waiting, and still a FIFO.
  ExpectFailure(Run({source, "-o", fifo.string()}), "tintweb: cannot write " + fifo.string() + ": no program reads it");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(TintwebSafety, ADeviceIsWrittenInPlace) {
  const std::string source = Write("a.c", kSource);
  // A null device of our own where one may be made (as root); else the
  // system's, reached through a link in the test's directory.
  fs::path device = dir_ / "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", device);
  Outcome run = Run({source, "-o", device.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_character_file(device));
  // A device that refuses the bytes is a failure, and stays a device.
  if (fs::is_character_file("/dev/full")) {
    fs::create_symlink("/dev/full", dir_ / "full");
    ExpectFailure(Run({source, "-o", (dir_ / "full").string()}), "tintweb: ");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  EXPECT_TRUE(Temporaries(dir_).empty());
}
#endif

// ---------------------------------------------------------------- inputs that change

#ifndef _WIN32
// A file that another program truncates or grows right after the tool's
// first read of it (the fault shim does it at that moment): "cannot read
// FILE", one line, exit 1, the old page kept, no temporary, and in a -d run
// every other page made.
TEST_F(TintwebSafety, AFileThatChangesWhileItIsReadIsRefused) {
  const std::string shim = bin_ + "tintrel_fault_shim.so";
  ASSERT_TRUE(fs::exists(shim)) << shim;
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "int v" + std::to_string(i) + " = 1; /* a comment */\n";
  for (const char* change : {"truncate", "grow"}) {
    SCOPED_TRACE(change);
    const std::string source = fs::canonical(Write("big.c", big)).string();
    const std::string prefix = "LD_PRELOAD='" + shim + "' ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 " +
                               "TINTREL_FAULT_CHANGE=" + change + ":" + source + " ";
    const std::string target = Write("page.html", "old page");
    ExpectFailure(Start(Tintweb(), {"-o", target, source}, "", prefix),
                  "tintweb: cannot read " + source + ": it changed while it was read");
    EXPECT_EQ(ReadFile(target), "old page");

    Write("big.c", big);
    const std::string a = Write("a.c", kSource), b = Write("b.c", "int b;\n");
    const fs::path out = dir_ / "pages";
    Outcome many = Start(Tintweb(), {"-d", out.string(), "-j", "2", a, source, b}, "", prefix);
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "tintweb: cannot read " + source + ": it changed while it was read\n");
    EXPECT_EQ(ReadFile(MirroredPage(out, a)), Run({a}).out);
    EXPECT_EQ(ReadFile(MirroredPage(out, b)), Run({b}).out);
    EXPECT_TRUE(Temporaries(dir_).empty());
    fs::remove_all(out);
  }
}

// Truncated for real while the tool runs, at whatever moment that falls:
// the page of the whole file or the refusal, never a crash (once a bus
// error) and never a temporary left.
TEST_F(TintwebSafety, AFileTruncatedWhileTheToolRunsNeverKillsIt) {
  std::string big;
  for (int i = 0; big.size() < 8000000; ++i) big += "int v" + std::to_string(i) + " = 1; /* c */ \"s\"\n";
  const std::string whole = Run({Write("whole.c", big)}).out, empty = Run({Write("empty.c", "")}).out;
  const std::string source = Write("big.c", big);
  const std::string target = (dir_ / "page.html").string();
  for (int round = 0; round < 3; ++round) {
    Write("big.c", big);
    std::thread cut([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
      fs::resize_file(source, 0);
    });
    Outcome run = Run({"-o", target, source});
    cut.join();
    if (run.status == 0) {
      EXPECT_EQ(run.err, "");
      std::string page = ReadFile(target);
      EXPECT_TRUE(page == whole || page == empty) << page.size() << " bytes";
    } else {
      ExpectFailure(run, "tintweb: cannot read " + source + ": it changed while it was read");
    }
    EXPECT_TRUE(Temporaries(dir_).empty());
  }
}
#endif

}  // namespace
}  // namespace tintweb_test
