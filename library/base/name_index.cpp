// name_index.cpp: the folded-name hash table of name_index.h.
#include "name_index.h"

#include <cstdlib>

#include "markup.h"

namespace tintrel {

// Maps folded names to the first record that bore each. Add and Find hash the folded bytes, start
// at the slot given by the hash's low bits and step forward, wrapping, until they meet the name or
// a free slot. Add grows the table before it would pass half full, so a free slot ends each probe.
std::atomic<uint64_t> g_nameCompares{0};

namespace {

inline unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

uint64_t HashFolded(const char* name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h = (h ^ Fold(*p)) * 1099511628211ull;
  }
  return h;
}

}  // namespace

NameIndex::~NameIndex() { std::free(slots_); }

bool NameIndex::Grow() {
  size_t capacity = capacity_ ? capacity_ * 2 : 64;
  auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
  if (!slots) return false;
  for (size_t i = 0; i < capacity_; ++i) {
    if (!slots_[i].name) continue;
    // The mask acts as a modulo because capacity is a power of two: hash 200 starts at slot 8 of
    // 64, but at 72 of 128.
    size_t k = static_cast<size_t>(slots_[i].hash) & (capacity - 1);
    while (slots[k].name) k = (k + 1) & (capacity - 1);
    slots[k] = slots_[i];
  }
  std::free(slots_);
  slots_ = slots;
  capacity_ = capacity;
  return true;
}

void NameIndex::Reserve(size_t count) {
  // A failed Grow ends the loop without setting broken_, so Add may still try. Reserve(40) grows
  // to 64, then 128, since 82 exceeds 64.
  while (!broken_ && (count + 1) * 2 > capacity_ && Grow()) {
  }
}

void NameIndex::Add(const char* name, void* value, int32_t order) {
  if (!name || broken_) return;
  if ((used_ + 1) * 2 > capacity_ && !Grow()) {
    broken_ = true;
    return;
  }
  uint64_t hash = HashFolded(name);
  size_t k = static_cast<size_t>(hash) & (capacity_ - 1);
  for (; slots_[k].name; k = (k + 1) & (capacity_ - 1)) {
    g_nameCompares.fetch_add(1, std::memory_order_relaxed);
    if (slots_[k].hash == hash && EqualNoCase(slots_[k].name, name)) return;
  }
  slots_[k] = Slot{hash, name, value, order};
  ++used_;
}

bool NameIndex::Find(const char* name, void** value, int32_t* order) const {
  // With no slots, the mask would wrap to all ones and index a null table.
  if (!name || !capacity_) return false;
  uint64_t hash = HashFolded(name);
  for (size_t k = static_cast<size_t>(hash) & (capacity_ - 1); slots_[k].name;
       k = (k + 1) & (capacity_ - 1)) {
    g_nameCompares.fetch_add(1, std::memory_order_relaxed);
    if (slots_[k].hash == hash && EqualNoCase(slots_[k].name, name)) {
      *value = slots_[k].value;
      *order = slots_[k].order;
      return true;
    }
  }
  return false;
}

}  // namespace tintrel
