// keywords.cpp: keyword lookup at a column of a coloured line. Entry points:
// MatchKeyWordAt, CompareKeyword, IsWordByte.
//
// The tables of a scheme are taken in order (the case-insensitive table of
// every set, then the case-sensitive ones); in each, the candidate is the
// longest entry equal to the text at the column, and it is accepted when it
// fits the line and, for a Word, stands alone between non-word characters.
// A candidate that fails sends the search on to the next table; shorter
// entries of the same table are not tried.
#include "dispatch.h"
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

// Paints the candidate of one table when it is accepted; true then.
bool Accept(ParseContext* context, const KeywordEntry* entries, int best, bool wordBefore) {
  if (best < 0) return false;
  int column = context->column;
  int length = context->lineLength;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText);
  const KeywordEntry& entry = entries[best];
  int size = entry.length;
  // FindLongest compared every character of the candidate with the text
  // (folded in a case-insensitive table, whose entries all ignore case).
  if (size < 1 || size >= kKeywordTextSize || column + size > length) return false;
  if (entry.kind != 1) {  // a Word stands between non-word characters
    if (wordBefore) return false;
    if (column + size < length && IsWordByte(text[column + size])) return false;
  }
  int color = entry.color == -1 ? 255 : (entry.color & 0xFF);
  AddRegion(context->regions, context->line, column, column + size, MixColor(color, context->currentColor));
  context->column = column + size - 1;
  return true;
}

}  // namespace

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
  Scheme* scheme = context->scheme;
  if (!scheme) return;
  int column = context->column;
  int available = context->lineLength - column;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText) + column;
  const ByteSet& wordBytes = context->schemeDispatch ? context->schemeDispatch->wordBytes : WordByteSet();
  bool wordBefore = column > 0 && wordBytes.Has(text[-1]);

  // With the dispatch table: byte tests first (no keyword begins with this
  // byte, or only Words do and the column is inside a word), then each
  // table's run for the first byte.
  if (const SchemeDispatch* table = context->schemeDispatch) {
    if (!table->keywordFirst.Has(text[0])) return;
    if (wordBefore && !table->symbolFirst.Has(text[0])) return;
    // No entry of any table is this one byte or begins with these two: no
    // table has a candidate.
    if (available >= 2 && !table->keywordShort.Has(text[0]) &&
        !table->keywordPairs.Has(static_cast<size_t>(text[0]) * 256 + text[1])) {
      return;
    }
    for (int t = 0; t < table->keywordTableCount; t++) {
      const KeywordIndex& index = table->keywordTables[t];
      unsigned char c = index.fold ? Fold(text[0]) : text[0];
      if (c == 0) break;  // no entry holds a NUL
      int lo = index.runStart[c];
      int hi = index.runEnd[c];
      if (lo >= hi) continue;
      int best = -1;
      if (index.entries[lo].text[1] == '\0') {
        best = lo;
        while (best + 1 < hi && index.entries[best + 1].text[1] == '\0') best++;
      }
      best = FindLongest(index.entries, lo, hi, 1, text, available, index.fold, best);
      if (Accept(context, index.entries, best, wordBefore)) return;
    }
    return;
  }

  VisitKeywordTables(scheme, [&](const KeywordEntry* entries, int count, bool fold) {
    int best = FindLongest(entries, 0, count, 0, text, available, fold, -1);
    return Accept(context, entries, best, wordBefore);
  });
}

}  // namespace tintrel
