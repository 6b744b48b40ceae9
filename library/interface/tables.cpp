// tables.cpp: the two function tables and the exported functions that copy
// them out (GetTintrelProc, GetRegExpProc).
//
// Every entry is a thin guard: a null object argument, or a number out of
// range, gives the row's fixed answer without calling anything; otherwise
// the arguments go unchanged to the operation of the subsystem that owns it.
// Nothing thrown below an entry (an allocation that failed) crosses it: the
// entry answers 0 or null then.
#include <cstring>

#include "base.h"
#include "diagnostics.h"
#include "blocks.h"
#include "engine.h"
#include "regexp.h"
#include "tintrel.h"

namespace tintrel {

namespace {

// Runs one entry's operation; whatever it throws becomes the no-result
// answer (0 or null, the value-initialised result).
template <typename Operation>
auto Shield(Operation operation) noexcept -> decltype(operation()) {
  // Shield is noexcept, so an exception that got past this block would end the process through
  // std::terminate. Catching everything here is what lets the entries be called through plain
  // function pointers.
  try {
    // The entries' lambdas capture their arguments by reference. That holds because the operation
    // runs here, before Shield returns, and is not kept for later.
    return operation();
  } catch (...) {
    // The result type picks the answer: int() is 0, a pointer type gives null, and void() is a
    // valid expression too, so EntryStopParse can use the same template.
    return decltype(operation())();
  }
}

// Numbers an entry takes: a line number lies in the root block's range, a
// count or length is not negative, a region list has at most one record per
// line. Out of range, the entry answers its no-result value and does nothing.
bool IsLine(int line) { return line >= 0 && line <= kLastLine; }
bool IsCount(int count) { return count >= 0; }
bool IsRegionCount(int count) { return count >= 0 && count <= kLastLine + 1; }

// ---- expression table -----------------------------------------------------

RegExp* TINTREL_CALL EntryNewRegExp() { return Shield([&] { return NewRegExp(); }); }
RegExp* TINTREL_CALL EntryNewRegExpFromPattern(const char* pattern) {
  // With no object argument there is nothing to test, so a null pattern is passed on as it is. A
  // null result may also mean that something was thrown.
  return Shield([&] { return NewRegExpFromPattern(pattern); });
}
int TINTREL_CALL EntryFreeRegExp(RegExp* re) {
  // The pointer comes by value, so the caller's own copy is unchanged afterwards and the null test
  // cannot tell that it was already freed.
  return re ? Shield([&] { return FreeRegExp(re); }) : 0;
}
int TINTREL_CALL EntrySetRegExpNoMove(RegExp* re, int flag) {
  return re ? Shield([&] { return SetRegExpNoMove(re, flag); }) : 0;
}
int TINTREL_CALL EntrySetRegExpBackReference(RegExp* re, const char* text, MatchResult* match) {
  // Only re is tested. A null text or match reaches the operation, which has to deal with it.
  return re ? Shield([&] { return SetRegExpBackReference(re, text, match); }) : 0;
}
int TINTREL_CALL EntrySetRegExpPattern(RegExp* re, const char* pattern) {
  return re ? Shield([&] { return SetRegExpPattern(re, pattern); }) : 0;
}
int TINTREL_CALL EntryMatchRegExp(RegExp* re, const char* text, MatchResult* match) {
  return re ? Shield([&] { return MatchRegExp(re, text, match); }) : 0;
}
int TINTREL_CALL EntryParseRegExp(RegExp* re, const char* start, const char* lineBegin,
                                  const char* lineEnd, MatchResult* match, int noMove) {
  return re ? Shield([&] { return ParseRegExp(re, start, lineBegin, lineEnd, match, noMove); })
            : 0;
}

// The initialisers are matched to the fields by position, and CopyTable hands the table out as raw
// bytes. Callers therefore depend on this order: an entry put in the middle would shift all later
// ones for a caller built with the old layout.
const RegExpTable kRegExpTable = {
    sizeof(RegExpTable),
    EntryNewRegExp,
    EntryNewRegExpFromPattern,
    EntryFreeRegExp,
    EntrySetRegExpNoMove,
    EntrySetRegExpBackReference,
    EntrySetRegExpPattern,
    EntryMatchRegExp,
    EntryParseRegExp,
};

// ---- library table --------------------------------------------------------

ColorBase* TINTREL_CALL EntryLoadColorBase(const char* path, int defaultColor) {
  return Shield([&] { return LoadColorBase(path, defaultColor); });
}
ColorBase* TINTREL_CALL EntryLoadColorBaseFromMemory(const char* data, int length,
                                                     int defaultColor) {
  if (!IsCount(length)) return nullptr;
  return Shield([&] { return LoadColorBaseFromMemory(data, length, defaultColor); });
}
int TINTREL_CALL EntryFreeColorBase(ColorBase* base) {
  return base ? Shield([&] { return FreeColorBase(base); }) : 0;
}
FileType* TINTREL_CALL EntryFindFileType(ColorBase* base, const char* fileName, int n) {
  if (!base || n < 0) return nullptr;
  return Shield([&] { return FindFileType(base, fileName, n); });
}
FileType* TINTREL_CALL EntryGetFirstFileType(ColorBase* base) {
  return base ? Shield([&] { return GetFirstFileType(base); }) : nullptr;
}
Scheme* TINTREL_CALL EntryGetScheme(ColorBase* base, int index) {
  if (!base || index < 0) return nullptr;
  return Shield([&] { return GetScheme(base, index); });
}
Scheme* TINTREL_CALL EntryFindScheme(ColorBase* base, const char* name) {
  return base ? Shield([&] { return FindScheme(base, name); }) : nullptr;
}
// Slots 8 and 9 test the base and otherwise do not use it.
int TINTREL_CALL EntryGetSchemeInfo(ColorBase* base, Scheme* scheme, SchemeInfo* info) {
  return base ? Shield([&] { return GetSchemeInfo(scheme, info); }) : 0;
}
int TINTREL_CALL EntryGetFileTypeInfo(ColorBase* base, FileType* fileType, FileTypeInfo* info) {
  return base ? Shield([&] { return GetFileTypeInfo(fileType, info); }) : 0;
}
int TINTREL_CALL EntryGetSchemeCount(ColorBase* base) {
  return base ? Shield([&] { return GetSchemeCount(base); }) : 0;
}
int TINTREL_CALL EntryGetFileTypeCount(ColorBase* base) {
  return base ? Shield([&] { return GetFileTypeCount(base); }) : 0;
}
ParseContext* TINTREL_CALL EntryCreateParseContext() {
  return Shield([&] { return CreateParseContext(); });
}
int TINTREL_CALL EntryFreeParseContext(ParseContext* context) {
  return context ? Shield([&] { return FreeParseContext(context); }) : 0;
}
void* TINTREL_CALL EntryGetContextEvent(ParseContext* context) {
  return context ? Shield([&] { return GetContextEvent(context); }) : nullptr;
}
int TINTREL_CALL EntryClearBlockTree(ParseContext* context) {
  return context ? Shield([&] { return ClearBlockTree(context); }) : 0;
}
int TINTREL_CALL EntrySetLineSource(ParseContext* context, GetLineProc lines,
                                    SwitchSchemeProc onSwitch) {
  return context ? Shield([&] { return SetLineSource(context, lines, onSwitch); }) : 0;
}
void TINTREL_CALL EntryStopParse(ParseContext* context) {
  if (context) Shield([&] { StopParse(context); });
}
int TINTREL_CALL EntrySetContextFileType(ParseContext* context, FileType* fileType,
                                         FileType* switchFileType, Scheme* scheme) {
  return context ? Shield([&] {
           return SetContextFileType(context, fileType, switchFileType, scheme);
         }) : 0;
}
RegionList* TINTREL_CALL EntryCreateRegionList(ParseContext* context, int lineCount) {
  if (!context || !IsRegionCount(lineCount)) return nullptr;
  return Shield([&] { return CreateRegionList(context, lineCount); });
}
int TINTREL_CALL EntryFinishRegions(ParseContext* context) {
  return context ? Shield([&] { return FinishRegions(context); }) : 0;
}
int TINTREL_CALL EntryParseRange(ParseContext* context, int from, int windowFirst,
                                 int windowCount, int parseCount) {
  if (!context || !IsLine(from) || !IsLine(windowFirst) || !IsCount(windowCount) ||
      !IsCount(parseCount))
    return 0;
  return Shield([&] { return ParseRange(context, from, windowFirst, windowCount, parseCount); });
}
int TINTREL_CALL EntryParseLines(ParseContext* context, int firstLine, int count) {
  if (!context || !IsLine(firstLine) || !IsCount(count)) return 0;
  return Shield([&] { return ParseLines(context, firstLine, count); });
}

int TINTREL_CALL EntryParseLinesOnThreads(ParseContext* context, int firstLine, int count, int threads) {
  if (!context || !IsLine(firstLine) || !IsCount(count)) return 0;
  return Shield([&] { return ParseLinesOnThreads(context, firstLine, count, threads); });
}
int TINTREL_CALL EntryStreamLinesOnThreads(ParseContext* context, int firstLine, int count, int threads,
                                           int chunkLines, int finish, SpanSinkProc sink, void* data) {
  if (!context || !sink || !IsLine(firstLine) || !IsCount(count) || chunkLines < 0) return 0;
  if (chunkLines == 0) chunkLines = kStreamChunkLines;
  return Shield(
      [&] { return StreamLinesOnThreads(context, firstLine, count, threads, finish != 0, sink, data, chunkLines); });
}

int TINTREL_CALL EntryParseRangeOnThreads(ParseContext* context, int from, int windowFirst, int windowCount,
                                          int parseCount, int threads) {
  if (!context || !IsLine(from) || !IsLine(windowFirst) || !IsCount(windowCount) || !IsCount(parseCount))
    return 0;
  return Shield(
      [&] { return ParseRangeOnThreads(context, from, windowFirst, windowCount, parseCount, threads); });
}

constexpr TintrelTable kTintrelTable = {
    sizeof(TintrelTable),
    EntryLoadColorBase,
    EntryLoadColorBaseFromMemory,
    EntryFreeColorBase,
    EntryFindFileType,
    EntryGetFirstFileType,
    EntryGetScheme,
    EntryFindScheme,
    EntryGetSchemeInfo,
    EntryGetFileTypeInfo,
    EntryGetSchemeCount,
    EntryGetFileTypeCount,
    EntryCreateParseContext,
    EntryFreeParseContext,
    EntryGetContextEvent,
    EntryClearBlockTree,
    EntrySetLineSource,
    EntryStopParse,
    EntrySetContextFileType,
    EntryCreateRegionList,
    EntryFinishRegions,
    EntryParseRange,
    EntryParseLines,
};

// ---- entries after the 22 standard ones -------------------------------------
// Served only to a caller whose size word reaches them (TintrelFullTable).

FileType* TINTREL_CALL EntryGetFileType(ColorBase* base, int index) {
  return base ? Shield([&] { return GetFileType(base, index); }) : nullptr;
}
int TINTREL_CALL EntryGetFileTypeFacts(ColorBase* base, FileType* fileType, FileTypeFacts* facts) {
  return base ? Shield([&] { return GetFileTypeFacts(fileType, facts); }) : 0;
}
BaseCheck* TINTREL_CALL EntryCheckColorBase(const char* path, int defaultColor) {
  return Shield([&] { return CheckColorBaseFile(path, defaultColor); });
}
int TINTREL_CALL EntryGetCheckCount(BaseCheck* check) {
  return check ? static_cast<int>(check->items.size()) : 0;
}
int TINTREL_CALL EntryGetCheckDiagnostic(BaseCheck* check, int index, Diagnostic* diagnostic) {
  if (!check || !diagnostic || index < 0 || static_cast<size_t>(index) >= check->items.size()) return 0;
  const BaseDiagnostic& item = check->items[static_cast<size_t>(index)];
  diagnostic->file = item.file.c_str();
  diagnostic->line = item.line;
  diagnostic->column = item.column;
  diagnostic->message = item.message.c_str();
  return 1;
}
int TINTREL_CALL EntryFreeCheck(BaseCheck* check) {
  if (!check) return 0;
  delete check;
  return 1;
}

// The library's own copy: the 22 standard entries (size word 92 on 32-bit
// targets, as every client of the table knows it), then the extras.
constexpr TintrelFullTable kFullTable = {
    kTintrelTable,
    {
        EntryGetFileType,
        EntryGetFileTypeFacts,
        EntryCheckColorBase,
        EntryGetCheckCount,
        EntryGetCheckDiagnostic,
        EntryFreeCheck,
        EntryParseLinesOnThreads,
        EntryStreamLinesOnThreads,
        EntryParseRangeOnThreads,
    },
};

// The handshake: copy the first n bytes the caller asks for (never past our
// own table) and leave the caller's size word as it was.
int CopyTable(void* buffer, const void* table, int tableSize) {
  // A null buffer is the only case that answers 0.
  if (!buffer) return 0;
  int expected;
  // The size is read with memcpy, so the buffer needs no particular alignment. A whole int is read
  // and later written back, so the buffer must hold at least that much, whatever size it states.
  std::memcpy(&expected, buffer, sizeof expected);
  // Zero or a negative size copies nothing and still returns 1. Without this test, -1 would turn
  // into a huge size_t below.
  if (expected > 0) {
    // With a tableSize of 72, a stated 16 copies 16 bytes, while 200 copies 72 and leaves the rest
    // of the buffer untouched. The count is not rounded to whole entries, so a size that ends
    // inside a pointer copies only part of it.
    size_t n = static_cast<size_t>(expected < tableSize ? expected : tableSize);
    // This also overwrites the caller's size word with the table's own size, which is why the word
    // is written back afterwards.
    std::memcpy(buffer, table, n);
  }
  // A caller stating fewer than 4 bytes still has its whole size word set back.
  std::memcpy(buffer, &expected, sizeof expected);
  // The answer does not say how much was copied, so a caller asking for more than the table holds
  // is not told.
  return 1;
}

}  // namespace

extern "C" TINTREL_EXPORT int TINTREL_CALL GetTintrelProc(void* table) {
  return CopyTable(table, &kFullTable, static_cast<int>(sizeof kFullTable));
}

extern "C" TINTREL_EXPORT int TINTREL_CALL GetRegExpProc(void* table) {
  // The caller gets a copy, but the pointers in it lead into this module, so they are usable only
  // while it stays loaded.
  return CopyTable(table, &kRegExpTable, static_cast<int>(sizeof kRegExpTable));
}

}  // namespace tintrel
