// Golden transcripts of the plug-in in the substitute host. Each script
// under cases/ runs in a fresh plug-in directory (a copy of the built
// library, beside which the script writes its ColorSet.Hrc) with a store of
// its own; tinthost's transcript must equal golden/<script name>.txt.
//
// TINTREL_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing;
// review the diff before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

namespace fs = std::filesystem;

const fs::path kCases = fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "cases";
const fs::path kGolden = fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "golden";

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

#ifndef _WIN32
void SetEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
#endif

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Console output of the Windows build ends its lines with CR LF.
std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// Runs a program (path and arguments quoted), standard output and error to
// files; its exit status.
int RunProgram(const std::vector<std::string>& words, const fs::path& out, const fs::path& err) {
  std::string command;
  for (const std::string& word : words) command += "\"" + word + "\" ";
  command += "> \"" + out.string() + "\" 2> \"" + err.string() + "\"";
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd /c strips one pair of outer quotes
#endif
  return std::system(command.c_str());
}

// A plug-in directory with a copy of the library, and a store of its own.
class PluginDirectory {
 public:
  PluginDirectory() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("tintrel-plugin-" + std::to_string(random()));
    fs::create_directories(root_ / "plugin");
    library_ = root_ / "plugin" / platform::LibraryFileName();
    fs::copy_file(platform::ExecutableDirectory() + platform::LibraryFileName(), library_);
#ifndef _WIN32
    SetEnvironment("TINTREL_REGISTRY", (root_ / "store.reg").string());
#endif
  }
  ~PluginDirectory() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  const fs::path& library() const { return library_; }

  // Runs tinthost with the script; the transcript, or "" after a failure
  // (reported).
  std::string Host(const fs::path& script) const {
    int status = -1;
    std::string transcript = Host(script, &status);
    EXPECT_EQ(status, 0) << "tinthost failed on " << script << ":\n" << ReadFile(root_ / "host-errors.txt");
    return transcript;
  }
  // The same, leaving the exit status to the caller.
  std::string Host(const fs::path& script, int* status) const {
    fs::path out = root_ / "transcript.txt", err = root_ / "host-errors.txt";
    std::string host = platform::ExecutableDirectory() + "tinthost" + kExe;
    *status = RunProgram({host, library_.string(), script.string()}, out, err);
    return WithoutCarriageReturns(ReadFile(out));
  }

 private:
  fs::path root_;
  fs::path library_;
};

// In the Windows build the store is the one registry of the Wine prefix:
// every script starts with "Working" absent under each RootKey it uses.
void ResetSharedRegistry(const std::string& script) {
#ifdef _WIN32
  std::vector<std::string> roots{"Software\\Far\\Plugins"};
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("rootkey ", 0) == 0) roots.push_back(line.substr(8, line.find_first_of(" \r#", 8) - 8));
  for (const std::string& root : roots) {
    platform::SettingsKey* key = platform::OpenSettingsKey(root + "\\Tintrel");
    if (key) platform::DeleteSettingsValue(key, "Working");
    platform::CloseSettingsKey(key);
  }
#else
  (void)script;
