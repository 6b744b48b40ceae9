// patterns_fuzz.cpp: compiles a fuzzed pattern and searches a fuzzed subject
// with it through the expression table: MatchRegExp, and ParseRegExp from a
// start inside the subject with and without no-move, with the flags the
// pattern syntax has ("i", "x") and a back-reference source for "\y".
//
// Input: one option byte, one start byte, then the pattern body up to the
// first zero byte and the subject after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/client.h"

using fuzzclient::Check;

namespace {

// A match result is either untouched or holds offsets inside the subject.
void CheckResult(const MatchResult& m, int length) {
  Check(m.count >= 1 && m.count <= 16, "count is 1 + groups, at most 16");
  for (int i = 0; i < 16; ++i) {
    Check(m.starts[i] >= -1 && m.starts[i] <= length, "a start offset lies in the subject");
    Check(m.ends[i] >= -1 && m.ends[i] <= length, "an end offset lies in the subject");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const RegExpTable& re = fuzzclient::Expressions();
  const unsigned options = data[0];
  const unsigned startByte = data[1];
  const char* rest = reinterpret_cast<const char*>(data + 2);
  std::size_t restSize = size - 2;
  const void* zero = std::memchr(rest, 0, restSize);
  std::size_t bodySize = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - rest) : restSize;
  std::string body(rest, bodySize);
  std::string subject = zero ? std::string(rest + bodySize + 1, restSize - bodySize - 1) : std::string();
  if (subject.size() > 32767) subject.resize(32767);  // offsets are 16-bit
  const int length = static_cast<int>(subject.size());

  // The pattern text: "/body/" with flags, or the raw body (the slashes are
  // then the fuzzer's to find).
  std::string pattern;
  if (options & 0x80) {
    pattern = body;
  } else {
    pattern = "/" + body + "/";
    if (options & 1) pattern += 'i';
    if (options & 2) pattern += 'x';
    if (options & 4) pattern += 'q';  // an unknown flag letter is ignored
  }

  RegExp* expression = (options & 8) ? re.NewRegExpFromPattern(pattern.c_str()) : re.NewRegExp();
  if (!expression) return 0;
  if (!(options & 8)) re.SetRegExpPattern(expression, pattern.c_str());

  // A second expression of the same pattern supplies the back-reference
  // source: its match in the subject.
  RegExp* source = re.NewRegExpFromPattern(pattern.c_str());
  MatchResult sourceMatch{};
  if (source && re.MatchRegExp(source, subject.c_str(), &sourceMatch)) {
    CheckResult(sourceMatch, static_cast<int>(std::strlen(subject.c_str())));
    re.SetRegExpBackReference(expression, subject.c_str(), &sourceMatch);
  }

  MatchResult m{};
  if (re.MatchRegExp(expression, subject.c_str(), &m))
    CheckResult(m, static_cast<int>(std::strlen(subject.c_str())));

  // From a start inside the subject, with every no-move setting.
  const char* begin = subject.data();
  const char* end = begin + length;
  const char* start = begin + (length ? static_cast<int>(startByte) % (length + 1) : 0);
  for (int noMove : {0, 1, -1}) {
    m = MatchResult{};
    if (re.ParseRegExp(expression, start, begin, end, &m, noMove)) CheckResult(m, length);
  }
  re.SetRegExpNoMove(expression, (options >> 4) & 1);
  m = MatchResult{};
  if (re.ParseRegExp(expression, start, begin, end, &m, -1)) CheckResult(m, length);

  // Recompiling keeps the object usable, whatever the new pattern.
  if (options & 0x20) {
    re.SetRegExpPattern(expression, body.c_str());
    m = MatchResult{};
    if (re.ParseRegExp(expression, begin, begin, end, &m, 0)) CheckResult(m, length);
  }

  re.FreeRegExp(expression);
  if (source) re.FreeRegExp(source);
  return 0;
}
