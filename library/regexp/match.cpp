// match.cpp: the backtracking matcher. A search tries its start position and,
// unless no-move is set, every later one up to the end of the text; each try
// walks the node tree recursively. Repeats settle their extent with the
// continuation test ("does the rest of the pattern match from here"), greedy
// ones stepping back one character at a time.
// Entry points: the search on a caller's RegExpState (SearchRegExp, the
// engine's), the searches on a RegExp's own state (MatchRegExp, ParseRegExp
// and FindRegExp of the expression table, ParseRegExpWithin and
// FindRegExpWithin with a budget of steps), the table object's settings (SetRegExpNoMove, GetRegExpNoMove,
// SetRegExpBackReference, SetRegExpTextKey), and AnalyseRegExpRow and
// FreeShortcuts for a compile.
//
// Recursion follows the pattern, never the text: lists, repetitions and the
// stepping back of repeats are loops, and the compiler bounds how deeply
// continuation tests and nesting can stack up. A search allocates nothing
// and changes nothing in the compiled pattern: all it writes is its
// RegExpState and its match record. Only a compile allocates here, through
// AnalyseRegExpRow: the shortcut forms it calls make their records (row.cpp,
// alt_runs.cpp).
#include <cstring>
#include <new>

#include "regexp_internal.h"

