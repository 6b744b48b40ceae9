// lazy.cpp: reading pending schemes on first use. Entry points:
// FinishLazySchemes, RealiseScheme, ReadySwitchTarget, RealiseAllSchemes,
// ReleaseLazySchemes.
//
// A pending scheme is read with the defines that came before its element
// and resolved after the schemes it includes (those lie before it in the
// list, so the order is never circular); what it includes and the targets of
// its blocks follow. Everything reached in one call is marked ready at its
// end, once the whole reach of each of them is read. The targets of its
// switches are named (rule->scheme is set) but read only when a parse takes
// the switch: most texts never do, and a script's switches lead to most of
// the base.
#include "lazy.h"

#include <new>

#include "cache.h"
#include "loader.h"
#include "pattern_pool.h"
#include "platform/file.h"

namespace tintrel {

LazySchemes::LazySchemes() = default;
LazySchemes::~LazySchemes() {
  delete names;
  delete cache;
  for (TopLevelFile& file : files) platform::FreeFileBytes(file.bytes);
}

bool FinishLazySchemes(ColorBase* base) {
  LazySchemes* lazy = base->lazy;
  const size_t count = lazy->pending.size();
  lazy->ready.reset(new (std::nothrow) std::atomic<bool>[count > 0 ? count : 1]);
  lazy->names = new (std::nothrow) SchemeNames(base);
  if (!lazy->ready || !lazy->names) return false;
  for (size_t i = 0; i < count; ++i) lazy->ready[i].store(false, std::memory_order_relaxed);
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    if (scheme->lazySlot) scheme->owner = base;
  }
  lazy->unread = static_cast<int32_t>(count);
  return true;
}

namespace {

LazySchemes::Pending* PendingOf(LazySchemes* lazy, const Scheme* scheme) {
  return scheme && scheme->lazySlot ? &lazy->pending[static_cast<size_t>(scheme->lazySlot - 1)] : nullptr;
}

bool IsResolved(LazySchemes* lazy, const Scheme* scheme) {
  const LazySchemes::Pending* pending = PendingOf(lazy, scheme);
  return !pending || pending->resolved;
}

// Reads a file that was read for its top level only whole, and moves its
// pending schemes to their elements in the whole tree: both trees have the
// same top-level chain, node for node. False without memory.
bool ReadFileWhole(LazySchemes* lazy, int32_t index) {
  LazySchemes::TopLevelFile& file = lazy->files[static_cast<size_t>(index)];
  if (!file.bytes) return true;
  auto whole = std::unique_ptr<MarkupDocument>(new (std::nothrow) MarkupDocument);
  if (!whole) return false;
  ParseMarkup(whole.get(), file.bytes, static_cast<int>(file.size));
  std::vector<int32_t> slots = file.slots;
  size_t next = 0;
  const MarkupNode* top = file.tree->next;
  const MarkupNode* full = whole->next;
  // The pending schemes of a file are in document order, as their elements.
  for (; top && full && next < slots.size(); top = top->next, full = full->next) {
    LazySchemes::Pending& pending = lazy->pending[static_cast<size_t>(slots[next])];
    if (pending.element == top) {
      pending.element = full;
      pending.file = -1;
      ++next;
    }
  }
  if (next < slots.size()) return false;  // cannot happen: the chains are alike
  for (std::unique_ptr<MarkupDocument>& tree : lazy->trees) {
    if (tree.get() == file.tree) tree = std::move(whole);
  }
  file.tree = nullptr;
  platform::FreeFileBytes(file.bytes);
  file.bytes = nullptr;
  return true;
}

// Parses a file of a cached base and moves its pending schemes to their
// elements. False when its text cannot be had, or without memory.
bool ReadCachedFile(LazySchemes* lazy, int32_t index) {
  std::string text;
  if (!ReadCachedText(lazy, index, &text)) return false;
  auto tree = std::unique_ptr<MarkupDocument>(new (std::nothrow) MarkupDocument);
  if (!tree) return false;
  ParseMarkup(tree.get(), text.data(), static_cast<int>(text.size()));
  const LazySchemes::CachedFile& file = lazy->cached[static_cast<size_t>(index)];
  const MarkupNode* node = FirstBaseElement(tree.get(), file.main);
  // The elements first, all of them checked, then the slots moved to them.
  std::vector<const MarkupNode*> elements;
  int32_t place = 0;
  for (int32_t slot : file.slots) {
    const int32_t wanted = lazy->pending[static_cast<size_t>(slot)].chainIndex;
    for (; node && place < wanted; node = node->next) ++place;
    if (!IsElement(node, "Scheme")) return false;  // cannot happen: the text is the one recorded
    elements.push_back(node);
  }
  for (size_t k = 0; k < elements.size(); ++k) {
    LazySchemes::Pending& pending = lazy->pending[static_cast<size_t>(file.slots[k])];
    pending.element = elements[k];
    pending.cachedFile = -1;
  }
  lazy->trees.push_back(std::move(tree));
  return true;
}

// The rules and keyword tables of the element, as the load would have read
// them at its place. Without memory the scheme is left unread, as a load
// short of memory leaves no base, and false comes back.
bool ReadBody(ColorBase* base, LazySchemes::Pending* pending, Scheme* scheme) {
  if (pending->file >= 0 && !ReadFileWhole(base->lazy, pending->file)) return false;
  if (pending->cachedFile >= 0) {
    const int32_t slot = static_cast<int32_t>(pending - base->lazy->pending.data());
    if (ReadCachedBody(base, slot, scheme)) {
      pending->bodyRead = true;
      return true;
    }
    if (!ReadCachedFile(base->lazy, pending->cachedFile)) return false;
  }
  LoadState state{base, nullptr, nullptr, nullptr, {}, 0, false, {}};
  base->limitDefines = 1;
  base->visibleDefines = pending->visibleDefines;
  try {
    ReadSchemeBody(&state, pending->element, scheme);
  } catch (const std::bad_alloc&) {
    state.outOfMemory = true;
  }
  base->limitDefines = 0;
  if (state.outOfMemory) {
    ReleaseSchemeBody(scheme);
    return false;
  }
  pending->bodyRead = true;
  return true;
}

// Reads and resolves scheme, the schemes it includes first (they lie before
// it, so this ends). False when memory ran out: what was resolved stays so.
bool Resolve(ColorBase* base, Scheme* scheme) {
  LazySchemes* lazy = base->lazy;
  std::vector<Scheme*> stack{scheme};
  while (!stack.empty()) {
    Scheme* top = stack.back();
    LazySchemes::Pending* pending = PendingOf(lazy, top);
    if (!pending || pending->resolved) {
      stack.pop_back();
      continue;
    }
    if (!pending->bodyRead && !ReadBody(base, pending, top)) return false;
    bool waiting = false;
    for (const Rule* rule = top->rules; rule; rule = rule->next) {
      if (rule->kind != IncludeRule || !rule->schemeName) continue;
      Scheme* included = lazy->names->FindBefore(rule->schemeName, top, pending->position);
      if (!IsResolved(lazy, included)) {
        stack.push_back(included);
        waiting = true;
      }
    }
    if (waiting) continue;
    ResolveSchemeRules(base, *lazy->names, top, pending->position);
    pending->resolved = true;
    lazy->unread--;
    stack.pop_back();
  }
  return true;
}

}  // namespace

