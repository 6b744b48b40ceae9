// engine.h: the highlighting engine: parse contexts, region lists, line
// parsing and keyword matching. The first block is what the library table
// calls; the rest is the engine's own, used by the plug-in and the tests.
#pragma once

#include <cstdint>

#include "tintrel.h"

// The engine's few per-thread variables take the initial-exec model where
// the platform has it: the library is loaded at run time, and dynamic TLS
// (__tls_get_addr) trips LeakSanitizer's scan of thread storage in the
// sanitizer builds; the variables are small enough for the static reserve.
#if defined(__ELF__)
#define TINTREL_FIXED_TLS __attribute__((tls_model("initial-exec")))
#else
#define TINTREL_FIXED_TLS
#endif

namespace tintrel {

struct ParseContext;

ParseContext* CreateParseContext();
int FreeParseContext(ParseContext* context);
void* GetContextEvent(ParseContext* context);
int ClearBlockTree(ParseContext* context);
int SetLineSource(ParseContext* context, GetLineProc lines, SwitchSchemeProc onSwitch);
void StopParse(ParseContext* context);
int SetContextFileType(ParseContext* context, FileType* fileType, FileType* switchFileType,
                       Scheme* scheme);
RegionList* CreateRegionList(ParseContext* context, int lineCount);
int FinishRegions(ParseContext* context);
int ParseRange(ParseContext* context, int from, int windowFirst, int windowCount, int parseCount);
int ParseLines(ParseContext* context, int firstLine, int count);

// ParseLines on up to threads threads, with the same spans in the context's
// list and the same answer: for a text of at least two chunks of chunkLines
// lines (and no scheme-switch callback at line 0), chunks of lines are
// parsed at once from the top-level state and then settled in order against
// the true state (chunks.cpp). Otherwise, or without memory for the
// helpers, it is ParseLines. The line source is called on the caller's
// thread only, once a line. The block tree is left as ParseLines leaves it.
// A StopParse meanwhile does not shorten a parse on threads.
constexpr int kMinChunkLines = 1024;
int ParseLinesOnThreads(ParseContext* context, int firstLine, int count, int threads,
                        int chunkLines = kMinChunkLines);
// ParseLines with threads worker threads parsing chunks of chunkLines lines
// ahead while the caller's thread settles them and hands each to sink, in
// order; at most twice threads chunks are in flight (chunks.cpp). See the
// table entry.
constexpr int kStreamChunkLines = 2048;
// ParseRange, with the lines from from up to the window (when there are at
// least two chunks of them) parsed on threads threads without colour, and
// the window then parsed from the true state at windowFirst. The block tree
// is as ParseRange leaves it before from and from windowFirst on; between
// them it holds no records, so a later parse of a line there must start at
// from or before (chunks.cpp). The same answer and spans as ParseRange.
// Its chunks are larger than a stream's: they hold no spans.
int ParseRangeOnThreads(ParseContext* context, int from, int windowFirst, int windowCount, int parseCount,
                        int threads, int chunkLines = 2 * kStreamChunkLines);
int StreamLinesOnThreads(ParseContext* context, int firstLine, int count, int threads, bool finish,
                         SpanSinkProc sink, void* data, int chunkLines = kStreamChunkLines);
// Whether the parses that left the block trees of a and b (ParseRange) are in
// the same state at the start of line: as many blocks open, each with the
// same end pattern, rule colours, scheme, colour and start match count, and
// where the end pattern reads the start text (\yN), the same start match
// and start-line text; a parse from there goes on alike in both.
bool SameParseState(ParseContext* a, ParseContext* b, int line);

// The work of the context's parses since it was created: the steps of their
// searches, rule visits of plain walks and bytes read by the rules' line
// tests. The measure of work that tests compare at two sizes.
uint64_t GetParseSteps(const ParseContext* context);

// ---- region lists ---------------------------------------------------------
// A list is count + 1 RegionList records (record 0 the header); its spans
// come from blocks the list owns, so they are freed only with the list or by
// ClearLineRegions.

// A zero-filled list of count line records starting at firstLine; null when
// memory is exhausted or count is negative.
RegionList* NewRegionList(int count, int firstLine);
// Appends [start, end) in colour to the line's chain; 0 for a line outside
// the list (nothing added), else 1.
int AddRegion(RegionList* list, int line, int start, int end, int color);
// Frees the line's spans and empties its chain; 0 for a line outside the list.
int ClearLineRegions(RegionList* list, int line);
// Empties the chain of every line record. A parse starts with it, so that no
// record of its window keeps the spans of whatever line it held before.
void ClearAllLineRegions(RegionList* list);
// Moves the chains of lines [from, to) of source onto the end of the same
// lines' chains of list, without copying a span: source's spans all become
// list's (those of other lines go to its free list), and source is left
// with empty lines and an empty store, ready for use again. The lists are
// two different ones.
void TakeRegions(RegionList* list, RegionList* source, int from, int to);
// Frees every span and the list itself. A null list is ignored.
void FreeRegionList(RegionList* list);
// Inserts a copy of span into chain (sorted by start, no overlaps) so that the
// copy wins where it overlaps; empty spans are not inserted. Returns the
// chain's new first span. Spans are allocated from and freed to the list.
ColorRegion* InsertRegion(RegionList* list, ColorRegion* chain, const ColorRegion* span);
// Rewrites every line of the list into sorted, disjoint spans that show the
// same picture as painting the spans in list order. Returns 1.
int FinishRegionList(RegionList* list);
// The same, adding to *steps (when not null) the work done: spans read, sort
// compares, heap moves and pieces made. Tests pin the growth of the cost by it.
int FinishRegionListCounting(RegionList* list, uint64_t* steps);

// ---- colours and keywords -------------------------------------------------

// The colour of a span painted in rule colour c over the colour current:
// 255 keeps current; 0..15 sets the foreground on current's background; a
// colour with current's background gives its foreground alone; any other
// colour stands as it is.
int MixColor(int c, int current);

// -1, 0 or 1: the first n characters of text (length characters long; bytes
// at or past the end count as 0) against those of word, as unsigned bytes,
// with A..Z folded to a..z on both sides when matchCase is 0.
int CompareKeyword(const char* text, int length, const char* word, int n, int matchCase);

}  // namespace tintrel
