// tintweb_harness.h: runs the built tintweb as a user runs it, with a
// settings store made for each test, and hands back its whole output, exit
// status and error text. Entry points: TintwebTest (the fixture), Page,
// ExpectFailure.
//
// Natively the store is a file named by TINTREL_REGISTRY for each test; in
// the Windows build (under Wine) it is the real registry, whose shared key
// every test sets anew. Error text is compared with "\n" line ends on both
// (the Windows C runtime writes "\r\n" to standard error).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/settings.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tintweb_test {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kExe = ".exe";
constexpr const char* kLibrary = ".dll";
#else
constexpr const char* kExe = "";
constexpr const char* kLibrary = ".so";
#endif

constexpr const char* kSharedKey = "Software\\Far\\Plugins\\Shared";

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline std::string UniqueTag() {
  static std::mt19937_64 random{std::random_device{}()};
  std::ostringstream tag;
  tag << std::hex << random();
  return tag.str();
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Page(const std::string& background, const std::string& text, const std::string& body) {
  return "<html>\n<body bgcolor=#" + background + " text=#" + text +
         ">\n<pre>\n Created with tintrel library\n\n" + body + "</body></html>";
}

// The stub's file type colour 0x1f: blue background, bright white text.
inline std::string StubPage(const std::string& body) { return Page("000080", "ffffff", body); }

struct Outcome {
  int status;       // exit status
  std::string out;  // standard output, whole
  std::string err;  // standard error, whole
};

class TintwebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = platform::ExecutableDirectory();
    ASSERT_FALSE(bin_.empty());
    dir_ = fs::temp_directory_path() / ("tintweb-" + UniqueTag());
    fs::create_directories(dir_);
#ifndef _WIN32
    SetEnvironment("TINTREL_REGISTRY", (dir_ / "registry.reg").string());
#endif
    SetEnvironment("TINTWEB_STUB_REFUSE", "0");
    // No configuration file of the user's reaches a test.
    SetEnvironment("XDG_CONFIG_HOME", (dir_ / "config").string());
    Store("Coloring", std::nullopt);
    Store("ColorBaseHrc", std::nullopt);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string Tintweb() const { return bin_ + "tintweb" + kExe; }
  std::string StubLibrary() const { return bin_ + "tintweb_stub" + kLibrary; }
  std::string RealLibrary() const { return bin_ + platform::LibraryFileName(); }

  // Writes bytes to a file of the test's directory; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Sets a shared value, or removes it.
  static void Store(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ASSERT_EQ(platform::WriteSettingsString(kSharedKey, name, *value), platform::SettingsResult::kOk);
      return;
    }
    platform::SettingsKey* key = platform::OpenSettingsKey(kSharedKey);
    ASSERT_NE(key, nullptr);
    platform::SettingsResult result = platform::DeleteSettingsValue(key, name);
    platform::CloseSettingsKey(key);
    ASSERT_NE(result, platform::SettingsResult::kFailed);
  }

  // The stub library with a base holding these directives, file type ".stub".
  void UseStub(const std::string& directives) {
    Store("Coloring", StubLibrary());
    Store("ColorBaseHrc", Write("base.stub-base", "stubbase\ncolor 1f\nsuffix .stub\n" + directives));
  }

  // Runs program with args; output and error go to files and are read back.
  // With input, standard input comes from that file; prefix goes in front
  // of the command (a shell's settings for the run, natively).
  Outcome Start(const std::string& program, const std::vector<std::string>& args,
                const std::string& input = "", const std::string& prefix = "") const {
    std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    std::string command = prefix + "\"" + program + "\"";
    for (const std::string& a : args) command += " \"" + a + "\"";
    if (!input.empty()) command += " <\"" + input + "\"";
    command += " >\"" + out + "\" 2>\"" + err + "\"";
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd /c takes off the outer quotes
#endif
    int status = std::system(command.c_str());
#ifndef _WIN32
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    std::string errors = ReadFile(err);
#ifdef _WIN32
    for (std::size_t at; (at = errors.find("\r\n")) != std::string::npos;) errors.erase(at, 1);
#endif
    return Outcome{status, ReadFile(out), errors};
  }
  Outcome Render(const std::string& file) const { return Start(Tintweb(), {file}); }

  std::string bin_;
  fs::path dir_;
};

// Every failure: status 1, nothing on standard output, one line on standard
// error that begins as given.
// A suite that runs the real tintweb with the real library and the shipped
// base, both published in the test's settings store.
class RealTintwebTest : public TintwebTest {
 protected:
  void SetUp() override {
    TintwebTest::SetUp();
    Store("Coloring", RealLibrary());
    Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  }
  Outcome Run(const std::vector<std::string>& args) const { return Start(Tintweb(), args); }
};

inline void ExpectFailure(const Outcome& run, const std::string& errorStart) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.substr(0, errorStart.size()), errorStart) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

// Where "-d dir" puts the page of an input named by an absolute path:
// under dir/@root/, the drive (if any) a directory of its own.
inline fs::path MirroredPage(const fs::path& dir, const fs::path& input, const std::string& extension = ".html") {
  fs::path page = dir / "@root";
  std::string drive = input.root_name().string();
  if (!drive.empty() && drive.back() == ':') drive.pop_back();
  if (!drive.empty()) page /= drive;
  page /= input.relative_path();
  page += extension;
  return page;
}

// One page to compare: a file's bytes and the page body it must give.
struct PageCase {
  const char* label;
  std::string text;   // the file's bytes
  std::string spans;  // the stub's span directives
  std::string body;   // the page between header and footer
};

}  // namespace tintweb_test
