// regions.cpp: region lists, the engine's output. Entry points: NewRegionList,
// AddRegion, ClearLineRegions, ClearAllLineRegions, FreeRegionList, InsertRegion, FinishRegionList.
//
// Clients read the records directly, so the array has exactly the public
// RegionList layout. In front of it, hidden, sits the list's span store
// (span_store.h): spans are carved from chunks of ColorRegion records and
// freed spans go to a free list, so the parser appends a span in constant
// time without a heap call, and one free releases everything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine.h"
#include "span_store.h"

namespace tintrel {

using spans::kStoreSize;
using spans::SpanChunk;
using spans::SpanStore;

namespace {

using spans::NewSpan;
using spans::StoreOf;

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

using spans::LineRecord;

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
  return spans::AppendRegion(list, line, start, end, color);
}

namespace spans {

SpanChunk* NewChunk(SpanStore* store) {
  auto* chunk = static_cast<SpanChunk*>(std::malloc(sizeof(SpanChunk)));
  if (!chunk) return nullptr;
  chunk->next = store->chunks;
  store->chunks = chunk;
  store->used = 0;
  return chunk;
}

}  // namespace spans

int ClearLineRegions(RegionList* list, int line) {
  RegionList* record = LineRecord(list, line);
  if (!record) return 0;
  FreeChain(list, record->firstSpan, record->lastSpan);
  record->firstSpan = nullptr;
  record->lastSpan = nullptr;
  return 1;
}

void ClearAllLineRegions(RegionList* list) {
  for (int k = 1; k <= list->count; ++k) {
    FreeChain(list, list[k].firstSpan, list[k].lastSpan);
    list[k].firstSpan = nullptr;
    list[k].lastSpan = nullptr;
  }
}

void TakeRegions(RegionList* list, RegionList* source, int from, int to) {
  SpanStore* store = StoreOf(list);
  SpanStore* other = StoreOf(source);
  // The source's chunks become the list's: the newest ones when the list has
  // none (carving goes on in the source's newest), else the oldest (full).
  if (other->chunks) {
    if (!store->chunks) {
      store->chunks = other->chunks;
      store->used = other->used;
    } else {
      SpanChunk* last = store->chunks;
      while (last->next) last = last->next;
      last->next = other->chunks;
    }
  }
  if (other->freeList) {
    ColorRegion* last = other->freeList;
    while (last->next) last = last->next;
    last->next = store->freeList;
    store->freeList = other->freeList;
  }
  *other = SpanStore{};
  for (int k = 0; k < source->count; ++k) {
    RegionList& record = source[k + 1];
    if (!record.firstSpan) continue;
    const long long line = static_cast<long long>(source->firstLine) + k;
    RegionList* target = line >= from && line < to ? LineRecord(list, static_cast<int>(line)) : nullptr;
    if (!target) {
      FreeChain(list, record.firstSpan, record.lastSpan);
    } else if (target->lastSpan) {
      target->lastSpan->next = record.firstSpan;
      target->lastSpan = record.lastSpan;
    } else {
      target->firstSpan = record.firstSpan;
      target->lastSpan = record.lastSpan;
    }
    record.firstSpan = nullptr;
    record.lastSpan = nullptr;
  }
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

namespace {

// ---- finishing by a sweep over the columns ------------------------------------
//
// The picture that painting a line's spans in list order leaves is, at each
// column, the colour of the latest span that covers it. The sweep finds it
// without walking a chain per span: the spans are taken in order of their
// start columns, and those covering the current column sit in a heap with
// the latest on top. Between two events (a start, or the end of the top
// span) the top span wins; its pieces become the new chain, the adjacent
// pieces of one span joined. Spans that ended under the top leave the heap
// once they reach it. Inserting the spans one by one (InsertCopy) gives the
// same chain: neither joins pieces of different spans, and the pieces of one
// span that survive are never adjacent, since a later span lies between.
//
// Spans the parser makes nearly always come in column order (nested ones
// too). Then each span entering is later than all the others, so the heap
// is a stack, the latest span on top: time in proportion to the spans, and
// the chain is read in place (FinishInOrder). Other orders are copied out,
// sorted and take a real heap: n log n (SweepLine).

struct Painted {
  int start;  // first column
  int end;    // column after the span
  int color;  // its colour
};

// Scratch arrays of FinishRegionList, grown to the longest line it met.
struct FinishScratch {
  Painted* spans = nullptr; // the line's non-empty spans in list order
  int* order = nullptr;     // their indices by start column, ties by index
  int* heap = nullptr;      // indices of the spans that may cover the column, max at 0
  int capacity = 0;         // entries of each array
  const ColorRegion** covering = nullptr;  // FinishInOrder's stack
  int coveringCapacity = 0;                // its entries

  ~FinishScratch() {
    std::free(spans);
    std::free(order);
    std::free(heap);
    std::free(covering);
  }
  bool ReserveCovering(int n) {
    if (n <= coveringCapacity) return true;
    int grown = coveringCapacity * 2 > n ? coveringCapacity * 2 : n;
    auto* c = static_cast<const ColorRegion**>(std::realloc(covering, sizeof(ColorRegion*) * static_cast<size_t>(grown)));
    if (!c) return false;
    covering = c;
    coveringCapacity = grown;
    return true;
  }
  bool Reserve(int n) {
    if (n <= capacity) return true;
    int grown = capacity * 2 > n ? capacity * 2 : n;
    auto* s = static_cast<Painted*>(std::realloc(spans, sizeof(Painted) * static_cast<size_t>(grown)));
    if (s) spans = s;
    auto* o = static_cast<int*>(std::realloc(order, sizeof(int) * static_cast<size_t>(grown)));
    if (o) order = o;
    auto* h = static_cast<int*>(std::realloc(heap, sizeof(int) * static_cast<size_t>(grown)));
    if (h) heap = h;
    if (!s || !o || !h) return false;
    capacity = grown;
    return true;
  }
};

void HeapPush(int* heap, int* size, int value, uint64_t* steps) {
  int at = (*size)++;
  while (at > 0) {
    int up = (at - 1) / 2;
    ++*steps;
    if (heap[up] >= value) break;
    heap[at] = heap[up];
    at = up;
  }
  heap[at] = value;
}

void HeapPop(int* heap, int* size, uint64_t* steps) {
  int value = heap[--*size];
  int at = 0;
  for (;;) {
    int child = 2 * at + 1;
    if (child >= *size) break;
    ++*steps;
    if (child + 1 < *size && heap[child + 1] > heap[child]) ++child;
    if (heap[child] <= value) break;
    heap[at] = heap[child];
    at = child;
  }
  if (*size > 0) heap[at] = value;
}

// Indices 0..n-1 by start column, ties by index; a run already in order
// costs one pass. True when it was in order.
bool SortByStart(const Painted* spans, int* order, int n, uint64_t* steps) {
  bool sorted = true;
  for (int i = 0; i < n; ++i) {
    order[i] = i;
    if (i > 0 && spans[i].start < spans[i - 1].start) sorted = false;
  }
  *steps += static_cast<uint64_t>(n);
  if (sorted) return true;
  std::sort(order, order + n, [&](int a, int b) {
    ++*steps;
    return spans[a].start != spans[b].start ? spans[a].start < spans[b].start : a < b;
  });
  return false;
}

// The chain a sweep makes, in column order. A piece of the span that won
// the piece before, and that begins where that one ends, lengthens it.
struct PieceChain {
  ColorRegion* first = nullptr;
  ColorRegion* last = nullptr;
  intptr_t lastWinner = -1;

  void Add(RegionList* list, intptr_t winner, int color, int from, int to) {
    if (winner == lastWinner && last && last->end == from) {
      last->end = to;
    } else if (ColorRegion* piece = NewSpan(list, color, from, to)) {
      if (last) {
        last->next = piece;
      } else {
        first = piece;
      }
      last = piece;
      lastWinner = winner;
    }
  }
};

// Rebuilds one line's chain from its n spans in scratch->spans.
void SweepLine(RegionList* list, RegionList* record, FinishScratch* scratch, int n,
               uint64_t* steps) {
  const Painted* spans = scratch->spans;
  int* order = scratch->order;
  int* heap = scratch->heap;
  // In list order the spans enter with rising indices: heap becomes a stack
  // whose top (its last entry) is the latest span.
  const bool stack = SortByStart(spans, order, n, steps);
  PieceChain pieces;
  int size = 0;
  int next = 0;  // next entry of order to enter the heap
  int column = 0;
  for (;;) {
    if (stack) {
      while (size > 0 && spans[heap[size - 1]].end <= column) --size;
    } else {
      while (size > 0 && spans[heap[0]].end <= column) HeapPop(heap, &size, steps);
    }
    if (size == 0) {
      if (next == n) break;
      column = spans[order[next]].start;
    }
    while (next < n && spans[order[next]].start <= column) {
      ++*steps;
      if (stack) {
        heap[size++] = order[next++];
      } else {
        HeapPush(heap, &size, order[next++], steps);
      }
    }
    const int winner = stack ? heap[size - 1] : heap[0];
    int stop = spans[winner].end;
    if (next < n && spans[order[next]].start < stop) stop = spans[order[next]].start;
    ++*steps;
    pieces.Add(list, winner, spans[winner].color, column, stop);
    column = stop;
  }
  record->firstSpan = pieces.first;
  record->lastSpan = pieces.last;
}

// The sweep for the way the parser paints nearly every line: the starts
// never fall. Then the spans covering the current column are a stack, the
// latest on top, and the line's chain is read in place: no copy, no sort.
// The pieces are made while the old chain still stands, which the caller
// frees once they are done. Answers false, with nothing changed, when a
// start falls (or there is no memory for the stack): the caller then takes
// the general sweep.
bool FinishInOrder(RegionList* list, RegionList* record, FinishScratch* scratch, uint64_t* steps) {
  PieceChain pieces;
  const ColorRegion** stack = scratch->covering;
  int size = 0;
  int column = 0;
  int lastStart = INT32_MIN;
  uint64_t work = 0;
  for (const ColorRegion* span = record->firstSpan; span; span = span->next) {
    ++work;
    const int start = span->start;
    if (start >= span->end) continue;
    if (start < lastStart || (size == scratch->coveringCapacity && !scratch->ReserveCovering(size < 16 ? 16 : size + 1))) {
      FreeChain(list, pieces.first, pieces.last);
      return false;
    }
    stack = scratch->covering;
    lastStart = start;
    // The top span wins up to this start; spans that ended under it leave
    // once they come to the top.
    while (size > 0) {
      const ColorRegion* top = stack[size - 1];
      if (top->end <= column) {
        --size;
        continue;
      }
      if (column >= start) break;
      const int stop = top->end < start ? top->end : start;
      ++work;
      pieces.Add(list, reinterpret_cast<intptr_t>(top), top->color, column, stop);
      column = stop;
    }
    if (size == 0) column = start;
    stack[size++] = span;
  }
  while (size > 0) {
    const ColorRegion* top = stack[--size];
    if (top->end <= column) continue;
    ++work;
    pieces.Add(list, reinterpret_cast<intptr_t>(top), top->color, column, top->end);
    column = top->end;
  }
  *steps += work;
  FreeChain(list, record->firstSpan, record->lastSpan);
  record->firstSpan = pieces.first;
  record->lastSpan = pieces.last;
  return true;
}

// Without memory for the sweep's arrays: each span inserted into the new
// chain, the walk for its place begun at the chain's last span when that
// starts below it.
void InsertLine(RegionList* list, RegionList* record, uint64_t* steps) {
  ColorRegion* chain = nullptr;
  ColorRegion* last = nullptr;
  for (ColorRegion* span = record->firstSpan; span; span = span->next) {
    ++*steps;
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

}  // namespace

int FinishRegionListCounting(RegionList* list, uint64_t* steps) {
  uint64_t ignored = 0;
  if (!steps) steps = &ignored;
  FinishScratch scratch;
  for (int k = 1; k <= list->count; k++) {
    RegionList* record = &list[k];
    // Lines whose starts never fall are finished in place; the others (and
    // those FinishInOrder has no memory for) are copied out and swept.
    if (!record->firstSpan || FinishInOrder(list, record, &scratch, steps)) continue;
    int n = 0;
    bool room = true;
    for (ColorRegion* span = record->firstSpan; span; span = span->next) {
      if (span->start >= span->end) continue;
      if (n == scratch.capacity && (n == INT32_MAX || !scratch.Reserve(n < 64 ? 64 : n + 1))) {
        room = false;
        break;
      }
      scratch.spans[n++] = Painted{span->start, span->end, span->color};
    }
    *steps += static_cast<uint64_t>(n);
    if (!room) {
      InsertLine(list, record, steps);
      continue;
    }
    // The spans are copied out: the old chain goes first, so that the new
    // one reuses its records.
    FreeChain(list, record->firstSpan, record->lastSpan);
    record->firstSpan = nullptr;
    record->lastSpan = nullptr;
    if (n > 0) SweepLine(list, record, &scratch, n, steps);
  }
  return 1;
}

int FinishRegionList(RegionList* list) { return FinishRegionListCounting(list, nullptr); }

}  // namespace tintrel