bool RealiseScheme(ColorBase* base, Scheme* scheme) {
  LazySchemes* lazy = base ? base->lazy : nullptr;
  if (!lazy || !scheme || !scheme->lazySlot) return true;
  std::atomic<bool>& ready = lazy->ready[static_cast<size_t>(scheme->lazySlot - 1)];
  if (ready.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> guard(lazy->lock);
  if (ready.load(std::memory_order_relaxed)) return true;
  // Everything the scheme reaches through includes and blocks that is not
  // ready yet: each is resolved, then all are marked at once.
  std::vector<Scheme*> reached;
  try {
    std::vector<bool> seen(lazy->pending.size(), false);
    std::vector<Scheme*> work{scheme};
    seen[static_cast<size_t>(scheme->lazySlot - 1)] = true;
    while (!work.empty()) {
      Scheme* next = work.back();
      work.pop_back();
      if (!Resolve(base, next)) return false;
      reached.push_back(next);
      for (const Rule* rule = next->rules; rule; rule = rule->next) {
        // A switch's target waits for the switch (ReadySwitchTarget).
        Scheme* target = rule->kind == BlockRule ? rule->scheme : nullptr;
        if (rule->kind == IncludeRule && rule->schemeName) {
          target = lazy->names->FindBefore(rule->schemeName, next, PendingOf(lazy, next)->position);
        }
        if (!target || !target->lazySlot) continue;
        const size_t slot = static_cast<size_t>(target->lazySlot - 1);
        if (seen[slot] || lazy->ready[slot].load(std::memory_order_relaxed)) continue;
        seen[slot] = true;
        work.push_back(target);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Short of memory above, what is resolved stays, unmarked: the next call
  // goes on from there.
  for (Scheme* read : reached) lazy->ready[static_cast<size_t>(read->lazySlot - 1)].store(true, std::memory_order_release);
  // The cache's records read for this call go: their memory serves what
  // comes next, and a later call reads what it needs again.
  for (LazySchemes::CachedFile& file : lazy->cached) file.bodies.reset();
  if (lazy->unread == 0) {
    // Nothing left to read: the trees, the defines and the texts the pool
    // kept for sharing go (only a reader under the lock looks at them).
    lazy->trees.clear();
    delete lazy->cache;
    lazy->cache = nullptr;
    base->patterns->EndOfLoad();
    ReleaseDefines(base);
  }
  return true;
}

bool ReadySwitchTarget(Scheme* target) {
  if (!target || !target->lazySlot) return true;
  return RealiseScheme(target->owner, target);
}

bool RealiseAllSchemes(ColorBase* base) {
  bool all = true;
  for (Scheme* scheme = base ? base->schemes : nullptr; scheme; scheme = scheme->next) {
    if (!RealiseScheme(base, scheme)) all = false;
  }
  return all;
}

void ReleaseLazySchemes(ColorBase* base) {
  delete base->lazy;
  base->lazy = nullptr;
}

}  // namespace tintrel
