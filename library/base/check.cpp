// check.cpp: the check of a syntax base. Entry points: CheckColorBaseFile,
// the BaseCheck list, and the Note helpers the loader calls while a check
// runs.
//
// The check loads the base once, with the markup reader and the loader
// noting what they repair or drop, then looks at the loaded records for
// what loads fine but can never work: a rule whose start can match nothing
// (the engine tries it at a column and gets no further), a scheme that no
// file type, menu entry or other scheme leads to, and a file type that a
// file type before it always wins (judged on names built from its own
// pattern, with and without text around them: every one goes to an earlier
// file type).
#include "diagnostics.h"

#include <new>
#include <string>
#include <vector>

#include "loader.h"
#include "regexp.h"

namespace tintrel {

// ---- the list ------------------------------------------------------------------

void BaseCheck::EnterFile(const std::string& path) {
  files.push_back(path);
  stack_.push_back(static_cast<int32_t>(files.size()) - 1);
}

void BaseCheck::LeaveFile() {
  if (!stack_.empty()) stack_.pop_back();
}

void BaseCheck::NoteAt(int32_t line, int32_t column, std::string message) {
  std::string file = stack_.empty() ? std::string() : files[static_cast<size_t>(stack_.back())];
  items.push_back(BaseDiagnostic{file, line + 1, column + 1, std::move(message)});
}

void BaseCheck::Note(const MarkupNode* node, std::string message) {
  NoteAt(node->line, node->column, std::move(message));
}

void BaseCheck::NoteFile(std::string message) { NoteAt(0, 0, std::move(message)); }

void BaseCheck::NoteRecord(const void* record, std::string message) {
  const RecordOrigin* origin = OriginOf(record);
  if (!origin) {
    items.push_back(BaseDiagnostic{files.empty() ? std::string() : files[0], 1, 1, std::move(message)});
    return;
  }
  items.push_back(BaseDiagnostic{files[static_cast<size_t>(origin->file)], origin->line + 1,
                                 origin->column + 1, std::move(message)});
}

void BaseCheck::Remember(const void* record, const MarkupNode* node) {
  if (stack_.empty()) return;
  origins_[record] = RecordOrigin{stack_.back(), node->line, node->column};
}

const RecordOrigin* BaseCheck::OriginOf(const void* record) const {
  auto found = origins_.find(record);
  return found == origins_.end() ? nullptr : &found->second;
}

std::string BaseCheck::PlaceOf(const void* record) const {
  const RecordOrigin* origin = OriginOf(record);
  if (!origin) return "?";
  return files[static_cast<size_t>(origin->file)] + ":" + std::to_string(origin->line + 1);
}

void BaseCheck::NoteRepairs(const std::vector<MarkupRepair>& repairs) {
  for (const MarkupRepair& repair : repairs) NoteAt(repair.line, repair.column, repair.message);
}

// ---- notes the loader asks for ---------------------------------------------------------

void NoteColorValue(const ColorBase* base, const MarkupNode* element, const char* attribute,
                    const char* value) {
  if (!base->diagnostics || !value) return;
  for (const Define* define = base->defines; define && define->name; define = define->next) {
    if (EqualNoCase(define->name, value)) return;
  }
  double number = 0;
  if (ReadNumber(value, &number)) return;
  base->diagnostics->Note(element, std::string(attribute) + "=\"" + value +
                                       "\" is neither a Define nor a number; it counts as 0");
}

void NotePattern(const ColorBase* base, const MarkupNode* element, const char* attribute,
                 const char* pattern) {
  if (!base->diagnostics) return;
  RegExpError error{RegExpOk, 0};
  if (DiagnoseRegExpPattern(pattern, &error)) return;
  base->diagnostics->Note(element, std::string(attribute) + " pattern " + pattern +
                                       " does not compile: " + DescribeRegExpError(error.code) +
                                       " (offset " + std::to_string(error.offset) + ")");
}

void NoteMissing(const ColorBase* base, const MarkupNode* element, const char* attribute) {
  if (!base->diagnostics) return;
  base->diagnostics->Note(element, "<" + std::string(element->name ? element->name : "") + "> has no " +
                                       attribute + "; the loader skips it");
}

// ---- passes over the loaded base --------------------------------------------------------

namespace {

const char* RuleElement(const Rule* rule) {
  switch (rule->kind) {
    case RegExpRule: return "<RegExp>";
    case BlockRule: return "<Block>";
    case IncludeRule: return "<Include>";
    case SwitchRule: return "<Switch>";
  }
  return "<?>";
}

// A rule tried at a column must consume something there, or the line never
// gets past it. (A Switch's Match is searched once over the text; one that
// matches nothing fires on every text.)
void CheckEmptyStarts(const ColorBase* base, BaseCheck* check) {
  for (const Scheme* scheme = base->schemes; scheme && scheme->name; scheme = scheme->next) {
    for (const Rule* rule = scheme->rules; rule && rule->next; rule = rule->next) {
      if (!rule->start || rule->kind == IncludeRule) continue;
      if (!RegExpMatchesEmpty(rule->start)) continue;
      check->NoteRecord(rule, std::string(RuleElement(rule)) +
                                  (rule->kind == SwitchRule ? " Match" : " Start") +
                                  " can match the empty string where it starts, so it never advances");
    }
  }
  for (const FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    if (fileType->pattern && RegExpMatchesEmpty(fileType->pattern)) {
      check->NoteRecord(fileType, "<Files> Exts " + std::string(fileType->patternText) +
                                      " can match the empty string, so it takes every file name");
    }
  }
}

// The scheme an Include rule brought in: the one whose rules it points to.
const Scheme* IncludedScheme(const ColorBase* base, const Rule* rule) {
  if (!rule->includedRules) return nullptr;
  for (const Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    if (scheme->rules == rule->includedRules) return scheme;
  }
  return nullptr;
}

// Starting points: the file types' schemes and the schemes the scheme menu
// offers (those with a Descr); from there Block, Switch and Include lead on.
void CheckReach(const ColorBase* base, BaseCheck* check) {
  std::vector<const Scheme*> pending;
  std::vector<const Scheme*> reached;
  auto reach = [&](const Scheme* scheme) {
    if (!scheme) return;
    for (const Scheme* s : reached) {
      if (s == scheme) return;
    }
    reached.push_back(scheme);
    pending.push_back(scheme);
  };
  for (const FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) reach(fileType->scheme);
  for (const Scheme* scheme = base->schemes; scheme && scheme->name; scheme = scheme->next) {
    if (scheme->description) reach(scheme);
  }
  while (!pending.empty()) {
    const Scheme* scheme = pending.back();
    pending.pop_back();
    for (const Rule* rule = scheme->rules; rule && rule->next; rule = rule->next) {
      reach(rule->kind == IncludeRule ? IncludedScheme(base, rule) : rule->scheme);
    }
  }
  for (const Scheme* scheme = base->schemes; scheme && scheme->name; scheme = scheme->next) {
    bool found = false;
    for (const Scheme* s : reached) found = found || s == scheme;
    if (found) continue;
    const Scheme* first = base->schemes;
    while (first && first != scheme && !EqualNoCase(first->name, scheme->name)) first = first->next;
    if (first != scheme) {
      check->NoteRecord(scheme, "scheme " + std::string(scheme->name) + " is defined again; the first one (" +
                                    check->PlaceOf(first) + ") takes every reference");
    } else {
      check->NoteRecord(scheme, "scheme " + std::string(scheme->name) +
                                    " is not reached: no file type, Descr, Block, Switch or Include leads to it");
    }
  }
}

// A file type never wins when every name its own pattern accepts goes to a
// file type before it. The names are built from the pattern (one per
// alternative, optional parts taken and left out), and only those the
// pattern itself matches count.
void CheckShadowedFileTypes(ColorBase* base, BaseCheck* check) {
  for (FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    if (!fileType->pattern) continue;
    std::vector<std::string> samples;
    if (!SampleRegExpTexts(fileType->pattern, &samples)) continue;
    // A pattern is searched anywhere in a name: each text also goes with
    // something before and after it, where the pattern allows that.
    std::vector<std::string> names;
    for (const std::string& text : samples) {
      for (const char* before : {"", "zq/", "zq."}) {
        for (const char* after : {"", ".zq"}) names.push_back(before + text + after);
      }
    }
    const FileType* winner = nullptr;
    int tried = 0;
    bool shadowed = true;
    for (const std::string& name : names) {
      MatchResult match;
      if (name.empty() || !MatchRegExp(fileType->pattern, name.c_str(), &match)) continue;
      ++tried;
      const FileType* first = FindFileType(base, name.c_str(), 0);
      if (first == fileType) {
        shadowed = false;
        break;
      }
      if (!winner) winner = first;
    }
    if (!shadowed || tried == 0 || !winner) continue;
    check->NoteRecord(fileType, "<Files> Exts " + std::string(fileType->patternText) + " never wins: the <Files> at " +
                                    check->PlaceOf(winner) + " (Exts " + winner->patternText +
                                    ") comes first and takes the names it matches");
  }
}

}  // namespace

BaseCheck* CheckColorBaseFile(const char* path, int defaultColor) {
  BaseCheck* check = new (std::nothrow) BaseCheck;
  if (!check) return nullptr;
  ColorBase* base = NewColorBase();
  if (!base) {
    delete check;
    return nullptr;
  }
  try {
    base->diagnostics = check;
    if (!path) {
      check->items.push_back(BaseDiagnostic{"", 1, 1, "no syntax base named"});
    } else if (ReadColorBaseFile(base, path, defaultColor)) {
      CheckEmptyStarts(base, check);
      CheckReach(base, check);
      CheckShadowedFileTypes(base, check);
    }
  } catch (const std::bad_alloc&) {
    base->diagnostics = nullptr;
    FreeColorBase(base);
    delete check;
    return nullptr;
  }
  base->diagnostics = nullptr;
  FreeColorBase(base);
  return check;
}

}  // namespace tintrel
