/* tintrel.h: the whole client interface of the Tintrel library.
 *
 * A client loads the library at run time, looks up GetTintrelProc (or
 * GetRegExpProc) by name, hands it a table whose first word states how many
 * bytes it expects, and from then on calls only through the copied entries.
 * The records below cross the tables; the handles are opaque.
 *
 * ---- Call order --------------------------------------------------------
 *
 *   GetTintrelProc(&table)            size word first: sizeof(TintrelTable),
 *                                     or sizeof(TintrelFullTable) for the extras
 *   base = LoadColorBase(path, 7)     or LoadColorBaseFromMemory
 *   type = FindFileType(base, name, 0)
 *   GetFileTypeInfo(base, type, &info)        info.scheme: the scheme to start in
 *   context = CreateParseContext()
 *   regions = CreateRegionList(context, lineCount)
 *   SetLineSource(context, GetLine, NULL)
 *   SetContextFileType(context, type, type, info.scheme)
 *   ParseLines(context, 0, lineCount)         or ParseRange, window by window
 *   FinishRegions(context)                    optional: sorted, disjoint spans
 *   ... read regions[1 .. lineCount] ...
 *   FreeParseContext(context); FreeColorBase(base)   either order
 *
 * CreateParseContext, CreateRegionList, SetLineSource and SetContextFileType
 * may come in any order before the first parse; a parse without a line
 * source, file type, scheme or region list answers 0 and does nothing.
 *
 * ---- Ownership -----------------------------------------------------------
 *
 * Everything a handle designates belongs to the library and is released only
 * through a free entry: a ColorBase (FreeColorBase) owns its file types,
 * schemes and patterns, so FileType and Scheme handles die with it; a
 * ParseContext (FreeParseContext) owns its region list and every span in it;
 * a RegExp (FreeRegExp) owns its program; a BaseCheck (FreeCheck) owns its
 * texts. A context points into the base it was given and must not be parsed
 * after that base is freed. MatchResult, SchemeInfo, FileTypeInfo,
 * FileTypeFacts and Diagnostic records belong to the caller; the library
 * only fills them. The text belongs to the client: the library reads a line
 * only during the parse call that asked for it.
 *
 * ---- Results ---------------------------------------------------------------
 *
 * Results are 1 or 0, or an address or null. Every entry that takes an
 * object first answers 0 (or null, or nothing) for a null object and calls
 * nothing; the library never throws, never prints, and never reports why
 * something failed beyond that answer (the check entries excepted, whose
 * answer is a list of reasons).
 *
 * ---- Threads ---------------------------------------------------------------
 *
 * A loaded ColorBase is not changed by its users: FindFileType, the
 * queries and the parses of any number of contexts that use one base may
 * run on different threads at once. A ParseContext (and its region list)
 * belongs to one thread at a time; only StopParse and a wait on its
 * progress event may come from another thread during a parse. A RegExp of
 * the expression table holds the state of its searches: one object serves
 * one search at a time, different objects may be searched at once. Loading
 * and FreeColorBase must not overlap with any other use of that base.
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

/* Opaque handles of library-owned objects (in C++, the library's classes in
   namespace tintrel). */
#ifdef __cplusplus
namespace tintrel {
struct ColorBase;
struct FileType;
struct Scheme;
struct ParseContext;
struct RegExp;
struct BaseCheck;
}  // namespace tintrel
typedef tintrel::ColorBase ColorBase;
typedef tintrel::FileType FileType;
typedef tintrel::Scheme Scheme;
typedef tintrel::ParseContext ParseContext;
typedef tintrel::RegExp RegExp;
typedef tintrel::BaseCheck BaseCheck;
#else
typedef struct ColorBase ColorBase;
typedef struct FileType FileType;
typedef struct Scheme Scheme;
typedef struct ParseContext ParseContext;
typedef struct RegExp RegExp;
typedef struct BaseCheck BaseCheck;
#endif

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
/* Takes the finished spans of lines first .. first + count - 1 (see
   StreamLinesOnThreads); data is the caller's. */
typedef void (TINTREL_CALL* SpanSinkProc)(void* data, RegionList* list, int first, int count);

/* The regular-expression table: a size word and 8 entries in slot order.
   A RegExp is the caller's from NewRegExp or NewRegExpFromPattern until
   FreeRegExp. A search keeps its working state inside the expression, so
   one expression searches one text at a time. */
