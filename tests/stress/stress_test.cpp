// Many "tintweb -d OUT -j 8" runs over one tree into one directory at
// once, while some of the tree's files are truncated and grown as they are
// read and several writers rewrite the settings store the runs read.
//
// What must hold: every run ends with status 0 or 1 and each failure is
// one line, "cannot read FILE: it changed while it was read", and only for
// a file that was changing; the page of every file that never changes is
// its page, byte for byte, after every run; a changing file's page is
// always the whole page of some state of it (each state is a prefix of one
// text, so the page's text must be such a prefix); no temporary is left;
// and a last run, once all is quiet, gives every file its page.
#include <atomic>
#include <thread>

#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

constexpr int kStableFiles = 32;
constexpr int kChangingFiles = 4;
constexpr int kRunsAtOnce = 4;
constexpr int kRounds = 2;

class TintwebStress : public TintwebTest {
 protected:
  void SetUp() override {
    TintwebTest::SetUp();
    Store("Coloring", RealLibrary());
    Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  }
};

// The text of the old page: its tags taken off and "<" ">" restored (the
// old page escapes nothing else). Empty when the page is not whole.
std::string TextOfPage(const std::string& page) {
  const std::string head = " Created with tintrel library\n\n", foot = "</body></html>";
  std::size_t start = page.find(head);
  if (start == std::string::npos || page.size() < foot.size() ||
      page.compare(page.size() - foot.size(), foot.size(), foot) != 0)
    return "";
  std::string text;
  for (std::size_t at = start + head.size(), end = page.size() - foot.size(); at < end;) {
    if (page[at] == '<') {
      at = page.find('>', at) + 1;
    } else if (page.compare(at, 4, "&lt;") == 0 || page.compare(at, 4, "&gt;") == 0) {
      text += page[at + 1] == 'l' ? '<' : '>';
      at += 4;
    } else {
      text += page[at++];
    }
  }
  return text;
}

