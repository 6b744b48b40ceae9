// startset.cpp: which bytes can begin an anchored match. Walks the program
// along the path of an ordinary match attempt and collects the bytes the
// first consuming element could take. The answer is conservative: a byte
// left out of the set can never begin a successful attempt.
// Entry points: AnalyseRegExpStart (after each compile), GetRegExpStartSet.
#include <cstring>

#include "library/regexp/regexp_internal.h"

namespace {

struct StartWalk {
  const RegExp* re;
  unsigned char set[32]; // bytes collected so far
  bool unknown;          // nothing can be said about the first byte
};

void Add(StartWalk& w, int c) { w.set[c >> 3] |= static_cast<unsigned char>(1 << (c & 7)); }

void AddTable(StartWalk& w, const unsigned char* table, bool inverted) {
  for (int i = 0; i < 32; ++i) w.set[i] |= inverted ? static_cast<unsigned char>(~table[i]) : table[i];
}

bool WalkList(StartWalk& w, const RegExpNode* node);

// A repeat operand (or alternative operand) contributes its first bytes; one
// that can match without consuming makes the answer unknown.
void WalkOperand(StartWalk& w, const RegExpNode* x) {
  if (WalkList(w, x)) w.unknown = true;
}

// Adds what node can consume first; returns true when the attempt may go on
// to the node after it at the same position (node consumed nothing there).
bool WalkNode(StartWalk& w, const RegExpNode* node) {
  const RegExpNode* x = node->param.child;
  switch (node->kind) {
    case ReEmpty: return true;
    case ReSingle: {
      const int32_t code = node->param.code;
      if (code < 256) {
        if (w.re->ignoreCase) {
          for (int c = 0; c < 256; ++c)
            if (ReFoldTable[c] == ReFoldTable[code]) Add(w, c);
        } else {
          Add(w, code);
        }
        return false;
      }
      switch (code) {
        case ReAnyChar: std::memset(w.set, 0xFF, sizeof w.set); return false;
        case ReDigit: AddTable(w, DigitSet, false); return false;
        case ReNotDigit: AddTable(w, DigitSet, true); return false;
        case ReWordChar: AddTable(w, WordSet, false); return false;
        case ReNotWordChar: AddTable(w, WordSet, true); return false;
        case ReSpace: Add(w, ' '); Add(w, '\t'); return false;
        case ReNotSpace:
          for (int c = 0; c < 256; ++c)
            if (c != ' ' && c != '\t') Add(w, c);
          return false;
        case ReUpper: AddTable(w, UpperSet, false); return false;
        case ReLower: AddTable(w, LowerSet, false); return false;
        default: return true;  // ^ $ \b \B \c test without consuming
      }
    }
    case ReCharSet: AddTable(w, node->param.bitmap, false); return false;
    case ReNotCharSet: AddTable(w, node->param.bitmap, true); return false;
    case ReGroup: return WalkList(w, x);
    // May take no repetition: the operand or what follows begins the match.
    case ReStar:
    case ReOptional:
    case ReLazyStar:
    case ReLazyOptional:
    case ReAlternative:
      WalkOperand(w, x);
      return true;
    // Must match the operand once at the start.
    case RePlus:
    case ReLazyPlus:
      WalkOperand(w, x);
      return false;
    case ReRepeatFrom:
    case ReRepeatRange:
    case ReLazyRepeatFrom:
    case ReLazyRepeatRange:
      WalkOperand(w, x);
      return node->low < 1;
    // Look-arounds leave the position where it was.
    case ReLookAhead:
    case ReNotLookAhead:
    case ReLookBehind:
    case ReNotLookBehind:
      return true;
    default:  // back-references: the referenced text is not known here
      w.unknown = true;
      return true;
  }
}

// Returns true when the whole list may match without consuming. An
// alternative passes on to the next node: its operand either consumed (and
// its bytes are in the set) or failed; one that could match empty has made
// the walk unknown already, so the skip past the last alternative, which
// only then keeps the position, needs no case of its own.
bool WalkList(StartWalk& w, const RegExpNode* node) {
  for (; node && !w.unknown; node = node->next)
    if (!WalkNode(w, node)) return false;
  return true;
}

// Whether the list holds a group (other than the root), \m or \M: the
// elements that write result entries even in an attempt that fails.
bool HasRecorders(const RegExpNode* node) {
  for (; node; node = node->next) {
    switch (node->kind) {
      case ReGroup:
        if (node->low != 0) return true;
        if (HasRecorders(node->param.child)) return true;
        break;
      case ReSingle:
        if (node->param.code == ReMarkStart || node->param.code == ReMarkEnd) return true;
        break;
      default:
        if (IsRegExpOperator(node->kind) && HasRecorders(node->param.child)) return true;
    }
  }
  return false;
}

bool HasBackRefs(const RegExpNode* node) {
  for (; node; node = node->next) {
    if (node->kind == ReBackRef) return true;
    if ((node->kind == ReGroup || IsRegExpOperator(node->kind)) && HasBackRefs(node->param.child))
      return true;
  }
  return false;
}

// Whether every attempt begins by testing one one-character node, reached
// only through the openings of groups and of "+" (whose first repetition
// must match): an attempt at a byte that node refuses fails before any group
// closes, so it writes nothing either.
bool LeadsWithOneChar(const RegExpNode* node) {
  while (node && (node->kind == ReGroup || node->kind == RePlus || node->kind == ReLazyPlus))
    node = node->param.child;
  if (!node) return false;
  if (node->kind == ReCharSet || node->kind == ReNotCharSet) return true;
  if (node->kind != ReSingle) return false;
  const int32_t code = node->param.code;
  return code < 256 || code == ReAnyChar || (code >= ReDigit && code <= ReLower);
}

}  // namespace

void AnalyseRegExpStart(RegExp* re) {
  StartWalk w{};
  w.re = re;
  const bool empty = re->program ? WalkNode(w, re->program) : true;
  re->startSetKnown = !empty && !w.unknown ? 1 : 0;
  std::memcpy(re->startSet, w.set, sizeof w.set);
  re->quietFailures =
      re->program && (!HasRecorders(re->program) || LeadsWithOneChar(re->program)) ? 1 : 0;
  re->noBackRefs = re->program && !HasBackRefs(re->program) ? 1 : 0;
  AnalyseRegExpRow(re);
}

int GetRegExpStartSet(const RegExp* re, unsigned char bitmap[32]) {
  if (!re || re->invalid || !re->startSetKnown || !bitmap) return 0;
  std::memcpy(bitmap, re->startSet, 32);
  return 1;
}
