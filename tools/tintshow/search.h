// search.h: what tintshow's searches look for when they are patterns: the
// library's own regular expressions, written as in the syntax base (the
// text typed is the body between the slashes). Entry point: RegExpMatcher.
#ifndef TINTREL_TINTSHOW_SEARCH_H
#define TINTREL_TINTSHOW_SEARCH_H

#include <string>

#include "tintrel.h"
#include "tools/tintshow/view.h"

namespace tintshow {

// A search through the library's regular-expression table. A text without
// a capital letter (escapes such as \W aside) matches in any case (flag
// "i"). A match reports the pattern's own start and end (\m and \M move
// them). The table's offsets are 16-bit, so a line longer than
// kWindowBytes is searched in windows of that many bytes from the start
// byte on, each overlapping the one before by kOverlapBytes: "^" there
// stands for a window's first byte, and a match longer than the overlap
// across a window's edge is not found.
class RegExpMatcher : public LineMatcher {
 public:
  explicit RegExpMatcher(const RegExpTable& table) : table_(table) {}
  ~RegExpMatcher() override;
  RegExpMatcher(const RegExpMatcher&) = delete;
  RegExpMatcher& operator=(const RegExpMatcher&) = delete;

  bool SetPattern(const std::string& text, std::string* error) override;
  bool Find(const char* line, int length, int from, int* start, int* end) override;

  static constexpr int kWindowBytes = 0x7fff;
  static constexpr int kOverlapBytes = 0x1000;

 private:
  // A match in line[base, stop) from byte from on.
  bool FindIn(const char* line, int base, int stop, int from, int* start, int* end);

  const RegExpTable& table_;
  RegExp* pattern_ = nullptr;
};

// True when text has a capital letter that is not the letter of an escape.
bool HasCapitalOutsideEscapes(const std::string& text);

}  // namespace tintshow

#endif  // TINTREL_TINTSHOW_SEARCH_H
