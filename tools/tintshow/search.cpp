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
  // Offsets are 16-bit: a long line is searched from its start byte on.
  int base = length <= kWindowBytes ? 0 : from;
  int stop = std::min(length, base + kWindowBytes);
  MatchResult match{};
  if (table_.ParseRegExp(pattern_, line + from, line + base, line + stop, &match, 0) == 0) return false;
  if (match.starts[0] < 0 || match.ends[0] < match.starts[0]) return false;
  *start = base + match.starts[0];
  *end = base + match.ends[0];
  return *start >= from;
}

}  // namespace tintshow
