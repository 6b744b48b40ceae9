// regexp_internal.h: the pattern engine's own records, shared by its compiler,
// matcher and analyses: the node kinds and element codes, the program tree
// (RegExpProgram), the table's RegExp object (a program with a search state
// of its own), the character tables. Only library/regexp (and the pattern
// engine's own tests) may include it; the rest of the library asks regexp.h,
// chiefly for the RegExpFacts.
#pragma once

#ifndef TINTREL_REGEXP_INTERNALS
#error "regexp_internal.h belongs to library/regexp; include regexp.h"
#endif

#include <atomic>
#include <cstdint>

#include "regexp.h"

namespace tintrel {

// ---- node kinds and element codes ------------------------------------------

// Kind of a RegExpNode. Operator kinds lie strictly between 0x1000 and 0x2000
// and take the node before them as their operand; the others are elements.
enum RegExpKind : int32_t {
  ReStar = 0x1001,            // X*
  RePlus = 0x1002,            // X+
  ReOptional = 0x1003,        // X?
  ReLazyStar = 0x1004,        // X*?
  ReLazyPlus = 0x1005,        // X+?
  ReLazyOptional = 0x1006,    // X??
  ReRepeatFrom = 0x1007,      // X{n,}
  ReRepeatRange = 0x1008,     // X{n,m}, X{n}
  ReLazyRepeatFrom = 0x1009,  // X{n,}?
  ReLazyRepeatRange = 0x100a, // X{n,m}?, X{n}?
  ReAlternative = 0x100b,     // X|Y: Y is the node after the operator
  ReLookBehind = 0x1100,      // X?#N
  ReNotLookBehind = 0x1200,   // X?~N
  ReLookAhead = 0x1300,       // X?=
  ReNotLookAhead = 0x1400,    // X?!
  ReEmpty = 0x2001,           // matches the empty string
  ReSingle = 0x2002,          // one character or element code
  ReCharSet = 0x2003,         // [...]
  ReNotCharSet = 0x2004,      // [^...]
  ReGroup = 0x2005,           // (...)
  ReForeignBackRef = 0x2100,  // \yN
  ReBackRef = 0x2200,         // \N
};

// Element codes: the param of a ReSingle that is not a plain character.
enum RegExpElement : int32_t {
  ReAnyChar = 0x4000,      // .
  ReLineStart = 0x4001,    // ^
  ReLineEnd = 0x4002,      // $
  ReDigit = 0x4003,        // \d
  ReNotDigit = 0x4004,     // \D
  ReWordChar = 0x4005,     // \w
  ReNotWordChar = 0x4006,  // \W
  ReSpace = 0x4007,        // \s
  ReNotSpace = 0x4008,     // \S
  ReUpper = 0x4009,        // \u
  ReLower = 0x400a,        // \l
  ReWordStart = 0x400b,    // \b
  ReWordEnd = 0x400c,      // \B
  ReNoWordBefore = 0x400d, // \c
  ReMarkStart = 0x400e,    // \m
  ReMarkEnd = 0x400f,      // \M
};

constexpr bool IsRegExpOperator(int32_t kind) { return kind > 0x1000 && kind < 0x2000; }

// ---- character tables ------------------------------------------------------

// 256-bit tables laid out for code page 866 (RegExpWordChars is in regexp.h).
extern const ByteSet RegExpUpperChars;
extern const ByteSet RegExpLowerChars;
extern const ByteSet RegExpDigitChars;

// The same tables as raw bitmaps, the form of a set node's bitmap.
inline constexpr const unsigned char* UpperSet = RegExpUpperChars.bits;
inline constexpr const unsigned char* LowerSet = RegExpLowerChars.bits;
inline constexpr const unsigned char* WordSet = RegExpWordChars.bits;
inline constexpr const unsigned char* DigitSet = RegExpDigitChars.bits;

inline bool InCharTable(const unsigned char* table, unsigned char c) { return HasBit(table, c); }

// Case folding of the "i" flag: codes of UpperSet move up by 0x20 (mod 256).
extern const unsigned char ReFoldTable[256];

// ---- records ---------------------------------------------------------------

// One node of a compiled program. A list is a chain through next whose nodes
// share one parent; a node owns what param points to (operand, child list or
// bitmap) and, through next, the rest of its list. The small fields come
// first and share eight bytes: a node takes 32 (a program has dozens).
struct RegExpNode {
  int32_t kind;       // RegExpKind
  int16_t low;        // group number; repeat minimum; look-behind length
  int16_t high;       // repeat maximum, -1 for none
  union {
    int32_t code;              // ReSingle: character 0-255 or element code; back-references: N
    unsigned char* bitmap;     // ReCharSet, ReNotCharSet: owned 32-byte bitmap
    RegExpNode* child;         // ReGroup: first child; operators: the operand
  } param;
  RegExpNode* parent; // the group or operator owning this node's list; null at top level
  RegExpNode* next;   // next node of the same list; null at the end and for operands
};

// A program that is a row of one-character nodes (see AnalyseRegExpRow). Kept
// apart from RegExp, which most patterns use without one: a base holds a
// thousand patterns or more, and each byte of them is touched at load.
struct RegExpRow {
  const RegExpNode* nodes[8]; // the one-character nodes, in order
  ByteSet sets[8];            // the bytes nodes[i] accepts (under the pattern's case folding)
  uint32_t optional;          // bit i: nodes[i] stands under "?" and is taken only when it matches
  int32_t groupCount;         // groups of the row
  int16_t groups[15][3];      // each group: number, index of its first node, index past its last
};

// The runs of alternatives that fail together (see MarkAlternatives).
struct RegExpAltRuns {
  ByteSet first[4];           // the bytes some alternative of run i can begin with
};

// A compiled pattern: the program tree, what the compile found out about it
// and the records of the matcher's shortcuts. Written only by a compile (and
// by the pattern engine's own tests, which switch shortcuts off); a search
// reads it and keeps its own state in a RegExpState.
struct RegExpProgram {
  RegExpNode* program;        // root ReGroup (number 0); null before the first compile
  int32_t ignoreCase;         // flag "i" of the last compiled pattern
  int32_t extended;           // flag "x" of the last compiled pattern
  int32_t firstHint;          // character, ReLineStart, ReWordStart, or 0 for none
  int32_t subMatchCount;      // entries the pattern defines: 1 + groups, at most 16
  RegExpFacts facts;          // what the compile found out (AnalyseRegExp)
  int32_t noBackRefs;         // 1: the rest after a repeat may be taken as matched once
                              //   (set from facts: no \N, matching is a function of position)
  int32_t rowLength;          // >0: the program is a row of this many one-character nodes, inside
                              //   groups only, laid out in *row
  RegExpRow* row;             // owned; with rowLength > 0, else null
  int32_t plainWalk;          // test hook: 1 walks again what a shortcut would count instead (see SettleOrFail)
  int32_t lineEndForm;        // 1: the program is "$", alone or after one look-behind of one character
  const RegExpNode* lineEndLook; // lineEndForm: that look-behind, or null for "$" alone
  ByteSet lineEndLookSet;     // lineEndLook: the bytes its operand accepts
  // Runs of alternatives that fail together, known from the byte at P (see
  // MarkAlternatives): the first ReAlternative of run i has high = i + 1.
  int32_t altRunCount;
  RegExpAltRuns* altRuns;     // owned; with altRunCount > 0, else null
};

// The object of the expression table: a compiled pattern and a search state
// of its own, with the table's settings (no-move flag, back-reference).
// Invariant: invalid is 0 only while program holds a complete compiled
// pattern, and then facts describe it. A pattern of NewRegExpOnFirstUse is
// pending until its first use compiles it; that compile runs once, under
// the engine's lock, and pending (read without it) tells when it is done.
struct RegExp : RegExpProgram {
  MatchResult* backRefResult; // entries for \yN, from SetRegExpBackReference; may be null
  const char* backRefText;    // text for \yN, from SetRegExpBackReference; may be null
  int32_t noMove;             // nonzero: a search tries only its start position
  int32_t invalid;            // 1 while there is no usable program
  RegExpState state;          // the state of the table's searches on this object
  char* pendingPattern;       // owned; NewRegExpOnFirstUse's text until it compiles, else null
  std::atomic<bool> pending;  // pendingPattern is still to be compiled
};

// Repeats nested deeper than this among groups always have the rest of the
// pattern walked again after their continuation test.
constexpr int kRegExpRestLevels = 8;

// Compile bounds: deeper nesting, or a pattern whose repeats and nesting
// together could recurse deeper than the matcher allows, does not compile.
constexpr int kRegExpMaxNesting = 40;   // groups and operators inside each other
constexpr int kRegExpMaxWeight = 600;   // (repeats + 1) * (nesting + 1)
// Backtracking can take time polynomial in the text with a degree that grows
// with the repeats of the pattern; a search that visits more nodes than this
// gives up and reports no match, so that no pattern can stall a caller. A
// step is a node visit, or one character of a back-reference compare.
constexpr int32_t kRegExpMaxSteps = 1 << 25;

// ---- shared steps ----------------------------------------------------------

// The first element of the program, reached from the root through the
// openings of groups (first child) and of "+" (operand); null when there is
// none (facts.cpp).
const RegExpNode* LeadNode(const RegExpNode* root);

// A node that always consumes exactly one character.
inline bool IsOneCharNode(const RegExpNode* node) {
  if (node->kind == ReCharSet || node->kind == ReNotCharSet) return true;
  if (node->kind != ReSingle) return false;
  const int32_t code = node->param.code;
  return code < 256 || code == ReAnyChar || (code >= ReDigit && code <= ReLower);
}

// The bytes a consuming single element (a character, a class such as \d, a
// set) accepts, into set; false, set empty, for anything else (zero-width
// elements, groups, operators, back-references) (facts.cpp).
bool ElementBytes(const RegExpNode* node, bool ignoreCase, ByteSet* set);

// Fills re->facts, re->firstHint and re->noBackRefs for a freshly compiled
// program, and the matcher's row (facts.cpp).
void AnalyseRegExp(RegExpProgram* re);

// Compiles the text NewRegExpOnFirstUse left, once for all threads: true
// once the program is usable. The text goes unless the compile ran out of
// memory, so a text that does not compile is tried once, and one short of
// memory again at the next use (compile.cpp). The first use of a pattern
// pays for its compile; the others find it done.
bool CompilePending(const RegExp* re);
// Makes a pending pattern usable when it can be; false when re stays invalid.
inline bool Usable(const RegExp* re) {
  if (re->pending.load(std::memory_order_acquire)) return CompilePending(re);
  return !re->invalid;
}

// ---- the matcher's shortcut forms ----------------------------------------
// Each form of program the matcher attempts without the walk has a file of
// its own: row.cpp, line_end.cpp, alt_runs.cpp. Each gives the same answers
// and entries as the walk it stands for, and counts steps of its own work,
// never more than the walk's (the contract in regexp.h).

// The byte at p, and p as an offset into the searched text.
inline unsigned char SubjectByte(const char* p) { return static_cast<unsigned char>(*p); }
inline int32_t SubjectOffset(const RegExpState* re, const char* p) {
  return static_cast<int32_t>(p - re->lineStart);
}
// One step of a visit, as the walk takes it: false, out of steps, when none
// is left.
inline bool TakeStep(RegExpState* re) {
  if (re->stepsLeft <= 0) {
    re->stepsLeft = -1;
    return false;
  }
  --re->stepsLeft;
  return true;
}

// row.cpp: gives re a row record and rowLength when its program is a row of
// one-character nodes inside groups; an attempt of such a program at start.
void AnalyseRow(RegExpProgram* re);
bool RowAttempt(RegExpState* re, const char* start);
// line_end.cpp: the line-end form ("$", alone or after a look-behind of one
// character); an attempt of it, and its whole forward search from start.
void AnalyseLineEnd(RegExpProgram* re);
bool LineEndAttempt(RegExpState* re, const char* start);
int LineEndSearch(RegExpState* re, const char* start);
// alt_runs.cpp: the runs of alternatives that fail together, marked in the
// program and recorded in re->altRuns (read by the walk's RunMisses).
void AnalyseAltRuns(RegExpProgram* re);

// Gives re a row record and rowLength when the freshly compiled program is
// a row of one-character nodes inside groups (rowLength 0, no record,
// otherwise); likewise the line-end form and the runs of alternatives
// (match.cpp).
void AnalyseRegExpRow(RegExpProgram* re);
// Frees the row and run records of AnalyseRegExpRow; the walk does their work.
void FreeShortcuts(RegExpProgram* re);

// 1 and bitmap filled with facts.startSet when the start set is known; 0
// otherwise (the object is invalid, the pattern may match the empty string,
// starts with a back-reference, ...).
int GetRegExpStartSet(const RegExp* re, unsigned char bitmap[32]);

}  // namespace tintrel
