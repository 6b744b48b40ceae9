// regexp_test_util.h: small helpers shared by the pattern engine suites.
#pragma once

#include <memory>
#include <string>

#include "library/regexp/regexp.h"

struct RegExpDeleter {
  void operator()(RegExp* re) const { FreeRegExp(re); }
};
using RegExpPtr = std::unique_ptr<RegExp, RegExpDeleter>;

inline RegExpPtr Compiled(const char* pattern) { return RegExpPtr(NewRegExpFromPattern(pattern)); }

// Entries of a result as "s-e s-e ..." for the first count entries.
inline std::string Entries(const MatchResult& m) {
  std::string out;
  for (int i = 0; i < m.count && i < 16; ++i) {
    if (i) out += ' ';
    out += std::to_string(m.starts[i]) + "-" + std::to_string(m.ends[i]);
  }
  return out;
}
