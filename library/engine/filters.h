// filters.h: line tests that rule out a rule's start pattern at a column
// before the matcher runs, from the pattern's facts, and the byte searches
// behind them (filters.cpp). Not part of the library's interface.
#pragma once

#include <cstdint>

#include "context.h"
#include "regexp.h"

namespace tintrel {

// A set of at most this many bytes is looked for a word of text at a time.
constexpr int kMaxScanBytes = 3;

// Line tests that rule out a rule's start pattern before it is tried, from
// the pattern's facts, with their values for the line they were last taken on.
struct RuleFilter {
  bool active;             // one of the two tests applies
  bool toLineEnd;          // the pattern ends with a mandatory "$" and has no back-reference
  bool required;           // some mandatory element must consume a byte of requiredSet
  ByteSet endSet;          // toLineEnd: every byte the pattern can consume
  ByteSet requiredSet;     // required: the bytes that element accepts
  uint64_t stamp;          // the line the values belong to (ParseContext::lineStamp)
  int requiredByte;        // required: the one byte of requiredSet, or -1 for several
  int lastOutside;         // last column whose byte is not in endSet, or -1
  int nextRequired;        // first column from askedColumn on whose byte is in
                           //   requiredSet; -1 none; -2 not looked for on this line
  int askedColumn;         // the column nextRequired was looked for from
  bool secondRequired;     // another mandatory element must consume a byte of secondSet
  ByteSet secondSet;       // secondRequired: the bytes that element accepts
  int lastSecond;          // last column whose byte is in secondSet, or -1
  uint8_t secondBytes[kMaxScanBytes]; // secondRequired: the bytes of secondSet, when so few
  int secondCount;         // their number; 0 for a larger set
};

// The line tests of a start pattern, from its facts (none when they show
// nothing).
void AnalyseRuleFilter(const RegExp* re, RuleFilter* filter);
// The last column below length whose byte is value (one of the count values,
// 1..kMaxScanBytes), or -1.
int LastByteAt(const unsigned char* text, int length, unsigned char value);
int LastByteOfAt(const unsigned char* text, int length, const unsigned char* values, int count);
// Takes the rule's line tests for the context's line and column: afresh on
// a new line of the parse (where the last byte outside endSet lies), and the
// next required byte from the column on when the one known lies before it.
void TakeRuleFilter(ParseContext* context, RuleFilter* filter);
// True when the rule's line tests show that its start pattern cannot match
// at the context's column. Within a parse the columns a line is scanned at
// only grow, over all the visits its levels make (each visit goes on where
// the one before left the line), so a required byte found at or after one
// column answers for every later column up to it, and none found for every
// later column: the values already taken answer most columns, and a line of
// many blocks is not searched again for each of them.
inline bool RuledOut(ParseContext* context, RuleFilter* filter) {
  if (filter->stamp == context->lineStamp) {
    const int column = context->column;
    if (filter->toLineEnd && filter->lastOutside >= column) return true;
    if (filter->secondRequired && filter->lastSecond < column) return true;
    if (!filter->required) return false;
    if (column >= filter->askedColumn) {
      if (filter->nextRequired == -1) return true;
      if (filter->nextRequired >= column) return false;
    }
  }
  TakeRuleFilter(context, filter);
  return (filter->toLineEnd && filter->lastOutside >= context->column) ||
         (filter->secondRequired && filter->lastSecond < context->column) ||
         (filter->required && filter->nextRequired == -1);
}

}  // namespace tintrel
