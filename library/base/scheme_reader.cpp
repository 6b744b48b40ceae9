// scheme_reader.cpp: reading one Scheme element (its rules and keyword
// tables) and sorting keyword tables. Entry points: ReadScheme, SortKeywords,
// CompareKeywordText, DestroyScheme.
//
// Keyword tables are allocated once at their final size (a counting pass over
// the KeyWords groups comes first) and sorted once, so the engine can search
// them by bisection.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "diagnostics.h"
#include "loader.h"
#include "pattern_pool.h"
#include "regexp.h"

namespace tintrel {

namespace {

// A KeyWords group is case-sensitive unless MatchCase says otherwise.
bool GroupMatchesCase(const MarkupNode* group) {
  return !GetAttribute(group, "MatchCase") || FlagIs(group, "MatchCase", "True");
}

bool IsKeywordElement(const MarkupNode* node) {
  return IsElement(node, "Word") || IsElement(node, "Symb");
}

// The base's shared pattern of text; a pattern that finds no memory cuts the
// load short.
RegExp* NewPattern(LoadState* state, const char* text, int noMove) {
  RegExp* re = state->base->patterns ? state->base->patterns->Get(text, noMove) : nullptr;
  if (!re) state->outOfMemory = true;
  return re;
}

// Color0 .. Color9 in one pass over the attributes: an attribute named
// "Color" and one digit (ASCII case folded) sets that colour unless an
// earlier one did, as looking each name up in turn would.
void ReadRuleColors(const ColorBase* base, const MarkupNode* element, Rule* rule) {
  bool given[kRuleColorCount] = {};
  for (int i = 0; i < kRuleColorCount; ++i) rule->colors[i] = 255;
  for (int32_t a = 0; a < element->attributeCount && a < kMaxMarkupAttributes; ++a) {
    const char* name = element->attributes[a].name;
    if (!name || !EqualNoCasePrefix(name, "Color", 5)) continue;
    int digit = name[5] - '0';
    if (digit < 0 || digit >= kRuleColorCount || name[6] != '\0' || given[digit]) continue;
    given[digit] = true;
    if (base->diagnostics) NoteColorValue(base, element, name, element->attributes[a].value);
    int32_t color = ResolveColorValue(base, element->attributes[a].value);
    rule->colors[digit] = static_cast<uint8_t>(color & 0xFF);  // the low byte only
  }
}

// Fills the empty rule from a rule element; false (rule untouched) when the
// element is not a rule or lacks a required attribute.
bool ReadRule(LoadState* state, const MarkupNode* element, Scheme* scheme, Rule* rule) {
  const ColorBase* base = state->base;
  if (IsElement(element, "Include")) {
    const char* target = GetAttribute(element, "Scheme");
    if (!target) {
      NoteMissing(base, element, "Scheme");
      return false;
    }
    rule->kind = IncludeRule;
    rule->schemeName = CopyString(target);
    return true;
  }
  if (IsElement(element, "Switch")) {
    const char* target = GetAttribute(element, "Scheme");
    const char* match = GetAttribute(element, "Match");
    if (!target || !match) {
      NoteMissing(base, element, !target ? "Scheme" : "Match");
      return false;
    }
    NotePattern(base, element, "Match", match);
    rule->kind = SwitchRule;
    rule->schemeName = CopyString(target);
    rule->start = NewPattern(state, match, 0);
    scheme->switchCount++;
    return true;
  }
  if (IsElement(element, "RegExp")) {
    const char* start = GetAttribute(element, "Start");
    if (!start) {
      NoteMissing(base, element, "Start");
      return false;
    }
    const char* end = GetAttribute(element, "End");
    NotePattern(base, element, "Start", start);
    if (end) NotePattern(base, element, "End", end);
    rule->lowPriority = FlagIs(element, "Prior", "Low") ? 1 : 0;
    rule->kind = RegExpRule;
    rule->start = NewPattern(state, start, 1);
    rule->end = end ? NewPattern(state, end, 0) : nullptr;
    ReadRuleColors(base, element, rule);
    return true;
  }
  if (IsElement(element, "Block")) {
    const char* start = GetAttribute(element, "Start");
    const char* end = GetAttribute(element, "End");
    const char* target = GetAttribute(element, "Scheme");
    if (!start || !end || !target) {
      NoteMissing(base, element, !start ? "Start" : !end ? "End" : "Scheme");
      return false;
    }
    NotePattern(base, element, "Start", start);
    NotePattern(base, element, "End", end);
    rule->lowPriority = FlagIs(element, "Prior", "Low") ? 1 : 0;
    rule->kind = BlockRule;
    rule->start = NewPattern(state, start, 1);
    rule->end = NewPattern(state, end, 0);
    ReadRuleColors(base, element, rule);
    rule->schemeName = CopyString(target);
    return true;
  }
  if (base->diagnostics && element->name && element->kind != MarkupNodeKind::TextNode) {
    base->diagnostics->Note(element, "<" + std::string(element->name) +
                                         "> is not an element of a scheme; the loader skips it");
  }
  return false;
}

// Appends the Word and Symb children of one KeyWords group to set 0. The
// capacities come from the counting pass; nothing is written past them.
void ReadKeywords(const ColorBase* base, const MarkupNode* group, Scheme* scheme,
                  const int32_t capacity[2]) {
  bool matchCase = GroupMatchesCase(group);
  int32_t groupColor = -1;
  GetColorAttribute(base, group, "Color", &groupColor);
  KeywordEntry* table = matchCase ? scheme->caseTables[0] : scheme->nocaseTables[0];
  int32_t* count = matchCase ? &scheme->caseCounts[0] : &scheme->nocaseCounts[0];
  int32_t room = capacity[matchCase ? 0 : 1];
  for (const MarkupNode* word = group->firstChild; word; word = word->next) {
    bool symbol = IsElement(word, "Symb");
    if (!symbol && !IsElement(word, "Word")) {
      if (base->diagnostics && word->name && word->kind != MarkupNodeKind::TextNode) {
        base->diagnostics->Note(word, "<" + std::string(word->name) +
                                          "> is not a Word or Symb; the loader skips it");
      }
      continue;
    }
    const char* text = GetAttribute(word, "Name");
    if (!text || !*text) {
      NoteMissing(base, word, "Name");
      continue;
    }
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(kKeywordTextSize)) {  // longer than a record holds
      if (base->diagnostics) base->diagnostics->Note(word, "a keyword longer than 63 characters; the loader skips it");
      continue;
    }
    if (!table || *count >= room) continue;
    KeywordEntry& entry = table[(*count)++];
    std::memcpy(entry.text, text, length + 1);
    entry.kind = symbol ? 1 : 0;
    entry.matchCase = matchCase ? 1 : 0;
    entry.length = static_cast<int32_t>(length);
    entry.color = groupColor;
    GetColorAttribute(base, word, "Color", &entry.color);
  }
}

}  // namespace

