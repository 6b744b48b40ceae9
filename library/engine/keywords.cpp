// keywords.cpp: keyword lookup at a column of a coloured line. Entry points:
// MatchKeyWordAt, CompareKeyword, IsWordByte.
//
// The tables of a scheme are taken in order (the case-insensitive table of
// every set, then the case-sensitive ones); in each, the candidate is the
// longest entry equal to the text at the column, and it is accepted when it
// fits the line and, for a Word, stands alone between non-word characters.
// A candidate that fails sends the search on to the next table; shorter
// entries of the same table are not tried.
//
// With a dispatch table each table has an index (BuildKeywordIndex): the
// candidate is found by probing the hash with the text's prefixes, longest
// first, over the lengths of entry that its first byte begins. Most lengths
// need no probe. A Word made of word bytes alone (IsWordByte) can equal the
// text only up to the end of the word at the column, and is accepted only
// when it reaches it: one shorter is the candidate only to fail the word
// test. So beyond the word only the other entries (Symbs, Words holding
// other bytes) are probed, at the word's length everything, and below it
// the lengths down to the shortest other entry: under that, whatever
// matches fails. In a table of such Words alone one probe decides.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "dispatch.h"
#include "engine.h"
#include "keywords.h"
#include "span_store.h"
#include "platform/chars.h"

namespace tintrel {

namespace {

inline unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

inline unsigned char KeyAt(const KeywordEntry& entry, int k, bool fold) {
  auto c = static_cast<unsigned char>(entry.text[k]);
  return fold ? Fold(c) : c;
}

// The end of FindLongest when its run is the one entry index, equal to the
// text before character k: the entry when the text goes on with all the
// rest of it, else best.
int FinishOne(const KeywordEntry& entry, int index, int k, const unsigned char* text, int most, bool fold,
              int best) {
  for (; k < most; k++) {
    unsigned char c = fold ? Fold(text[k]) : text[k];
    if (c == 0 || KeyAt(entry, k, fold) != c) return best;
    if (entry.text[k + 1] == '\0') return index;
  }
  return best;
}

// The table is sorted by text (folded in a case-insensitive table), so the
// entries that begin with the first k characters of the text form one run,
// ordered by their character k, and an entry of exactly k + 1 characters
// comes first in the run for k + 1 characters. The run is narrowed one
// character at a time, from [lo, hi) for the first k characters; the last
// entry of exactly that length (the last of equal duplicates, as a walk
// forward from any of them would find) is the candidate so far. Returns the
// longest such entry, or best when there is none beyond it.
int FindLongest(const KeywordEntry* table, int lo, int hi, int k, const unsigned char* text,
                int available, bool fold, int best) {
  int most = available < kKeywordTextSize - 1 ? available : kKeywordTextSize - 1;
  for (; k < most; k++) {
    unsigned char c = fold ? Fold(text[k]) : text[k];
    if (c == 0) break;  // no entry holds a NUL
    int a = lo, b = hi;
    if (hi - lo <= 8) {
      while (a < hi && KeyAt(table[a], k, fold) < c) a++;
      b = a;
      while (b < hi && KeyAt(table[b], k, fold) == c) b++;
    } else {
      while (a < b) {  // first entry whose character k is not below c
        int mid = a + (b - a) / 2;
        if (KeyAt(table[mid], k, fold) < c) a = mid + 1; else b = mid;
      }
      b = hi;
      int e = a;
      while (e < b) {  // first entry whose character k is above c
        int mid = e + (b - e) / 2;
        if (KeyAt(table[mid], k, fold) <= c) e = mid + 1; else b = mid;
      }
      b = e;
    }
    lo = a;
    hi = b;
    if (lo >= hi) break;
    if (table[lo].text[k + 1] == '\0') {
      int last = lo;
      while (last + 1 < hi && table[last + 1].text[k + 1] == '\0') last++;
      best = last;
    }
    // One entry left that goes on beyond these k + 1 characters: the rest
    // of it decides, without narrowing the run again.
    if (hi - lo == 1 && best != lo) return FinishOne(table[lo], lo, k + 1, text, most, fold, best);
  }
  return best;
}

// ---- the index --------------------------------------------------------------

// The hash of a text of length bytes (at least 2) from its first two bytes,
// its last byte and its length: no walk over the text. Texts that share
// them are told apart by the comparison behind the probe.
inline uint32_t KeyHash(unsigned char first, unsigned char second, unsigned char last, int length) {
  const uint32_t key = first | static_cast<uint32_t>(second) << 8 | static_cast<uint32_t>(last) << 16 |
                       static_cast<uint32_t>(length) << 24;
  return key * 2654435761u;
}

inline uint32_t SlotOf(uint32_t hash, uint32_t mask) { return (hash >> 16 ^ hash) & mask; }

// The text at a column as the lookup reads it: its bytes, how many the
// entries may cover, and the length of the word that begins there.
class ColumnText {
 public:
  ColumnText(const unsigned char* text, int available, const uint8_t* prevKind)
      : text_(text), available_(available),
        most_(available < kKeywordTextSize - 1 ? available : kKeywordTextSize - 1), prevKind_(prevKind) {}
  const unsigned char* Bytes() const { return text_; }
  int Available() const { return available_; }
  int Most() const { return most_; }  // min(available, 63)
  // The length of the word (IsWordByte bytes) that begins at the column
  // when it is at most cap (<= Most()), else kKeywordTextSize. Only as
  // many bytes as that takes are read.
  int Word(int cap) {
    if (wordEnd_ >= 0) return wordEnd_ <= cap ? wordEnd_ : kKeywordTextSize;
    for (; scanned_ <= cap; scanned_++) {
      if (scanned_ == available_ || !(prevKind_[text_[scanned_]] & 2)) return wordEnd_ = scanned_;
    }
    return kKeywordTextSize;
  }

