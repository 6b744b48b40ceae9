// queries.cpp: the operations behind library slots 1 to 11 and destroying a
// base. Entry points: LoadColorBase, LoadColorBaseFromMemory, FreeColorBase,
// FindFileType, GetFirstFileType, GetScheme, FindScheme, GetSchemeInfo,
// GetFileTypeInfo, GetSchemeCount, GetFileTypeCount, IsColorBaseLoaded.
//
// Whatever hands out a scheme, or a file type leading to one, reads it first
// when the load left it pending (lazy.h); without memory for that it hands
// out nothing.
#include <cstdlib>
#include <cstring>

#include "lazy.h"
#include "loader.h"
#include "pattern_pool.h"
#include "regexp.h"

namespace tintrel {

namespace {

// Copies at most size - 1 bytes of text and a NUL; empty for null.
void CopyField(char* field, size_t size, const char* text) {
  // The size must be at least 1, or size - 1 would wrap around. A 10-byte text in an 8-byte field
  // keeps its first 7 bytes, and the cut is by bytes, so it can split a multibyte character.
  size_t length = text ? std::strlen(text) : 0;
  if (length > size - 1) length = size - 1;
  if (length) std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

// The caller owns the result and releases it with FreeColorBase. A failed read frees the partly
// filled base too, so null leaves nothing to clean up.
ColorBase* LoadColorBase(const char* path, int defaultColor) {
  ColorBase* base = NewColorBase();
  if (!base) return nullptr;
  if (!ReadColorBaseFile(base, path, defaultColor)) {
    FreeColorBase(base);
    return nullptr;
  }
  return base;
}

ColorBase* LoadColorBaseFromMemory(const char* data, int length, int defaultColor) {
  ColorBase* base = NewColorBase();
  if (!base) return nullptr;
  if (!ReadColorBaseMemory(base, data, length, defaultColor)) {
    FreeColorBase(base);
    return nullptr;
  }
  return base;
}

int FreeColorBase(ColorBase* base) {
  if (!base) return 0;
  ReleaseLists(base);
  std::free(base);
  return 1;
}

FileType* FindFileType(ColorBase* base, const char* fileName, int n) {
  if (!base || !fileName || n < 0) return nullptr;
  for (FileType* fileType = base->fileTypes; fileType; fileType = fileType->next) {
    if (!fileType->pattern) continue;  // the default and trailing entries
    // A state of its own: the pattern stays as loaded, so that lookups may
    // run on several threads at once.
    RegExpState state{};
    RegExpMatch match;
    if (!SearchRegExp(fileType->pattern, &state, fileName, fileName, fileName + std::strlen(fileName), &match,
                      nullptr)) {
      continue;
    }
    if (n == 0) return RealiseScheme(base, fileType->scheme) ? fileType : nullptr;
    --n;
  }
  return nullptr;
}

FileType* GetFirstFileType(ColorBase* base) { return base ? base->fileTypes : nullptr; }

Scheme* GetScheme(ColorBase* base, int index) {
  if (!base || index < 0) return nullptr;
  Scheme* scheme = base->schemes;
  for (; scheme && index > 0; --index) scheme = scheme->next;
  return RealiseScheme(base, scheme) ? scheme : nullptr;
}

Scheme* FindScheme(ColorBase* base, const char* name) {
  if (!base || !name) return nullptr;
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    if (scheme->name && EqualNoCase(scheme->name, name)) return RealiseScheme(base, scheme) ? scheme : nullptr;
  }
  return nullptr;
}

// A null name or description becomes an empty string. When either argument is null, the result is
// 0 and info is left as it was.
int GetSchemeInfo(Scheme* scheme, SchemeInfo* info) {
  if (!scheme || !info) return 0;
  CopyField(info->description, sizeof info->description, scheme->description);
  CopyField(info->name, sizeof info->name, scheme->name);
  info->ruleCount = scheme->ruleCount;
  return 1;
}

int GetFileTypeInfo(FileType* fileType, FileTypeInfo* info) {
  if (!fileType || !info) return 0;
  info->color = fileType->color;
  info->rowColor = fileType->rowColor;
  info->columnColor = fileType->columnColor;
  info->useHt = fileType->useHt;
  // Borrowed from the base, so it must not be used after FreeColorBase. It is null when the file
  // type's scheme name was not found.
  info->scheme = fileType->scheme;
  return 1;
}

int GetSchemeCount(ColorBase* base) { return base ? base->schemeCount : 0; }
int GetFileTypeCount(ColorBase* base) { return base ? base->fileTypeCount : 0; }
bool IsColorBaseLoaded(const ColorBase* base) { return base && base->loaded; }

FileType* GetFileType(ColorBase* base, int index) {
  if (!base || index < 0 || index >= base->fileTypeCount || !base->fileTypes) return nullptr;
  FileType* fileType = base->fileTypes->next;  // past the default entry
  for (; fileType && index > 0; --index) fileType = fileType->next;
  return fileType && RealiseScheme(base, fileType->scheme) ? fileType : nullptr;
}

int GetFileTypeFacts(FileType* fileType, FileTypeFacts* facts) {
  if (!fileType || !facts) return 0;
  facts->exts = fileType->patternText;
  facts->schemeName = fileType->schemeName;
  return 1;
}

}  // namespace tintrel
