// resolve.cpp: name resolution once a document is read. Entry point:
// ResolveSchemeNames.
//
// File types, blocks and switches may name any scheme of the base. An Include
// rule sees only the schemes before its own: walking the list in order, an
// included scheme has already received the keyword sets of what it includes,
// so copying its sets makes inclusion transitive and cycles impossible.
//
// Names are looked up in a hash table of the first scheme of each folded
// name with its position in the list, so a base of n schemes resolves in
// time proportional to n; the plain walk of the list stays as the fallback
// for a table that ran out of memory.
#include <string>
#include <vector>

#include "diagnostics.h"
#include "loader.h"
#include "name_index.h"
#include "regexp.h"

namespace tintrel {

namespace {

Scheme* FindSchemeBefore(Scheme* first, const Scheme* stop, const char* name) {
  for (Scheme* scheme = first; scheme && scheme != stop; scheme = scheme->next) {
    g_nameCompares.fetch_add(1, std::memory_order_relaxed);
    if (scheme->name && EqualNoCase(scheme->name, name)) return scheme;
  }
  return nullptr;
}

// Appends the sets of the included scheme from *setIndex on; sets past the
// limit are dropped.
void MergeKeywordSets(Scheme* scheme, const Scheme* included, int32_t* setIndex) {
  for (int32_t i = 0; i < included->keywordSetCount && *setIndex < kMaxKeywordSets; ++i) {
    scheme->caseTables[*setIndex] = included->caseTables[i];
    scheme->nocaseTables[*setIndex] = included->nocaseTables[i];
    scheme->caseCounts[*setIndex] = included->caseCounts[i];
    scheme->nocaseCounts[*setIndex] = included->nocaseCounts[i];
    ++*setIndex;
  }
}

// ---- notes for a check ------------------------------------------------------

// The chain of Include rules from scheme from (by the names they give, any
// position) that leads back to target, as "A -> B -> A"; empty when none does.
std::string IncludePath(const SchemeNames& names, const Scheme* from, const Scheme* target,
                        std::vector<const Scheme*>* seen) {
  for (const Scheme* s : *seen) {
    if (s == from) return "";
  }
  seen->push_back(from);
  for (const Rule* rule = from->rules; rule; rule = rule->next) {
    if (rule->kind != IncludeRule || !rule->schemeName) continue;
    const Scheme* next = names.Find(rule->schemeName);
    if (!next) continue;
    if (next == target) return std::string(from->name) + " -> " + target->name;
    std::string rest = IncludePath(names, next, target, seen);
    if (!rest.empty()) return std::string(from->name) + " -> " + rest;
  }
  return "";
}

void NoteUnresolvedInclude(BaseCheck* check, const SchemeNames& names, const Scheme* scheme,
                           const Rule* rule) {
  const Scheme* later = names.Find(rule->schemeName);
  const std::string name = rule->schemeName;
  if (!later) {
    check->NoteRecord(rule, "<Include> names scheme " + name + ", which does not exist");
  } else if (later == scheme) {
    check->NoteRecord(rule, "scheme " + name + " includes itself; the cycle is cut");
  } else {
    std::vector<const Scheme*> seen;
    std::string cycle = IncludePath(names, later, scheme, &seen);
    if (!cycle.empty()) {
      check->NoteRecord(rule, "scheme include cycle " + std::string(scheme->name) + " -> " + cycle +
                                  " is cut here: an Include sees only the schemes before its own");
    } else {
      check->NoteRecord(rule, "<Include> names scheme " + name + ", which comes after " + scheme->name +
                                  " (" + check->PlaceOf(later) +
                                  "); an Include sees only the schemes before its own");
    }
  }
}

}  // namespace

SchemeNames::SchemeNames(ColorBase* base) : base_(base) {
  index_.Reserve(static_cast<size_t>(base->schemeCount));
  int32_t position = 0;
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    index_.Add(scheme->name, scheme, position++);
  }
}

Scheme* SchemeNames::Find(const char* name) const {
  if (!index_.Usable()) return FindSchemeBefore(base_->schemes, nullptr, name);
  void* found = nullptr;
  int32_t order = 0;
  return index_.Find(name, &found, &order) ? static_cast<Scheme*>(found) : nullptr;
}

Scheme* SchemeNames::FindBefore(const char* name, const Scheme* scheme, int32_t position) const {
  if (!index_.Usable()) return FindSchemeBefore(base_->schemes, scheme, name);
  void* found = nullptr;
  int32_t order = 0;
  if (!index_.Find(name, &found, &order) || order >= position) return nullptr;
  return static_cast<Scheme*>(found);
}

void ResolveSchemeNames(ColorBase* base, const SchemeNames& names) {
  for (FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    fileType->scheme = fileType->schemeName ? names.Find(fileType->schemeName) : nullptr;
    if (base->diagnostics && fileType->schemeName && !fileType->scheme) {
      base->diagnostics->NoteRecord(fileType, "<Files> names scheme " + std::string(fileType->schemeName) +
                                                  ", which does not exist; its files get no colours");
    }
  }
  int32_t position = 0;
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next, ++position) {
    if (!scheme->lazySlot) ResolveSchemeRules(base, names, scheme, position);
  }
}

void ResolveSchemeRules(ColorBase* base, const SchemeNames& names, Scheme* scheme, int32_t position) {
  int32_t setIndex = 1;
  for (Rule* rule = scheme->rules; rule; rule = rule->next) {
    if (!rule->schemeName) continue;
    if (rule->kind == BlockRule || rule->kind == SwitchRule) {
      rule->scheme = names.Find(rule->schemeName);
      if (!rule->scheme && base->diagnostics) {
        base->diagnostics->NoteRecord(rule, std::string(rule->kind == BlockRule ? "<Block>" : "<Switch>") +
                                                " names scheme " + rule->schemeName +
                                                ", which does not exist; the rule never matches");
      }
      if (!rule->scheme && rule->start) {
        // Nothing to run inside: the rule must never match (the pattern
        // stays in the base's pool, other rules may share it).
        rule->start = nullptr;
      }
    } else if (rule->kind == IncludeRule) {
      Scheme* included = names.FindBefore(rule->schemeName, scheme, position);
      if (included) {
        MergeKeywordSets(scheme, included, &setIndex);
        rule->includedRules = included->rules;
      } else if (base->diagnostics) {
        NoteUnresolvedInclude(base->diagnostics, names, scheme, rule);
      }
    }
  }
  // Set 0 exists once a scheme is read; the trailing empty record has none.
  if (scheme->name) scheme->keywordSetCount = setIndex;
}

}  // namespace tintrel
