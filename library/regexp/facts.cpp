// facts.cpp: what a freshly compiled program tells about the matches it can
// make, worked out once per compile into the RegExpFacts (and the matcher's
// own hints). Every answer is conservative: a byte left out of a set can
// never play the part the set names.
// Entry points: AnalyseRegExp (after each compile), GetRegExpFacts,
// GetRegExpStartSet, ElementBytes, LeadNode.
//
// The facts rest on how the matcher moves its position: forward only by an
// element that accepts the byte there (one byte at a time; a back-reference
// excepted), and otherwise only back to places it has been. So in a
// successful attempt from P to position E every byte in [P, E) was accepted
// by some consuming element, and every mandatory element accepted a byte at
// or after P.
#include <cstring>

#include "regexp_internal.h"

namespace tintrel {

bool ElementBytes(const RegExpNode* node, bool ignoreCase, ByteSet* set) {
  *set = ByteSet{};
  if (node->kind == ReCharSet || node->kind == ReNotCharSet) {
    ByteSet bitmap;
    std::memcpy(bitmap.bits, node->param.bitmap, sizeof bitmap.bits);
    if (node->kind == ReCharSet) set->AddAll(bitmap);
    else set->AddAllBut(bitmap);
    return true;
  }
  if (node->kind != ReSingle) return false;
  const int32_t code = node->param.code;
  if (code >= 0 && code < 256) {
    if (!ignoreCase) {
      set->Add(static_cast<unsigned char>(code));
      return true;
    }
    // The bytes c with ReFoldTable[c] == f: folding moves only the members
    // of UpperSet (by 0x20, mod 256) and keeps every other byte, so they are
    // f itself unless it is upper case, and f - 0x20 when that is.
    const unsigned char f = ReFoldTable[code];
    const auto lower = static_cast<unsigned char>(f - 0x20);
    if (!RegExpUpperChars.Has(f)) set->Add(f);
    if (RegExpUpperChars.Has(lower) && ReFoldTable[lower] == f) set->Add(lower);
    return true;
  }
  ByteSet space{};  // "\s" is the tab and the space
  space.Add('\t');
  space.Add(' ');
  switch (code) {
    case ReAnyChar: set->Fill(); return true;
    case ReDigit: set->AddAll(RegExpDigitChars); return true;
    case ReNotDigit: set->AddAllBut(RegExpDigitChars); return true;
    case ReWordChar: set->AddAll(RegExpWordChars); return true;
    case ReNotWordChar: set->AddAllBut(RegExpWordChars); return true;
    case ReSpace: set->AddAll(space); return true;
    case ReNotSpace: set->AddAllBut(space); return true;
    case ReUpper: set->AddAll(RegExpUpperChars); return true;
    case ReLower: set->AddAll(RegExpLowerChars); return true;
    default: return false;  // ^ $ \b \B \c \m \M consume nothing
  }
}

const RegExpNode* LeadNode(const RegExpNode* root) {
  const RegExpNode* node = root;
  while (node && (node->kind == ReGroup || node->kind == RePlus || node->kind == ReLazyPlus))
    node = node->param.child;
  return node;
}

namespace {

bool HasChildList(const RegExpNode* node) { return node->kind == ReGroup || IsRegExpOperator(node->kind); }

// ---- start set ---------------------------------------------------------------
// Walks the program along the path of an ordinary match attempt and collects
// the bytes the first consuming element could take.

struct StartWalk {
  bool ignoreCase;  // the pattern's "i" flag
  ByteSet set;      // bytes collected so far
  bool unknown;     // nothing can be said about the first byte
};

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
    case ReSingle:
    case ReCharSet:
    case ReNotCharSet: {
      ByteSet own;
      if (!ElementBytes(node, w.ignoreCase, &own)) return true;  // a test without consuming
      w.set.AddAll(own);
      return false;
    }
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

// ---- side effects ------------------------------------------------------------

// What the whole tree holds, found in one walk: groups (other than the
// root), \m or \M, the elements that write result entries even in an
// attempt that fails; and \N: only such a pattern can succeed at a position
// because an attempt at an earlier position failed after writing a group.
struct TreeMarks {
  bool recorders;
  bool backRefs;
  bool foreignBackRefs;
};

void MarkTree(const RegExpNode* node, TreeMarks* marks) {
  for (; node; node = node->next) {
    if (node->kind == ReGroup && node->low != 0) marks->recorders = true;
    else if (node->kind == ReSingle && (node->param.code == ReMarkStart || node->param.code == ReMarkEnd))
      marks->recorders = true;
    else if (node->kind == ReBackRef) marks->backRefs = true;
    else if (node->kind == ReForeignBackRef) marks->foreignBackRefs = true;
    if (HasChildList(node)) MarkTree(node->param.child, marks);
  }
}

// ---- line end ----------------------------------------------------------------

// Everything the list can consume, into set; false when it holds a
// back-reference, which consumes text of any kind and length.
bool ConsumedSet(const RegExpNode* node, bool ignoreCase, ByteSet* set) {
  for (; node; node = node->next) {
    if (node->kind == ReBackRef || node->kind == ReForeignBackRef) return false;
    ByteSet own;
    if (ElementBytes(node, ignoreCase, &own)) {
      set->AddAll(own);
    } else if (HasChildList(node) && !ConsumedSet(node->param.child, ignoreCase, set)) {
      return false;
    }
  }
  return true;
}

// When the last node of the top-level list is a mandatory "$", a match ends
// at the text's end, so every byte from its start on is one that some
// element can consume.
void FindLineEnd(const RegExpProgram* re, RegExpFacts* facts) {
  const RegExpNode* list = re->program->param.child;
  const RegExpNode* last = nullptr;
  const RegExpNode* beforeLast = nullptr;
  for (const RegExpNode* node = list; node; node = node->next) {
    beforeLast = last;
    last = node;
  }
  if (last && last->kind == ReSingle && last->param.code == ReLineEnd &&
      !(beforeLast && beforeLast->kind == ReAlternative)) {
    ByteSet consumed{};
    if (ConsumedSet(list, re->ignoreCase != 0, &consumed)) {
      facts->lineEndSet = consumed;
      facts->endsAtLineEnd = true;
    }
  }
}

// ---- required bytes ----------------------------------------------------------
// A mandatory element (not an alternative, a node inside a group that itself
// is mandatory, the operand of a repeat with a minimum of one, or an element
// of that kind inside the operand of a mandatory look-ahead, which tests the
// text at or after the position it stands at) must have accepted a byte at or
// after the start. Of these, the one kept is among those whose set does not
// hold every byte of the start set (a start byte at P would satisfy those at
// once): one that holds no byte of the start set if there is such a one with
// few bytes, since a line full of start bytes does not satisfy it; else the
// one with the fewest bytes; the last of equals. The next best of the others
// is kept too: a line must hold bytes of both. "[x]*\]" on a line of "[" is ruled out so, and
// "\w+(\s*\()?=" on a line without "(".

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

// A set disjoint from the start set is preferred while it has at most this
// many bytes (the engine's line test takes sets of up to 32).
constexpr int kDisjointPreferred = 16;

// The set as four 64-bit words, for the tests below (a word at a time
// where ByteSet's own tests go byte by byte).
struct SetWords {
  uint64_t w[4];
};

SetWords Words(const ByteSet& set) {
  SetWords words;
  std::memcpy(words.w, set.bits, sizeof words.w);
  return words;
}

bool Disjoint(const SetWords& a, const SetWords& b) {
  return ((a.w[0] & b.w[0]) | (a.w[1] & b.w[1]) | (a.w[2] & b.w[2]) | (a.w[3] & b.w[3])) == 0;
}

// Every member of b is in a.
bool Covers(const SetWords& a, const SetWords& b) {
  return ((b.w[0] & ~a.w[0]) | (b.w[1] & ~a.w[1]) | (b.w[2] & ~a.w[2]) | (b.w[3] & ~a.w[3])) == 0;
}

bool SameSet(const ByteSet& a, const ByteSet& b) { return std::memcmp(a.bits, b.bits, sizeof a.bits) == 0; }

struct Required {
  bool ignoreCase;       // the pattern's "i" flag
  const ByteSet* start;  // the pattern's start set, or null when unknown
  SetWords startWords;   // with start: *start as words
  ByteSet best;          // the chosen set
  int bestCount;         // its bytes; 256 while none is chosen
  bool bestDisjoint;     // the chosen set holds no byte of the start set
  ByteSet second;        // the best of the other elements' sets (not equal to best)
  int secondCount;       // its bytes; 256 while there is none
  bool secondDisjoint;   // it holds no byte of the start set
};

void FindRequired(const RegExpNode* node, Required* required);

void ConsiderMandatory(const RegExpNode* node, Required* required) {
  ByteSet own;
  if (ElementBytes(node, required->ignoreCase, &own)) {
    const SetWords ownWords = Words(own);
    const bool covers = required->start && Covers(ownWords, required->startWords);
    if (covers) return;
    const int n = own.Count();
    const bool disjoint = required->start && n <= kDisjointPreferred && Disjoint(ownWords, required->startWords);
    // Of two as good, the later: the bytes that close a construct ("}" of
    // "\{[^}]*\}") are rarer on a line than those that open it.
    const bool better = disjoint != required->bestDisjoint ? disjoint : n <= required->bestCount;
    if (better) {
      if (required->bestCount < 256 && !SameSet(required->best, own)) {
        required->second = required->best;
        required->secondCount = required->bestCount;
        required->secondDisjoint = required->bestDisjoint;
      }
      required->best = own;
      required->bestCount = n;
      required->bestDisjoint = disjoint;
    } else if ((disjoint != required->secondDisjoint ? disjoint : n <= required->secondCount) &&
               !SameSet(required->best, own)) {
      required->second = own;
      required->secondCount = n;
      required->secondDisjoint = disjoint;
    }
  } else if (node->kind == ReGroup) {
    FindRequired(node->param.child, required);
  } else if (MandatoryRepeat(node) || node->kind == ReLookAhead) {
    ConsiderMandatory(node->param.child, required);
  }
}

// An alternative X|Y makes X and Y optional; every other node of a list
// must match for the list to match.
void FindRequired(const RegExpNode* node, Required* required) {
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
    ConsiderMandatory(node, required);
  }
}

// The one member of set, or -1 when it has none or several.
int16_t OnlyByte(const ByteSet& set) {
  const SetWords words = Words(set);
  int found = -1;
  for (int i = 0; i < 4; ++i) {
    const uint64_t w = words.w[i];
    if (w == 0) continue;
    if (found >= 0 || (w & (w - 1)) != 0) return -1;  // a second member
    int byte = 0;
    while (set.bits[i * 8 + byte] == 0) ++byte;
    const unsigned bits = set.bits[i * 8 + byte];
    int bit = 0;
    while (!((bits >> bit) & 1)) ++bit;
    found = (i * 8 + byte) * 8 + bit;
  }
  return static_cast<int16_t>(found);
}

}  // namespace