namespace tintrel {

namespace {

using Byte = unsigned char;

inline Byte At(const char* p) { return SubjectByte(p); }
inline int32_t Offset(const RegExpState* re, const char* p) { return SubjectOffset(re, p); }
inline bool IsWord(Byte c) { return InCharTable(WordSet, c); }

bool MatchCompound(RegExpState* re, const RegExpNode* node);
bool MatchList(RegExpState* re, const RegExpNode* node);
inline bool MatchNode(RegExpState* re, const RegExpNode* node);

// An operand is a single node (its next is null); only an alternative needs
// the list walk, for the way it skips the alternatives after it.
inline bool MatchOperand(RegExpState* re, const RegExpNode* x) {
  return x->kind == ReAlternative ? MatchList(re, x) : MatchNode(re, x);
}

// Whether the one character c satisfies a consuming element code.
inline bool TestChar(const RegExpState* re, int32_t code, Byte c) {
  switch (code) {
    case ReAnyChar: return true;
    case ReDigit: return c >= '0' && c <= '9';
    case ReNotDigit: return !(c >= '0' && c <= '9');
    case ReWordChar: return IsWord(c);
    case ReNotWordChar: return !IsWord(c);
    case ReSpace: return c == ' ' || c == '\t';
    case ReNotSpace: return c != ' ' && c != '\t';
    case ReUpper: return InCharTable(UpperSet, c);
    case ReLower: return InCharTable(LowerSet, c);
    default:
      if (re->prog->ignoreCase) return ReFoldTable[c] == ReFoldTable[code & 0xFF];
      return c == code;
  }
}

// Element test with advance set: consuming codes need P before the end.
inline bool TestElement(RegExpState* re, int32_t code) {
  const char* p = re->position;
  if (code < 256) {  // a plain character, the most common element
    if (p < re->subjectEnd && (re->prog->ignoreCase ? ReFoldTable[At(p)] == ReFoldTable[code & 0xFF] : At(p) == code)) {
      re->position = p + 1;
      return true;
    }
    return false;
  }
  switch (code) {
    case ReLineStart: return p == re->lineStart;
    case ReLineEnd: return p == re->subjectEnd;
    case ReWordStart:
      return p == re->subjectEnd ||
             (IsWord(At(p)) && (p == re->lineStart || !IsWord(At(p - 1))));
    case ReWordEnd:
      return p == re->subjectEnd ||
             (!IsWord(At(p)) && p > re->lineStart && IsWord(At(p - 1)));
    case ReNoWordBefore:
      return p == re->subjectEnd || p == re->lineStart || !IsWord(At(p - 1));
    case ReMarkStart: re->result->starts[0] = Offset(re, p); return true;
    case ReMarkEnd: re->result->ends[0] = Offset(re, p); return true;
    default:
      if (p < re->subjectEnd && TestChar(re, code, At(p))) {
        re->position = p + 1;
        return true;
      }
      return false;
  }
}

inline bool OneCharMatches(const RegExpState* re, const RegExpNode* x, Byte c) {
  if (x->kind == ReCharSet) return InCharTable(x->param.bitmap, c);
  if (x->kind == ReNotCharSet) return !InCharTable(x->param.bitmap, c);
  return TestChar(re, x->param.code, c);
}

// Enclosing nodes of node, up to the top-level list (depth 0).
inline int Depth(const RegExpNode* node) {
  int depth = 0;
  for (const RegExpNode* p = node->parent; p; p = p->parent) ++depth;
  return depth;
}

// Where the list of group node ended in the continuation test that set
// restMatched (see AcceptRest); such a group is less than kRegExpRestLevels deep.
inline const char* RestEnd(const RegExpState* re, const RegExpNode* node) {
  const int depth = Depth(node);
  return depth < kRegExpRestLevels ? re->restEnds[depth] : re->position;
}

// A group: its list, then its entry. Out of the way of MatchCompound's
// frame, since nearly every rule pattern has one.
inline bool MatchGroup(RegExpState* re, const RegExpNode* node) {
  const char* s = re->position;
  if (!MatchList(re, node->param.child)) {
    re->position = s;
    return false;
  }
  // When a repeat inside has matched all the rest, P is already at the end
  // of the whole match; the list ended where the repeat's test left it.
  const char* end = re->restMatched ? RestEnd(re, node) : re->position;
  RegExpMatch* m = re->result;
  const int g = node->low;
  if (g == 0) {
    // \m and \M win over the bounds of the whole match.
    if (m->starts[0] == -1) m->starts[0] = Offset(re, s);
    if (m->ends[0] == -1) m->ends[0] = Offset(re, end);
  } else if (g < 16) {  // groups past the fifteenth record nothing
    m->starts[g] = Offset(re, s);
    m->ends[g] = Offset(re, end);
  }
  return true;
}

// One node at P. Elements and sets, most of the visits, are decided here
// without the frame of MatchCompound. Every visit counts one step.
inline bool MatchNode(RegExpState* re, const RegExpNode* node) {
  if (re->stepsLeft <= 0) {  // out of steps: every node fails, and so does the attempt
    re->stepsLeft = -1;
    return false;
  }
  --re->stepsLeft;
  // Tests in order of how often the kinds come up (the kinds are too sparse
  // for a jump table to pay).
  const int32_t kind = node->kind;
  if (kind == ReSingle) return TestElement(re, node->param.code);
  if (kind == ReGroup) return MatchGroup(re, node);
  if (kind == ReCharSet || kind == ReNotCharSet) {
    const char* s = re->position;
    if (s < re->subjectEnd && OneCharMatches(re, node, At(s))) {
      re->position = s + 1;
      return true;
    }
    return false;
  }
  if (kind == ReEmpty) return true;
  return MatchCompound(re, node);
}

// Advances p over at most max characters (max below 0: no limit) that the
// one-character node x accepts; the kind is decided once, outside the loop.
const char* SpanOneChar(const RegExpState* re, const RegExpNode* x, const char* p, int max) {
  const char* end = re->subjectEnd;
  if (max >= 0 && end - p > max) end = p + max;
  const unsigned char* table = nullptr;
  bool inverted = false;
  int32_t code = 0;
  if (x->kind == ReSingle) {
    code = x->param.code;
    switch (code) {
      case ReAnyChar: return end;
      case ReWordChar: table = WordSet; break;
      case ReNotWordChar: table = WordSet; inverted = true; break;
      case ReDigit: table = DigitSet; break;
      case ReNotDigit: table = DigitSet; inverted = true; break;
      case ReUpper: table = UpperSet; break;
      case ReLower: table = LowerSet; break;
      default: break;
    }
  } else {
    table = x->param.bitmap;
    inverted = x->kind == ReNotCharSet;
  }
  if (table) {
    while (p < end && InCharTable(table, At(p)) != inverted) ++p;
  } else if (code < 256 && !re->prog->ignoreCase) {
    while (p < end && At(p) == code) ++p;
  } else {
    while (p < end && TestChar(re, code, At(p))) ++p;
  }
  return p;
}

// Runs shorter than this are cheaper to scan again than to remember.
constexpr ptrdiff_t kRunCacheLength = 32;

// Greedy repetition of x as often as it matches, or at most max times (max
// below 0: no limit, and then a repetition that consumes nothing ends the
// loop, since the next one would do the same). Returns the repetitions made.
int RepeatGreedy(RegExpState* re, const RegExpNode* x, int max) {
  if (IsOneCharNode(x)) {
    const char* from = re->position;
    // A run found before in the same text (see SetRegExpTextKey) that
    // holds from ends where it ended: every byte from there to its end is
    // one x takes, and the byte at its end is not.
    RegExpRun& run = re->runs[(reinterpret_cast<uintptr_t>(x) / sizeof(RegExpNode)) & 3];
    if (max < 0 && re->textKey != 0 && run.key == re->textKey && run.node == x && from >= run.from &&
        from <= run.end) {
      re->position = run.end;
    } else {
      re->position = SpanOneChar(re, x, from, max);
      // Only long runs are kept, so that the short ones of the rest of the
      // pattern do not push them out.
      if (max < 0 && re->textKey != 0 && re->position - from >= kRunCacheLength) {
        run = RegExpRun{re->textKey, x, from, re->position};
      }
    }
    return static_cast<int>(re->position - from);
  }
  int k = 0;
  while (max < 0 || k < max) {
    const char* before = re->position;
    if (!MatchOperand(re, x)) break;
    ++k;
    if (max < 0 && re->position == before) break;
  }
  return k;
}

// Whether only groups and alternatives enclose node, at most
// kRegExpRestLevels of them (see AcceptRest).
inline bool RestReplayable(const RegExpNode* node) {
  int depth = 0;
  for (const RegExpNode* p = node->parent; p; p = p->parent) {
    if ((p->kind != ReGroup && p->kind != ReAlternative) || ++depth > kRegExpRestLevels) return false;
  }
  return true;
}

// A list whose node has just matched with restMatched set: everything after
// it has matched. The top-level list ends that state.
inline void EndRestAtTopLevel(RegExpState* re, const RegExpNode* node) {
  if (!node->parent) re->restMatched = 0;
}

// Continuation test from node c: matches the nodes after c, then the nodes
// after each enclosing group or operator, outward to the top level. Further
// repetitions of an enclosing repeat are not tried. Moves P.
//
// On success it also leaves in restEnds, for each enclosing group it climbed
// out of, where that group's list ended (see AcceptRest), unless a repeat in
// one of the lists it matched has already matched all the rest and left
// those of the levels above it.
bool Continue(RegExpState* re, const RegExpNode* c) {
  const RegExpNode* from = c;
  const char* ends[kRegExpRestLevels];  // ends[i]: end of the list of the i-th node climbed to
  int climbed = 0;
  for (;;) {
    // Inside an alternative the rest begins after the last alternative.
    while (c->kind == ReAlternative && c->next) c = c->next;
    if (!MatchList(re, c->next)) return false;
    if (re->restMatched) break;  // a repeat in that list matched everything after it
    c = c->parent;
    if (!c) break;
    if (climbed < kRegExpRestLevels) ends[climbed] = re->position;
    ++climbed;
  }
  // Written last, after every nested test: the levels this walk climbed out
  // of on its own. Only a repeat at most kRegExpRestLevels deep reads them.
  const int depth = Depth(from);
  if (depth <= kRegExpRestLevels) {
    for (int i = 0; i < climbed; ++i) re->restEnds[depth - 1 - i] = ends[i];
  }
  return true;
}

// A repeat whose continuation test has just succeeded from q. The walk would
// now match the rest of the pattern again from q. When the program has no
// back-references and only groups and alternatives enclose the repeat, that
// second run repeats the first exactly (same nodes, same positions, same
// entries written), except that it also closes the enclosing groups: so it
// is skipped. The position stays where the test ended, restMatched tells
// the frames above that the rest has matched, and each enclosing group
// records its entry with the end its list had in the test (restEnds, by
// the group's depth). Inside a repeat or a look-around the walk goes on
// from q as usual, since that context may try the rest differently.
// This keeps a row of repeats linear instead of doubling the work with
// each one.
inline void AcceptRest(RegExpState* re, const RegExpNode* node, const char* q) {
  if (re->prog->noBackRefs && RestReplayable(node)) {
    re->restMatched = 1;
  } else {
    re->restMatched = 0;  // a nested repeat's shortcut is not taken here
    re->position = q;
  }
}

// Matches a sequence starting with node. An alternative whose operand matched
// skips the alternatives after it, the last one included.
// A run of alternatives (see MarkAlternatives) at a byte none of them can
// begin with: each alternative fails at its first character, so the run
// fails, and with it the list, having written nothing. The one test of the
// byte is one step. With no step left, false: the walk runs (and runs out).
inline bool RunMisses(RegExpState* re, const RegExpNode* node) {
  const int i = node->high - 1;
  const RegExpAltRuns* runs = re->prog->altRuns;
  const char* p = re->position;
  if (p < re->subjectEnd && runs->first[i].Has(At(p))) return false;
  if (re->stepsLeft < 1) return false;
  re->stepsLeft -= 1;
  return true;
}

bool MatchList(RegExpState* re, const RegExpNode* node) {
  for (; node; node = node->next) {
    if (node->kind == ReAlternative) {
      if (node->high > 0 && !re->prog->plainWalk && RunMisses(re, node)) return false;
      if (MatchOperand(re, node->param.child)) {
        if (re->restMatched) {
          EndRestAtTopLevel(re, node);
          return true;
        }
        while (node && node->kind == ReAlternative) node = node->next;
        if (!node) return true;  // the run ended its list
      }
      continue;
    }
    if (!MatchNode(re, node)) return false;
    if (re->restMatched) {
      EndRestAtTopLevel(re, node);
      return true;
    }
  }
  return true;
}

// The node the continuation test from c visits first, found by the same walk
// as Continue; null when that is not a plain node (the rest is empty, or
// begins with an alternative).
const RegExpNode* FirstOfRest(const RegExpNode* c) {
  for (;;) {
    while (c->kind == ReAlternative && c->next) c = c->next;
    if (c->next) return c->next->kind == ReAlternative ? nullptr : c->next;
    c = c->parent;
    if (!c) return nullptr;
  }
}

// True when node y, visited at q, surely fails without side effects: a
// one-character node refusing the byte at q (or the end), or a position test
// (^ $ \b \B \c) that fails at q. False when nothing is known.
inline bool CertainMiss(const RegExpState* re, const RegExpNode* y, const char* q) {
  if (y->kind == ReSingle) {
    const char* end = re->subjectEnd;
    const char* begin = re->lineStart;
    switch (y->param.code) {  // the tests of TestElement that neither move nor write
      case ReLineStart: return q != begin;
      case ReLineEnd: return q != end;
      case ReWordStart: return !(q == end || (IsWord(At(q)) && (q == begin || !IsWord(At(q - 1)))));
      case ReWordEnd: return !(q == end || (!IsWord(At(q)) && q > begin && IsWord(At(q - 1))));
      case ReNoWordBefore: return !(q == end || q == begin || !IsWord(At(q - 1)));
      default: break;
    }
  }
  if (!IsOneCharNode(y)) return false;
  return q >= re->subjectEnd || !OneCharMatches(re, y, At(q));
}

// The greedy give-back: a continuation test at q whose first node y surely
// fails there would fail having written nothing, at the cost of one step.
// StepBackOverMisses takes those steps without the tests: while q is above
// s, the repeat may still give back (spare > 0 more repetitions) and y
// misses at q, it counts the step and moves q back by one. It stops with
// steps left to take, so the first real test happens exactly as it would
// have. Returns the new q; spare goes down by the positions passed.
inline const char* StepBackOverMisses(RegExpState* re, const RegExpNode* y, const char* q, const char* s,
                                      int* spare) {
  if (!y) return q;
  while (q > s && *spare > 0 && re->stepsLeft > 0 && CertainMiss(re, y, q)) {
    --re->stepsLeft;
    --*spare;
    --q;
  }
  return q;
}

// The bytes a look-ahead's operand can take first, when that is simple to
// tell: the operand, through groups, is a list of one-character nodes that
// may repeat from zero ("\\s*") ending in one that must match ("\\("). Such a
// list fails at a byte outside the set before any group closes, so it writes
// nothing. False when the operand is anything else.
bool LookAheadLead(const RegExpState* re, const RegExpNode* y, ByteSet* set) {
  const RegExpNode* node = y->param.child;
  while (node && node->kind == ReGroup && !node->next) node = node->param.child;
  *set = ByteSet{};
  for (; node; node = node->next) {
    ByteSet own;
    const bool optional = node->kind == ReStar || node->kind == ReLazyStar || node->kind == ReOptional ||
                          node->kind == ReLazyOptional;
    const RegExpNode* element = optional ? node->param.child : node;
    if (!IsOneCharNode(element) || !ElementBytes(element, re->prog->ignoreCase != 0, &own)) return false;
    set->AddAll(own);
    if (!optional) return true;
  }
  return false;  // the operand may match empty
}

// Whether giving back can never help a greedy repeat of node whose rest
// begins with the look-ahead y: every place given back holds a byte the
// repeat's one-character operand took, and the look-ahead cannot begin with
// any of them ("[\\w$]*(\\s*\\()?=" on a run of identifier characters).
bool GiveBackFutile(const RegExpState* re, const RegExpNode* node, const RegExpNode* y) {
  const RegExpNode* x = node->param.child;
  ByteSet taken, lead;
  if (!IsOneCharNode(x) || !ElementBytes(x, re->prog->ignoreCase != 0, &taken)) return false;
  if (!LookAheadLead(re, y, &lead)) return false;
  for (size_t i = 0; i < sizeof taken.bits; ++i) {
    if (taken.bits[i] & lead.bits[i]) return false;
  }
  return true;
}

// Star and plus after their repetitions: test the rest at P, stepping back
// one character at a time, never below s. True once the rest matches there
// (P at that point); false when the stepping back ran out.
// On false, *lastSteps holds the steps of the last test, the one at s, or
// -1 when the giving back stopped before s.
bool SettleGreedy(RegExpState* re, const RegExpNode* node, const char* s, int32_t* lastSteps) {
  // Most repeats settle at their first test; the rest's first node is looked
  // up only once that has failed.
  const RegExpNode* y = nullptr;
  bool looked = false;
  int spare = 1 << 30;  // star and plus may give back down to s
  for (;;) {
    const char* q = StepBackOverMisses(re, y, re->position, s, &spare);
    re->position = q;
    const int32_t before = re->stepsLeft;
    if (Continue(re, node)) {
      AcceptRest(re, node, q);
      return true;
    }
    *lastSteps = before - re->stepsLeft;
    re->position = q;
    if (q <= s) return false;
    re->position = q - 1;
    if (!looked) {
      y = FirstOfRest(node);
      looked = true;
      if (y && y->kind == ReLookAhead && GiveBackFutile(re, node, y)) {
        re->position = s;
        *lastSteps = -1;  // no test at s
        return false;
      }
    }
  }
}

// ---- the compound nodes --------------------------------------------------
// One function per family of the nodes MatchNode does not handle itself.
// Each starts with P at s, the node's step already counted, and leaves P
// where the node's match ends (at s when it fails). They are inlined into
// MatchCompound, whose one frame is what each nesting of them costs; each
// case there passes its kind as a constant, so the family's own tests of the
// kind fold away.

// The first n repetitions of x, which a counted repeat must match; *k
// receives how many matched. False, with P back at s, when fewer did.
inline bool MatchMinimum(RegExpState* re, const RegExpNode* x, int n, const char* s, int* k) {
  *k = 0;
  while (*k < n && MatchOperand(re, x)) ++*k;
  if (*k < n) {
    re->position = s;
    return false;
  }
  return true;
}

// Star and plus once their repetitions are made: settle, and when no extent
// lets the rest match, the node matches nothing at s and the walk goes on
// from s with the rest, which is the very test that has just failed at s.
// When the program has no back-references and the node stands in the
// top-level list, that walk fails again in the same visits (the same nodes
// at the same positions, the same entries written, and no enclosing group
// to record an entry or alternative to try instead), and so does the
// attempt: so the node fails, and the steps of that walk are taken without
// it. With fewer steps left than it needs, the walk runs as before (it
// would run out of steps partway).
inline bool SettleOrFail(RegExpState* re, const RegExpNode* node, const char* s) {
  int32_t lastSteps = 0;
  if (SettleGreedy(re, node, s, &lastSteps)) return true;
  re->position = s;
  if (!node->parent && lastSteps >= 0 && re->prog->noBackRefs && !re->prog->plainWalk && re->stepsLeft >= lastSteps) {
    re->stepsLeft -= lastSteps;
    return false;
  }
  return true;
}

// X*, X+ and X?: as many repetitions as match, then give back.
[[gnu::always_inline]] inline bool MatchGreedy(RegExpState* re, const RegExpNode* node, const char* s, int32_t kind) {
  const RegExpNode* x = node->param.child;
  switch (kind) {
    case ReStar:
      RepeatGreedy(re, x, -1);
      return SettleOrFail(re, node, s);
    case RePlus:
      if (!MatchOperand(re, x)) return false;
      if (re->position != s) RepeatGreedy(re, x, -1);
      return SettleOrFail(re, node, s);
    default:  // ReOptional
      MatchOperand(re, x);
      return true;
  }
}

// X*?, X+? and X??: the rest first, one more repetition at a time.
[[gnu::always_inline]] inline bool MatchLazy(RegExpState* re, const RegExpNode* node, const char* s, int32_t kind) {
  const RegExpNode* x = node->param.child;
  if (kind == ReLazyOptional) {
    if (Continue(re, node)) {
      AcceptRest(re, node, s);
      return true;
    }
    re->position = s;
    return MatchOperand(re, x);
  }
  if (kind == ReLazyPlus && !MatchOperand(re, x)) return false;
  for (;;) {
    const char* q = re->position;
    if (Continue(re, node)) {
      AcceptRest(re, node, q);
      return true;
    }
    re->position = q;
    // X failing ends the node here; so does X matching nothing, which
    // would only repeat this round.
    if (!MatchOperand(re, x) || re->position == q) {
      re->position = q;
      return true;
    }
  }
}

// One more repetition of x for an open repeat: false when x fails; else
// *k counts it and *empty tells whether it consumed nothing.
inline bool MatchRepetition(RegExpState* re, const RegExpNode* x, int* k, bool* empty) {
  const char* before = re->position;
  if (!MatchOperand(re, x)) return false;
  ++*k;
  *empty = re->position == before;
  return true;
}

// X{n,}: as many repetitions as match, at least n, then give back.
inline bool MatchRepeatFrom(RegExpState* re, const RegExpNode* node, const char* s) {
  const RegExpNode* x = node->param.child;
  const int n = node->low;
  int k = 0;
  bool empty = false;
  while (MatchRepetition(re, x, &k, &empty)) {
    if (empty) {  // the remaining minimum would match the same
      if (k < n) k = n;
      break;
    }
    if (IsOneCharNode(x)) {
      k += RepeatGreedy(re, x, -1);
      break;
    }
  }
  if (k < n) {
    re->position = s;
    return false;
  }
  const RegExpNode* y = nullptr;  // looked up after the first failed test
  for (;;) {
    // A miss at q passes on only while k - 1 stays at least n.
    int spare = k - n;
    const char* q = StepBackOverMisses(re, y, re->position, s, &spare);
    k = n + spare;
    re->position = q;
    --k;
    if (Continue(re, node)) {
      AcceptRest(re, node, q);
      return true;
    }
    if (q <= s) {
      re->position = s;
      return true;
    }
    re->position = q - 1;
    if (k < n) {
      re->position = s;
      return false;
    }
    if (!y) y = FirstOfRest(node);
  }
}

// X{n,m}: n repetitions, as many more as match up to m, then give back.
inline bool MatchRepeatRange(RegExpState* re, const RegExpNode* node, const char* s) {
  const RegExpNode* x = node->param.child;
  const int n = node->low, m = node->high;
  int k;
  if (!MatchMinimum(re, x, n, s, &k)) return false;
  if (k < m) k += RepeatGreedy(re, x, m - k);
  const RegExpNode* y = nullptr;  // as for the open repeat
  for (;;) {
    int spare = k - n;
    const char* q = StepBackOverMisses(re, y, re->position, s, &spare);
    k = n + spare;
    re->position = q;
    if (Continue(re, node)) {
      AcceptRest(re, node, q);
      return true;
    }
    --k;
    // Never step back before s: with operands that match the empty
    // string the count can outrun the characters consumed.
    if (q <= s || k < n) {
      re->position = s;
      return false;
    }
    re->position = q - 1;
    if (!y) y = FirstOfRest(node);
  }
}

// X{n,}?: n repetitions, then the rest first, one more at a time.
inline bool MatchLazyRepeatFrom(RegExpState* re, const RegExpNode* node, const char* s) {
  const RegExpNode* x = node->param.child;
  const int n = node->low;
  int k = 0;
  bool empty = false;
  while (MatchRepetition(re, x, &k, &empty)) {
    if (empty && k < n) k = n;  // the remaining minimum would match the same
    if (k < n) continue;
    const char* q = re->position;
    if (Continue(re, node)) {  // k >= n here
      AcceptRest(re, node, q);
      return true;
    }
    re->position = q;
    if (empty) break;  // another empty round would test the same again
  }
  if (k >= n) return true;
  re->position = s;
  return false;
}

// X{n,m}?: n repetitions, then the rest first, one more at a time up to m.
inline bool MatchLazyRepeatRange(RegExpState* re, const RegExpNode* node, const char* s) {
  const RegExpNode* x = node->param.child;
  const int n = node->low, m = node->high;
  int k;
  if (!MatchMinimum(re, x, n, s, &k)) return false;
  for (;;) {
    const char* q = re->position;
    if (Continue(re, node)) {
      AcceptRest(re, node, q);
      return true;
    }
    ++k;
    re->position = q;
    if (!MatchOperand(re, x) || k > m) {
      re->position = s;
      return false;
    }
  }
}

// The counted repeats X{n,}, X{n,m} and their lazy forms.
[[gnu::always_inline]] inline bool MatchCounted(RegExpState* re, const RegExpNode* node, const char* s, int32_t kind) {
  switch (kind) {
    case ReRepeatFrom: return MatchRepeatFrom(re, node, s);
    case ReRepeatRange: return MatchRepeatRange(re, node, s);
    case ReLazyRepeatFrom: return MatchLazyRepeatFrom(re, node, s);
    default: return MatchLazyRepeatRange(re, node, s);  // ReLazyRepeatRange
  }
}

// X?=, X?!, X?#N and X?~N: X tested where it stands (or N characters
// back), P left at s.
[[gnu::always_inline]] inline bool MatchLookAround(RegExpState* re, const RegExpNode* node, const char* s, int32_t kind) {
  const RegExpNode* x = node->param.child;
  const bool positive = kind == ReLookAhead || kind == ReLookBehind;
  if (kind == ReLookBehind || kind == ReNotLookBehind) {
    if (s - re->lineStart < node->low) return !positive;
    re->position = s - node->low;
  }
  const bool ok = MatchOperand(re, x);
  re->position = s;
  return ok == positive;
}

// A back-reference compare of len characters costs a step per character
// (the visit counted one); false, out of steps, when they are not left.
inline bool TakeCompareSteps(RegExpState* re, int len) {
  if (re->stepsLeft < len - 1) {
    re->stepsLeft = -1;
    return false;
  }
  re->stepsLeft -= len - 1;
  return true;
}

// \N (this match's entry N) and \yN (entry N of the back-reference record,
// in its text): the same characters again at P.
[[gnu::always_inline]] inline bool MatchBackRef(RegExpState* re, const RegExpNode* node, const char* s, int32_t kind) {
  const int i = node->param.code;
  if (kind == ReBackRef) {
    const RegExpMatch* m = re->result;
    const int from = m->starts[i], to = m->ends[i];
    if (from < 0 || to < 0) return false;
    if (from >= to) return true;
    const int len = to - from;
    if (to > re->subjectEnd - re->lineStart || re->subjectEnd - s < len) return false;
    if (!TakeCompareSteps(re, len)) return false;
    if (std::memcmp(re->lineStart + from, s, static_cast<size_t>(len)) != 0) return false;
    re->position = s + len;
    return true;
  }
  const RegExpMatch* m = re->backRefResult;
  if (!re->backRefText || !m) return false;
  const int from = m->starts[i], to = m->ends[i];
  if (from >= to) return true;
  // Only one side set, or an offset before the text: nothing to compare.
  if (from < 0) return false;
  const int len = to - from;
  if (re->subjectEnd - s < len) return false;
  if (!TakeCompareSteps(re, len)) return false;
  if (std::memcmp(re->backRefText + from, s, static_cast<size_t>(len)) != 0) return false;
  re->position = s + len;
  return true;
}

// The nodes MatchNode does not handle itself: repeats, look-arounds
// and back-references. Its step has been counted by MatchNode.
[[gnu::noinline]] bool MatchCompound(RegExpState* re, const RegExpNode* node) {
  const char* s = re->position;
  switch (node->kind) {
    case ReStar: return MatchGreedy(re, node, s, ReStar);
    case RePlus: return MatchGreedy(re, node, s, RePlus);
    case ReOptional: return MatchGreedy(re, node, s, ReOptional);
    case ReLazyStar: return MatchLazy(re, node, s, ReLazyStar);
    case ReLazyPlus: return MatchLazy(re, node, s, ReLazyPlus);
    case ReLazyOptional: return MatchLazy(re, node, s, ReLazyOptional);
    case ReRepeatFrom: return MatchCounted(re, node, s, ReRepeatFrom);
    case ReRepeatRange: return MatchCounted(re, node, s, ReRepeatRange);
    case ReLazyRepeatFrom: return MatchCounted(re, node, s, ReLazyRepeatFrom);
    case ReLazyRepeatRange: return MatchCounted(re, node, s, ReLazyRepeatRange);
    case ReLookAhead: return MatchLookAround(re, node, s, ReLookAhead);
    case ReNotLookAhead: return MatchLookAround(re, node, s, ReNotLookAhead);
    case ReLookBehind: return MatchLookAround(re, node, s, ReLookBehind);
    case ReNotLookBehind: return MatchLookAround(re, node, s, ReNotLookBehind);
    case ReBackRef: return MatchBackRef(re, node, s, ReBackRef);
    case ReForeignBackRef: return MatchBackRef(re, node, s, ReForeignBackRef);
  }
  return false;
}

// The pre-check of an anchored search: the start must fit the first element.
inline bool PreCheck(int32_t hint, bool ignoreCase, const char* p, const char* begin,
                     const char* end) {
  if (hint == ReLineStart) return p == begin;
  if (p >= end) return false;
  const Byte c = At(p);
  if (hint == ReWordStart) return IsWord(c) && (p == begin || !IsWord(At(p - 1)));
  if (ignoreCase) return ReFoldTable[c] == ReFoldTable[hint];
  return c == hint;
}

// One attempt at start: the root group, recorded as entry 0 unless \m or \M
// already set its sides.
inline bool Attempt(RegExpState* re, const char* start) {
  re->position = start;
  // A run out of steps may have let a repeat settle on too little; it fails.
  if (!MatchList(re, re->prog->program->param.child) || re->stepsLeft < 0) return false;
  RegExpMatch* m = re->result;
  if (m->starts[0] == -1) m->starts[0] = Offset(re, start);
  if (m->ends[0] == -1) m->ends[0] = Offset(re, re->position);
  return true;
}

// A row attempt costs one step, as a visit of its root would.
inline bool TryAt(RegExpState* re, const char* start) {
  if (re->prog->rowLength > 0) return --re->stepsLeft >= 0 && RowAttempt(re, start);
  if (re->prog->lineEndForm) return LineEndAttempt(re, start);
  return Attempt(re, start);
}

// The search after the pre-check, with at most limit steps, anchored at
// start when noMove is set; the matcher fields are set.
int Search(RegExpState* re, const char* start, int32_t limit, int noMove) {
  RegExpMatch* m = re->result;
  std::memset(m->starts, 0xFF, sizeof m->starts);
  std::memset(m->ends, 0xFF, sizeof m->ends);
  m->count = re->prog->subMatchCount;
  const char* end = re->subjectEnd;
  if (start > end) return 1;
  re->stepsLeft = limit;
  re->restMatched = 0;
  if (noMove) return TryAt(re, start) ? 1 : 0;
  // Positions that cannot begin a match are skipped without an attempt, when
  // no attempt there could have written an entry either.
  const bool skip = re->prog->facts.startSetKnown && re->prog->facts.quietFailures;
  const int32_t hint = re->prog->firstHint;
  const bool findHint = skip && hint > 0 && hint < 256 && !re->prog->ignoreCase;
  if (re->prog->lineEndForm && !skip) return LineEndSearch(re, start);
  for (;;) {
    if (findHint) {
      start = static_cast<const char*>(std::memchr(start, hint, static_cast<size_t>(end - start)));
      if (!start) return 0;
    } else if (skip) {
      while (start < end && !re->prog->facts.startSet.Has(At(start))) ++start;
      if (start == end) return 0;
    }
    if (TryAt(re, start)) return 1;
    if (re->stepsLeft < 0 || ++start > end) return 0;
  }
}

}  // namespace

// The shortcut forms of a fresh program, each from its own file: the row
// (row.cpp), the runs of alternatives (alt_runs.cpp), the line end
// (line_end.cpp).
void AnalyseRegExpRow(RegExpProgram* re) {
  FreeShortcuts(re);
  AnalyseRow(re);
  AnalyseAltRuns(re);
  AnalyseLineEnd(re);
}

void FreeShortcuts(RegExpProgram* re) {
  delete re->row;
  re->row = nullptr;
  re->rowLength = 0;
  delete re->altRuns;
  re->altRuns = nullptr;
  re->altRunCount = 0;
}

int SetRegExpNoMove(RegExp* re, int flag) {
  if (!re) return 0;
  re->noMove = flag;
  return 1;
}

int GetRegExpNoMove(const RegExp* re) { return re ? re->noMove : 0; }

void SetRegExpTextKey(RegExp* re, uint64_t key) {
  if (re) re->state.textKey = key;
}

int SetRegExpBackReference(RegExp* re, const char* text, MatchResult* match) {
  if (!re) return 0;
  re->backRefText = text;
  re->backRefResult = match;
  return 1;
}

namespace {

// A search of prog in state from start once its arguments are checked, with
// the steps of budget (null: a search's own bound). Anchored at start when
// noMove is set; then a start that the first element rules out is decided
// before anything is written (the common path of the highlighter).
inline int SearchChecked(const RegExpProgram* prog, RegExpState* state, const char* start,
                         const char* lineBegin, const char* lineEnd, RegExpMatch* match, int noMove,
                         int64_t* budget) {
  if (noMove && prog->firstHint && !PreCheck(prog->firstHint, prog->ignoreCase, start, lineBegin, lineEnd))
    return 0;
  int32_t limit = kRegExpMaxSteps;
  if (budget) {
    if (*budget <= 0) return 0;
    if (*budget < limit) limit = static_cast<int32_t>(*budget);
  }
  state->prog = prog;
  state->subjectEnd = lineEnd;
  state->lineStart = lineBegin;
  state->result = match;
  const int found = Search(state, start, limit, noMove);
  if (budget) *budget -= state->stepsLeft < 0 ? limit : limit - state->stepsLeft;
  return found;
}

inline bool ArgumentsHold(const char* start, const char* lineBegin, const char* lineEnd) {
  // A text that runs backwards, or a start before it, has nothing to match.
  return start && lineBegin && lineEnd && lineEnd >= lineBegin && start >= lineBegin;
}

// For a forward search from start (at most lineEnd) with a known start set:
// where its first attempt may be made, or null for a certain miss. Out of
// line, so that the anchored searches pay nothing for it.
[[gnu::noinline]] const char* FirstChance(const RegExpProgram* prog, const char* start, const char* lineEnd) {
  const RegExpFacts& facts = prog->facts;
  const char* p = start;
  if (facts.startByte >= 0) {
    p = static_cast<const char*>(std::memchr(p, facts.startByte, static_cast<size_t>(lineEnd - p)));
    if (!p) return nullptr;
  } else {
    while (p < lineEnd && !facts.startSet.Has(At(p))) ++p;
    if (p == lineEnd) return nullptr;
  }
  // Attempts before p would fail having written nothing: the search may
  // begin there, as its own loop would.
  return facts.quietFailures ? p : start;
}

// The forward search of SearchRegExp and FindRegExpWithin on a usable re.
inline int FindChecked(const RegExp* re, RegExpState* state, const char* start, const char* lineBegin,
                       const char* lineEnd, RegExpMatch* match, int64_t* budget) {
  if (!ArgumentsHold(start, lineBegin, lineEnd)) return 0;
  if (!re->noMove && re->facts.startSetKnown && start <= lineEnd) {
    start = FirstChance(re, start, lineEnd);
    if (!start) return 0;  // match untouched, no steps taken
  }
  return SearchChecked(re, state, start, lineBegin, lineEnd, match, re->noMove, budget);
}

// The table object's searches: its own state, its back-reference record read
// as it is now, and the entries handed back in the record of 16-bit offsets
// when the search wrote any (a search rejected before it ran leaves match
// as it was). Offsets past 32767 do not fit that record; they wrap.
class TableSearch {
 public:
  explicit TableSearch(RegExp* re) : re_(re) {
    wide_.count = -1;
    RegExpState& state = re->state;
    state.backRefText = re->backRefText;
    state.backRefResult = nullptr;
    if (re->backRefResult) {
      for (int i = 0; i < 16; ++i) {
        backRef_.starts[i] = re->backRefResult->starts[i];
        backRef_.ends[i] = re->backRefResult->ends[i];
      }
      backRef_.count = re->backRefResult->count;
      state.backRefResult = &backRef_;
    }
  }
  RegExpState* State() { return &re_->state; }
  RegExpMatch* Wide() { return &wide_; }
  // The answer, with the entries copied into match (when given).
  int Answer(int found, MatchResult* match) {
    if (wide_.count != -1 && match) {
      for (int i = 0; i < 16; ++i) {
        match->starts[i] = static_cast<short>(wide_.starts[i]);
        match->ends[i] = static_cast<short>(wide_.ends[i]);
      }
      match->count = wide_.count;
    }
    return found;
  }

