/* client.c: the smallest complete client of the Tintrel library.
 *
 *     client LIBRARY BASE FILE
 *
 * loads the library at run time, fills its table through GetTintrelProc,
 * loads the syntax base BASE, colours FILE with the file type its name
 * chooses and prints one line per coloured span:
 *
 *     LINE START END COLOUR
 *
 * (line and columns from 0, END exclusive, COLOUR the span's colour byte in
 * hex), after a first line "FILE SCHEME LINES". Everything it made is freed
 * before the library is unloaded. Exit code 0 on success, 1 on any failure,
 * with the reason on standard error.
 *
 * It needs nothing but tintrel.h: build it with
 *     cc client.c $(pkg-config --cflags tintrel) -ldl -o client
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tintrel.h"

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Library;
static Library OpenLibrary(const char* path) { return LoadLibraryA(path); }
static void* FindSymbol(Library library, const char* name) {
  return (void*)GetProcAddress(library, name);
}
static void CloseLibrary(Library library) { FreeLibrary(library); }
#else
#include <dlfcn.h>
typedef void* Library;
static Library OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* FindSymbol(Library library, const char* name) { return dlsym(library, name); }
static void CloseLibrary(Library library) { dlclose(library); }
#endif

/* The text and its lines, for the engine's line source. */
static char* gText;
static long* gStarts;
static int* gLengths;
static int gLineCount;

static const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line < 0 || line >= gLineCount) return NULL;
  *length = gLengths[line];
  return gText + gStarts[line];
}

/* Reads the whole file into gText; its size into *size. */
static int ReadWholeFile(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  long n = 0, capacity = 4096;
  size_t got;
  if (!f) return 0;
  gText = malloc((size_t)capacity);
  while (gText && (got = fread(gText + n, 1, (size_t)(capacity - n), f)) > 0) {
    n += (long)got;
    if (n == capacity) {
      char* bigger = realloc(gText, (size_t)capacity * 2);
      if (!bigger) free(gText);
      gText = bigger;
      capacity *= 2;
    }
  }
  if (gText && ferror(f)) {
    free(gText);
    gText = NULL;
  }
  fclose(f);
  *size = n;
  return gText != NULL;
}

/* A line break is CR, LF, CR LF or LF CR, as the tools split; the last line
   runs to the end of the text. Two equal break characters are two breaks. */
static int IsBreak(char c) { return c == '\r' || c == '\n'; }
static int IsPair(long i, long size) {
  return i + 1 < size && IsBreak(gText[i + 1]) && gText[i + 1] != gText[i];
}

static int SplitLines(long size) {
  long i, start = 0;
  int count = 1, line = 0;
  for (i = 0; i < size; ++i) {
    if (IsBreak(gText[i])) {
      if (IsPair(i, size)) ++i;
      ++count;
    }
  }
  gStarts = malloc(sizeof *gStarts * (size_t)count);
  gLengths = malloc(sizeof *gLengths * (size_t)count);
  if (!gStarts || !gLengths) return 0;
  for (i = 0; i < size; ++i) {
    if (IsBreak(gText[i])) {
      gStarts[line] = start;
      gLengths[line] = (int)(i - start);
      ++line;
      if (IsPair(i, size)) ++i;
      start = i + 1;
    }
  }
  gStarts[line] = start;
  gLengths[line] = (int)(size - start);
  gLineCount = count;
  return 1;
}

static int Fail(const char* what, const char* path) {
  fprintf(stderr, "client: %s%s%s\n", what, path ? ": " : "", path ? path : "");
  return 1;
}

/* Colours the loaded text with the base and prints the spans. */
static int Colour(const TintrelTable* t, ColorBase* base, const char* file) {
  FileType* type = t->FindFileType(base, file, 0);
  FileTypeInfo info;
  SchemeInfo scheme;
  ParseContext* context;
  RegionList* regions;
  int line;
  if (!type || !t->GetFileTypeInfo(base, type, &info) || !info.scheme)
    return Fail("no file type matches", file);
  if (!t->GetSchemeInfo(base, info.scheme, &scheme)) scheme.name[0] = '\0';
  context = t->CreateParseContext();
  if (!context) return Fail("out of memory", NULL);
  regions = t->CreateRegionList(context, gLineCount);
  if (!regions) {
    t->FreeParseContext(context);
    return Fail("out of memory", NULL);
  }
  t->SetLineSource(context, GetLine, NULL);
  t->SetContextFileType(context, type, type, info.scheme);
  t->ParseLines(context, 0, gLineCount);
  /* Sorted, non-overlapping spans per line. */
  t->FinishRegions(context);
  printf("%s %s %d\n", file, scheme.name, gLineCount);
  for (line = 0; line < gLineCount; ++line) {
    const ColorRegion* span;
    for (span = regions[line + 1].firstSpan; span; span = span->next) {
      if (span->start < span->end)
        printf("%d %d %d %02X\n", line, span->start, span->end, span->color & 0xFF);
    }
  }
  /* The region list and its spans belong to the context. */
  t->FreeParseContext(context);
  return 0;
}

int main(int argc, char** argv) {
  Library library;
  GetTableProc getTable;
  TintrelTable table;
  ColorBase* base;
  long size;
  int rc;
  if (argc != 4) {
    fprintf(stderr, "Use: client LIBRARY BASE FILE\n");
    return 1;
  }
  library = OpenLibrary(argv[1]);
  if (!library) return Fail("cannot load the library", argv[1]);
  getTable = (GetTableProc)FindSymbol(library, "GetTintrelProc");
  memset(&table, 0, sizeof table);
  table.size = (int)sizeof table;
  if (!getTable || !getTable(&table)) {
    CloseLibrary(library);
    return Fail("no function table in", argv[1]);
  }
  if (!ReadWholeFile(argv[3], &size)) {
    CloseLibrary(library);
    return Fail("cannot read", argv[3]);
  }
  base = table.LoadColorBase(argv[2], 7);
  if (!base) {
    rc = Fail("the base does not load", argv[2]);
  } else if (!SplitLines(size)) {
    rc = Fail("out of memory", NULL);
  } else {
    rc = Colour(&table, base, argv[3]);
  }
  if (base) table.FreeColorBase(base);
  free(gStarts);
  free(gLengths);
  free(gText);
  CloseLibrary(library);
  return rc;
}
