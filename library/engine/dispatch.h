// dispatch.h: the per-scheme tables that keep the column loop cheap (which
// rules can start at a byte, line tests that rule a rule out, the keyword
// tables by first byte), the signature the scan paints, and the operations
// around them: dispatch.cpp, filters.cpp, keywords.cpp and the scheme switch
// of parser.cpp. Not part of the library's interface.
#pragma once

#include <cstdint>

#include "library/engine/context.h"
#include "library/regexp/regexp.h"

// ---- dispatch tables (dispatch.cpp) ---------------------------------------

// Where a column lies, for the dispatch masks: a start pattern anchored at
// the line's beginning can match only at column 0, one that begins at a word
// start only where no word character precedes.
enum ColumnClass { AtLineStart = 0, AfterWordChar = 1, AfterOtherChar = 2 };
constexpr int kLineStartKind = 4;  // the kind of column 0 in SchemeDispatch::quiet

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

// One non-empty keyword table of a scheme, indexed for the lookup: which
// lengths of entry each first byte begins, the one-byte entries by byte, and
// an open-addressing hash over the texts of the longer ones (folded in a
// case-insensitive table), so that finding the longest entry equal to the
// text at a column costs a probe per length instead of a search per
// character. Built with the dispatch table; the lookup allocates nothing.
struct KeywordSlot {
  int32_t entry;  // index of the entry, or -1 for an empty slot
  uint32_t hash;  // the hash of its text
};
struct KeywordIndex {
  const KeywordEntry* entries;  // the table, sorted as the loader left it
  int count;                    // its entries
  bool fold;                    // case-insensitive table
  bool regular;                 // every length is its text's, 1..63: the hash serves the table
  uint64_t lengths[256];        // bit L: some entry of L bytes begins with the (folded) byte
  uint64_t others[256];         // the same for the entries that are not Words of word bytes alone
  int32_t single[256];          // the last entry that is the (folded) byte alone, or -1
  KeywordSlot* slots;           // the entries of 2 bytes or more, by hash; the last of equal texts
  uint32_t slotMask;            // slots - 1 (a power of two, at least twice the entries)
  unsigned char (*keys)[kKeywordTextSize]; // each entry's text, folded in a case-insensitive table
  int32_t runStart[256];        // not regular: first entry beginning with the byte
  int32_t runEnd[256];          // just after the last one (runStart when none)
};
// Fills index for a table (entries stay the caller's); false when memory
// ran out, with nothing left to free.
bool BuildKeywordIndex(const KeywordEntry* entries, int count, bool fold, KeywordIndex* index);
void FreeKeywordIndex(KeywordIndex* index);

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

// ---- keywords (keywords.cpp) --------------------------------------------------

// At the context's column: paints the keyword found there, if any, and moves
// the column to its last character.
void MatchKeyWordAt(ParseContext* context);

// Letters and digits of the 8-bit character set and "_", for the keyword
// word test; WordByteSet is the same as a set.
bool IsWordByte(unsigned char c);
const ByteSet& WordByteSet();

// Calls visit(entries, count, fold) for each non-empty keyword table of the
// scheme in lookup order: the case-insensitive table of every set, then the
// case-sensitive ones. Stops at the first visit that answers true, and
// answers whether one did.
template <typename Visit>
bool VisitKeywordTables(const Scheme* scheme, Visit visit) {
  int sets = scheme->keywordSetCount;
  if (sets > kMaxKeywordSets) sets = kMaxKeywordSets;
  for (int pass = 0; pass < 2; pass++) {
    const bool fold = pass == 0;
    for (int set = 0; set < sets; set++) {
      const KeywordEntry* entries = fold ? scheme->nocaseTables[set] : scheme->caseTables[set];
      const int count = fold ? scheme->nocaseCounts[set] : scheme->caseCounts[set];
      if (!entries || count <= 0) continue;
      if (visit(entries, count, fold)) return true;
    }
  }
  return false;
}
