// shipped_fuzz.cpp: colours fuzzed text with a file type of the shipped base,
// whole (ParseLines) and in windows (ParseRange as an editor scrolls), and
// checks that every window's spans equal those of the whole parse: the block
// records let a window start in the middle of the text and still colour it
// exactly as a parse from the top does. A parse of chunks of lines on
// several threads (the engine's own entries, which the tools use: into one
// list, and handed over a chunk at a time) must equal it too.
//
// Input: one byte that selects the file type, one that sets the window
// height, then the text (lines end at LF). The base is
// $TINTREL_FUZZ_BASE, else the source tree's syntax/ColorSet.Hrc.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/client.h"
#include "engine.h"

using namespace tintrel;

using fuzzclient::Check;
using fuzzclient::Span;

namespace {

ColorBase* gBase = nullptr;
std::vector<FileType*> gFileTypes;  // every file type the names select, once each

// One name per shipped language (the golden samples' names).
const char* const kNames[] = {
    "CMakeLists.txt", "Makefile", "Sample.java", "a.asm",  "a.bat",  "a.c",    "a.cpp",
    "a.cs",           "a.css",    "a.diff",      "a.go",   "a.hrc",  "a.html", "a.ini",
    "a.js",           "a.json",   "a.lua",       "a.md",   "a.pas",  "a.php",  "a.pl",
    "a.ps1",          "a.py",     "a.rb",        "a.rs",   "a.sh",   "a.sql",  "a.toml",
    "a.ts",           "a.xml",    "a.yaml",      "a.h",    "a.hpp",  "a.txt",  "a.jsx",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const TintrelTable& t = fuzzclient::Library();
  const char* path = std::getenv("TINTREL_FUZZ_BASE");
  std::string basePath = path && *path ? path : TINTREL_SOURCE_DIR "/syntax/ColorSet.Hrc";
  gBase = t.LoadColorBase(basePath.c_str(), 0x07);
  if (!gBase) {
    std::fprintf(stderr, "the base at %s does not load\n", basePath.c_str());
    std::exit(1);
  }
  for (const char* name : kNames) {
    FileType* type = t.FindFileType(gBase, name, 0);
    if (!type) continue;
    bool known = false;
    for (FileType* seen : gFileTypes) known = known || seen == type;
    if (!known) gFileTypes.push_back(type);
  }
  std::fprintf(stderr, "shipped base: %d file types selected\n", static_cast<int>(gFileTypes.size()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || gFileTypes.empty()) return 0;
  const TintrelTable& t = fuzzclient::Library();
  FileType* type = gFileTypes[data[0] % gFileTypes.size()];
  const int height = 1 + data[1] % 8;
  std::vector<std::string> lines =
      fuzzclient::SplitAtLf(reinterpret_cast<const char*>(data + 2), size - 2);
  const int count = static_cast<int>(lines.size());
  fuzzclient::gLines = &lines;
  FileTypeInfo info;
  Check(t.GetFileTypeInfo(gBase, type, &info) == 1, "GetFileTypeInfo");

  // The whole text.
  ParseContext* whole = t.CreateParseContext();
  Check(whole != nullptr, "CreateParseContext");
  t.SetLineSource(whole, fuzzclient::LineSource, nullptr);
  t.SetContextFileType(whole, type, type, info.scheme);
  RegionList* wholeList = t.CreateRegionList(whole, count);
  Check(wholeList != nullptr, "CreateRegionList");
  Check(t.ParseLines(whole, 0, count) == count, "ParseLines parses every line");
  std::vector<std::vector<Span>> expected;
  for (int line = 0; line < count; ++line) expected.push_back(fuzzclient::LineSpans(wholeList, line));

  // Windows of the same text: down a page at a time (parsing from the last
  // top, as the editor does), then back up to a line in the middle.
  ParseContext* windows = t.CreateParseContext();
  Check(windows != nullptr, "CreateParseContext");
  t.SetLineSource(windows, fuzzclient::LineSource, nullptr);
  t.SetContextFileType(windows, type, type, info.scheme);
  RegionList* windowList = t.CreateRegionList(windows, height);
  Check(windowList != nullptr, "CreateRegionList for a window");
  std::vector<int> tops;
  for (int top = 0; top < count; top += height) tops.push_back(top);
  if (count > 2) tops.push_back(count / 2);
  int previousTop = 0;
  for (int top : tops) {
    int from = top < previousTop ? top : previousTop;
    int shown = top + height < count ? height : count - top;
    Check(t.ParseRange(windows, from, top, height, top + shown - from) == top + shown,
          "ParseRange parses up to the window's end");
    Check(windowList[0].firstLine == top, "the window's first line");
    for (int line = top; line < top + shown; ++line) {
      if (fuzzclient::LineSpans(windowList, line) != expected[static_cast<std::size_t>(line)]) {
        std::fprintf(stderr, "line %d of window %d..%d (parsed from %d) differs from the whole parse\n",
                     line, top, top + shown, from);
        fuzzclient::Fail("a window's spans equal the whole parse's");
      }
    }
    previousTop = top;
  }

  // The same text in chunks of a few lines on two to five threads: the
  // spans of the whole parse again.
  ParseContext* chunked = t.CreateParseContext();
  Check(chunked != nullptr, "CreateParseContext");
  t.SetLineSource(chunked, fuzzclient::LineSource, nullptr);
  t.SetContextFileType(chunked, type, type, info.scheme);
  RegionList* chunkedList = t.CreateRegionList(chunked, count);
  Check(chunkedList != nullptr, "CreateRegionList for the chunks");
  const int threads = 2 + (data[1] >> 3) % 4;
  const int chunkLines = 1 + (data[1] >> 5) % 4;
  Check(ParseLinesOnThreads(chunked, 0, count, threads, chunkLines) == count,
        "ParseLinesOnThreads parses every line");
  for (int line = 0; line < count; ++line) {
    if (fuzzclient::LineSpans(chunkedList, line) != expected[static_cast<std::size_t>(line)]) {
      std::fprintf(stderr, "line %d on %d threads, chunks of %d lines or more, differs from the whole parse\n",
                   line, threads, chunkLines);
      fuzzclient::Fail("chunks parsed on threads equal the whole parse");
    }
  }
  t.FreeParseContext(chunked);

  // Handed over a chunk at a time, in order, while the threads parse on:
  // the same spans again, every line once.
  struct Streamed {
    const std::vector<std::vector<Span>>* expected;
    int next;
    int threads;
    int chunkLines;
  } streamed{&expected, 0, threads, chunkLines};
  ParseContext* streaming = t.CreateParseContext();
  Check(streaming != nullptr, "CreateParseContext");
  t.SetLineSource(streaming, fuzzclient::LineSource, nullptr);
  t.SetContextFileType(streaming, type, type, info.scheme);
  auto sink = [](void* data, RegionList* list, int first, int n) {
    auto* got = static_cast<Streamed*>(data);
    Check(first == got->next && n > 0, "chunks are handed over in order");
    for (int line = first; line < first + n; ++line) {
      if (fuzzclient::LineSpans(list, line) != (*got->expected)[static_cast<std::size_t>(line)]) {
        std::fprintf(stderr, "line %d handed over on %d threads, chunks of %d lines, differs from the whole parse\n",
                     line, got->threads, got->chunkLines);
        fuzzclient::Fail("chunks handed over on threads equal the whole parse");
      }
    }
    got->next = first + n;
  };
  Check(StreamLinesOnThreads(streaming, 0, count, threads, false, sink, &streamed, chunkLines) == count,
        "StreamLinesOnThreads hands over every line");
  Check(streamed.next == count, "every line was handed over");
  t.FreeParseContext(streaming);

  // A viewer's far jump with the lines before the window on threads, then a
  // window among those lines (parsed from where they begin, as the viewer
  // does): the whole parse's spans in both.
  ParseContext* jumps = t.CreateParseContext();
  Check(jumps != nullptr, "CreateParseContext");
  t.SetLineSource(jumps, fuzzclient::LineSource, nullptr);
  t.SetContextFileType(jumps, type, type, info.scheme);
  RegionList* jumpList = t.CreateRegionList(jumps, height);
  Check(jumpList != nullptr, "CreateRegionList for the jumps");
  const int far = count > 2 * height ? count - height : 0;
  const int middle = (height + far) / 2;
  struct Jump {
    int from, top;
  } const steps[] = {{0, 0}, {height < count ? height : count, far}, {height < count ? height : count, middle}};
  for (const Jump& step : steps) {
    if (step.top < step.from) continue;
    const int shown = step.top + height < count ? height : count - step.top;
    const int parse = step.top + shown - step.from;
    Check(ParseRangeOnThreads(jumps, step.from, step.top, height, parse, threads, chunkLines) == step.top + shown,
          "ParseRangeOnThreads parses up to the window's end");
    for (int line = step.top; line < step.top + shown; ++line) {
      if (fuzzclient::LineSpans(jumpList, line) != expected[static_cast<std::size_t>(line)]) {
        std::fprintf(stderr, "line %d of the window at %d, reached from %d on %d threads, differs\n", line,
                     step.top, step.from, threads);
        fuzzclient::Fail("a window reached on threads equals the whole parse");
      }
    }
  }
  t.FreeParseContext(jumps);

  // Finished, the whole parse's spans are sorted and disjoint.
  Check(t.FinishRegions(whole) == 1, "FinishRegions");
  for (int line = 0; line < count; ++line) fuzzclient::CheckFinished(fuzzclient::LineSpans(wholeList, line));

  t.FreeParseContext(windows);
  t.FreeParseContext(whole);
  fuzzclient::gLines = nullptr;
  return 0;
}
