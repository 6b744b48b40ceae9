// ReadTextFile: the limit is checked while reading, so an input that never
// ends (a device, a FIFO fed without end) is refused with bounded memory;
// files up to the limit are read whole and split into lines.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tools/common/toolcommon.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class ReadText : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("toolcommon-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(ReadText, FilesUpToTheLimitAreReadWholeAndLargerOnesRefused) {
  struct Case {
    std::size_t size, limit;
    bool read;
  };
  for (const Case& c : {Case{0, 10, true}, Case{10, 10, true}, Case{11, 10, false}, Case{300000, 299999, false},
                        Case{300000, 300000, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    std::string bytes(c.size, 'x');
    for (std::size_t i = 7; i < bytes.size(); i += 8) bytes[i] = '\n';
    std::string path = Write("f.txt", bytes);
    toolcommon::ToolState state;
    std::string error;
    bool read = toolcommon::ReadTextFile(path.c_str(), &state, &error, c.limit);
    EXPECT_EQ(read, c.read) << error;
    if (read) {
      ASSERT_EQ(state.textSize, c.size);
      EXPECT_EQ(std::string(state.textData, state.textSize), bytes);
      EXPECT_EQ(state.lines.size(), c.size / 8 + 1);
    } else {
      EXPECT_EQ(error, "cannot read " + path + ": larger than " + std::to_string(c.limit) + " bytes");
    }
    toolcommon::ReleaseText(&state);
  }
}

#ifndef _WIN32
TEST_F(ReadText, ADeviceWithoutEndIsRefusedOnceItPassesTheLimit) {
  toolcommon::ToolState state;
  std::string error;
  EXPECT_FALSE(toolcommon::ReadTextFile("/dev/zero", &state, &error, 1 << 20));
  EXPECT_EQ(error, "cannot read /dev/zero: larger than 1048576 bytes");
  EXPECT_TRUE(state.text.empty());
}

TEST_F(ReadText, AFifoFedWithoutEndIsRefusedOnceItPassesTheLimit) {
  std::signal(SIGPIPE, SIG_IGN);
  fs::path fifo = dir_ / "endless";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  // As "yes": line after line until the reader goes away.
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::string lines;
    for (int i = 0; i < 4096; ++i) lines += "y\n";
    while (!stop && write(fd, lines.data(), lines.size()) > 0) {
    }
    close(fd);
  });
  toolcommon::ToolState state;
  std::string error;
  bool read = toolcommon::ReadTextFile(fifo.c_str(), &state, &error, 3 << 20);
  stop = true;
  // The reader is gone: the writer's next write fails (EPIPE) and it ends.
  writer.join();
  EXPECT_FALSE(read);
  EXPECT_EQ(error, "cannot read " + fifo.string() + ": larger than 3145728 bytes");
}
#endif

}  // namespace