 private:
  RegExp* re_;
  RegExpMatch wide_;
  RegExpMatch backRef_;
};

}  // namespace

int MatchRegExp(RegExp* re, const char* text, MatchResult* match) {
  if (!re || !text || !Usable(re)) return 0;
  re->state.textKey = 0;  // a text of the caller's: nothing is known of it
  TableSearch search(re);
  const char* end = text + std::strlen(text);
  return search.Answer(SearchChecked(re, search.State(), text, text, end, search.Wide(), re->noMove, nullptr), match);
}

int ParseRegExp(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                MatchResult* match, int noMove) {
  return ParseRegExpWithin(re, start, lineBegin, lineEnd, match, noMove, nullptr);
}

int ParseRegExpWithin(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                      MatchResult* match, int noMove, int64_t* budget) {
  if (!re) return 0;
  re->state.textKey = 0;  // only FindRegExpWithin searches a keyed text
  if (noMove != -1) re->noMove = noMove;
  else noMove = re->noMove;
  if (!Usable(re) || !ArgumentsHold(start, lineBegin, lineEnd)) return 0;
  TableSearch search(re);
  return search.Answer(SearchChecked(re, search.State(), start, lineBegin, lineEnd, search.Wide(), noMove, budget),
                       match);
}

int FindRegExp(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
               MatchResult* match) {
  if (re) re->state.textKey = 0;
  return FindRegExpWithin(re, start, lineBegin, lineEnd, match, nullptr);
}

int FindRegExpWithin(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                     MatchResult* match, int64_t* budget) {
  if (!re || !Usable(re)) return 0;
  TableSearch search(re);
  return search.Answer(FindChecked(re, search.State(), start, lineBegin, lineEnd, search.Wide(), budget), match);
}

int SearchRegExp(const RegExp* re, RegExpState* state, const char* start, const char* lineBegin,
                 const char* lineEnd, RegExpMatch* match, int64_t* budget) {
  if (!re || !state || !match || !Usable(re)) return 0;
  return FindChecked(re, state, start, lineBegin, lineEnd, match, budget);
}

}  // namespace tintrel
