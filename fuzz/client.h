// client.h: what every fuzz target shares: the library's two tables, filled
// by the handshake as an outside client fills them, a line source over an
// in-memory text, and the spans of a region list read as a client reads them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tintrel.h"

namespace fuzzclient {

// A broken promise of the library: print what and stop, so libFuzzer keeps
// the input as a crash reproducer.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

inline const TintrelTable& Library() {
  static TintrelTable table = [] {
    TintrelTable t{};
    t.size = sizeof t;
    Check(GetTintrelProc(&t) == 1, "GetTintrelProc");
    return t;
  }();
  return table;
}

inline const RegExpTable& Expressions() {
  static RegExpTable table = [] {
    RegExpTable t{};
    t.size = sizeof t;
    Check(GetRegExpProc(&t) == 1, "GetRegExpProc");
    return t;
  }();
  return table;
}

// The text the line source serves; the callback has no user argument.
inline std::vector<std::string>* gLines = nullptr;

inline const char* TINTREL_CALL LineSource(int line, int* length) {
  if (!gLines || line < 0 || line >= static_cast<int>(gLines->size())) return nullptr;
  *length = static_cast<int>((*gLines)[static_cast<std::size_t>(line)].size());
  return (*gLines)[static_cast<std::size_t>(line)].data();
}

// Splits text at LF into lines (a CR before the LF stays in the line, as a
// host may hand it over).
inline std::vector<std::string> SplitAtLf(const char* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(data[i]);
  }
  return lines;
}

struct Span {
  int start, end, color;
  bool operator==(const Span& o) const { return start == o.start && end == o.end && color == o.color; }
};

// The chain of the region list's record for line (empty when the list does
// not hold the line), checking the list's invariants on the way.
inline std::vector<Span> LineSpans(const RegionList* list, int line) {
  std::vector<Span> spans;
  int k = line - list[0].firstLine;
  if (k < 0 || k >= list[0].count) return spans;
  const RegionList& record = list[k + 1];
  Check((record.firstSpan == nullptr) == (record.lastSpan == nullptr),
        "a line's first and last span are both set or both null");
  const ColorRegion* last = nullptr;
  for (const ColorRegion* span = record.firstSpan; span; span = span->next) {
    spans.push_back({span->start, span->end, span->color});
    last = span;
    Check(spans.size() < 1000000, "a span chain ends");
  }
  Check(last == record.lastSpan, "lastSpan is the chain's last span");
  return spans;
}

// After FinishRegions: sorted, disjoint, non-empty spans.
inline void CheckFinished(const std::vector<Span>& spans) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    Check(spans[i].start < spans[i].end, "a finished span is not empty");
    if (i > 0) Check(spans[i - 1].end <= spans[i].start, "finished spans are sorted and disjoint");
  }
}

}  // namespace fuzzclient