typedef struct RegExpTable {
  int size;
  /* A new expression without a pattern (every search answers 0); null
     without memory. */
  RegExp* (TINTREL_CALL* NewRegExp)(void);
  /* A new expression holding the compiled "/body/flags"; null only without
     memory. A pattern that does not compile still gives the expression, in
     which every search answers 0 (SetRegExpPattern tells whether a text
     compiles). The text is not kept. */
  RegExp* (TINTREL_CALL* NewRegExpFromPattern)(const char* pattern);
  /* Frees the expression; 1. */
  int (TINTREL_CALL* FreeRegExp)(RegExp* re);
  /* flag nonzero: a search tries its start position only; 0: it searches
     forward from there. 1. */
  int (TINTREL_CALL* SetRegExpNoMove)(RegExp* re, int flag);
  /* The text and the match record that "\yN" refers to; 1. Only the two
     addresses are kept: the caller keeps both alive and unchanged while the
     expression may search. */
  int (TINTREL_CALL* SetRegExpBackReference)(RegExp* re, const char* text, MatchResult* match);
  /* Compiles a new pattern into the expression: nonzero when it compiled;
     0 leaves the expression answering 0 to every search. */
  int (TINTREL_CALL* SetRegExpPattern)(RegExp* re, const char* pattern);
  /* Searches the NUL-terminated text (offsets in *match count from text);
     nonzero on a match, which fills *match. */
  int (TINTREL_CALL* MatchRegExp)(RegExp* re, const char* text, MatchResult* match);
  /* Searches from start within [lineBegin, lineEnd) (offsets count from
     lineBegin, which "^" and look-behinds see as the text's start); noMove
     -1 keeps the expression's flag, 0 or 1 sets it for this and later
     searches. Nonzero on a match, which fills *match. */
  int (TINTREL_CALL* ParseRegExp)(RegExp* re, const char* start, const char* lineBegin,
                                  const char* lineEnd, MatchResult* match, int noMove);
} RegExpTable;

