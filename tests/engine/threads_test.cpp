// threads_test.cpp: one loaded base shared by threads. Parses of the shipped
// samples on eight threads at once, each thread with its own contexts, over
// one freshly loaded base (so that the patterns' first-use compiles race),
// give the spans a parse on one thread gives; file-type lookups run beside
// them. Also built with ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base.h"
#include "engine.h"
#include "platform/dynlib.h"

using namespace tintrel;

namespace {

namespace fs = std::filesystem;

struct Sample {
  std::string name;
  std::vector<std::string> lines;
};

// The line source's callback has no argument: each thread serves its own text.
thread_local const std::vector<std::string>* tLines = nullptr;

const char* TINTREL_CALL ThreadLine(int line, int* length) {
  if (!tLines || line < 0 || line >= static_cast<int>(tLines->size())) return nullptr;
  *length = static_cast<int>((*tLines)[static_cast<size_t>(line)].size());
  return (*tLines)[static_cast<size_t>(line)].data();
}

std::vector<Sample> ReadSamples() {
  std::vector<Sample> samples;
  for (const auto& entry : fs::directory_iterator(fs::path(TINTREL_SOURCE_DIR) / "tests/syntax/samples")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Sample sample{entry.path().filename().string(), {}};
    std::string line;
    while (std::getline(in, line)) sample.lines.push_back(line);
    samples.push_back(std::move(sample));
  }
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
  return samples;
}

// The spans of a whole parse of sample as text, one line of text a line;
// ParseRange over windows of 40 lines when windows is set, else ParseLines.
std::string Colour(ColorBase* base, const Sample& sample, bool windows) {
  FileType* type = FindFileType(base, sample.name.c_str(), 0);
  if (!type || !type->scheme) return "no type";
  ParseContext* context = CreateParseContext();
  if (!context) return "no context";
  tLines = &sample.lines;
  const int count = static_cast<int>(sample.lines.size());
  SetLineSource(context, ThreadLine, nullptr);
  SetContextFileType(context, type, type, type->scheme);
  std::ostringstream out;
  RegionList* regions = nullptr;
  auto dump = [&](int first, int lines) {
    FinishRegions(context);
    for (int k = 0; k < lines; ++k) {
      out << first + k << ':';
      for (ColorRegion* span = regions[k + 1].firstSpan; span; span = span->next) {
        out << ' ' << span->start << '-' << span->end << '#' << span->color;
      }
      out << '\n';
    }
  };
  if (!windows) {
    regions = CreateRegionList(context, count);
    ParseLines(context, 0, count);
    dump(0, count);
  } else {
    regions = CreateRegionList(context, 40);
    for (int first = 0; first < count; first += 40) {
      const int lines = std::min(40, count - first);
      ParseRange(context, first, first, lines, lines);
      dump(first, lines);
    }
  }
  FreeParseContext(context);
  tLines = nullptr;
  return out.str();
}

ColorBase* LoadShipped() {
  const std::string path = platform::ExecutableDirectory() + "ColorSet.Hrc";
  return LoadColorBase(path.c_str(), 7);
}

TEST(Threads, ParsesSharingOneBaseColourAsOneThreadDoes) {
  const std::vector<Sample> samples = ReadSamples();
  ASSERT_GT(samples.size(), size_t{20});
  ColorBase* reference = LoadShipped();
  ASSERT_NE(reference, nullptr);
  std::vector<std::string> expected[2];
  for (int windows = 0; windows < 2; ++windows) {
    for (const Sample& sample : samples) expected[windows].push_back(Colour(reference, sample, windows != 0));
  }
  FreeColorBase(reference);
  int typed = 0;
  for (const std::string& spans : expected[0]) typed += spans != "no type" && spans.find('#') != std::string::npos;
  EXPECT_GT(typed, static_cast<int>(samples.size()) * 3 / 4);  // the samples are coloured at all

  ColorBase* shared = LoadShipped();  // nothing compiled yet
  ASSERT_NE(shared, nullptr);
  constexpr int kThreads = 8;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();  // start together
      // Each thread its own order (a rotation), half of them in windows.
      // Several rounds, so that the threads overlap for long; a round's
      // answer must equal the one before it too.
      const size_t n = samples.size();
      got[t].resize(n);
      for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < n; ++i) {
          const size_t k = (i + static_cast<size_t>(t) * 13) % n;
          std::string spans = Colour(shared, samples[k], t % 2 != 0);
          if (round == 0) got[t][k] = spans;
          else if (spans != got[t][k]) got[t][k] = "changed in round " + std::to_string(round);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  FreeColorBase(shared);
  for (int t = 0; t < kThreads; ++t) {
    for (size_t k = 0; k < samples.size(); ++k) {
      EXPECT_EQ(got[t][k], expected[t % 2][k]) << "thread " << t << ", " << samples[k].name;
    }
  }
}

}  // namespace