 private:
  const unsigned char* text_;
  int available_;            // bytes of the line from the column on
  int most_;                 // min(available, 63)
  const uint8_t* prevKind_;  // SchemeDispatch::prevKind (bit 1: IsWordByte)
  int scanned_ = 0;          // bytes known to be word bytes
  int wordEnd_ = -1;         // the word's length, once its end was seen
};

// The last entry of the table whose text is the first length characters of
// the text (length 1..Most()), folded in a case-insensitive table, or -1.
int FindEntry(const KeywordIndex& index, const unsigned char* text, int length, unsigned char first) {
  if (length == 1) return index.single[first];
  const bool fold = index.fold;
  const unsigned char second = fold ? Fold(text[1]) : text[1];
  const unsigned char last = fold ? Fold(text[length - 1]) : text[length - 1];
  const uint32_t hash = KeyHash(first, second, last, length);
  for (uint32_t slot = SlotOf(hash, index.slotMask);; slot = (slot + 1) & index.slotMask) {
    const KeywordSlot& s = index.slots[slot];
    if (s.entry < 0) return -1;
    if (s.hash != hash) continue;
    const unsigned char* key = index.keys[s.entry];
    int k = 2;
    if (fold) {
      while (k < length - 1 && Fold(text[k]) == key[k]) k++;
    } else {
      while (k < length - 1 && text[k] == key[k]) k++;
    }
    if (k >= length - 1) return s.entry;
  }
}

// The candidate of one table at the column: its longest entry equal to the
// text there (the last of equal ones), or -1. fit: bits 1..Most().
int FindCandidate(const KeywordIndex& index, ColumnText* at, uint64_t fit, bool wordBefore) {
  const unsigned char* text = at->Bytes();
  const unsigned char c = index.fold ? Fold(text[0]) : text[0];
  if (!index.regular) {
    const int lo = index.runStart[c];
    const int hi = index.runEnd[c];
    if (lo >= hi) return -1;
    int best = -1;
    if (index.entries[lo].text[1] == '\0') {
      best = lo;
      while (best + 1 < hi && index.entries[best + 1].text[1] == '\0') best++;
    }
    return FindLongest(index.entries, lo, hi, 1, text, at->Available(), index.fold, best);
  }
  const uint64_t lengths = index.lengths[c] & fit;
  if (!lengths) return -1;
  const uint64_t others = index.others[c] & fit;
  if (!others && wordBefore) return -1;  // only Words, and inside a word: none is accepted
  const int word = at->Word(63 - std::countl_zero(lengths));
  // The lengths to probe, as the comment at the top says.
  uint64_t probe = others;
  if (word < kKeywordTextSize) probe |= lengths & (uint64_t{1} << word);
  const uint64_t belowWord = word >= kKeywordTextSize ? ~uint64_t{0} : (uint64_t{1} << word) - 1;
  if (others & belowWord) probe |= lengths & belowWord & ~((uint64_t{1} << std::countr_zero(others)) - 1);
  while (probe) {
    const int length = 63 - std::countl_zero(probe);
    probe &= ~(uint64_t{1} << length);
    const int found = FindEntry(index, text, length, c);
    if (found >= 0) return found;
  }
  return -1;
}

// Paints entry, which is accepted at the context's column.
void Paint(ParseContext* context, const KeywordEntry& entry) {
  const int column = context->column;
  const int color = entry.color == -1 ? 255 : (entry.color & 0xFF);
  spans::AppendRegion(context->regions, context->line, column, column + entry.length,
                      MixColor(color, context->currentColor));
  context->column = column + entry.length - 1;
}

// Paints the candidate of one table when it is accepted; true then.
// wordBytes: the bytes of IsWordByte.
bool Accept(ParseContext* context, const KeywordEntry* entries, int best, bool wordBefore,
            const ByteSet& wordBytes) {
  if (best < 0) return false;
  int column = context->column;
  int length = context->lineLength;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText);
  const KeywordEntry& entry = entries[best];
  int size = entry.length;
  // Every character of the candidate was compared with the text, by
  // FindLongest or through the index (folded in a case-insensitive table,
  // whose entries all ignore case).
  if (size < 1 || size >= kKeywordTextSize || column + size > length) return false;
  if (entry.kind != 1) {  // a Word stands between non-word characters
    if (wordBefore) return false;
    if (column + size < length && wordBytes.Has(text[column + size])) return false;
  }
  Paint(context, entry);
  return true;
}

}  // namespace

