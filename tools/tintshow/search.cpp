// search.cpp: searches with the library's regular expressions (see
// search.h). Entry point: RegExpMatcher.
#include "tools/tintshow/search.h"

#include <algorithm>

namespace tintshow {

bool HasCapitalOutsideEscapes(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;  // the escaped character is the escape's, not a letter of the text
    } else if (text[i] >= 'A' && text[i] <= 'Z') {
      return true;
    }
  }
  return false;
}

RegExpMatcher::~RegExpMatcher() {
  if (pattern_ != nullptr) table_.FreeRegExp(pattern_);
}

bool RegExpMatcher::SetPattern(const std::string& text, std::string* error) {
  if (text.empty()) {
    *error = "nothing to search for";
    return false;
  }
  RegExp* compiled = table_.NewRegExp();
  if (compiled == nullptr) {
    *error = "out of memory for the pattern";
    return false;
  }
  // The body between slashes; the compiler takes the last slash as the
  // closing one, so slashes in the text stay part of the body.
  std::string pattern = "/" + text + "/" + (HasCapitalOutsideEscapes(text) ? "" : "i");
  if (table_.SetRegExpPattern(compiled, pattern.c_str()) == 0) {
    table_.FreeRegExp(compiled);
    *error = "not a pattern: " + text + " (--plain-search looks for the text itself)";
    return false;
  }
  if (pattern_ != nullptr) table_.FreeRegExp(pattern_);
  pattern_ = compiled;
  return true;
}

bool RegExpMatcher::Find(const char* line, int length, int from, int* start, int* end) {
  if (pattern_ == nullptr || from < 0 || from > length) return false;
  if (length <= kWindowBytes) return FindIn(line, 0, length, from, start, end);
  // Offsets are 16-bit: a long line is searched a window at a time from the
  // start byte on; windows overlap so that a match across an edge is found
  // whole when it is no longer than the overlap.
  for (int base = from;; base += kWindowBytes - kOverlapBytes) {
    int stop = std::min(length, base + kWindowBytes);
    if (FindIn(line, base, stop, base, start, end)) return true;
    if (stop == length) return false;
  }
}

bool RegExpMatcher::FindIn(const char* line, int base, int stop, int from, int* start, int* end) {
  MatchResult match{};
  if (table_.ParseRegExp(pattern_, line + from, line + base, line + stop, &match, 0) == 0) return false;
  if (match.starts[0] < 0 || match.ends[0] < match.starts[0]) return false;
  *start = base + match.starts[0];
  *end = base + match.ends[0];
  return *start >= from;
}

}  // namespace tintshow