int CompareKeywordText(const char* a, const char* b, bool caseSensitive) {
  if (!caseSensitive) return CompareNoCase(a, b);
  return std::strcmp(a, b);  // strcmp compares as unsigned char
}

void SortKeywords(KeywordEntry* table, int count, bool caseSensitive) {
  if (!table || count < 2) return;
  std::stable_sort(table, table + count, [caseSensitive](const KeywordEntry& x, const KeywordEntry& y) {
    return CompareKeywordText(x.text, y.text, caseSensitive) < 0;
  });
}

bool ReadScheme(LoadState* state, const MarkupNode* element, Scheme* scheme) {
  const char* name = GetAttribute(element, "Name");
  if (!name) {
    NoteMissing(state->base, element, "Name");
    return false;
  }
  const char* description = GetAttribute(element, "Descr");
  scheme->name = CopyString(name);
  if (!scheme->name) {
    state->outOfMemory = true;
    return false;
  }
  scheme->description = CopyString(description);
  return ReadSchemeBody(state, element, scheme);
}

bool ReadSchemeBody(LoadState* state, const MarkupNode* element, Scheme* scheme) {
  // Counting pass: room for every Word and Symb of each case mode, and for
  // every other child as a rule.
  int32_t capacity[2] = {0, 0};  // case-sensitive, case-insensitive
  int32_t ruleRoom = 1;          // the trailing empty record
  for (const MarkupNode* child = element->firstChild; child; child = child->next) {
    if (!IsElement(child, "KeyWords")) {
      ++ruleRoom;
      continue;
    }
    int32_t& room = capacity[GroupMatchesCase(child) ? 0 : 1];
    for (const MarkupNode* word = child->firstChild; word; word = word->next) {
      if (IsKeywordElement(word)) ++room;
    }
  }
  // Tables always exist (at least one record), so set 0 is never null.
  scheme->caseTables[0] =
      static_cast<KeywordEntry*>(std::calloc(std::max(capacity[0], 1), sizeof(KeywordEntry)));
  scheme->nocaseTables[0] =
      static_cast<KeywordEntry*>(std::calloc(std::max(capacity[1], 1), sizeof(KeywordEntry)));
  if (!scheme->caseTables[0] || !scheme->nocaseTables[0]) {
    state->outOfMemory = true;
    capacity[0] = capacity[1] = 0;
  }
  scheme->caseCounts[0] = 0;
  scheme->nocaseCounts[0] = 0;
  scheme->keywordSetCount = 1;

  // The rules are one array (the list runs through it in order, ending with
  // an empty record), so a scheme costs one allocation however many it has.
  Rule* rule = static_cast<Rule*>(std::calloc(static_cast<size_t>(ruleRoom), sizeof(Rule)));
  scheme->rules = rule;
  scheme->ruleCount = 0;
  for (const MarkupNode* child = element->firstChild; child && rule; child = child->next) {
    if (IsElement(child, "KeyWords")) {
      ReadKeywords(state->base, child, scheme, capacity);
    } else if (ReadRule(state, child, scheme, rule)) {
      if (state->base->diagnostics) state->base->diagnostics->Remember(rule, child);
      rule->next = rule + 1;  // within the array: every rule had a record counted
      rule = rule->next;
      scheme->ruleCount++;
    }
  }
  if (!rule) state->outOfMemory = true;

  SortKeywords(scheme->caseTables[0], scheme->caseCounts[0], true);
  SortKeywords(scheme->nocaseTables[0], scheme->nocaseCounts[0], false);
  return true;
}

void ReleaseSchemeBody(Scheme* scheme) {
  for (Rule* rule = scheme->rules; rule; rule = rule->next) {
    std::free(rule->schemeName);  // the patterns belong to the base's pool
  }
  std::free(scheme->rules);  // one array for all of them
  // Only set 0 belongs to the scheme; later sets point into other schemes.
  std::free(scheme->caseTables[0]);
  std::free(scheme->nocaseTables[0]);
  scheme->rules = nullptr;
  scheme->ruleCount = 0;
  scheme->switchCount = 0;
  for (int i = 0; i < kMaxKeywordSets; ++i) {
    scheme->caseTables[i] = scheme->nocaseTables[i] = nullptr;
    scheme->caseCounts[i] = scheme->nocaseCounts[i] = 0;
  }
  scheme->keywordSetCount = 0;
}

void DestroyScheme(Scheme* scheme) {
  if (!scheme) return;
  std::free(scheme->description);
  std::free(scheme->name);
  ReleaseSchemeBody(scheme);
  std::free(scheme);
}

}  // namespace tintrel
