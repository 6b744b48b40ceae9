// tool_fixture.h: running the built tintshow as a user would, for the
// suites of this folder: a scratch directory with text files, a syntax base
// and a settings store of its own; the program run with its output in files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/settings.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tintshow_test {

namespace fs = std::filesystem;

#ifdef _WIN32
inline const char kExe[] = ".exe";
#else
inline const char kExe[] = "";
#endif

// The syntax base of these suites: plain text 0x17 (grey on blue); the words
// if and else 0x1E, and the UTF-8 words \u00fc (two bytes) and \u4e2d\u6587
// (six bytes, four cells) 0x2F; in "keys" the k (0x4F) is painted over the
// whole match (0x1A), so such a line holds overlapping spans in the order
// they were made.
inline const char kShowHrc[] =
    "<Tintrel>\n"
    "  <Scheme Name=\"show\">\n"
    "    <RegExp Start=\"/(k)ey/\" End=\"/s/\" Color0=\"0x0A\" Color1=\"0x4F\"/>\n"
    "    <KeyWords Color=\"0x0E\">\n"
    "      <Word Name=\"if\"/>\n"
    "      <Word Name=\"else\"/>\n"
    "    </KeyWords>\n"
    "    <KeyWords Color=\"0x2F\">\n"
    "      <Word Name=\"\xc3\xbc\"/>\n"
    "      <Word Name=\"\xe4\xb8\xad\xe6\x96\x87\"/>\n"
    "    </KeyWords>\n"
    "  </Scheme>\n"
    "  <Files Exts=\"/\\.tst$/\" Scheme=\"show\" Color=\"0x17\"/>\n"
    "</Tintrel>\n";

inline const char kBanner[] = "Tintshow program shows using Tintrel library for text highlighing\n";
inline const char kSharedKey[] = "Software\\Far\\Plugins\\Shared";

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Console output of the Windows build ends its lines with CR LF.
inline std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

inline std::string TintshowPath() { return platform::ExecutableDirectory() + "tintshow" + kExe; }
inline std::string LibraryPath() {
  return platform::ExecutableDirectory() + platform::LibraryFileName();
}

// What a run left behind.
struct RunResult {
  int status = -1;   // exit code, or -1 when the program did not exit normally
  std::string out;   // standard output
  std::string err;   // standard error
};

// A scratch directory with the syntax base and a store of its own (in the
// Windows build the store is the Wine prefix's registry, shared by the
// suites that use it; CTest keeps them apart with a resource lock).
class ToolDirectory {
 public:
  ToolDirectory() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("tintshow-test-" + std::to_string(random()));
    fs::create_directories(root_);
    WriteFile(root_ / "show.hrc", kShowHrc);
#ifndef _WIN32
    setenv("TINTREL_REGISTRY", store().string().c_str(), 1);
#endif
    Publish(LibraryPath(), (root_ / "show.hrc").string());
  }
  ~ToolDirectory() {
#ifdef _WIN32
    Publish("", "");  // the registry outlives the test: leave it as found
#endif
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  fs::path store() const { return root_ / "store.reg"; }

  // Sets "Coloring" and "ColorBaseHrc"; an empty text removes the value.
  static void Publish(const std::string& library, const std::string& base) {
    SetShared("Coloring", library);
    SetShared("ColorBaseHrc", base);
  }

  fs::path Text(const std::string& name, const std::string& bytes) const {
    WriteFile(root_ / name, bytes);
    return root_ / name;
  }

  // Runs program with args; standard input from a file (so never a
  // console), output and error into files.
  RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
    fs::path in = root_ / "stdin.txt";
    WriteFile(in, "");
    return RunWithInput(program, args, in);
  }
  // The same with standard input from the file in.
  RunResult RunWithInput(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& in) const {
    fs::path out = root_ / "stdout.txt", err = root_ / "stderr.txt";
    std::string command = "\"" + program + "\"";
    for (const std::string& arg : args) command += " \"" + arg + "\"";
    command += " < \"" + in.string() + "\" > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
    RunResult result;
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd /c strips one pair of outer quotes
    result.status = std::system(command.c_str());
#else
    int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.out = WithoutCarriageReturns(ReadFile(out));
    result.err = WithoutCarriageReturns(ReadFile(err));
    return result;
  }
  RunResult Tintshow(const std::vector<std::string>& args) const {
    return Run(TintshowPath(), args);
  }

 private:
  static void SetShared(const char* name, const std::string& value) {
    platform::SettingsResult result =
        value.empty() ? DeleteShared(name)
                      : platform::WriteSettingsString(kSharedKey, name, value);
    ASSERT_TRUE(result == platform::SettingsResult::kOk ||
                (value.empty() && result == platform::SettingsResult::kMissing))
        << "cannot set " << name << " in the settings store";
  }
  static platform::SettingsResult DeleteShared(const char* name) {
    platform::SettingsKey* key = platform::OpenSettingsKey(kSharedKey);
    if (key == nullptr) return platform::SettingsResult::kFailed;
    platform::SettingsResult result = platform::DeleteSettingsValue(key, name);
    platform::CloseSettingsKey(key);
    return result;
  }

  fs::path root_;
};

}  // namespace tintshow_test
