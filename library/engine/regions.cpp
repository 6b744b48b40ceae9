// regions.cpp: region lists, the engine's output. Entry points: NewRegionList,
// AddRegion, ClearLineRegions, FreeRegionList, InsertRegion, FinishRegionList.
//
// Clients read the records directly, so the array has exactly the public
// RegionList layout. In front of it, hidden, sits the list's span store:
// spans are carved from chunks of ColorRegion records and freed spans go to a
// free list, so the parser appends a span in constant time without a heap
// call, and one free releases everything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "library/engine/engine.h"

namespace {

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

SpanStore* StoreOf(RegionList* list) {
  return reinterpret_cast<SpanStore*>(reinterpret_cast<char*>(list) - kStoreSize);
}

ColorRegion* NewSpan(RegionList* list, int color, int start, int end) {
  SpanStore* store = StoreOf(list);
  ColorRegion* span = store->freeList;
  if (span) {
    store->freeList = span->next;
  } else {
    if (!store->chunks || store->used == kSpansPerChunk) {
      auto* chunk = static_cast<SpanChunk*>(std::malloc(sizeof(SpanChunk)));
      if (!chunk) return nullptr;
      chunk->next = store->chunks;
      store->chunks = chunk;
      store->used = 0;
    }
    span = &store->chunks->spans[store->used++];
    span->reserved = 0;
  }
  span->color = color;
  span->start = start;
  span->end = end;
  span->next = nullptr;
  return span;
}

void FreeSpan(RegionList* list, ColorRegion* span) {
  SpanStore* store = StoreOf(list);
  span->next = store->freeList;
  store->freeList = span;
}

// Frees a whole chain at once: it is spliced onto the free list.
void FreeChain(RegionList* list, ColorRegion* first, ColorRegion* last) {
  if (!first) return;
  SpanStore* store = StoreOf(list);
  last->next = store->freeList;
  store->freeList = first;
}

RegionList* LineRecord(RegionList* list, int line) {
  long long k = static_cast<long long>(line) - list->firstLine;
  if (k < 0 || k >= list->count) return nullptr;
  return &list[k + 1];
}

}  // namespace

RegionList* NewRegionList(int count, int firstLine) {
  // A count whose records do not fit the address space is refused (on a
  // 32-bit system the size would otherwise wrap around).
  if (count < 0 || static_cast<size_t>(count) >= (SIZE_MAX - kStoreSize) / sizeof(RegionList)) return nullptr;
  size_t bytes = kStoreSize + (static_cast<size_t>(count) + 1) * sizeof(RegionList);
  char* block = static_cast<char*>(std::calloc(1, bytes));
  if (!block) return nullptr;
  auto* list = reinterpret_cast<RegionList*>(block + kStoreSize);
  list->firstLine = firstLine;
  list->count = count;
  return list;
}

int AddRegion(RegionList* list, int line, int start, int end, int color) {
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

int ClearLineRegions(RegionList* list, int line) {
  RegionList* record = LineRecord(list, line);
  if (!record) return 0;
  FreeChain(list, record->firstSpan, record->lastSpan);
  record->firstSpan = nullptr;
  record->lastSpan = nullptr;
  return 1;
}

void FreeRegionList(RegionList* list) {
  if (!list) return;
  SpanStore* store = StoreOf(list);
  for (SpanChunk* chunk = store->chunks; chunk;) {
    SpanChunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
  std::free(store);
}

namespace {

// Placing the copy: in front of the first span that starts at or after it
// (so it precedes spans of equal start). Then the span before it (P) is cut
// at the copy's start, split in two when it reaches past the copy's end, and
// the spans behind the copy lose what the copy covers. A span with start not
// below end is empty and inserts nothing.
//
// hint, when not null, is a span of the chain that starts below the span's
// start; the walk for the place begins there instead of at the chain's head,
// which finds the same place. Returns the copy, or null when none was made.
ColorRegion* InsertCopy(RegionList* list, ColorRegion** chain, const ColorRegion* span,
                        ColorRegion* hint) {
  if (span->start >= span->end) return nullptr;
  ColorRegion* copy = NewSpan(list, span->color, span->start, span->end);
  if (!copy) return nullptr;
  if (!*chain) {
    *chain = copy;
    return copy;
  }

  ColorRegion* before = nullptr;
  if (!hint && (*chain)->start >= copy->start) {
    copy->next = *chain;
    *chain = copy;
  } else {
    before = hint ? hint : *chain;
    while (before->next && before->next->start < copy->start) before = before->next;
    copy->next = before->next;
    before->next = copy;
  }

  if (before && before->end > copy->start) {
    if (before->end > copy->end) {
      ColorRegion* tail = NewSpan(list, before->color, copy->end, before->end);
      if (tail) {
        tail->next = copy->next;
        copy->next = tail;
      }
    }
    before->end = copy->start;
  }

  // Spans behind the copy start at or after its start and do not overlap each
  // other, so once one starts at or past the copy's end all later ones do.
  ColorRegion** link = &copy->next;
  while (*link && (*link)->start < copy->end) {
    ColorRegion* behind = *link;
    if (behind->end <= copy->end) {
      *link = behind->next;
      FreeSpan(list, behind);
    } else {
      behind->start = copy->end;
      link = &behind->next;
    }
  }
  return copy;
}

}  // namespace

ColorRegion* InsertRegion(RegionList* list, ColorRegion* chain, const ColorRegion* span) {
  InsertCopy(list, &chain, span, nullptr);
  return chain;
}

// Spans mostly come in column order, so the walk for each one starts at the
// new chain's last span when that starts below it: finishing such a line
// costs time in proportion to its spans.
int FinishRegionList(RegionList* list) {
  for (int k = 1; k <= list->count; k++) {
    RegionList* record = &list[k];
    ColorRegion* chain = nullptr;
    ColorRegion* last = nullptr;
    for (ColorRegion* span = record->firstSpan; span; span = span->next) {
      ColorRegion* hint = last && last->start < span->start ? last : nullptr;
      ColorRegion* copy = InsertCopy(list, &chain, span, hint);
      if (!copy) continue;
      last = copy;
      while (last->next) last = last->next;
    }
    FreeChain(list, record->firstSpan, record->lastSpan);
    record->firstSpan = chain;
    record->lastSpan = last;
  }
  return 1;
}
