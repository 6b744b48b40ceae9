// filters.cpp: line tests that rule a rule's start pattern out at a column
// before the matcher runs. Entry points: AnalyseRuleFilter, TakeRuleFilter
// (behind the inline RuledOut of dispatch.h).
//
// Both tests come from the facts the pattern engine found at compile time
// (RegExpFacts): in a successful attempt from column c every byte up to the
// match's end was consumed by some element of the pattern, and every
// mandatory element consumed a byte at or after c.
//
// - Line end: when the pattern ends with a mandatory "$", the match runs to
//   the line's end, so every byte from c to the end must be one of those the
//   pattern can consume.
// - Required byte: one mandatory element must have accepted a byte at or
//   after c; and so must a second one, which is tested against the last
//   such byte of the line only.
//
// The tests are taken once per visit of a line and rule; a rule they rule
// out would have failed, so skipping it changes nothing.
#include <bit>
#include <cstdint>
#include <cstring>

#include "context.h"
#include "filters.h"
#include "regexp.h"

namespace tintrel {

namespace {

// A required set this large seldom rules anything out.
constexpr int kMaxRequiredBytes = 32;

// The last column below length whose byte is one of the Count values, or
// -1 (LastByteOfAt, the count known to the compiler; inlined into the line
// tests). Eight bytes at a time from the end: the test for a zero byte of
// word ^ pattern is exact (no carry crosses a byte), so the highest flagged
// byte is the last match.
template <int Count>
[[gnu::always_inline]] inline int LastOfAt(const unsigned char* text, int length, const unsigned char* values) {
  constexpr int count = Count;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t patterns[kMaxScanBytes];
  for (int v = 0; v < count; v++) patterns[v] = 0x0101010101010101ull * values[v];
  int i = length;
  while (i >= 8) {
    uint64_t word;
    std::memcpy(&word, text + i - 8, 8);
    // High bit set in each byte of word that equals one of the values.
    uint64_t zero = 0;
    for (int v = 0; v < count; v++) {
      const uint64_t x = word ^ patterns[v];
      zero |= ~(((x & kLow7) + kLow7) | x | kLow7);
    }
    if (zero) {
      // The byte at the highest address is the most significant one on a
      // little-endian machine, the least significant on a big-endian one.
      if constexpr (std::endian::native == std::endian::little) {
        return i - 1 - std::countl_zero(zero) / 8;
      } else {
        return i - 1 - std::countr_zero(zero) / 8;
      }
    }
    i -= 8;
  }
  while (--i >= 0) {
    for (int v = 0; v < count; v++) {
      if (text[i] == values[v]) return i;
    }
  }
  return -1;
}

[[gnu::always_inline]] inline int LastOf(const unsigned char* text, int length, const unsigned char* values,
                                         int count) {
  static_assert(kMaxScanBytes == 3, "one case per count");
  switch (count) {
    case 1:
      return LastOfAt<1>(text, length, values);
    case 2:
      return LastOfAt<2>(text, length, values);
    default:
      return LastOfAt<3>(text, length, values);
  }
}

}  // namespace

int LastByteOfAt(const unsigned char* text, int length, const unsigned char* values, int count) {
  return LastOf(text, length, values, count);
}

int LastByteAt(const unsigned char* text, int length, unsigned char value) {
  return LastByteOfAt(text, length, &value, 1);
}

void AnalyseRuleFilter(const RegExp* re, RuleFilter* filter) {
  *filter = RuleFilter{};
  const RegExpFacts* facts = GetRegExpFacts(re);
  if (!facts) return;
  // A pattern that can consume every byte rules no line out.
  if (facts->endsAtLineEnd && facts->lineEndSet.Count() < 256) {
    filter->endSet = facts->lineEndSet;
    filter->toLineEnd = true;
  }
  if (facts->requiredCount <= kMaxRequiredBytes) {
    filter->requiredSet = facts->requiredSet;
    filter->required = true;
    filter->requiredByte = facts->requiredByte;
  }
  if (filter->required && facts->secondRequiredCount <= kMaxRequiredBytes) {
    filter->secondSet = facts->secondRequiredSet;
    filter->secondRequired = true;
    filter->secondCount = 0;
    if (filter->secondSet.Count() <= kMaxScanBytes) {
      for (int b = 0; b < 256; b++) {
        if (filter->secondSet.Has(static_cast<size_t>(b))) {
          filter->secondBytes[filter->secondCount++] = static_cast<unsigned char>(b);
        }
      }
    }
  }
  filter->active = filter->toLineEnd || filter->required;
}

void TakeRuleFilter(ParseContext* context, RuleFilter* filter) {
  if (!filter->active) return;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText);
  int length = context->lineLength;
  int column = context->column;
  if (filter->stamp != context->lineStamp) {
    filter->stamp = context->lineStamp;
    int i = length - 1;
    if (filter->toLineEnd) {
      while (i >= 0 && filter->endSet.Has(text[i])) i--;
    }
    filter->lastOutside = i;
    filter->nextRequired = -2;
    context->stepsTaken += static_cast<uint64_t>(length - 1 - i);
    if (filter->secondRequired) {
      int k;
      if (filter->secondCount > 0) {
        k = LastOf(text, length, filter->secondBytes, filter->secondCount);
      } else {
        k = length - 1;
        while (k >= 0 && !filter->secondSet.Has(text[k])) k--;
      }
      filter->lastSecond = k;
      context->stepsTaken += static_cast<uint64_t>(length - k);
    }
  }
  if (filter->secondRequired && filter->lastSecond < column) return;
  if (filter->toLineEnd && filter->lastOutside >= column) return;
  if (!filter->required) return;
  if (filter->nextRequired == -2 || (filter->nextRequired >= 0 && filter->nextRequired < column) ||
      column < filter->askedColumn) {
    int found = -1;
    if (filter->requiredByte >= 0) {
      const void* at = std::memchr(text + column, filter->requiredByte, static_cast<size_t>(length - column));
      if (at) found = static_cast<int>(static_cast<const unsigned char*>(at) - text);
    } else {
      for (int i = column; i < length; i++) {
        if (filter->requiredSet.Has(text[i])) {
          found = i;
          break;
        }
      }
    }
    filter->nextRequired = found;
    filter->askedColumn = column;
    // The bytes looked at count as work of the parse (GetParseSteps).
    context->stepsTaken += static_cast<uint64_t>((found >= 0 ? found + 1 : length) - column);
  }
}

}  // namespace tintrel
