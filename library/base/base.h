// base.h: the colour base (schemes, rules, keyword tables, file types), its
// loader and its queries.
#pragma once

#include "tintrel.h"

struct ColorBase;
struct Scheme;
struct FileType;

ColorBase* LoadColorBase(const char* path, int defaultColor);
ColorBase* LoadColorBaseFromMemory(const char* data, int length, int defaultColor);
int FreeColorBase(ColorBase* base);
FileType* FindFileType(ColorBase* base, const char* fileName, int n);
FileType* GetFirstFileType(ColorBase* base);
Scheme* GetScheme(ColorBase* base, int index);
Scheme* FindScheme(ColorBase* base, const char* name);
int GetSchemeInfo(Scheme* scheme, SchemeInfo* info);
int GetFileTypeInfo(FileType* fileType, FileTypeInfo* info);
int GetSchemeCount(ColorBase* base);
int GetFileTypeCount(ColorBase* base);
bool IsColorBaseLoaded(const ColorBase* base);