/* The library table: a size word and 22 entries in slot order. */
typedef struct TintrelTable {
  int size;

  /* ---- the base (slots 1 to 11) ---- */

  /* Reads the HRC document at path (and the parts it includes, relative to
     its directory) into a new base; defaultColor is the colour of the default
     file type (and of file types without Color). Null when the file cannot
     be read, is empty or has no Tintrel root element, or without memory;
     the reason is not told (CheckColorBase tells it). The caller owns the
     base until FreeColorBase. Leniency: a broken part of the document is
     skipped, not refused. path is used only during the call. */
  ColorBase* (TINTREL_CALL* LoadColorBase)(const char* path, int defaultColor);
  /* The same from length bytes at data (kept only during the call); root
     level Include elements are ignored, there being no directory. Null
     for a negative length. */
  ColorBase* (TINTREL_CALL* LoadColorBaseFromMemory)(const char* data, int length, int defaultColor);
  /* Frees the base with every file type, scheme and pattern of it; 1. Its
     handles die here. Free the contexts that use it before parsing again. */
  int (TINTREL_CALL* FreeColorBase)(ColorBase* base);
  /* The n-th file type (from 0) whose Exts pattern is found in fileName, in
     document order: n = 0 is the one that wins (the tools and the plug-in
     take it), n = 1, 2, ... list the others that also match. Null past the
     last and for a negative n. Lives as long as the base. */
  FileType* (TINTREL_CALL* FindFileType)(ColorBase* base, const char* fileName, int n);
  /* The default file type: no pattern, no scheme, the load's default colour.
     A client that chooses a scheme by hand colours with it. */
  FileType* (TINTREL_CALL* GetFirstFileType)(ColorBase* base);
  /* The index-th scheme in document order (0 to GetSchemeCount - 1); index
     GetSchemeCount gives an empty record (no name, no rules); null beyond
     and for negative indexes. Lives as long as the base. */
  Scheme* (TINTREL_CALL* GetScheme)(ColorBase* base, int index);
  /* The first scheme whose name equals name, ASCII letters compared without
     case; null when there is none. */
  Scheme* (TINTREL_CALL* FindScheme)(ColorBase* base, const char* name);
  /* Copies the scheme's description and name (63 characters at most, NUL
     ended, empty when absent) and rule count into *info; 1, or 0 for a null
     scheme or info. The base is only tested for null. */
  int (TINTREL_CALL* GetSchemeInfo)(ColorBase* base, Scheme* scheme, SchemeInfo* info);
  /* Copies the file type's colours, UseHt and scheme into *info; 1, or 0 for
     a null file type or info. info->scheme is null when the Files element
     named no scheme of the base. */
  int (TINTREL_CALL* GetFileTypeInfo)(ColorBase* base, FileType* fileType, FileTypeInfo* info);
  /* Schemes read; file types read from Files elements (the default entry
     not counted). */
  int (TINTREL_CALL* GetSchemeCount)(ColorBase* base);
  int (TINTREL_CALL* GetFileTypeCount)(ColorBase* base);

  /* ---- parse contexts (slots 12 to 22) ---- */

  /* A new context: no region list, no line source, no file type or scheme,
     no recorded blocks. Null without memory. Owned by the caller until
     FreeParseContext. */
  ParseContext* (TINTREL_CALL* CreateParseContext)(void);
  /* Frees the context, its region list with all spans, its block records and
     its event; 1. The region list's address dies here. */
  int (TINTREL_CALL* FreeParseContext)(ParseContext* context);
  /* The context's progress event (a HANDLE on Windows): an auto-reset event
     signalled once per ParseRange, when its colour window is done, for a
     thread that waits on it. Owned by the context. */
  void* (TINTREL_CALL* GetContextEvent)(ParseContext* context);
  /* Forgets the multi-line blocks earlier ParseRange calls recorded, so the
     next one starts in the context's scheme; 1. Call it when the scheme
     changes for a reason of the client's. */
  int (TINTREL_CALL* ClearBlockTree)(ParseContext* context);
  /* Where lines come from, and who is asked before a Switch rule changes the
     scheme (null: no switch happens); 1. lines must stay callable while the
     context parses. */
  int (TINTREL_CALL* SetLineSource)(ParseContext* context, GetLineProc lines, SwitchSchemeProc onSwitch);
  /* Asks a parse running on another thread to end after the line it is on.
     Every parse clears the request when it starts. */
  void (TINTREL_CALL* StopParse)(ParseContext* context);
  /* The file type whose colour is the text's, the file type a Switch rule
     changes to (the tools pass the same one twice), and the scheme parsing
     starts in (GetFileTypeInfo's scheme, or one chosen by hand); 1. All
     three belong to a base that must outlive the parses. */
  int (TINTREL_CALL* SetContextFileType)(ParseContext* context, FileType* fileType,
                                         FileType* switchFileType, Scheme* scheme);
  /* Replaces the context's region list (freeing the old one and its spans)
     with one of lineCount line records and returns it: record 0 is the
     header, record k the spans of line header.firstLine + k - 1. Owned by
     the context; valid until the next CreateRegionList or FreeParseContext,
     and its spans until the next parse or FinishRegions. Null (the old list
     kept) for a lineCount below 0 or above 134217728, or without memory. */
  RegionList* (TINTREL_CALL* CreateRegionList)(ParseContext* context, int lineCount);
  /* Rewrites each line's spans into a chain sorted by start, without
     overlaps, that looks the same (a later span wins where two overlap);
     1, or 0 when the context has no region list. Span addresses read before
     it die. */
  int (TINTREL_CALL* FinishRegions)(ParseContext* context);
  /* Parses lines from .. from + parseCount - 1, resuming inside the blocks
     that earlier ParseRange calls recorded as open at from (and recording
     the blocks it passes), and colours only the window: windowFirst up to
     (not including) the smaller of windowFirst + windowCount and from +
     parseCount. The region list's firstLine becomes windowFirst, so it needs
     at least windowCount records. Signals the progress event once, when the
     window is done (parsing may go on past it). Returns from + parseCount,
     or the line at which a stop was noticed; 0 without a line source, file
     type, scheme or region list. The editor calls it with parseCount =
     windowFirst + windowCount - from, so that parsing ends with the window;
     a client colouring a file in windows calls it with from = windowFirst.
     Lines are 0 to 134217727 and counts not negative: a call with a line or
     count outside that answers 0 and does nothing. Every record of the
     region list is emptied first, so a record the call does not colour
     holds no spans after it. */
  int (TINTREL_CALL* ParseRange)(ParseContext* context, int from, int windowFirst,
                                 int windowCount, int parseCount);
  /* Parses and colours lines firstLine .. firstLine + count - 1 from the start
     of the context's scheme, ignoring (and keeping) the recorded blocks;
     the region list's firstLine becomes firstLine. Returns firstLine +
     count, or the first line the line source had no text for, or the line
     at which a stop was noticed; 0 when the context is not set up or for a
     line or count out of range (as for ParseRange). Every record of the
     region list is emptied first. */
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
  /* The index-th file type read from a Files element, in document order
     (0 to GetFileTypeCount - 1; the default entry is not among them); null
     otherwise. Lives as long as the base. */
  FileType* (TINTREL_CALL* GetFileType)(ColorBase* base, int index);
  /* The file type's Exts and Scheme as the document wrote them, into *facts
     (both null for the default entry); 1, or 0 for a null file type or facts.
     The texts belong to the base. */
  int (TINTREL_CALL* GetFileTypeFacts)(ColorBase* base, FileType* fileType, FileTypeFacts* facts);
  /* Reads the HRC document at path as LoadColorBase does and lists every
     problem it finds, in the order found: markup the reader repaired, a
     pattern that does not compile (with its offset), an include not read or
     cut for a cycle, a name that resolves to nothing, a scheme include cycle,
     a file type without its scheme, a rule whose start can match the empty
     string, a scheme nothing reaches, a file type an earlier one always wins;
     a document that cannot be read or has no root element is a problem too.
     Null only without memory (or for a null path: then one problem says so).
     The caller owns the list until FreeCheck. No base is kept. */
  BaseCheck* (TINTREL_CALL* CheckColorBase)(const char* path, int defaultColor);
  /* The number of problems; 0 for a clean base. */
  int (TINTREL_CALL* GetCheckCount)(BaseCheck* check);
  /* Fills *diagnostic with problem index (0 to GetCheckCount - 1); 1, or 0
     for another index or a null diagnostic. Its texts live until FreeCheck. */
  int (TINTREL_CALL* GetCheckDiagnostic)(BaseCheck* check, int index, Diagnostic* diagnostic);
  /* Frees the list and its texts; 1. */
  int (TINTREL_CALL* FreeCheck)(BaseCheck* check);
  /* ParseLines on up to threads threads: the same answer and spans. A text of
     2048 lines or more is parsed in chunks at once; the line source is still
     called on the caller's thread only, and StopParse does not shorten it. */
  int (TINTREL_CALL* ParseLinesOnThreads)(ParseContext* context, int firstLine, int count, int threads);
  /* ParseLines with threads threads parsing ahead and the spans handed over
     a chunk of chunkLines lines at a time (0: 2048) as the caller's thread
     settles them, so that only the chunks in flight (at most twice threads)
     hold spans:
     sink(data, list, first, n) is called on the caller's thread, in line
     order, for lines first .. first + n - 1 (record k of list is line
     first + k - 1), finished as FinishRegions leaves them when finish is
     nonzero; list is valid until sink returns. The spans are those of one
     ParseLines from firstLine. The context's own region list and block tree
     are not used (except with a scheme-switch callback at line 0: then the
     context gets a list of count lines, ParseLines runs on this thread and
     sink is called once). The line source is called on the caller's
     thread only. Answers the line after the last one handed over (less
     than firstLine + count where the lines ran out), or -1 when memory ran
     out (the lines handed over until then are right). */
  int (TINTREL_CALL* StreamLinesOnThreads)(ParseContext* context, int firstLine, int count, int threads,
                                           int chunkLines, int finish, SpanSinkProc sink, void* data);
  /* ParseRange, with the lines from from up to windowFirst parsed on
     threads threads (without colour) when there are at least 8192 of them;
     the same answer and spans. The block tree is then as ParseRange leaves
     it before from and from windowFirst on, but holds nothing for the lines
     between: a later parse of a window there must start at from or before.
     The line source is called on the caller's thread only. */
  int (TINTREL_CALL* ParseRangeOnThreads)(ParseContext* context, int from, int windowFirst, int windowCount,
                                          int parseCount, int threads);
} TintrelTableExtras;

/* The whole library table: the 22 standard entries, then the extras. */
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
TINTREL_STATIC_ASSERT(sizeof(TintrelFullTable) == sizeof(TintrelTable) + 9 * sizeof(void*),
                      "the extras follow the 22 entries without a gap");
#undef TINTREL_STATIC_ASSERT
#endif

#endif /* TINTREL_H */
