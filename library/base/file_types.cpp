// file_types.cpp: reading a Files element into a FileType. Entry points:
// ReadFileType, DestroyFileType.
#include <cstdlib>

#include "library/base/loader.h"
#include "library/regexp/regexp.h"

// Fills the list's trailing empty record from one Files element and frees such records at
// teardown; an element lacking Exts or Scheme is refused before anything is written, so the record
// serves the next one.
bool ReadFileType(LoadState* state, const MarkupNode* element, FileType* fileType) {
  const char* exts = GetAttribute(element, "Exts");
  const char* scheme = GetAttribute(element, "Scheme");
  if (!exts || !scheme) return false;
  char* schemeName = CopyString(scheme);
  if (!schemeName) {
    state->outOfMemory = true;
    return false;
  }
  const ColorBase* base = state->base;
  fileType->pattern = NewRegExpFromPattern(exts);  // searching, as created
  fileType->schemeName = schemeName;
  fileType->color = base->defaultColor;
  // Without a Color attribute the default set above stays.
  GetColorAttribute(base, element, "Color", &fileType->color);
  fileType->useHt = FlagIs(element, "UseHt", "True") ? 1 : 0;
  fileType->rowColor = 0;
  fileType->columnColor = 0;
  int32_t value;
  // Needs the final color: with 0x1F, Row 0x1E becomes 0x0E and Row 0x0E becomes 0x1E.
  if (GetColorAttribute(base, element, "Row", &value))
    fileType->rowColor = NormaliseLineColor(value, fileType->color);
  if (GetColorAttribute(base, element, "Column", &value))
    fileType->columnColor = NormaliseLineColor(value, fileType->color);
  return true;
}

// Leaves scheme alone, since the base's scheme list owns it; callers must read next first.
void DestroyFileType(FileType* fileType) {
  if (!fileType) return;
  std::free(fileType->schemeName);
  if (fileType->pattern) FreeRegExp(fileType->pattern);
  std::free(fileType);
}