void AnalyseRegExp(RegExpProgram* re) {
  RegExpFacts& facts = re->facts;
  facts = RegExpFacts{};
  const RegExpNode* root = re->program;
  const bool ignoreCase = re->ignoreCase != 0;

  StartWalk w{ignoreCase, {}, false};
  const bool empty = root ? WalkNode(w, root) : true;
  facts.startSetKnown = !empty && !w.unknown;
  facts.startSet = w.set;
  facts.startByte = facts.startSetKnown ? OnlyByte(facts.startSet) : static_cast<int16_t>(-1);

  // An attempt that begins by testing one one-character node, reached only
  // through the openings of groups and of "+" (whose first repetition must
  // match), fails at a byte that node refuses before any group closes.
  const RegExpNode* lead = LeadNode(root);
  TreeMarks marks{false, false, false};
  if (root) MarkTree(root, &marks);
  facts.quietFailures = root && (!marks.recorders || (lead && IsOneCharNode(lead)));
  facts.refersToOwnGroups = root && marks.backRefs;
  facts.recordsOnFailure = root && marks.recorders;
  facts.refersToBackReference = root && marks.foreignBackRefs;
  re->noBackRefs = root && !facts.refersToOwnGroups ? 1 : 0;

  // The first-element hint: a character, "^" or "\b".
  re->firstHint = 0;
  if (lead && lead->kind == ReSingle) {
    const int32_t code = lead->param.code;
    if (code < 256 || code == ReLineStart || code == ReWordStart) re->firstHint = code;
    if (code == ReLineStart) facts.lead = RegExpLeadLineStart;
    if (code == ReWordStart) facts.lead = RegExpLeadWordStart;
  }

  facts.requiredCount = 256;
  facts.requiredByte = -1;
  if (root && root->kind == ReGroup) {
    FindLineEnd(re, &facts);
    Required required{ignoreCase, facts.startSetKnown ? &facts.startSet : nullptr, Words(facts.startSet), {}, 256, false, {}, 256, false};
    FindRequired(root->param.child, &required);
    facts.secondRequiredCount = static_cast<int16_t>(required.secondCount);
    if (required.secondCount < 256) facts.secondRequiredSet = required.second;
    if (required.bestCount < 256) {
      facts.requiredSet = required.best;
      facts.requiredCount = static_cast<int16_t>(required.bestCount);
      facts.requiredByte = OnlyByte(required.best);
    }
  }
  AnalyseRegExpRow(re);
}

// A pending pattern compiles here on first use: that changes nothing a
// caller can see of it, so the queries stay const for their callers.
const RegExpFacts* GetRegExpFacts(const RegExp* re) {
  return re && Usable(re) ? &re->facts : nullptr;
}

int GetRegExpStartSet(const RegExp* re, unsigned char bitmap[32]) {
  if (!re || !Usable(re) || !re->facts.startSetKnown || !bitmap) return 0;
  std::memcpy(bitmap, re->facts.startSet.bits, 32);
  return 1;
}

}  // namespace tintrel
