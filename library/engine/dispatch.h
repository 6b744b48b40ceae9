// dispatch.h: the per-scheme tables that keep the column loop cheap (which
// rules can start at a byte, where nothing can begin, which keyword tables
// a byte can begin an entry of), the signature the scan paints, and the
// operations around them: dispatch.cpp and the scheme switch of parser.cpp.
// The line tests of the rules are in filters.h, the keyword index in
// keywords.h. Not part of the library's interface.
#pragma once

#include <cstdint>

#include "base.h"
#include "regexp.h"

namespace tintrel {

struct KeywordIndex;
struct ParseContext;
struct RuleFilter;

// ---- dispatch tables (dispatch.cpp) ---------------------------------------

// Where a column lies, for the dispatch masks: a start pattern anchored at
// the line's beginning can match only at column 0, one that begins at a word
// start only where no word character precedes.
enum ColumnClass { AtLineStart = 0, AfterWordChar = 1, AfterOtherChar = 2 };
constexpr int kLineStartKind = 4;  // the kind of column 0 in SchemeDispatch::quiet

// Words of a keyword table mask: one bit for each table a scheme can have
// (a case-insensitive and a case-sensitive one per set).
constexpr int kKeywordTableWords = (2 * kMaxKeywordSets + 63) / 64;

// The rules of one scheme in walk order with, for every column class and
// byte, the set of them whose start pattern can begin a match there; and its
// keyword tables in search order, with their first bytes.
struct SchemeDispatch {
  Scheme* scheme;          // the scheme these tables describe
  Rule** rules;            // the rules the walk tries, in walk order (no switch rules)
  int ruleCount;           // entries of rules
  int words;               // 64-bit words per byte in masks
  uint64_t* masks;         // 3 * 256 * words bits: bit i of (class, byte) = rules[i] may start there
  uint8_t anyRule[3][256]; // per class, 1 for the bytes whose mask is not empty
  RuleFilter* filters;     // ruleCount line tests, one per rule
  uint64_t* filtered;      // words bits: bit i = filters[i] is active
  ByteSet keywordFirst;        // bytes that some keyword can begin with
  ByteSet symbolFirst;         // bytes that some Symb keyword can begin with
  ByteSet wordBytes;           // the bytes of IsWordByte, for the word test before a Word
  ByteSet keywordShort;        // bytes that some one-character keyword is (either case when folded)
  BitSet<65536> keywordPairs;  // b0 * 256 + b1: some keyword begins with bytes b0 b1
  // Columns where nothing can begin: per colouring (0 off, 1 on) and kind
  // of column (prevKind of the byte before it, or kLineStartKind at column
  // 0), 1 for the bytes at which no rule, keyword or signature can start.
  // A byte per entry, so that the scan's step over such columns takes one
  // load per column.
  uint8_t prevKind[256];       // bit 0: byte in RegExpWordChars; bit 1: IsWordByte
  uint8_t quiet[2][5][256];
  // Per colouring and byte: the row of quiet for the column after that
  // byte (quiet[colouring][prevKind[byte]]), so that the step over quiet
  // columns takes one load for the row and one for the test.
  const uint8_t* quietAfter[2][256];
  uint8_t keywordAt[5][256];   // per kind of column, as for quiet: 1 where a keyword may begin
  KeywordIndex* keywordTables; // the non-empty tables in search order, or null
  int keywordTableCount;       // entries of keywordTables
  // Per byte, bit t: keywordTables[t] has an entry beginning with the byte
  // (in either case in a case-insensitive table).
  uint64_t keywordTablesAt[256][kKeywordTableWords];
  // Per byte, the Symb the lookup paints at once when the byte stands at
  // the column: the first table with an entry beginning with the byte has
  // none but that one-byte Symb (and its equals). Null for other bytes.
  const KeywordEntry* keywordSymbol[256];
  bool usable;             // false: the walk is too large, use the plain walk
  bool switches;           // the walk holds a switch rule: line 0, column 0 takes the plain walk
  SchemeDispatch* next;    // next table of the context
};
// The context's table for scheme, made on first use; null when memory is
// exhausted or scheme is null.
SchemeDispatch* FindDispatch(ParseContext* context, Scheme* scheme);
void FreeDispatchTables(ParseContext* context);

// Makes scheme the context's scheme and finds its dispatch table
// (parser.cpp).
void SetCurrentScheme(ParseContext* context, Scheme* scheme);

// Test hook: true makes every parse of the context try all rules at every
// column and search every keyword table, as the plain algorithm does
// (context.cpp).
void SetPlainWalk(ParseContext* context, bool plain);

// ---- the signature ----------------------------------------------------------

// Painted wherever it stands, in any case of its letters, before any rule.
constexpr char kSignature[] = "vondra pell";
constexpr int kSignatureLength = static_cast<int>(sizeof kSignature) - 1;

}  // namespace tintrel
