/* tintrel.h: the whole client interface of the Tintrel library.
 *
 * A client loads the library at run time, looks up GetTintrelProc (or
 * GetRegExpProc) by name, hands it a table whose first word states how many
 * bytes it expects, and from then on calls only through the copied entries.
 * The records below cross the tables; the handles are opaque.
 */
#ifndef TINTREL_H
#define TINTREL_H

#include <stddef.h>

#if defined(_WIN32) && !defined(_WIN64)
#define TINTREL_CALL __stdcall
#else
#define TINTREL_CALL
#endif

#if defined(_WIN32)
#define TINTREL_EXPORT __declspec(dllexport)
#else
#define TINTREL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles of library-owned objects. */
typedef struct ColorBase ColorBase;
typedef struct FileType FileType;
typedef struct Scheme Scheme;
typedef struct ParseContext ParseContext;
typedef struct RegExp RegExp;
typedef struct BaseCheck BaseCheck;

/* Result of a pattern search, caller-owned. Offsets count characters from the
   beginning of the searched text; -1 marks an unset entry. Entry 0 is the
   whole match, entry g the group numbered g. */
typedef struct MatchResult {
  short starts[16]; /* start offsets of entries 0..15, -1 = unset */
  short ends[16];   /* exclusive end offsets of entries 0..15, -1 = unset */
  int count;        /* entries the pattern defines: 1 + groups, at most 16 */
} MatchResult;

/* Filled by GetSchemeInfo into a caller's 132-byte buffer. */
typedef struct SchemeInfo {
  char description[64]; /* NUL-terminated; empty when the scheme has none */
  char name[64];        /* NUL-terminated; empty when the scheme has none */
  int ruleCount;        /* the scheme's number of rules */
} SchemeInfo;

/* Filled by GetFileTypeInfo: five words. */
typedef struct FileTypeInfo {
  int color;       /* ColorByte of the file type's text */
  int rowColor;    /* ColorByte of the cursor row, or -1 */
  int columnColor; /* ColorByte of the cursor column, or -1 */
  int useHt;       /* nonzero: the row colour is mixed with the spans */
  Scheme* scheme;  /* the file type's scheme */
} FileTypeInfo;

/* One coloured span of a line. Spans of one line form a chain through next. */
typedef struct ColorRegion {
  int color;                /* a ColorByte: low 4 bits foreground, high 4 background */
  int start;                /* first column, from 0 */
  int end;                  /* column just after the span */
  struct ColorRegion* next; /* next span of the same line, or null */
  int reserved;             /* not set and not read */
} ColorRegion;

/* A region list is an array of count + 1 of these records. Record 0 is the
   header (firstLine, count); record k holds the chain of line
   firstLine + k - 1 in firstSpan .. lastSpan (both null or both set). */
typedef struct RegionList {
  int reserved;          /* always 0 */
  int firstLine;         /* header: the line record 1 stands for; lines: 0 */
  int count;             /* header: the number of line records; lines: 0 */
  ColorRegion* firstSpan; /* lines: first span of the line, or null */
  ColorRegion* lastSpan;  /* lines: last span of the line, or null */
} RegionList;

/* Hands the engine one line: its characters (no line break) and, through
   length, their number; null when the text has no such line. */
typedef const char* (TINTREL_CALL* GetLineProc)(int line, int* length);
/* Asked before the engine switches to another scheme; nonzero accepts. */
typedef int (TINTREL_CALL* SwitchSchemeProc)(Scheme* scheme);

/* The regular-expression table: a size word and 8 entries in slot order. */
typedef struct RegExpTable {
  int size;
  RegExp* (TINTREL_CALL* NewRegExp)(void);
  RegExp* (TINTREL_CALL* NewRegExpFromPattern)(const char* pattern);
  int (TINTREL_CALL* FreeRegExp)(RegExp* re);
  int (TINTREL_CALL* SetRegExpNoMove)(RegExp* re, int flag);
  int (TINTREL_CALL* SetRegExpBackReference)(RegExp* re, const char* text, MatchResult* match);
  int (TINTREL_CALL* SetRegExpPattern)(RegExp* re, const char* pattern);
  int (TINTREL_CALL* MatchRegExp)(RegExp* re, const char* text, MatchResult* match);
  int (TINTREL_CALL* ParseRegExp)(RegExp* re, const char* start, const char* lineBegin,
                                  const char* lineEnd, MatchResult* match, int noMove);
} RegExpTable;