#endif
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCases, error))
    if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, MatchesTheGoldenFile) {
  const fs::path script = kCases / (GetParam() + ".script");
  const fs::path golden = kGolden / (GetParam() + ".txt");
  ResetSharedRegistry(ReadFile(script));
  PluginDirectory dir;
  std::string transcript = dir.Host(script);
  ASSERT_FALSE(transcript.empty());
  const char* update = std::getenv("TINTREL_UPDATE_GOLDEN");
  if (update && *update && std::string(update) != "0") {
    std::ofstream(golden, std::ios::binary) << transcript;
    GTEST_SKIP() << "rewrote " << golden;
  }
  ASSERT_TRUE(fs::exists(golden)) << "no golden file " << golden;
  std::string expected = WithoutCarriageReturns(ReadFile(golden));
  // Compare line by line, so a failure names the first differing line.
  std::istringstream want(expected), got(transcript);
  std::string wantLine, gotLine;
  for (int number = 1;; ++number) {
    bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
    bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    if (!moreWanted && !moreGot) break;
    ASSERT_EQ(moreWanted ? wantLine : "(end of transcript)", moreGot ? gotLine : "(end of transcript)")
        << GetParam() << ", line " << number << "\nwhole transcript:\n" << transcript;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A script error after the start still lets the plug-in go before the
// library is unloaded (its watcher thread would otherwise run in unmapped
// code), and the host exits with its script-error status.
TEST(ScriptError, TheHostCallsExitFarBeforeItUnloads) {
  PluginDirectory dir;
  int status = -1;
  std::string transcript =
      dir.Host(fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "errors" / "script-error.script", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(ReadFile(dir.root() / "host-errors.txt").find("bogus"), std::string::npos);
  std::size_t exit = transcript.find("ExitFAR");
  std::size_t unloaded = transcript.find("> library unloaded");
  ASSERT_NE(exit, std::string::npos) << transcript;
  ASSERT_NE(unloaded, std::string::npos) << transcript;
  EXPECT_LT(exit, unloaded) << transcript;
  EXPECT_NE(transcript.find("> (script error)"), std::string::npos) << transcript;
}

#ifndef _WIN32
// Sets an environment variable for the next runs and puts the old value back
// when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    SetEnvironment(name, value);
  }
  ~ScopedEnvironment() {
    if (had_)
      SetEnvironment(name_, old_);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The plug-in's save under a full disk (the fault shim, at once and midway):
// every store write fails, the plug-in and the host go on, and the store
// keeps its text and reads as before.
TEST(FullDisk, ThePluginsSaveKeepsTheStoreReadable) {
  const std::string shim = platform::ExecutableDirectory() + "tintrel_fault_shim.so";
  ASSERT_TRUE(fs::exists(shim)) << shim;
  for (const char* limit : {"0", "60"}) {
    SCOPED_TRACE(std::string("write limit ") + limit);
    PluginDirectory dir;
    // The base is put in place now: under the shim the host could not write it.
    fs::copy_file(fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "fixtures" / "base.hrc",
                  dir.library().parent_path() / "ColorSet.Hrc");
    ASSERT_EQ(platform::WriteSettingsDword("Software\\Far\\Plugins\\Tintrel", "Working", 0),
              platform::SettingsResult::kOk);
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(platform::WriteSettingsString("Software\\Far\\Plugins\\Shared", "Kept" + std::to_string(i),
                                              "value number " + std::to_string(i)),
                platform::SettingsResult::kOk);
    const std::string before = ReadFile(dir.root() / "store.reg");
    std::string transcript;
    {
      const char* asan = std::getenv("ASAN_OPTIONS");
      ScopedEnvironment options("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
      ScopedEnvironment preload("LD_PRELOAD", shim);
      ScopedEnvironment full("TINTREL_FAULT_WRITE_LIMIT", limit);
      transcript = dir.Host(fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "errors" / "save-full-disk.script");
    }
    EXPECT_NE(transcript.find("> config 2 tick"), std::string::npos) << transcript;
    EXPECT_EQ(ReadFile(dir.root() / "store.reg"), before);
    std::uint32_t working = 7;
    ASSERT_EQ(platform::ReadSettingsDword("Software\\Far\\Plugins\\Tintrel", "Working", &working),
              platform::SettingsResult::kOk);
    EXPECT_EQ(working, 0u);
    std::string text;
    ASSERT_EQ(platform::ReadSettingsString("Software\\Far\\Plugins\\Shared", "Kept5", &text),
              platform::SettingsResult::kOk);
    EXPECT_EQ(text, "value number 5");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.root()))
      if (entry.path().filename().string().find(".tmp") != std::string::npos) left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// Several hosts (each with its plug-in, which writes its own values and the
// shared ones) and several tintweb runs (which read the store) at once: no
// value of any writer is lost, every reader succeeds, and the store stays
// readable.
TEST(ConcurrentUse, HostsPluginsAndTintwebLoseNothing) {
  std::string tintweb = platform::ExecutableDirectory() + "tintweb" + kExe;
  if (!fs::exists(tintweb)) GTEST_SKIP() << "no tintweb beside the test";
  constexpr int kHosts = 4, kValues = 25, kReaders = 3, kReads = 8;
  PluginDirectory dir;
  fs::copy_file(fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "fixtures" / "base.hrc",
                dir.library().parent_path() / "ColorSet.Hrc");
  std::vector<fs::path> scripts;
  for (int h = 0; h < kHosts; ++h) {
    std::string script = "rootkey Software\\Concurrent\\Host" + std::to_string(h) + "\nstart\n";
    for (int i = 0; i < kValues; ++i)
      script += "set Values v" + std::to_string(i) + " dword " + std::to_string(h * 1000 + i) + "\n";
    script += "exit\n";
    scripts.push_back(dir.root() / ("host" + std::to_string(h) + ".script"));
    std::ofstream(scripts.back(), std::ios::binary) << script;
  }
  const fs::path sample = fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "fixtures" / "sample.c";
  const std::string host = platform::ExecutableDirectory() + "tinthost" + kExe;
  std::vector<int> hostStatus(kHosts, -1), readerFailures(kReaders, 0);
  std::vector<std::string> readerErrors(kReaders);  // what the first failed run of each said
  std::vector<std::thread> threads;
  for (int h = 0; h < kHosts; ++h)
    threads.emplace_back([&, h] {
      fs::path out = dir.root() / ("host" + std::to_string(h) + ".txt");
      hostStatus[h] = RunProgram({host, dir.library().string(), scripts[h].string()}, out, out.string() + ".err");
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&, r] {
      fs::path out = dir.root() / ("page" + std::to_string(r) + ".html");
      for (int k = 0; k < kReads; ++k)
        if (RunProgram({tintweb, sample.string()}, out, out.string() + ".err") != 0 ||
            ReadFile(out).find("main") == std::string::npos) {
          if (readerFailures[r]++ == 0) readerErrors[r] = ReadFile(out.string() + ".err");
        }
    });
  for (std::thread& t : threads) t.join();

  for (int h = 0; h < kHosts; ++h) {
    EXPECT_EQ(hostStatus[h], 0) << ReadFile(dir.root() / ("host" + std::to_string(h) + ".txt.err"));
    const std::string root = "Software\\Concurrent\\Host" + std::to_string(h);
    std::string ver;
    EXPECT_EQ(platform::ReadSettingsString(root + "\\Tintrel", "Ver", &ver), platform::SettingsResult::kOk);
    EXPECT_EQ(ver.substr(0, 7), "Tintrel");
    std::string published;
    EXPECT_EQ(platform::ReadSettingsString(root + "\\Shared", "Coloring", &published),
              platform::SettingsResult::kOk);
    for (int i = 0; i < kValues; ++i) {
      std::uint32_t number = 0;
      ASSERT_EQ(platform::ReadSettingsDword(root + "\\Values", "v" + std::to_string(i), &number),
                platform::SettingsResult::kOk)
          << "host " << h << " value " << i;
      EXPECT_EQ(number, static_cast<std::uint32_t>(h * 1000 + i));
    }
  }
  for (int r = 0; r < kReaders; ++r) EXPECT_EQ(readerFailures[r], 0) << "reader " << r << ": " << readerErrors[r];
}
#endif

// After the host has started the plug-in, tintweb finds the library and the
// base through the published store values alone: the page follows the base
// in the plug-in's directory, and without that directory's files tintweb has
// nothing to work with.
TEST(PublishedValues, TintwebFindsTheLibraryAndTheBaseThroughTheStore) {
  std::string tintweb = platform::ExecutableDirectory() + "tintweb" + kExe;
  if (!fs::exists(tintweb)) GTEST_SKIP() << "no tintweb beside the test";
  ResetSharedRegistry("");
  PluginDirectory dir;
  dir.Host(kCases / ".." / "publish" / "publish.script");
  const fs::path sample = fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "fixtures" / "sample.c";
  fs::path page = dir.root() / "page.html", err = dir.root() / "tintweb-errors.txt";
  ASSERT_EQ(RunProgram({tintweb, sample.string()}, page, err), 0) << ReadFile(err);
  std::string published = ReadFile(page);
  EXPECT_NE(published.find("main"), std::string::npos) << published;

  // The same file with the edited base in the plug-in's directory: the page
  // changes, so the base came from there.
  fs::copy_file(fs::path(TINTREL_SOURCE_DIR) / "tests" / "plugin" / "fixtures" / "base-edited.hrc",
                dir.library().parent_path() / "ColorSet.Hrc", fs::copy_options::overwrite_existing);
  ASSERT_EQ(RunProgram({tintweb, sample.string()}, page, err), 0) << ReadFile(err);
  EXPECT_NE(ReadFile(page), published);

  // Without the library there, tintweb fails: the library came from there.
  fs::remove(dir.library());
  EXPECT_NE(RunProgram({tintweb, sample.string()}, page, err), 0);
}

}  // namespace
