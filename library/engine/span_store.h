// span_store.h: the hidden store in front of a region list's records, and
// the append of one span, inline so that the parser's painting costs no
// call (regions.cpp owns the rest). Not part of the library's interface.
#pragma once

#include <cstddef>

#include "tintrel.h"

namespace tintrel {

namespace spans {

constexpr int kSpansPerChunk = 510;

struct SpanChunk {
  SpanChunk* next;                    // next chunk of the same store
  ColorRegion spans[kSpansPerChunk];  // carved from the front, used counts them
};

// Invariant: every span of every line of the list lies in one of chunks; a
// span is either in exactly one line's chain or on the free list.
struct SpanStore {
  SpanChunk* chunks;     // all chunks of the list, newest first
  int used;              // spans carved from the newest chunk
  ColorRegion* freeList; // freed spans, linked through next
};

// The store precedes the records, padded so that the records stay aligned.
constexpr size_t kStoreSize =
    (sizeof(SpanStore) + alignof(RegionList) - 1) / alignof(RegionList) * alignof(RegionList);

inline SpanStore* StoreOf(RegionList* list) {
  return reinterpret_cast<SpanStore*>(reinterpret_cast<char*>(list) - kStoreSize);
}

// A new chunk at the front of the store's chunks; null when memory is
// exhausted (regions.cpp).
SpanChunk* NewChunk(SpanStore* store);

// A span of the list's store (from the free list, else carved), filled and
// unlinked; null when memory is exhausted.
inline ColorRegion* NewSpan(RegionList* list, int color, int start, int end) {
  SpanStore* store = StoreOf(list);
  ColorRegion* span = store->freeList;
  if (span) {
    store->freeList = span->next;
  } else {
    if ((!store->chunks || store->used == kSpansPerChunk) && !NewChunk(store)) return nullptr;
    span = &store->chunks->spans[store->used++];
    span->reserved = 0;
  }
  span->color = color;
  span->start = start;
  span->end = end;
  span->next = nullptr;
  return span;
}

// The record of line, or null for a line outside the list.
inline RegionList* LineRecord(RegionList* list, int line) {
  long long k = static_cast<long long>(line) - list->firstLine;
  if (k < 0 || k >= list->count) return nullptr;
  return &list[k + 1];
}

// AddRegion (engine.h): appends [start, end) in colour to the line's chain;
// 0 for a line outside the list, else 1.
inline int AppendRegion(RegionList* list, int line, int start, int end, int color) {
  RegionList* record = LineRecord(list, line);
  if (!record) return 0;
  ColorRegion* span = NewSpan(list, color, start, end);
  if (!span) return 1;  // exhausted memory is not reported
  if (record->lastSpan) {
    record->lastSpan->next = span;
  } else {
    record->firstSpan = span;
  }
  record->lastSpan = span;
  return 1;
}

}  // namespace spans

}  // namespace tintrel
