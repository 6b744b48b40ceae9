// resolve.cpp: name resolution once a document is read. Entry point:
// ResolveSchemeNames.
//
// File types, blocks and switches may name any scheme of the base. An Include
// rule sees only the schemes before its own: walking the list in order, an
// included scheme has already received the keyword sets of what it includes,
// so copying its sets makes inclusion transitive and cycles impossible.
#include "library/base/loader.h"
#include "library/regexp/regexp.h"

namespace {

Scheme* FindSchemeBefore(Scheme* first, const Scheme* stop, const char* name) {
  for (Scheme* scheme = first; scheme && scheme != stop; scheme = scheme->next) {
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

}  // namespace

void ResolveSchemeNames(ColorBase* base) {
  for (FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    fileType->scheme =
        fileType->schemeName ? FindSchemeBefore(base->schemes, nullptr, fileType->schemeName) : nullptr;
  }
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    int32_t setIndex = 1;
    for (Rule* rule = scheme->rules; rule; rule = rule->next) {
      if (!rule->schemeName) continue;
      if (rule->kind == BlockRule || rule->kind == SwitchRule) {
        rule->scheme = FindSchemeBefore(base->schemes, nullptr, rule->schemeName);
        if (!rule->scheme && rule->start) {
          // Nothing to run inside: the rule must never match.
          FreeRegExp(rule->start);
          rule->start = nullptr;
        }
      } else if (rule->kind == IncludeRule) {
        Scheme* included = FindSchemeBefore(base->schemes, scheme, rule->schemeName);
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
