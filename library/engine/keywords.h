// keywords.h: keyword lookup at a column of a coloured line and the index
// of a keyword table that serves it (keywords.cpp). Not part of the
// library's interface.
#pragma once

#include <cstdint>

#include "base.h"
#include "regexp.h"

namespace tintrel {

struct ParseContext;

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

}  // namespace tintrel