/* The library table: a size word and 22 entries in slot order. */
typedef struct TintrelTable {
  int size;
  ColorBase* (TINTREL_CALL* LoadColorBase)(const char* path, int defaultColor);
  ColorBase* (TINTREL_CALL* LoadColorBaseFromMemory)(const char* data, int length, int defaultColor);
  int (TINTREL_CALL* FreeColorBase)(ColorBase* base);
  FileType* (TINTREL_CALL* FindFileType)(ColorBase* base, const char* fileName, int n);
  FileType* (TINTREL_CALL* GetFirstFileType)(ColorBase* base);
  Scheme* (TINTREL_CALL* GetScheme)(ColorBase* base, int index);
  Scheme* (TINTREL_CALL* FindScheme)(ColorBase* base, const char* name);
  int (TINTREL_CALL* GetSchemeInfo)(ColorBase* base, Scheme* scheme, SchemeInfo* info);
  int (TINTREL_CALL* GetFileTypeInfo)(ColorBase* base, FileType* fileType, FileTypeInfo* info);
  int (TINTREL_CALL* GetSchemeCount)(ColorBase* base);
  int (TINTREL_CALL* GetFileTypeCount)(ColorBase* base);
  ParseContext* (TINTREL_CALL* CreateParseContext)(void);
  int (TINTREL_CALL* FreeParseContext)(ParseContext* context);
  void* (TINTREL_CALL* GetContextEvent)(ParseContext* context);
  int (TINTREL_CALL* ClearBlockTree)(ParseContext* context);
  int (TINTREL_CALL* SetLineSource)(ParseContext* context, GetLineProc lines, SwitchSchemeProc onSwitch);
  void (TINTREL_CALL* StopParse)(ParseContext* context);
  int (TINTREL_CALL* SetContextFileType)(ParseContext* context, FileType* fileType,
                                         FileType* switchFileType, Scheme* scheme);
  RegionList* (TINTREL_CALL* CreateRegionList)(ParseContext* context, int lineCount);
  int (TINTREL_CALL* FinishRegions)(ParseContext* context);
  int (TINTREL_CALL* ParseRange)(ParseContext* context, int from, int windowFirst,
                                 int windowCount, int parseCount);
  int (TINTREL_CALL* ParseLines)(ParseContext* context, int firstLine, int count);
} TintrelTable;

/* Filled by GetFileTypeFacts: a file type as its Files element wrote it. The
   texts belong to the base and live until FreeColorBase. */
typedef struct FileTypeFacts {
  const char* exts;       /* the Exts pattern, "/body/flags" as written */
  const char* schemeName; /* the Scheme attribute as written (it may name no scheme) */
} FileTypeFacts;

/* One problem a check found, filled by GetCheckDiagnostic. The texts belong
   to the check and live until FreeCheck. */
typedef struct Diagnostic {
  const char* file;    /* path of the file, as the base was read */
  int line;            /* from 1 */
  int column;          /* byte of the line, from 1 */
  const char* message; /* one line, no line break, no trailing full stop */
} Diagnostic;

/* Entries after the 22 above. A client asks for them by stating the size of
   TintrelFullTable in the size word; a library without them leaves that part
   of the caller's buffer as it was, so a client that zeroes it first finds
   null entries there. */
typedef struct TintrelTableExtras {
  FileType* (TINTREL_CALL* GetFileType)(ColorBase* base, int index);
  int (TINTREL_CALL* GetFileTypeFacts)(ColorBase* base, FileType* fileType, FileTypeFacts* facts);
  BaseCheck* (TINTREL_CALL* CheckColorBase)(const char* path, int defaultColor);
  int (TINTREL_CALL* GetCheckCount)(BaseCheck* check);
  int (TINTREL_CALL* GetCheckDiagnostic)(BaseCheck* check, int index, Diagnostic* diagnostic);
  int (TINTREL_CALL* FreeCheck)(BaseCheck* check);
} TintrelTableExtras;

/* The whole library table: the 22 specified entries, then the extras. */
typedef struct TintrelFullTable {
  TintrelTable table;
  TintrelTableExtras extras;
} TintrelFullTable;

/* The two exported functions. The first word of table is the number of bytes
   the caller expects; that many bytes of the library's table are copied and
   the caller's size word is left as it was. 0 for a null table, else 1. */
typedef int (TINTREL_CALL* GetTableProc)(void* table);
TINTREL_EXPORT int TINTREL_CALL GetTintrelProc(void* table);
TINTREL_EXPORT int TINTREL_CALL GetRegExpProc(void* table);

#ifdef __cplusplus
}
#endif

/* The interface's record and table sizes hold on every target with 32-bit
   addresses; elsewhere the records keep their field order with the
   platform's natural alignment. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define TINTREL_STATIC_ASSERT(condition, message) static_assert(condition, message)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TINTREL_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
#ifdef TINTREL_STATIC_ASSERT
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(MatchResult) == 68, "MatchResult is 68 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(SchemeInfo) == 132, "SchemeInfo is 132 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(FileTypeInfo) == 20, "FileTypeInfo is 20 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(ColorRegion) == 20, "ColorRegion is 20 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(RegionList) == 20,
                      "a region list record is 20 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(RegExpTable) == 36,
                      "the expression table is 36 bytes");
TINTREL_STATIC_ASSERT(sizeof(void*) != 4 || sizeof(TintrelTable) == 92,
                      "the library table is 92 bytes");
TINTREL_STATIC_ASSERT(sizeof(TintrelFullTable) == sizeof(TintrelTable) + 6 * sizeof(void*),
                      "the extras follow the 22 entries without a gap");
#undef TINTREL_STATIC_ASSERT
#endif

#endif /* TINTREL_H */
