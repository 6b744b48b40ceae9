// filters.cpp: line tests that rule a rule's start pattern out at a column
// before the matcher runs. Entry points: AnalyseRuleFilter, TakeRuleFilter
// (behind the inline RuledOut of context.h).
//
// Both tests rest on how the matcher moves its position: forward only by
// an element that accepts the byte there (one byte at a time; a
// back-reference excepted), and otherwise only back to places it has been.
// So in a successful attempt from column c to position e every byte in
// [c, e) was accepted by some consuming element of the pattern, and every
// mandatory element accepted a byte at or after c.
//
// - Line end: when the last node of the top-level list is a mandatory "$",
//   e is the line's end, so every byte from c to the end must be one that
//   some element can consume.
// - Required byte: a mandatory element (not an alternative, a node inside
//   a group that itself is mandatory, or the operand of a repeat with a
//   minimum of one) must have accepted a byte at or after c.
//
// The tests are taken once per visit of a line and rule; a rule they rule
// out would have failed, so skipping it changes nothing.
#include <cstring>

#include "library/engine/context.h"
#include "library/regexp/regexp.h"

namespace {

void Fill(uint8_t set[32], const unsigned char* table, bool invert) {
  for (int i = 0; i < 32; i++) set[i] = static_cast<uint8_t>(invert ? ~table[i] : table[i]);
}

void AddByte(uint8_t set[32], int c) { set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | (1 << (c & 7))); }

// The bytes a consuming single element accepts; false for anything else
// (zero-width elements, groups, operators, back-references).
bool ElementSet(const RegExpNode* node, bool fold, uint8_t set[32]) {
  std::memset(set, 0, 32);
  if (node->kind == ReCharSet || node->kind == ReNotCharSet) {
    Fill(set, node->param.bitmap, node->kind == ReNotCharSet);
    return true;
  }
  if (node->kind != ReSingle) return false;
  int code = node->param.code;
  if (code >= 0 && code < 256) {
    for (int c = 0; c < 256; c++) {
      if (fold ? ReFoldTable[c] == ReFoldTable[code] : c == code) AddByte(set, c);
    }
    return true;
  }
  static const unsigned char kSpace[32] = {0x00, 0x02, 0x00, 0x00, 0x01};  // tab and space
  switch (code) {
    case ReAnyChar: std::memset(set, 0xFF, 32); return true;
    case ReDigit: Fill(set, DigitSet, false); return true;
    case ReNotDigit: Fill(set, DigitSet, true); return true;
    case ReWordChar: Fill(set, WordSet, false); return true;
    case ReNotWordChar: Fill(set, WordSet, true); return true;
    case ReSpace: Fill(set, kSpace, false); return true;
    case ReNotSpace: Fill(set, kSpace, true); return true;
    case ReUpper: Fill(set, UpperSet, false); return true;
    case ReLower: Fill(set, LowerSet, false); return true;
    default: return false;
  }
}

bool HasChild(const RegExpNode* node) { return node->kind == ReGroup || IsRegExpOperator(node->kind); }

// Everything the tree can consume, into set; false when it holds a
// back-reference, which consumes text of any kind and length.
bool ConsumedSet(const RegExpNode* node, bool fold, uint8_t set[32]) {
  for (; node; node = node->next) {
    if (node->kind == ReBackRef || node->kind == ReForeignBackRef) return false;
    uint8_t own[32];
    if (ElementSet(node, fold, own)) {
      for (int i = 0; i < 32; i++) set[i] |= own[i];
    } else if (HasChild(node) && !ConsumedSet(node->param.child, fold, set)) {
      return false;
    }
  }
  return true;
}

int Count(const uint8_t set[32]) {
  int n = 0;
  for (int i = 0; i < 32; i++) n += __builtin_popcount(set[i]);
  return n;
}

bool MandatoryRepeat(const RegExpNode* node) {
  switch (node->kind) {
    case RePlus:
    case ReLazyPlus:
      return true;
    case ReRepeatFrom:
    case ReRepeatRange:
    case ReLazyRepeatFrom:
    case ReLazyRepeatRange:
      return node->low >= 1;
    default:
      return false;
  }
}

