// first_screen.cpp: how long tintshow takes on a file until its first
// screen is drawn, with the spans made on demand (ParseRange over the
// screen's window, as the viewer does) and, in the same run, with one parse
// of the whole file first (as the viewer did before). Also End: the first
// screen at the end of the file, on demand. Usage: bench_tintshow FILE
// [RUNS]; prints the medians in milliseconds and their ratio.
//
// The steps are those of the viewer: bind the library, read the file, load
// the base and choose the file type (start-up, shared by both ways), then
// colour and draw a 80 x 24 screen into a target that only counts cells.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/toolcommon.h"
#include "tools/tintshow/ondemand.h"
#include "tools/tintshow/view.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 24;

class CountingTarget : public tintshow::CellTarget {
 public:
  void FillAttribute(unsigned char, int count, int, int) override { cells += count; }
  void FillCharacter(char, int count, int, int) override { cells += count; }
  void WriteText(const char*, int count, int, int) override { cells += count; }
  void WriteCharacter(char32_t, int, int, int) override { ++cells; }
  long long cells = 0;
};

double Milliseconds(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

const toolcommon::ToolState* g_state = nullptr;
long long LineOffset(int line) { return g_state->lines[static_cast<size_t>(line)].offset; }

bool StartUp(const char* path, toolcommon::ToolState* state) {
  std::string error;
  toolcommon::TypeChoice choice;
  if (!toolcommon::BindLibrary(state, &error) || !toolcommon::ReadTextFile(path, state, &error) ||
      !toolcommon::LoadBase(state, &error) || !toolcommon::ChooseFileType(state, choice, &error)) {
    std::fprintf(stderr, "bench_tintshow: %s\n", error.c_str());
    return false;
  }
  toolcommon::SetLineTable(state->textData, state->lines.data(), static_cast<int>(state->lines.size()));
  g_state = state;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_tintshow FILE [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> startUp, onDemand, whole, end, endThreads, viewer;
  long long cells = 0;
  for (int run = 0; run < runs; ++run) {
    toolcommon::ToolState state;
    bool ok = true;
    startUp.push_back(Milliseconds([&] { ok = StartUp(argv[1], &state); }));
    if (!ok) return 1;
    int count = static_cast<int>(state.lines.size());
    unsigned char color = static_cast<unsigned char>(state.info.color);
    CountingTarget target;
    {
      tintshow::OnDemandSpans spans(state.table, toolcommon::GetLine, count, LineOffset,
                                    state.fileType, state.info.scheme);
      tintshow::ShownText text{toolcommon::GetLine, count, nullptr, color, &spans};
      onDemand.push_back(Milliseconds([&] {
        tintshow::DrawScreen(&target, text, 0, kWidth, kHeight);
      }));
      end.push_back(Milliseconds([&] {
        tintshow::DrawScreen(&target, text, std::max(count - kHeight, 0), kWidth, kHeight);
      }));
      // The same jump with the lines before the last screen on threads, as
      // the viewer makes it.
      {
        tintshow::OnDemandSpans threaded(state.table, toolcommon::GetLine, count, LineOffset, state.fileType,
                                         state.info.scheme);
        threaded.UseThreads(state.extras.ParseRangeOnThreads);
        tintshow::ShownText jumped{toolcommon::GetLine, count, nullptr, color, &threaded};
        tintshow::DrawScreen(&target, jumped, 0, kWidth, kHeight);
        endThreads.push_back(Milliseconds([&] {
          tintshow::DrawScreen(&target, jumped, std::max(count - kHeight, 0), kWidth, kHeight);
        }));
      }
      // As the viewer draws on a terminal: UTF-8, tabs to every 8th cell,
      // the status line.
      tintshow::ViewState view;
      view.statusLine = true;
      tintshow::DrawOptions options;
      options.utf8 = true;
      options.tabs = tintshow::kDefaultTabs;
      viewer.push_back(Milliseconds([&] {
        tintshow::DrawScreen(&target, text, view, options, kWidth, kHeight);
      }));
    }
    whole.push_back(Milliseconds([&] {
      std::string error;
      toolcommon::ColorLines(&state, /*finish=*/false, &error);
      tintshow::ShownText text{toolcommon::GetLine, count, state.regions, color};
      tintshow::DrawScreen(&target, text, 0, kWidth, kHeight);
    }));
    cells += target.cells;
    toolcommon::ReleaseTool(&state);
  }
  double s = Median(startUp), d = Median(onDemand), w = Median(whole), e = Median(end);
  std::printf("start-up (library, file, base)  %9.1f ms\n", s);
  std::printf("first screen, on demand         %9.1f ms  (start-up + %.2f ms)\n", s + d, d);
  std::printf("first screen, whole parse       %9.1f ms  (start-up + %.1f ms)\n", s + w, w);
  std::printf("End, on demand (parse to end)   %9.1f ms\n", e);
  std::printf("End, lines before it on threads %9.1f ms  (one per processor, at most 4)\n", Median(endThreads));
  std::printf("the viewer's own screen again   %9.2f ms  (UTF-8, tabs, status line)\n", Median(viewer));
  std::printf("ratio whole / on demand         %9.1fx   (%lld cells drawn)\n", (s + w) / (s + d), cells);
  return 0;
}
