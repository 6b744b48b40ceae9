// engine_bench.cpp: colouring speed of the engine on 20,000 generated lines
// of C-like text (comments, strings, numbers, preprocessor lines, 60
// keywords, nested blocks) with the 25-rule scheme of c_sample.h. Reports
// bytes per second and spans per second, for the whole text through
// ParseLines and for windows of 50 lines through ParseRange, each with the
// dispatch tables and with the plain walk over every rule and table; and the
// whole text on 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/shared/c_sample.h"
#include "base.h"
#include "context.h"
#include "dispatch.h"
#include "engine.h"

using namespace tintrel;

namespace {

constexpr int kLines = 20000;

struct Sample {
  std::vector<std::string> lines = csample::Text(kLines);
  std::string hrc = csample::Hrc();
  ColorBase* base = LoadColorBaseFromMemory(hrc.data(), static_cast<int>(hrc.size()), 0x07);
  int64_t bytes = 0;
  Sample() {
    for (const std::string& line : lines) bytes += static_cast<int64_t>(line.size()) + 1;
  }
};

Sample& TheSample() {
  static Sample sample;
  return sample;
}

const char* TINTREL_CALL Lines(int line, int* length) {
  const std::vector<std::string>& lines = TheSample().lines;
  if (line < 0 || line >= static_cast<int>(lines.size())) return nullptr;
  *length = static_cast<int>(lines[line].size());
  return lines[line].data();
}

ParseContext* NewContext(int regionLines, bool plain) {
  Sample& sample = TheSample();
  ParseContext* context = CreateParseContext();
  FileType* fileType = FindFileType(sample.base, "sample.c", 0);
  SetLineSource(context, Lines, nullptr);
  SetContextFileType(context, fileType, fileType, FindScheme(sample.base, "c"));
  CreateRegionList(context, regionLines);
  SetPlainWalk(context, plain);
  return context;
}

int64_t CountSpans(const RegionList* list) {
  int64_t spans = 0;
  for (int k = 1; k <= list[0].count; k++) {
    for (const ColorRegion* span = list[k].firstSpan; span; span = span->next) spans++;
  }
  return spans;
}

void Report(benchmark::State& state, int64_t spansPerPass) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TheSample().bytes);
  state.counters["spans/s"] = benchmark::Counter(
      static_cast<double>(spansPerPass) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["spans"] = static_cast<double>(spansPerPass);
}

void BM_ParseLines(benchmark::State& state) {
  ParseContext* context = NewContext(kLines, state.range(0) != 0);
  int64_t spans = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseLines(context, 0, kLines));
  }
  spans = CountSpans(context->regions);
  Report(state, spans);
  FreeParseContext(context);
}

// An editor scrolling through the file: each call resumes from the block
// records of the previous one.
void BM_ParseRangeWindows(benchmark::State& state) {
  constexpr int kWindow = 50;
  ParseContext* context = NewContext(kWindow, state.range(0) != 0);
  int64_t spans = 0;
  for (auto _ : state) {
    spans = 0;
    ClearBlockTree(context);
    for (int from = 0; from < kLines; from += kWindow) {
      benchmark::DoNotOptimize(ParseRange(context, from, from, kWindow, kWindow));
      state.PauseTiming();
      spans += CountSpans(context->regions);
      state.ResumeTiming();
    }
  }
  Report(state, spans);
  FreeParseContext(context);
}

// The whole text on 1, 2, 4 and 8 threads (ParseLinesOnThreads, chunks of
// at least 1024 lines): wall-clock speed, since the work is spread.
void BM_ParseLinesOnThreads(benchmark::State& state) {
  ParseContext* context = NewContext(kLines, false);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseLinesOnThreads(context, 0, kLines, threads));
  }
  Report(state, CountSpans(context->regions));
  FreeParseContext(context);
}

BENCHMARK(BM_ParseLines)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLinesOnThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRangeWindows)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