// The file a failure line names, when it is "cannot read FILE: it changed
// while it was read"; "" for any other line.
std::string ChangedFile(const std::string& line) {
  const std::string lead = "tintweb: cannot read ", tail = ": it changed while it was read";
  if (line.size() <= lead.size() + tail.size() || line.compare(0, lead.size(), lead) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return "";
  return line.substr(lead.size(), line.size() - lead.size() - tail.size());
}

TEST_F(TintwebStress, ManyRunsIntoOneDirectoryWhileInputsAndTheStoreChange) {
  const fs::path tree = dir_ / "tree", out = dir_ / "out";
  std::vector<std::string> stable, changing;
  const std::string samples = std::string(TINTREL_SOURCE_DIR) + "/tests/syntax/samples/";
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(samples)) sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  ASSERT_GE(sources.size(), 8u);
  for (int i = 0; i < kStableFiles; ++i) {
    fs::path at = tree / ("d" + std::to_string(i % 5)) / sources[i % sources.size()].filename();
    if (fs::exists(at)) at = tree / ("e" + std::to_string(i)) / sources[i % sources.size()].filename();
    fs::create_directories(at.parent_path());
    fs::copy_file(sources[i % sources.size()], at);
    stable.push_back(at.string());
  }
  // The changing files' states are all prefixes of one text (no "&", so
  // the old page's text can be read back).
  std::string whole;
  for (int i = 0; whole.size() < 400000; ++i)
    whole += "int v" + std::to_string(i) + " = " + std::to_string(i * 7) + "; /* <comment> */ \"s\"\n";
  for (int i = 0; i < kChangingFiles; ++i) {
    fs::path at = tree / "changing" / ("c" + std::to_string(i) + ".c");
    fs::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary) << whole;
    changing.push_back(at.string());
  }
  std::vector<std::string> expected;
  for (const std::string& file : stable) expected.push_back(Start(Tintweb(), {file}).out);

  std::atomic<bool> stop{false};
  std::vector<std::thread> background;
  // Each changing file: truncated, written again in parts, grown, over and over.
  for (const std::string& file : changing) {
    background.emplace_back([&, file] {
      std::mt19937 random(std::hash<std::string>{}(file));
      while (!stop) {
        std::size_t cut = random() % whole.size();
        fs::resize_file(file, 0);
        std::ofstream(file, std::ios::binary | std::ios::app) << whole.substr(0, cut);
        std::ofstream(file, std::ios::binary | std::ios::app) << whole.substr(cut);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
      }
    });
  }
  // Three writers of the store: the two values the runs read, rewritten
  // with the same text, and a value of each writer's own.
  std::atomic<int> storeFailures{0};
  for (int w = 0; w < 3; ++w) {
    background.emplace_back([&, w] {
      for (int n = 0; !stop; ++n) {
        bool ok = platform::WriteSettingsString(kSharedKey, "Coloring", RealLibrary()) ==
                      platform::SettingsResult::kOk &&
                  platform::WriteSettingsString(kSharedKey, "ColorBaseHrc", bin_ + "ColorSet.Hrc") ==
                      platform::SettingsResult::kOk &&
                  platform::WriteSettingsString(kSharedKey, ("Writer" + std::to_string(w)).c_str(),
                                                std::to_string(n)) == platform::SettingsResult::kOk;
        if (!ok) ++storeFailures;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }

  std::vector<std::string> args = {"-d", out.string(), "-j", "8"};
  args.insert(args.end(), stable.begin(), stable.end());
  args.insert(args.end(), changing.begin(), changing.end());
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Outcome> outcomes(kRunsAtOnce);
    std::vector<std::thread> runs;
    for (int r = 0; r < kRunsAtOnce; ++r) {
      runs.emplace_back([&, r] {
        // Each run its own output files: the harness's are shared.
        std::vector<std::string> mine = args;
        std::string tag = std::to_string(round) + "-" + std::to_string(r);
        std::string command = "\"" + Tintweb() + "\"";
        for (const std::string& a : mine) command += " \"" + a + "\"";
        const fs::path o = dir_ / ("out-" + tag + ".txt"), e = dir_ / ("err-" + tag + ".txt");
        command += " >\"" + o.string() + "\" 2>\"" + e.string() + "\"";
        int status = std::system(command.c_str());
        outcomes[r] = Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(o), ReadFile(e)};
      });
    }
    for (std::thread& t : runs) t.join();
    for (const Outcome& run : outcomes) {
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
      EXPECT_EQ(run.out, "");
      std::istringstream lines(run.err);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(std::find(changing.begin(), changing.end(), ChangedFile(line)), changing.end()) << line;
      }
      EXPECT_EQ(run.status == 1, !run.err.empty()) << run.err;
    }
    for (std::size_t i = 0; i < stable.size(); ++i)
      EXPECT_TRUE(ReadFile(MirroredPage(out, stable[i])) == expected[i]) << stable[i];
    for (const std::string& file : changing) {
      fs::path page = MirroredPage(out, file);
      if (!fs::exists(page)) continue;  // every run so far refused it
      std::string text = TextOfPage(ReadFile(page));
      ASSERT_FALSE(text.empty()) << page << " is not a whole page";
      // Each line of the file is a line of the page; the empty line after
      // the final break adds one "\n".
      text.pop_back();
      EXPECT_TRUE(text.size() <= whole.size() && whole.compare(0, text.size(), text) == 0)
          << page << ": not the page of a state of the file (" << text.size() << " bytes)";
    }
  }
  stop = true;
  for (std::thread& t : background) t.join();
  EXPECT_EQ(storeFailures, 0);

  // Quiet now: one more run gives every page, and nothing is left over.
  Outcome last = Start(Tintweb(), args);
  EXPECT_EQ(last.status, 0) << last.err;
  for (std::size_t i = 0; i < stable.size(); ++i)
    EXPECT_TRUE(ReadFile(MirroredPage(out, stable[i])) == expected[i]) << stable[i];
  for (const std::string& file : changing) EXPECT_EQ(ReadFile(MirroredPage(out, file)), Start(Tintweb(), {file}).out);
  int temporaries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_))
    if (entry.path().filename().string().rfind(".tintweb-", 0) == 0) ++temporaries;
  EXPECT_EQ(temporaries, 0);
}

}  // namespace
}  // namespace tintweb_test
