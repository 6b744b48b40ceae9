// file_types.cpp: reading a Files element into a FileType. Entry points:
// ReadFileType, DestroyFileType.
#include <cstdlib>

#include "loader.h"
#include "regexp.h"

namespace tintrel {

bool ReadFileType(LoadState* state, const MarkupNode* element, FileType* fileType) {
  const char* exts = GetAttribute(element, "Exts");
  const char* scheme = GetAttribute(element, "Scheme");
  const ColorBase* base = state->base;
  if (!exts || !scheme) {
    NoteMissing(base, element, !exts ? "Exts" : "Scheme");
    return false;
  }
  char* schemeName = CopyString(scheme);
  char* patternText = CopyString(exts);
  if (!schemeName || !patternText) {
    std::free(schemeName);
    std::free(patternText);
    state->outOfMemory = true;
    return false;
  }
  NotePattern(base, element, "Exts", exts);
  // Searching, as created. Lookups try the patterns in order and stop at
  // the first match, so a load from files compiles them on first use; a
  // check judges them all at once, and a document in memory is small.
  const bool eager = base->diagnostics || !base->basePath;
  fileType->pattern = eager ? NewRegExpFromPattern(exts) : NewRegExpOnFirstUse(exts);
  fileType->schemeName = schemeName;
  fileType->patternText = patternText;
  fileType->color = base->defaultColor;
  GetColorAttribute(base, element, "Color", &fileType->color);
  fileType->useHt = FlagIs(element, "UseHt", "True") ? 1 : 0;
  fileType->rowColor = 0;
  fileType->columnColor = 0;
  int32_t value;
  if (GetColorAttribute(base, element, "Row", &value))
    fileType->rowColor = NormaliseLineColor(value, fileType->color);
  if (GetColorAttribute(base, element, "Column", &value))
    fileType->columnColor = NormaliseLineColor(value, fileType->color);
  return true;
}

void DestroyFileType(FileType* fileType) {
  if (!fileType) return;
  std::free(fileType->schemeName);
  std::free(fileType->patternText);
  if (fileType->pattern) FreeRegExp(fileType->pattern);
  std::free(fileType);
}

}  // namespace tintrel
