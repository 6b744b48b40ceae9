// select.cpp: line ranges (see select.h).
#include "tools/tintweb/select.h"

#include <algorithm>
#include <limits>

namespace tintweb {

namespace {

// Parses range text in lines counted from 1 and shifts both ends to count from 0 only once every
// check has passed, so a refused text leaves *range untouched; End reduces the shown ranges to one
// stopping line.
constexpr long long kMaxLine = std::numeric_limits<int>::max();

// A number of 1 to kMaxLine from all of text.
bool ReadLine(const std::string& text, long long* number) {
  // Ten digits at most keep std::stoll from overflowing and throwing; the test below then refuses
  // values such as 9999999999.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *number = std::stoll(text);
  return *number >= 1 && *number <= kMaxLine;
}

}  // namespace

bool ParseLineRange(const std::string& text, LineRange* range) {
  std::size_t colon = text.find(':');
  long long first = 1, last = kMaxLine;
  if (colon == std::string::npos) {
    if (!ReadLine(text, &first)) return false;
    last = first;
  } else {
    std::string from = text.substr(0, colon), to = text.substr(colon + 1);
    if (from.empty() && to.empty()) return false;
    if (!from.empty() && !ReadLine(from, &first)) return false;
    if (!to.empty() && to[0] == '+') {
      long long more = 0;
      if (from.empty() || (to != "+0" && !ReadLine(to.substr(1), &more))) return false;
      last = std::min(first + more, kMaxLine);
    } else if (!to.empty() && !ReadLine(to, &last)) {
      return false;
    }
    if (last < first) return false;
  }
  range->first = first - 1;
  range->last = last - 1;
  return true;
}

long long LineSelection::End(long long count) const {
  if (shown.empty()) return count;
  long long end = 0;
  // Ranges may stand in any order, so the largest end counts; an open "7:" reaches kMaxLine here
  // and is cut to count below.
  for (const LineRange& r : shown) end = std::max(end, r.last + 1);
  return std::min(end, count);
}

}  // namespace tintweb
