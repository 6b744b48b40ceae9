// The watcher's platform services: a change notification on a directory
// tree (writes in the directory, below it, and in a directory made after the
// watch was opened), its wake-up, and a thread joined with a time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/dynlib.h"
#include "platform/thread.h"
#include "platform/watch.h"

namespace {

namespace fs = std::filesystem;
using platform::WatchResult;

constexpr int kNoticeMs = 10000;  // a change must be noticed within this
#ifdef _WIN32
constexpr int kQuietMs = 1000;    // and then nothing more within this (Wine's
                                  // server may hand notices on late under load)
#else
constexpr int kQuietMs = 300;     // and then nothing more within this
#endif

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("tintrel-watch-" + std::to_string(random()));
    fs::create_directories(dir_ / "sub" / "deeper");
    WriteFile(dir_ / "ColorSet.Hrc", "<Tintrel/>");
    WriteFile(dir_ / "sub" / "deeper" / "part.hrc", "<Tintrel/>");
    watch_ = platform::OpenChangeWatch(dir_.string().c_str());
    ASSERT_NE(watch_, nullptr);
  }
  void TearDown() override {
    platform::CloseChangeWatch(watch_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // After a noticed change, the rest of its notices go; then quiet.
  void Settle() {
    while (platform::WaitForChange(watch_, kQuietMs) == WatchResult::kChanged) {
    }
  }

  fs::path dir_;
  platform::ChangeWatch* watch_ = nullptr;
};

TEST_F(WatchTest, NothingHappensWithoutAWrite) {
  EXPECT_EQ(platform::WaitForChange(watch_, kQuietMs), WatchResult::kTimedOut);
}

TEST_F(WatchTest, WritesInTheDirectoryAndBelowItAreNoticed) {
  for (fs::path file : {dir_ / "ColorSet.Hrc", dir_ / "sub" / "deeper" / "part.hrc"}) {
    WriteFile(file, "<Tintrel></Tintrel>");
    EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged) << file;
    Settle();
  }
}

TEST_F(WatchTest, ManyWritesBeforeAWaitAreOneChange) {
  for (int i = 0; i < 10; ++i) WriteFile(dir_ / "ColorSet.Hrc", std::string(i + 1, 'x'));
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged);
  Settle();
  EXPECT_EQ(platform::WaitForChange(watch_, kQuietMs), WatchResult::kTimedOut);
}

TEST_F(WatchTest, DirectoriesMadeLaterAreWatchedToo) {
  fs::create_directories(dir_ / "later" / "inner");
  Settle();  // making directories may or may not count; writing below them must
  WriteFile(dir_ / "later" / "inner" / "new.hrc", "<Tintrel/>");
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged);
  Settle();
  WriteFile(dir_ / "later" / "inner" / "new.hrc", "<Tintrel></Tintrel>");
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged);
}

// Another process opening and closing watches of its own meanwhile (another
// suite, another host on the same machine; under Wine they share one server,
// which then leaves a directory below a new subtree watch out now and then)
// takes nothing from a watch opened meanwhile: a write deep below its
// directory is noticed.
TEST_F(WatchTest, WritesAreNoticedWhileAnotherProcessWatches) {
  const std::string self = platform::ExecutableDirectory() + "plugin_platform" + kExe;
  std::string command = "\"" + self + "\" --gtest_filter=WatchTest.AWake*:WatchOpen.* --gtest_repeat=50";
#ifdef _WIN32
  command = "\"" + command + " > NUL 2>&1\"";
#else
  command += " > /dev/null 2>&1";
#endif
  std::thread other([&] { EXPECT_EQ(std::system(command.c_str()), 0) << command; });
  for (int round = 0; round < 10; ++round) {
    // A tree made just now, as at a host's start or a suite's set-up.
    const fs::path tree = dir_ / ("tree" + std::to_string(round));
    fs::create_directories(tree / "sub" / "deeper");
    WriteFile(tree / "sub" / "deeper" / "part.hrc", "<Tintrel/>");
    platform::ChangeWatch* watch = platform::OpenChangeWatch(tree.string().c_str());
    if (!watch) {
      ADD_FAILURE() << "no watch on " << tree;
      continue;
    }
    for (fs::path file : {tree / "ColorSet.Hrc", tree / "sub" / "deeper" / "part.hrc"}) {
      WriteFile(file, "<Tintrel></Tintrel>");
      EXPECT_EQ(platform::WaitForChange(watch, kNoticeMs), WatchResult::kChanged)
          << file << ", round " << round;
      // A short settle: a notice of the first write that comes later still
      // can only make the second wait pass early, never fail.
      while (platform::WaitForChange(watch, 300) == WatchResult::kChanged) {
      }
    }
    platform::CloseChangeWatch(watch);
  }
  other.join();
}

#ifndef _WIN32
// More events than the notification queue holds: the ones dropped include
// the making of a directory, which is watched all the same afterwards.
TEST_F(WatchTest, DirectoriesMadeWhileEventsOverflowAreWatched) {
  int queued = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
  ASSERT_LT(queued, 1000000) << "a queue this long cannot be filled here";
  for (int i = 0; i <= queued / 2; ++i) WriteFile(dir_ / ("flood" + std::to_string(i)), "x");
  fs::create_directories(dir_ / "late" / "inner");
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged);
  Settle();
  WriteFile(dir_ / "late" / "inner" / "new.hrc", "<Tintrel/>");
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kChanged);
}
#endif

TEST_F(WatchTest, AWakeEndsAWaitOnAnotherThread) {
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = static_cast<int>(platform::WaitForChange(watch_)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  platform::WakeChangeWatch(watch_);
  waiter.join();
  EXPECT_EQ(result.load(), static_cast<int>(WatchResult::kWoken));
  // The wake stays: every later wait ends at once.
  EXPECT_EQ(platform::WaitForChange(watch_, kNoticeMs), WatchResult::kWoken);
}

TEST(WatchOpen, AMissingDirectoryGivesNoWatch) {
  fs::path missing = fs::temp_directory_path() / "tintrel-watch-missing" / "nowhere";
  EXPECT_EQ(platform::OpenChangeWatch(missing.string().c_str()), nullptr);
  EXPECT_EQ(platform::OpenChangeWatch(""), nullptr);
}

// ---- threads -----------------------------------------------------------------

TEST(Thread, JoinReturnsOnceTheBodyHasRun) {
  std::atomic<int> ran{0};
  platform::Thread* thread = platform::StartThread(
      [](void* argument) { static_cast<std::atomic<int>*>(argument)->store(1); }, &ran);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(platform::JoinThread(thread, kNoticeMs));
  EXPECT_EQ(ran.load(), 1);
}

TEST(Thread, JoinGivesUpOnAThreadThatDoesNotEnd) {
  static std::atomic<bool> release{false};
  platform::Thread* thread = platform::StartThread(
      [](void*) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      },
      nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_FALSE(platform::JoinThread(thread, 50));
  release = true;  // the detached thread ends on its own
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(Thread, ANullThreadCountsAsEnded) { EXPECT_TRUE(platform::JoinThread(nullptr, 0)); }

}  // namespace
