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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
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
    fs::path out = root_ / "transcript.txt", err = root_ / "host-errors.txt";
    std::string host = platform::ExecutableDirectory() + "tinthost" + kExe;
    int status = RunProgram({host, library_.string(), script.string()}, out, err);
    EXPECT_EQ(status, 0) << "tinthost failed on " << script << ":\n" << ReadFile(err);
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