// The mandatory consuming element of the list with the fewest bytes, into
// best (bestCount bytes), among those whose set does not hold every byte of
// start (a start byte at the column would satisfy those at once). An
// alternative X|Y makes X and Y optional; every other node of a list must
// match for the list to match.
struct Required {
  const uint8_t* start;  // the pattern's start set, or null when unknown
  uint8_t best[32];      // the chosen set
  int bestCount;         // its bytes; 256 while none is chosen
};

void FindRequired(const RegExpNode* node, bool fold, Required* required);

void ConsiderMandatory(const RegExpNode* node, bool fold, Required* required) {
  uint8_t own[32];
  if (ElementSet(node, fold, own)) {
    bool covers = required->start != nullptr;
    for (int i = 0; i < 32 && covers; i++) covers = (required->start[i] & ~own[i]) == 0;
    int n = Count(own);
    if (!covers && n < required->bestCount) {
      std::memcpy(required->best, own, 32);
      required->bestCount = n;
    }
  } else if (node->kind == ReGroup) {
    FindRequired(node->param.child, fold, required);
  } else if (MandatoryRepeat(node)) {
    ConsiderMandatory(node->param.child, fold, required);
  }
}

void FindRequired(const RegExpNode* node, bool fold, Required* required) {
  bool afterAlternatives = false;
  for (; node; node = node->next) {
    if (node->kind == ReAlternative) {
      afterAlternatives = true;
      continue;
    }
    if (afterAlternatives) {  // the last alternative of a run
      afterAlternatives = false;
      continue;
    }
    ConsiderMandatory(node, fold, required);
  }
}

}  // namespace

void AnalyseRuleFilter(const RegExp* re, RuleFilter* filter) {
  std::memset(filter, 0, sizeof *filter);
  if (!re || re->invalid || !re->program || re->program->kind != ReGroup) return;
  bool fold = re->ignoreCase != 0;
  const RegExpNode* list = re->program->param.child;

  const RegExpNode* last = nullptr;
  const RegExpNode* beforeLast = nullptr;
  for (const RegExpNode* node = list; node; node = node->next) {
    beforeLast = last;
    last = node;
  }
  if (last && last->kind == ReSingle && last->param.code == ReLineEnd &&
      !(beforeLast && beforeLast->kind == ReAlternative)) {
    uint8_t consumed[32] = {};
    if (ConsumedSet(list, fold, consumed) && Count(consumed) < 256) {
      std::memcpy(filter->endSet, consumed, 32);
      filter->toLineEnd = true;
    }
  }

  // A required element says more than the start set only when some byte
  // that can begin a match is not one of its own; and a common set seldom
  // rules anything out.
  uint8_t start[32];
  Required required = {GetRegExpStartSet(re, start) ? start : nullptr, {}, 256};
  FindRequired(list, fold, &required);
  if (required.bestCount <= 32) {
    std::memcpy(filter->requiredSet, required.best, 32);
    filter->required = true;
    filter->requiredByte = -1;
    if (required.bestCount == 1) {
      for (int c = 0; c < 256; c++) {
        if (TestBit(required.best, static_cast<unsigned char>(c))) filter->requiredByte = c;
      }
    }
  }
  filter->active = filter->toLineEnd || filter->required;
}

// Within one visit of a line the scan's column only grows, so a required
// byte found at or after one column answers for every later column up to it.
bool TakeRuleFilter(ParseContext* context, RuleFilter* filter) {
  if (!filter->active) return false;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText);
  int length = context->lineLength;
  int column = context->column;
  if (filter->stamp != context->lineStamp) {
    filter->stamp = context->lineStamp;
    int i = length - 1;
    if (filter->toLineEnd) {
      while (i >= 0 && TestBit(filter->endSet, text[i])) i--;
    }
    filter->lastOutside = i;
    filter->nextRequired = -2;
  }
  if (filter->toLineEnd && filter->lastOutside >= column) return true;
  if (!filter->required) return false;
  if (filter->nextRequired == -2 || (filter->nextRequired >= 0 && filter->nextRequired < column)) {
    int found = -1;
    if (filter->requiredByte >= 0) {
      const void* at = std::memchr(text + column, filter->requiredByte, static_cast<size_t>(length - column));
      if (at) found = static_cast<int>(static_cast<const unsigned char*>(at) - text);
    } else {
      for (int i = column; i < length; i++) {
        if (TestBit(filter->requiredSet, text[i])) {
          found = i;
          break;
        }
      }
    }
    filter->nextRequired = found;
  }
  return filter->nextRequired < 0;
}