bool BuildKeywordIndex(const KeywordEntry* entries, int count, bool fold, KeywordIndex* index) {
  *index = KeywordIndex{};
  index->entries = entries;
  index->count = count;
  index->fold = fold;
  index->regular = true;
  for (int c = 0; c < 256; c++) index->single[c] = -1;
  const ByteSet& wordBytes = WordByteSet();
  int longer = 0;
  for (int i = count - 1; i >= 0; i--) {
    const KeywordEntry& entry = entries[i];
    auto c = static_cast<unsigned char>(entry.text[0]);
    if (c == 0) continue;
    c = fold ? Fold(c) : c;
    if (index->runEnd[c] == 0) index->runEnd[c] = i + 1;
    index->runStart[c] = i;
    const int length = entry.length;
    if (length < 1 || length >= kKeywordTextSize ||
        std::memchr(entry.text, 0, static_cast<size_t>(length)) || entry.text[length] != '\0') {
      index->regular = false;
      continue;
    }
    index->lengths[c] |= uint64_t{1} << length;
    if (length == 1 && index->single[c] < 0) index->single[c] = i;  // the last of equal ones
    if (length > 1) longer++;
    bool word = entry.kind != 1;  // Accept's test: anything but a Symb stands alone
    for (int k = 0; k < length && word; k++) word = wordBytes.Has(static_cast<unsigned char>(entry.text[k]));
    if (!word) index->others[c] |= uint64_t{1} << length;
  }
  if (!index->regular) return true;  // FindLongest over the runs serves it

  uint32_t slots = 8;
  while (slots < 2u * static_cast<uint32_t>(longer)) slots *= 2;
  index->slots = static_cast<KeywordSlot*>(std::malloc(sizeof(KeywordSlot) * slots));
  index->keys = static_cast<unsigned char(*)[kKeywordTextSize]>(
      std::malloc(static_cast<size_t>(count) * kKeywordTextSize));
  if (!index->slots || !index->keys) {
    FreeKeywordIndex(index);
    return false;
  }
  index->slotMask = slots - 1;
  for (uint32_t s = 0; s < slots; s++) index->slots[s] = KeywordSlot{-1, 0};
  for (int i = 0; i < count; i++) {
    const KeywordEntry& entry = entries[i];
    const int length = entry.length;
    unsigned char* key = index->keys[i];
    for (int k = 0; k < length; k++) key[k] = KeyAt(entry, k, fold);
    if (length < 2) continue;
    const uint32_t hash = KeyHash(key[0], key[1], key[length - 1], length);
    // A later entry of the same text takes the slot: the lookup answers the
    // last of equal entries, as the search over the sorted table does.
    uint32_t slot = SlotOf(hash, index->slotMask);
    for (;; slot = (slot + 1) & index->slotMask) {
      KeywordSlot& s = index->slots[slot];
      if (s.entry < 0) break;
      if (s.hash == hash && std::memcmp(index->keys[s.entry], key, static_cast<size_t>(length)) == 0) break;
    }
    index->slots[slot] = KeywordSlot{i, hash};
  }
  return true;
}

