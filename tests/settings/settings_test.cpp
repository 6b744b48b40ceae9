// Tests of the settings store (platform/settings.h): values read back with
// their exact type and bytes, missing values and files, the .reg file the
// store keeps natively, and two writer processes at once losing nothing.
//
// Natively every test points TINTREL_REGISTRY at a file of its own; in the
// Windows build (under Wine) the store is the real registry, and every test
// uses a key of its own under Software\TintrelTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynlib.h"
#include "platform/settings.h"

namespace {

using platform::SettingsResult;
using platform::SettingsValue;

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::string UniqueTag() {
  static std::mt19937_64 random{std::random_device{}()};
  std::ostringstream tag;
  tag << std::hex << random();
  return tag.str();
}

// Gives each test a store of its own: natively a fresh file in a fresh
// directory, in the Windows build a fresh key.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = "Software\\TintrelTest\\" + UniqueTag();
#ifndef _WIN32
    dir_ = std::filesystem::temp_directory_path() / ("tintrel-settings-" + UniqueTag());
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "store" / "registry.reg";  // the store makes the directory
    SetEnvironment("TINTREL_REGISTRY", file_.string());
#endif
  }
  void TearDown() override {
#ifndef _WIN32
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
#endif
  }

  std::string key_;
  std::filesystem::path dir_;
  std::filesystem::path file_;
};

std::vector<unsigned char> Bytes(std::string_view text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

struct RoundTrip {
  const char* label;
  std::uint32_t type;
  std::vector<unsigned char> bytes;
};

TEST_F(SettingsTest, ValuesReadBackWithExactTypeAndBytes) {
  std::vector<unsigned char> all(300);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned char>(i * 7);
  const std::vector<RoundTrip> cases = {
      {"plain path", platform::kSettingsString, Bytes("/usr/lib/libtintrel.so")},
      {"quotes and backslashes", platform::kSettingsString, Bytes("C:\\X\\\"Y\"\\")},
      {"no terminator kept", platform::kSettingsString, Bytes("abc")},
      {"terminator kept", platform::kSettingsString, Bytes(std::string_view("abc\0", 4))},
      {"line breaks, zero, 8-bit", platform::kSettingsString,
       Bytes(std::string_view("a\r\nb\0c\xff\x80=", 9))},
      {"empty string", platform::kSettingsString, {}},
      {"dword", platform::kSettingsDword, {0x2a, 0, 0, 0}},
      {"dword all ones", platform::kSettingsDword, {0xff, 0xff, 0xff, 0xff}},
      {"binary longer than a first read", platform::kSettingsBinary, all},
      {"empty binary", platform::kSettingsBinary, {}},
      {"another type", 7, Bytes(std::string_view("one\0two\0\0", 9))},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string name = "Value" + std::to_string(i);
    ASSERT_EQ(platform::WriteSettingsValue(key_, name, cases[i].type, cases[i].bytes.data(),
                                           static_cast<std::uint32_t>(cases[i].bytes.size())),
              SettingsResult::kOk)
        << cases[i].label;
  }
  // Read back only after all are written, so each survives the later rewrites.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SettingsValue value;
    ASSERT_EQ(platform::ReadSettingsValue(key_, "Value" + std::to_string(i), &value),
              SettingsResult::kOk)
        << cases[i].label;
    EXPECT_EQ(value.type, cases[i].type) << cases[i].label;
    std::vector<unsigned char> expected = cases[i].bytes;
#ifdef _WIN32
    // The registry's ANSI query hands out a string with a terminating zero
    // even when it was stored without one.
    if (cases[i].type == platform::kSettingsString && !expected.empty() && expected.back() != 0)
      expected.push_back(0);
#endif
    EXPECT_EQ(value.bytes, expected) << cases[i].label;
  }
}

