// file_test.cpp: reading whole files through the platform layer, as the
// loader does for the main document and its includes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/base/base_fixture.h"

using namespace tintrel;

namespace {

using platform::FileSharing;
using platform::FreeFileBytes;
using platform::ReadWholeFile;

TEST(ReadWholeFile, ReadsEveryByte) {
  base_test::TempDir dir;
  // The size goes far beyond one small read, and the NUL at index 5 would cut a reader that
  // measured the bytes as a C string down to 5.
  std::string content(300000, 'x');
  content[5] = '\0';
  content[299999] = '\n';
  std::string path = dir.Write("big.bin", content);
  for (FileSharing sharing : {FileSharing::None, FileSharing::ReadWrite}) {
    char* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), sharing, &bytes, &size));
    ASSERT_EQ(size, content.size());
    EXPECT_EQ(std::string(bytes, size), content);
    EXPECT_EQ(bytes[size], '\0');  // a NUL after the bytes
    FreeFileBytes(bytes);
  }
}

TEST(ReadWholeFile, EmptyMissingAndDirectories) {
  base_test::TempDir dir;
  std::string empty = dir.Write("empty.hrc", "");
  // Neither starting value is a result the call could give for an empty file, so the null and the
  // 0 below prove that both outputs were written.
  char* bytes = reinterpret_cast<char*>(&dir);
  size_t size = 99;
  ASSERT_TRUE(ReadWholeFile(empty.c_str(), FileSharing::None, &bytes, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(bytes, nullptr);
  FreeFileBytes(bytes);

  // The three failing calls share these variables. A null after the last one shows that none
  // handed out a buffer.
  bytes = nullptr;
  size = 99;
  EXPECT_FALSE(ReadWholeFile(dir.PathOf("missing").c_str(), FileSharing::None, &bytes, &size));
  EXPECT_EQ(size, 99u);  // outputs untouched
  // Writing sub/file creates sub as a real directory, so the next call fails on its kind, not its
  // absence.
  dir.Write("sub/file", "x");
  EXPECT_FALSE(ReadWholeFile(dir.PathOf("sub").c_str(), FileSharing::None, &bytes, &size));
  EXPECT_FALSE(ReadWholeFile(nullptr, FileSharing::None, &bytes, &size));
  EXPECT_EQ(bytes, nullptr);
}

// Only regular files are read: a device is refused at once (it may never end;
// the FIFO, whose open could block, is the include test's).
TEST(ReadWholeFile, DevicesAreRefused) {
  base_test::TempDir dir;
  std::vector<std::string> refused;
#ifdef _WIN32
  refused = {"NUL", "CON", dir.PathOf("NUL")};
#else
  refused = {"/dev/null", "/dev/zero"};
#endif
  for (const std::string& path : refused) {
    for (FileSharing sharing : {FileSharing::None, FileSharing::ReadWrite}) {
      char* bytes = nullptr;
      size_t size = 99;
      EXPECT_FALSE(ReadWholeFile(path.c_str(), sharing, &bytes, &size)) << path;
      EXPECT_EQ(bytes, nullptr) << path;
      EXPECT_EQ(size, 99u) << path;
    }
  }
}

}  // namespace