void FreeKeywordIndex(KeywordIndex* index) {
  std::free(index->slots);
  std::free(index->keys);
  index->slots = nullptr;
  index->keys = nullptr;
}

const ByteSet& WordByteSet() {
  static const ByteSet set = [] {
    ByteSet bytes{};
    for (int c = 0; c < 256; c++) {
      if (c == '_' || platform::IsCharAlphaNumericByte(static_cast<unsigned char>(c))) bytes.Add(static_cast<unsigned char>(c));
    }
    return bytes;
  }();
  return set;
}

bool IsWordByte(unsigned char c) { return WordByteSet().Has(c); }

int CompareKeyword(const char* text, int length, const char* word, int n, int matchCase) {
  for (int i = 0; i < n; i++) {
    unsigned char a = i < length ? static_cast<unsigned char>(text[i]) : 0;
    auto b = static_cast<unsigned char>(word[i]);
    if (!matchCase) {
      a = Fold(a);
      b = Fold(b);
    }
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

void MatchKeyWordAt(ParseContext* context) {
  const Scheme* scheme = context->currentScheme;
  if (!scheme) return;
  int column = context->column;
  int available = context->lineLength - column;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText) + column;
  const ByteSet& wordBytes = context->schemeDispatch ? context->schemeDispatch->wordBytes : WordByteSet();
  bool wordBefore = column > 0 && wordBytes.Has(text[-1]);

  // With the dispatch table: byte tests first (no keyword begins with this
  // byte, a one-byte Symb decides at once, or only Words begin with it and
  // the column is inside a word), then the index of each table that has an
  // entry beginning with the byte.
  if (const SchemeDispatch* table = context->schemeDispatch) {
    if (!table->keywordFirst.Has(text[0])) return;
    if (const KeywordEntry* symbol = table->keywordSymbol[text[0]]) {
      Paint(context, *symbol);
      return;
    }
    if (wordBefore && !table->symbolFirst.Has(text[0])) return;
    // No entry of any table is this one byte or begins with these two: no
    // table has a candidate.
    if (available >= 2 && !table->keywordShort.Has(text[0]) &&
        !table->keywordPairs.Has(static_cast<size_t>(text[0]) * 256 + text[1])) {
      return;
    }
    ColumnText at(text, available, table->prevKind);
    // Bits 1..Most(): the lengths of entry that fit the line.
    const int most = at.Most();
    const uint64_t fit = most >= 63 ? ~uint64_t{1} : ((uint64_t{1} << (most + 1)) - 2);
    // Only the tables with an entry that begins with this byte, in order.
    const uint64_t* tables = table->keywordTablesAt[text[0]];
    for (int w = 0; w < kKeywordTableWords; w++) {
      for (uint64_t bits = tables[w]; bits; bits &= bits - 1) {
        const KeywordIndex& index = table->keywordTables[w * 64 + std::countr_zero(bits)];
        const int best = FindCandidate(index, &at, fit, wordBefore);
        if (Accept(context, index.entries, best, wordBefore, wordBytes)) return;
      }
    }
    return;
  }

  VisitKeywordTables(scheme, [&](const KeywordEntry* entries, int count, bool fold) {
    int best = FindLongest(entries, 0, count, 0, text, available, fold, -1);
    return Accept(context, entries, best, wordBefore, wordBytes);
  });
}

}  // namespace tintrel