TEST_F(SettingsTest, TypedHelpersAndOverwrites) {
  ASSERT_EQ(platform::WriteSettingsString(key_, "Coloring", "/a/libtintrel.so"), SettingsResult::kOk);
  ASSERT_EQ(platform::WriteSettingsDword(key_, "Working", 0x01020304u), SettingsResult::kOk);
  ASSERT_EQ(platform::WriteSettingsString(key_ + "\\Sub", "Coloring", "other"), SettingsResult::kOk);

  std::string text;
  std::uint32_t number = 0;
  ASSERT_EQ(platform::ReadSettingsString(key_, "Coloring", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "/a/libtintrel.so");
  ASSERT_EQ(platform::ReadSettingsDword(key_, "Working", &number), SettingsResult::kOk);
  EXPECT_EQ(number, 0x01020304u);

  // Key paths and value names compare without regard to case.
  ASSERT_EQ(platform::ReadSettingsString(key_ + "\\sub", "COLORING", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "other");

  // Overwriting replaces type and bytes and leaves the neighbours alone.
  ASSERT_EQ(platform::WriteSettingsDword(key_, "coloring", 7), SettingsResult::kOk);
  SettingsValue value;
  ASSERT_EQ(platform::ReadSettingsValue(key_, "Coloring", &value), SettingsResult::kOk);
  EXPECT_EQ(value.type, platform::kSettingsDword);
  EXPECT_EQ(value.bytes, (std::vector<unsigned char>{7, 0, 0, 0}));
  ASSERT_EQ(platform::ReadSettingsDword(key_, "Working", &number), SettingsResult::kOk);
  EXPECT_EQ(number, 0x01020304u);
  ASSERT_EQ(platform::ReadSettingsString(key_ + "\\Sub", "Coloring", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "other");

  // A string helper stops at a stored zero; a dword of another type fails.
  ASSERT_EQ(platform::WriteSettingsValue(key_, "Zero", platform::kSettingsString, "ab\0cd", 5),
            SettingsResult::kOk);
  ASSERT_EQ(platform::ReadSettingsString(key_, "Zero", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(platform::ReadSettingsDword(key_, "Zero", &number), SettingsResult::kFailed);
}

TEST_F(SettingsTest, QueryHonoursTheCallersBuffer) {
  ASSERT_EQ(platform::WriteSettingsValue(key_, "Path", platform::kSettingsBinary, "0123456789", 10),
            SettingsResult::kOk);
  platform::SettingsKey* key = platform::OpenSettingsKey(key_);
  ASSERT_NE(key, nullptr);
  char buffer[16] = {};
  std::uint32_t type = 0;
  std::uint32_t size = 4;
  EXPECT_EQ(platform::QuerySettingsValue(key, "Path", &type, buffer, &size), SettingsResult::kTooLarge);
  EXPECT_EQ(size, 10u);
  size = 10;
  ASSERT_EQ(platform::QuerySettingsValue(key, "Path", &type, buffer, &size), SettingsResult::kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, platform::kSettingsBinary);
  EXPECT_EQ(std::string(buffer, size), "0123456789");
  EXPECT_EQ(buffer[10], 0) << "nothing is written past the stored bytes";
  size = sizeof buffer;
  EXPECT_EQ(platform::QuerySettingsValue(key, "Absent", &type, buffer, &size), SettingsResult::kMissing);
  platform::CloseSettingsKey(key);
}

TEST_F(SettingsTest, MissingValuesKeysAndFileReadAsAbsent) {
  SettingsValue value;
  EXPECT_EQ(platform::ReadSettingsValue(key_, "Coloring", &value), SettingsResult::kMissing);
  EXPECT_EQ(platform::ReadSettingsValue(key_ + "\\Nowhere", "x", &value), SettingsResult::kMissing);
#ifndef _WIN32
  EXPECT_FALSE(std::filesystem::exists(file_)) << "reading creates no file";
#endif
  ASSERT_EQ(platform::WriteSettingsString(key_, "Other", "x"), SettingsResult::kOk);
  EXPECT_EQ(platform::ReadSettingsValue(key_, "Coloring", &value), SettingsResult::kMissing);

  // A deleted value is gone; its neighbour stays.
  ASSERT_EQ(platform::WriteSettingsString(key_, "Coloring", "/x"), SettingsResult::kOk);
  platform::SettingsKey* key = platform::OpenSettingsKey(key_);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(platform::DeleteSettingsValue(key, "coloring"), SettingsResult::kOk);
  EXPECT_EQ(platform::DeleteSettingsValue(key, "Coloring"), SettingsResult::kMissing);
  platform::CloseSettingsKey(key);
  EXPECT_EQ(platform::ReadSettingsValue(key_, "Coloring", &value), SettingsResult::kMissing);
  EXPECT_EQ(platform::ReadSettingsValue(key_, "Other", &value), SettingsResult::kOk);
}

#ifndef _WIN32
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST_F(SettingsTest, FileIsTheRegExportFormat) {
  ASSERT_EQ(platform::WriteSettingsString("Software\\Far\\Plugins\\Shared", "Coloring", "/x/lib\"1\".so"),
            SettingsResult::kOk);
  ASSERT_EQ(platform::WriteSettingsDword("Software\\Far\\Plugins\\Tintrel", "Working", 42),
            SettingsResult::kOk);
  unsigned char palette[3] = {0x9f, 0x00, 0x1b};
  ASSERT_EQ(platform::WriteSettingsValue("Software\\Far\\Colors", "CurrentPalette",
                                         platform::kSettingsBinary, palette, 3),
            SettingsResult::kOk);
  EXPECT_EQ(ReadText(file_),
            "REGEDIT4\n"
            "\n[HKEY_CURRENT_USER\\Software\\Far\\Plugins\\Shared]\n"
            "\"Coloring\"=\"/x/lib\\\"1\\\".so\"\n"
            "\n[HKEY_CURRENT_USER\\Software\\Far\\Plugins\\Tintrel]\n"
            "\"Working\"=dword:0000002a\n"
            "\n[HKEY_CURRENT_USER\\Software\\Far\\Colors]\n"
            "\"CurrentPalette\"=hex:9f,00,1b\n");
}

TEST_F(SettingsTest, HandWrittenFileIsReadAndItsOtherLinesKept) {
  WriteText(file_,
            "Windows Registry Editor Version 5.00\r\n"
            "; written by hand\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n"
            "\"Coloring\"=\"not this one\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Far\\Plugins\\Shared]\r\n"
            "@=\"unnamed\"\r\n"
            "\"Palette\"=hex:01,02,\\\r\n"
            "  03,04\r\n"
            "something odd\r\n"
            "\"Coloring\"=\"C:\\\\X\\\\Tintrel.dll\"\r\n");
  std::string text;
  ASSERT_EQ(platform::ReadSettingsString("Software\\Far\\Plugins\\Shared", "Coloring", &text),
            SettingsResult::kOk);
  EXPECT_EQ(text, "C:\\X\\Tintrel.dll");
  ASSERT_EQ(platform::ReadSettingsString("Software\\Far\\Plugins\\Shared", "", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "unnamed");
  SettingsValue value;
  ASSERT_EQ(platform::ReadSettingsValue("Software\\Far\\Plugins\\Shared", "Palette", &value),
            SettingsResult::kOk);
  EXPECT_EQ(value.bytes, (std::vector<unsigned char>{1, 2, 3, 4}));

  ASSERT_EQ(platform::WriteSettingsString("Software\\Far\\Plugins\\Shared", "ColorBaseHrc", "/x/ColorSet.Hrc"),
            SettingsResult::kOk);
  std::string after = ReadText(file_);
  EXPECT_NE(after.find("; written by hand\n"), std::string::npos);
  EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n\"Coloring\"=\"not this one\"\n"),
            std::string::npos);
  EXPECT_NE(after.find("something odd\n"), std::string::npos);
  ASSERT_EQ(platform::ReadSettingsValue("Software\\Far\\Plugins\\Shared", "Palette", &value),
            SettingsResult::kOk);
  EXPECT_EQ(value.bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
  ASSERT_EQ(platform::ReadSettingsString("Software\\Far\\Plugins\\Shared", "ColorBaseHrc", &text),
            SettingsResult::kOk);
  EXPECT_EQ(text, "/x/ColorSet.Hrc");
}

// Files the fuzzer found whose rewrite lost or changed a line the reader
// did not understand. Each is rewritten twice: the kept line is in the first
// rewrite, the second changes nothing, and the value written reads back.
struct KeptLineCase {
  const char* name;
  const char* text;  // the store as found
  const char* kept;  // text the first rewrite must hold
};

class KeptLines : public SettingsTest, public ::testing::WithParamInterface<KeptLineCase> {};

TEST_P(KeptLines, SurviveRewrites) {
  const KeptLineCase& c = GetParam();
  WriteText(file_, c.text);
  ASSERT_EQ(platform::WriteSettingsString(key_, "Written", "yes"), SettingsResult::kOk);
  std::string first = ReadText(file_);
  EXPECT_NE(first.find(c.kept), std::string::npos) << first;
  ASSERT_EQ(platform::WriteSettingsString(key_, "Written", "yes"), SettingsResult::kOk);
  EXPECT_EQ(ReadText(file_), first);
  std::string text;
  ASSERT_EQ(platform::ReadSettingsString(key_, "Written", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "yes");
}

INSTANTIATE_TEST_SUITE_P(
    FuzzFindings, KeptLines,
    ::testing::Values(
        // A line that ends in CR (here the only line, without a break).
        KeptLineCase{"lineEndingInCr", "\r\r", "REGEDIT4\n\r\r\n"},
        KeptLineCase{"commentEndingInCr", "REGEDIT4\n; note\r\r\n[HKEY_CURRENT_USER\\A]\n",
                     "; note\r\r\n"},
        // A broken hex line that ends in backslashes at the end of the file:
        // kept whole, it must not swallow the section written after it.
        KeptLineCase{"brokenHexEndingInBackslashes",
                     "REGEDIT4\n\xff\xff\xff\xff\n[HKEY_Cre\\X]\n\"BrM\"=hex(7):61,00,FRE\\\\\\\\\\\\\\\\",
                     "\"BrM\"=hex(7):61,00,FRE\\\\\\\\\\\\\\\\\n"},
        KeptLineCase{"brokenHexEndingInOneBackslash",
                     "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"B\"=hex:zz\\\n\"C\"=dword:00000001\n",
                     "\"B\"=hex:zz\\\n\"C\"=dword:00000001\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, NamesThatWouldBreakTheFileAreRefused) {
  ASSERT_EQ(platform::WriteSettingsString(key_, "Kept", "x"), SettingsResult::kOk);
  EXPECT_EQ(platform::WriteSettingsString(key_, "a\n[HKEY_CURRENT_USER\\X]", "y"), SettingsResult::kFailed);
  EXPECT_EQ(platform::WriteSettingsString(key_ + "\nX", "a", "y"), SettingsResult::kFailed);
  std::string text;
  ASSERT_EQ(platform::ReadSettingsString(key_, "Kept", &text), SettingsResult::kOk);
  EXPECT_EQ(ReadText(file_).find("[HKEY_CURRENT_USER\\X]"), std::string::npos);
}

// The files beside the store (its lock included): a failed write leaves no
// temporary file behind.
std::vector<std::string> FilesBeside(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A store the user may not write is not written: the write fails, the file
// keeps its text and mode, and it still reads. The file's mode decides, for
// root (whom the kernel lets write anything) as for everyone else.
TEST_F(SettingsTest, ReadOnlyStoreIsNotReplaced) {
  namespace fs = std::filesystem;
  ASSERT_EQ(platform::WriteSettingsString(key_, "Kept", "old"), SettingsResult::kOk);
  const std::string before = ReadText(file_);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file_, readOnly);
  const std::vector<std::string> files = FilesBeside(file_);

  EXPECT_EQ(platform::WriteSettingsString(key_, "Kept", "new"), SettingsResult::kFailed);
  EXPECT_EQ(platform::WriteSettingsString(key_, "Other", "x"), SettingsResult::kFailed);
  platform::SettingsKey* key = platform::OpenSettingsKey(key_);
  EXPECT_EQ(platform::DeleteSettingsValue(key, "Kept"), SettingsResult::kFailed);
  platform::CloseSettingsKey(key);
  EXPECT_EQ(ReadText(file_), before);
  EXPECT_EQ(fs::status(file_).permissions(), readOnly);
  EXPECT_EQ(FilesBeside(file_), files);
  std::string text;
  ASSERT_EQ(platform::ReadSettingsString(key_, "Kept", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "old");

  // Writable again, it is written again.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(platform::WriteSettingsString(key_, "Kept", "new"), SettingsResult::kOk);
  ASSERT_EQ(platform::ReadSettingsString(key_, "Kept", &text), SettingsResult::kOk);
  EXPECT_EQ(text, "new");
}

// Only root can hand a file to another user; root must then leave that
// user's store alone (a rename would also make the file root's), while a
// store the other user shares for writing may be written.
TEST_F(SettingsTest, AnotherUsersStoreIsNotReplacedByRoot) {
  namespace fs = std::filesystem;
  if (std::system("test \"$(id -u)\" = 0") != 0) GTEST_SKIP() << "needs root to make another user's file";
  ASSERT_EQ(platform::WriteSettingsString(key_, "Kept", "old"), SettingsResult::kOk);
  const std::string before = ReadText(file_);
  ASSERT_EQ(std::system(("chown 65534:65534 '" + file_.string() + "'").c_str()), 0);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  EXPECT_EQ(platform::WriteSettingsString(key_, "Kept", "new"), SettingsResult::kFailed);
  EXPECT_EQ(ReadText(file_), before);
  EXPECT_EQ(std::system(("test \"$(stat -c %u '" + file_.string() + "')\" = 65534").c_str()), 0);

  fs::permissions(file_, fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(platform::WriteSettingsString(key_, "Kept", "new"), SettingsResult::kOk);
}

TEST_F(SettingsTest, UnreadableStoreIsAFailureNotAnEmptyStore) {
  std::filesystem::create_directories(file_);  // a directory where the file should be
  SettingsValue value;
  EXPECT_EQ(platform::ReadSettingsValue(key_, "x", &value), SettingsResult::kFailed);
  EXPECT_EQ(platform::WriteSettingsString(key_, "x", "y"), SettingsResult::kFailed);
}
#endif

#ifndef _WIN32
// ---------------------------------------------------------------- i/o faults

// Run only as a child of InputOutputFaults, under the fault shim: writes
// "Value" and reads it back, expecting the results the parent names.
TEST(SettingsFaultChild, WriteAndRead) {
  const char* key = std::getenv("TINTREL_TEST_FAULT_KEY");
  if (!key || !*key) GTEST_SKIP() << "runs only as a child of the fault test";
  const std::string expectWrite = std::getenv("TINTREL_TEST_FAULT_WRITE");
  const std::string expectRead = std::getenv("TINTREL_TEST_FAULT_READ");
  SettingsResult wrote = platform::WriteSettingsString(key, "Value", "new value, longer than the old");
  EXPECT_EQ(wrote == SettingsResult::kOk ? "ok" : wrote == SettingsResult::kFailed ? "failed" : "other",
            expectWrite);
  std::string text;
  SettingsResult read = platform::ReadSettingsString(key, "Value", &text);
  EXPECT_EQ(read == SettingsResult::kOk ? text : read == SettingsResult::kFailed ? "failed" : "other",
            expectRead);
}

struct FaultCase {
  const char* name;
  const char* fault;       // the shim's setting, NAME=VALUE
  const char* write;       // what the child's write answers: "ok" or "failed"
  const char* read;        // what its read gives: the value, or "failed"
};

class InputOutputFaults : public SettingsTest, public ::testing::WithParamInterface<FaultCase> {};

// Under a full disk or a read error the rewrite fails and the old file stays
// whole, with no temporary file left beside it; short reads change nothing.
TEST_P(InputOutputFaults, LeaveTheOldStoreWhole) {
  const FaultCase& c = GetParam();
  const std::string shim = platform::ExecutableDirectory() + "tintrel_fault_shim.so";
  ASSERT_TRUE(std::filesystem::exists(shim)) << shim;
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(platform::WriteSettingsDword(key_, "Other" + std::to_string(i), 7u * i), SettingsResult::kOk);
  ASSERT_EQ(platform::WriteSettingsString(key_, "Value", "old"), SettingsResult::kOk);
  const std::string before = ReadText(file_);
  const std::vector<std::string> files = FilesBeside(file_);

  std::string command = "LD_PRELOAD='" + shim + "' ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 " +
                        c.fault + " TINTREL_TEST_FAULT_KEY='" + key_ + "' TINTREL_TEST_FAULT_WRITE=" +
                        c.write + " TINTREL_TEST_FAULT_READ='" + c.read + "' '" +
                        platform::ExecutableDirectory() + "settings_test' " +
                        "--gtest_filter=SettingsFaultChild.WriteAndRead >'" + (dir_ / "child.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(dir_ / "child.txt");

  if (std::string(c.write) == "failed") {
    EXPECT_EQ(ReadText(file_), before);
  }
  EXPECT_EQ(FilesBeside(file_), files);
  std::string text;
  ASSERT_EQ(platform::ReadSettingsString(key_, "Value", &text), SettingsResult::kOk);
  EXPECT_EQ(text, std::string(c.write) == "ok" ? "new value, longer than the old" : "old");
  std::uint32_t number = 0;
  ASSERT_EQ(platform::ReadSettingsDword(key_, "Other7", &number), SettingsResult::kOk);
  EXPECT_EQ(number, 49u);
}

INSTANTIATE_TEST_SUITE_P(
    Shim, InputOutputFaults,
    ::testing::Values(FaultCase{"diskFullAtOnce", "TINTREL_FAULT_WRITE_LIMIT=0", "failed", "old"},
                      FaultCase{"diskFullMidway", "TINTREL_FAULT_WRITE_LIMIT=40", "failed", "old"},
                      FaultCase{"shortReads", "TINTREL_FAULT_SHORT_READ=3", "ok",
                                "new value, longer than the old"},
                      FaultCase{"readError", "TINTREL_FAULT_READ_ERROR=1", "failed", "failed"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// ---------------------------------------------------------------- two writers

constexpr int kValuesPerWriter = 60;

// Run only as a child of ConcurrentWritersLoseNothing, which names the key in
// TINTREL_TEST_WRITER_KEY; otherwise there is nothing to do.
void RunWriter(const char* prefix) {
  const char* key = std::getenv("TINTREL_TEST_WRITER_KEY");
  if (!key || !*key) GTEST_SKIP() << "runs only as a child of the two-writer test";
  for (int i = 0; i < kValuesPerWriter; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    ASSERT_EQ(platform::WriteSettingsDword(key, name, static_cast<std::uint32_t>(i)), SettingsResult::kOk);
  }
}

TEST(SettingsWriterChild, A) { RunWriter("A"); }
TEST(SettingsWriterChild, B) { RunWriter("B"); }

TEST_F(SettingsTest, ConcurrentWritersLoseNothing) {
  std::string self = platform::ExecutableDirectory();
  ASSERT_FALSE(self.empty());
#ifdef _WIN32
  self += "settings_test.exe";
#else
  self += "settings_test";
#endif
  SetEnvironment("TINTREL_TEST_WRITER_KEY", key_);
  auto run = [&](const char* which, int* status) {
    std::string command = "\"" + self + "\" --gtest_filter=SettingsWriterChild." + which;
#ifndef _WIN32
    command += " >/dev/null";
#else
    command += " >NUL";
#endif
    *status = std::system(command.c_str());
  };
  int statusA = -1, statusB = -1;
  std::thread a(run, "A", &statusA);
  std::thread b(run, "B", &statusB);
  a.join();
  b.join();
  SetEnvironment("TINTREL_TEST_WRITER_KEY", "");
  ASSERT_EQ(statusA, 0);
  ASSERT_EQ(statusB, 0);
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
      std::uint32_t number = 1000;
      std::string name = std::string(prefix) + std::to_string(i);
      ASSERT_EQ(platform::ReadSettingsDword(key_, name, &number), SettingsResult::kOk) << name;
      EXPECT_EQ(number, static_cast<std::uint32_t>(i)) << name;
    }
  }
}

}  // namespace
