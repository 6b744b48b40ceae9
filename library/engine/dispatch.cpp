// dispatch.cpp: per-scheme tables that keep the column loop cheap. Entry
// points: FindDispatch, FreeDispatchTables.
//
// For a scheme, the rule walk of MatchRulesAt (included lists walked in
// place, at most kMaxRuleIncludeDepth deep) is laid out once as a flat list, and
// for every byte a bit mask says which of those rules can begin a match on
// that byte, from the start set in the facts of each rule's start pattern; the
// masks come in three classes of column (line start, after a word character,
// after another character) for the patterns that begin with "^" or "\b". A
// rule skipped by its mask would have failed at that column, so trying only
// the masked rules, in list order, gives the same answer as the full walk.
// Each rule also gets the line tests of filters.cpp. Besides, two bitmaps
// hold the first bytes of the scheme's keywords (all, and Symbs alone), so
// that a column where no keyword can begin costs one bit test, and each
// keyword table gets its index (keywords.cpp). The tables belong to the
// context and are dropped with its file type.
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "dispatch.h"
#include "filters.h"
#include "keywords.h"
#include "regexp.h"

namespace tintrel {

namespace {

// A walk longer than this (a scheme that includes lists over and over) keeps
// the plain walk.
constexpr int kMaxDispatchRules = 4096;

// The rules the walk tries, in its order; rules that can never match away
// from line 0 column 0 (switches, rules without a start pattern, unknown
// kinds) are left out. Returns the count, or -1 when there are more than
// capacity or the walk itself is that much longer.
// *switches tells whether the walk holds a switch rule that can match.
int FlattenWalk(Scheme* scheme, Rule** out, int capacity, WalkedLists* walked, bool* switches);

int FlattenRules(Scheme* scheme, Rule** out, int capacity, bool* switches) {
  // A list laid out once needs no second copy later in the walk: at any
  // column its rules were tried, and failed, before (see WalkedLists).
  auto* walked = static_cast<WalkedLists*>(std::malloc(sizeof(WalkedLists)));
  if (!walked) return -1;
  walked->count = 0;
  int count = FlattenWalk(scheme, out, capacity, walked, switches);
  std::free(walked);
  return count;
}

int FlattenWalk(Scheme* scheme, Rule** out, int capacity, WalkedLists* walked, bool* switches) {
  *switches = false;
  Rule* stack[kMaxRuleIncludeDepth];
  int depth = 0;
  int count = 0;
  int steps = 0;
  Rule* rule = scheme->rules;
  for (;;) {
    if (++steps > 16 * capacity) return -1;
    if (!rule) {
      if (depth == 0) return count;
      rule = stack[--depth];
      continue;
    }
    if (rule->includedRules) {
      if (depth < kMaxRuleIncludeDepth && walked->Enter(rule->includedRules, depth)) {
        stack[depth++] = rule->next;
        rule = rule->includedRules;
      } else {
        rule = rule->next;
      }
      continue;
    }
    if (rule->start && rule->kind == SwitchRule) *switches = true;
    if (rule->start && (rule->kind == RegExpRule || rule->kind == BlockRule)) {
      if (count == capacity) return -1;
      out[count++] = rule;
    }
    rule = rule->next;
  }
}

// The byte and, for a case-insensitive entry, its other case.
int Variants(unsigned char c, bool fold, unsigned char variants[2]) {
  variants[0] = c;
  if (fold && c >= 'A' && c <= 'Z') variants[1] = static_cast<unsigned char>(c + 32);
  else if (fold && c >= 'a' && c <= 'z') variants[1] = static_cast<unsigned char>(c - 32);
  else return 1;
  return 2;
}

// The first two bytes of an entry (any case of them in a case-insensitive
// table), or its one byte when it has only one.
void AddKeywordPrefix(const KeywordEntry& entry, bool fold, SchemeDispatch* table) {
  unsigned char first[2];
  unsigned char second[2];
  int firsts = Variants(static_cast<unsigned char>(entry.text[0]), fold, first);
  auto c1 = static_cast<unsigned char>(entry.text[1]);
  for (int a = 0; a < firsts; a++) {
    if (c1 == 0) {
      table->keywordShort.Add(first[a]);
      continue;
    }
    int seconds = Variants(c1, fold, second);
    for (int b = 0; b < seconds; b++) {
      table->keywordPairs.Add(static_cast<size_t>(first[a]) * 256 + second[b]);
    }
  }
}

// First bytes of the keywords: a case-insensitive entry begins with its
// letter in either case. Also the first two bytes of each.
void CollectKeywordBytes(const Scheme* scheme, SchemeDispatch* table) {
  VisitKeywordTables(scheme, [&](const KeywordEntry* entries, int count, bool fold) {
    for (int i = 0; i < count; i++) {
      auto c = static_cast<unsigned char>(entries[i].text[0]);
      if (c == 0) continue;
      unsigned char variants[2];
      int n = Variants(c, fold, variants);
      for (int v = 0; v < n; v++) {
        table->keywordFirst.Add(variants[v]);
        if (entries[i].kind == 1) table->symbolFirst.Add(variants[v]);
      }
      AddKeywordPrefix(entries[i], fold, table);
    }
    return false;
  });
}

// The tables in the order the lookup takes them (VisitKeywordTables); empty
// tables are left out. False when memory ran out.
bool IndexKeywordTables(const Scheme* scheme, SchemeDispatch* table) {
  int sets = scheme->keywordSetCount;
  if (sets > kMaxKeywordSets) sets = kMaxKeywordSets;
  if (sets <= 0) return true;
  table->keywordTables = static_cast<KeywordIndex*>(std::calloc(2 * sets, sizeof(KeywordIndex)));
  if (!table->keywordTables) return false;
  bool built = true;
  VisitKeywordTables(scheme, [&](const KeywordEntry* entries, int count, bool fold) {
    KeywordIndex& index = table->keywordTables[table->keywordTableCount];
    if (!BuildKeywordIndex(entries, count, fold, &index)) {
      built = false;
      return true;
    }
    const int t = table->keywordTableCount++;
    for (int i = 0; i < count; i++) {
      unsigned char variants[2];
      int n = Variants(static_cast<unsigned char>(entries[i].text[0]), fold, variants);
      for (int v = 0; v < n; v++) {
        if (variants[v] != 0) table->keywordTablesAt[variants[v]][t / 64] |= uint64_t{1} << (t % 64);
      }
    }
    return false;
  });
  if (!built) return false;
  // The one-byte Symbs that decide at once (SchemeDispatch::keywordSymbol).
  for (int c = 0; c < 256; c++) {
    for (int t = 0; t < table->keywordTableCount; t++) {
      if (!((table->keywordTablesAt[c][t / 64] >> (t % 64)) & 1)) continue;
      const KeywordIndex& index = table->keywordTables[t];
      const unsigned char key = index.fold && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32)
                                                                   : static_cast<unsigned char>(c);
      const int single = index.single[key];
      if (index.regular && index.lengths[key] == uint64_t{1} << 1 && single >= 0 && index.entries[single].kind == 1) {
        table->keywordSymbol[c] = &index.entries[single];
      }
      break;
    }
  }
  return true;
}

void FreeDispatchTable(SchemeDispatch* table) {
  std::free(table->rules);
  std::free(table->masks);
  for (int t = 0; t < table->keywordTableCount; t++) FreeKeywordIndex(&table->keywordTables[t]);
  std::free(table->keywordTables);
  std::free(table->filters);
  std::free(table->filtered);
  std::free(table);
}

// Null when memory runs out: a table missing a part would be kept for the
// context's life (a keyword index missing loses the scheme's keywords), so
// none is kept, the line is parsed without one, and the next line tries again.
SchemeDispatch* BuildDispatch(Scheme* scheme) {
  auto* table = static_cast<SchemeDispatch*>(std::calloc(1, sizeof(SchemeDispatch)));
  if (!table) return nullptr;
  table->scheme = scheme;
  CollectKeywordBytes(scheme, table);
  if (!IndexKeywordTables(scheme, table)) {
    FreeDispatchTable(table);
    return nullptr;
  }
  table->wordBytes = WordByteSet();
  // Column kinds: the byte before decides the rule class (word character of
  // the patterns or not) and the keyword word test (IsWordByte or not);
  // inside a word only a Symb can begin. Wanted by the keyword test even
  // when the rule tables are not usable.
  for (int c = 0; c < 256; c++) {
    auto b = static_cast<unsigned char>(c);
    table->prevKind[c] = static_cast<uint8_t>((RegExpWordChars.Has(b) ? 1 : 0) | (table->wordBytes.Has(b) ? 2 : 0));
  }
  for (int kind = 0; kind <= kLineStartKind; kind++) {
    bool insideWord = kind != kLineStartKind && (kind & 2);
    for (int c = 0; c < 256; c++) {
      auto b = static_cast<unsigned char>(c);
      table->keywordAt[kind][c] = table->keywordFirst.Has(b) && (!insideWord || table->symbolFirst.Has(b));
    }
  }

  Rule** rules = static_cast<Rule**>(std::malloc(sizeof(Rule*) * kMaxDispatchRules));
  if (!rules) {
    FreeDispatchTable(table);
    return nullptr;
  }
  bool switches = true;
  int count = FlattenRules(scheme, rules, kMaxDispatchRules, &switches);
  if (count < 0) {
    std::free(rules);
    return table;  // not usable: the plain walk runs, the keyword bytes still help
  }
  table->rules = rules;
  table->ruleCount = count;
  table->words = count / 64 + 1;
  size_t words = static_cast<size_t>(table->words) * 256 * 3;
  table->masks = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
  table->filters = static_cast<RuleFilter*>(std::calloc(count > 0 ? count : 1, sizeof(RuleFilter)));
  table->filtered = static_cast<uint64_t*>(std::calloc(table->words, sizeof(uint64_t)));
  if (!table->masks || !table->filters || !table->filtered) {
    FreeDispatchTable(table);
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    AnalyseRuleFilter(rules[i]->start, &table->filters[i]);
    if (table->filters[i].active) table->filtered[i / 64] |= uint64_t{1} << (i % 64);
  }

  for (int i = 0; i < count; i++) {
    const RegExpFacts* facts = GetRegExpFacts(rules[i]->start);
    bool anchored = GetRegExpNoMove(rules[i]->start) != 0;
    bool known = anchored && facts && facts->startSetKnown;
    // A start pattern whose first element is "^" or "\b" is rejected at once
    // by the matcher elsewhere, so it is left out of those classes.
    RegExpLead lead = anchored && facts ? facts->lead : RegExpLeadOther;
    bool lineStartOnly = lead == RegExpLeadLineStart;
    bool wordStartOnly = lead == RegExpLeadWordStart;
    uint64_t bit = uint64_t{1} << (i % 64);
    for (int k = AtLineStart; k <= AfterOtherChar; k++) {
      if (lineStartOnly && k != AtLineStart) continue;
      if (wordStartOnly && k == AfterWordChar) continue;
      for (int c = 0; c < 256; c++) {
        if (known && !facts->startSet.Has(static_cast<unsigned char>(c))) continue;
        if (wordStartOnly && !RegExpWordChars.Has(static_cast<unsigned char>(c))) continue;
        size_t row = static_cast<size_t>(k) * 256 + static_cast<size_t>(c);
        table->masks[row * table->words + i / 64] |= bit;
        table->anyRule[k][c] = 1;
      }
    }
  }
  for (int colouring = 0; colouring < 2; colouring++) {
    for (int kind = 0; kind <= kLineStartKind; kind++) {
      int rules = kind == kLineStartKind ? AtLineStart : (kind & 1) ? AfterWordChar : AfterOtherChar;
      for (int c = 0; c < 256; c++) {
        auto b = static_cast<unsigned char>(c);
        bool rule = table->anyRule[rules][c] != 0;
        bool keyword = colouring && table->keywordAt[kind][c];
        bool signature = (b | 0x20) == kSignature[0];
        if (!rule && !keyword && !signature) table->quiet[colouring][kind][b] = 1;
      }
    }
  }
  for (int colouring = 0; colouring < 2; colouring++) {
    for (int c = 0; c < 256; c++) table->quietAfter[colouring][c] = table->quiet[colouring][table->prevKind[c]];
  }
  table->usable = true;
  table->switches = switches;
  return table;
}

}  // namespace

SchemeDispatch* FindDispatch(ParseContext* context, Scheme* scheme) {
  if (!scheme) return nullptr;
  // A found table moves to the front: the schemes of the blocks just
  // entered are the ones entered next.
  for (SchemeDispatch** link = &context->dispatchTables; *link; link = &(*link)->next) {
    SchemeDispatch* table = *link;
    if (table->scheme != scheme) continue;
    if (link != &context->dispatchTables) {
      *link = table->next;
      table->next = context->dispatchTables;
      context->dispatchTables = table;
    }
    return table;
  }
  SchemeDispatch* table = BuildDispatch(scheme);
  if (!table) return nullptr;
  table->next = context->dispatchTables;
  context->dispatchTables = table;
  return table;
}

void FreeDispatchTables(ParseContext* context) {
  for (SchemeDispatch* table = context->dispatchTables; table;) {
    SchemeDispatch* next = table->next;
    FreeDispatchTable(table);
    table = next;
  }
  context->dispatchTables = nullptr;
  context->schemeDispatch = nullptr;
}

}  // namespace tintrel
