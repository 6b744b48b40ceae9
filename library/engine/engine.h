// engine.h: the highlighting engine: parse contexts, region lists, line
// parsing and keyword matching. The first block is what the library table
// calls; the rest is the engine's own, used by the plug-in and the tests.
#pragma once

#include <cstdint>

#include "tintrel.h"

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
