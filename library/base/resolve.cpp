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
#include "library/base/loader.h"
#include "library/base/name_index.h"
#include "library/regexp/regexp.h"

namespace {

Scheme* FindSchemeBefore(Scheme* first, const Scheme* stop, const char* name) {
  for (Scheme* scheme = first; scheme && scheme != stop; scheme = scheme->next) {
    g_nameCompares.fetch_add(1, std::memory_order_relaxed);
    if (scheme->name && EqualNoCase(scheme->name, name)) return scheme;
  }
  return nullptr;
}

// The schemes of a base by name: the first scheme of the name, and for an
// Include only when it lies before position (the including scheme's place).
class SchemeNames {
 public:
  explicit SchemeNames(ColorBase* base) : base_(base) {
    int32_t position = 0;
    for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
      index_.Add(scheme->name, scheme, position++);
    }
  }
  Scheme* Find(const char* name) const {
    if (!index_.Usable()) return FindSchemeBefore(base_->schemes, nullptr, name);
    void* found = nullptr;
    int32_t order = 0;
    return index_.Find(name, &found, &order) ? static_cast<Scheme*>(found) : nullptr;
  }
  Scheme* FindBefore(const char* name, const Scheme* scheme, int32_t position) const {
    if (!index_.Usable()) return FindSchemeBefore(base_->schemes, scheme, name);
    void* found = nullptr;
    int32_t order = 0;
    if (!index_.Find(name, &found, &order) || order >= position) return nullptr;
    return static_cast<Scheme*>(found);
  }

 private:
  ColorBase* base_;
  NameIndex index_;
};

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

}  // namespace

void ResolveSchemeNames(ColorBase* base) {
  const SchemeNames names(base);
  for (FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    fileType->scheme = fileType->schemeName ? names.Find(fileType->schemeName) : nullptr;
  }
  int32_t position = 0;
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next, ++position) {
    int32_t setIndex = 1;
    for (Rule* rule = scheme->rules; rule; rule = rule->next) {
      if (!rule->schemeName) continue;
      if (rule->kind == BlockRule || rule->kind == SwitchRule) {
        rule->scheme = names.Find(rule->schemeName);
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
        }
      }
    }
    // Set 0 exists once a scheme is read; the trailing empty record has none.
    if (scheme->name) scheme->keywordSetCount = setIndex;
  }
}
