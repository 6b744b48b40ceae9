// pattern_pool.cpp: the shared compiled patterns of pattern_pool.h.
#include "pattern_pool.h"

#include <cstdlib>
#include <cstring>

namespace tintrel {

namespace {

// Hands out one pattern for each pair of text and anchoring flag, and owns them all. Get probes a
// hash table for the pair and creates the pattern on a miss, growing the table first so that it
// stays at most half full. EndOfLoad drops the texts and, if memory allows, moves the pointers to
// a plain array, after which Get returns null. The destructor frees the patterns from whichever
// place holds them.
uint64_t HashPattern(const char* text, int noMove) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h ^ *p) * 1099511628211ull;
  }
  return (h ^ static_cast<uint64_t>(noMove != 0)) * 1099511628211ull;
}

}  // namespace

PatternPool::~PatternPool() {
  if (kept_) {
    for (size_t i = 0; i < used_; ++i) FreeRegExp(kept_[i]);
    std::free(kept_);
  }
  // After a successful EndOfLoad capacity_ is 0, so this loop does not free the patterns in kept_
  // again.
  for (size_t i = 0; i < capacity_; ++i) {
    if (!slots_[i].re) continue;
    std::free(slots_[i].text);
    FreeRegExp(slots_[i].re);
  }
  std::free(slots_);
}

bool PatternPool::Grow() {
  size_t capacity = capacity_ ? capacity_ * 2 : 256;
  auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
  if (!slots) return false;
  for (size_t i = 0; i < capacity_; ++i) {
    if (!slots_[i].re) continue;
    size_t k = static_cast<size_t>(slots_[i].hash) & (capacity - 1);
    while (slots[k].re) k = (k + 1) & (capacity - 1);
    // Ownership of text and re moves with the slot, so only the old array is freed afterwards.
    slots[k] = slots_[i];
  }
  std::free(slots_);
  slots_ = slots;
  capacity_ = capacity;
  return true;
}

RegExp* PatternPool::Get(const char* text, int noMove) {
  if (!text || kept_) return nullptr;
  // Any nonzero flag becomes 1, so that 2 and 1 find the same pattern.
  noMove = noMove != 0 ? 1 : 0;
  const uint64_t hash = HashPattern(text, noMove);
  if (capacity_) {
    for (size_t k = static_cast<size_t>(hash) & (capacity_ - 1); slots_[k].re; k = (k + 1) & (capacity_ - 1)) {
      const Slot& slot = slots_[k];
      if (slot.hash == hash && slot.text && GetRegExpNoMove(slot.re) == noMove &&
          std::strcmp(slot.text, text) == 0) {
        if (log_) log_->push_back(Handed{slot.re, slot.text, noMove});
        return slot.re;
      }
    }
  }
  // Growing comes before the allocations, so a failure here leaves nothing to undo.
  if ((used_ + 1) * 2 > capacity_ && !Grow()) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length + 1);
  RegExp* re = NewRegExpOnFirstUse(text);
  if (!re) {
    std::free(copy);
    return nullptr;
  }
  SetRegExpNoMove(re, noMove);
  // The slot is searched for afresh because Grow may have changed the mask and moved the entries.
  size_t k = static_cast<size_t>(hash) & (capacity_ - 1);
  while (slots_[k].re) k = (k + 1) & (capacity_ - 1);
  slots_[k] = Slot{hash, copy, re};
  ++used_;
  if (log_) log_->push_back(Handed{re, copy, noMove});
  return re;
}

void PatternPool::EndOfLoad() {
  if (kept_ || !slots_) return;
  // The patterns move to an array of their own; without memory for it they
  // stay in the index, which is as good for freeing them.
  kept_ = static_cast<RegExp**>(std::malloc((used_ ? used_ : 1) * sizeof(RegExp*)));
  size_t n = 0;
  for (size_t i = 0; i < capacity_; ++i) {
    if (!slots_[i].re) continue;
    std::free(slots_[i].text);
    // If the array could not be allocated, the slot stays in use; the null keeps Get from
    // comparing freed text and the destructor from freeing it twice.
    slots_[i].text = nullptr;
    if (kept_) kept_[n++] = slots_[i].re;
  }
  // used_ is kept, as it is now the length of kept_.
  if (kept_) {
    std::free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
  }
}

}  // namespace tintrel
