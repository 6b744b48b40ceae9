// select.h: the lines a run writes (-r/--line-range) and the lines it
// marks (-H/--highlight-line). Entry points: ParseLineRange, LineSelection.
#pragma once

#include <string>
#include <vector>

namespace tintweb {

// Lines first to last, counted from 0, both included.
struct LineRange {
  long long first;
  long long last;
};

// Reads "A:B" (lines A to B), "A:" (A to the end), ":B" (the first line to
// B), "A:+N" (A and the N lines after it) or "N" (line N alone), lines
// counted from 1. False for anything else, for 0, for B before A, and for
// numbers past 2^31.
bool ParseLineRange(const std::string& text, LineRange* range);

class LineSelection {
 public:
  // Lines of any range are written; with none, every line is.
  std::vector<LineRange> shown;
  // Lines of any range are marked.
  std::vector<LineRange> marked;

  bool Shows(long long line) const { return shown.empty() || In(shown, line); }
  bool Marks(long long line) const { return !marked.empty() && In(marked, line); }
  // The line after the last that is written, for a text of count lines.
  long long End(long long count) const;

 private:
  static bool In(const std::vector<LineRange>& ranges, long long line) {
    for (const LineRange& r : ranges)
      if (line >= r.first && line <= r.last) return true;
    return false;
  }
};

}  // namespace tintweb
