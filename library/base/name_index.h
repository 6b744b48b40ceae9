// name_index.h: a hash table from names, folded as the base's lookups fold
// them (ASCII A-Z as a-z), to the first record that bore each name. Lets the
// loader resolve a name in constant time however many schemes or defines a
// document has. Entry points: NameIndex::Add, NameIndex::Find.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tintrel {

// Names compared by NameIndex lookups and by the plain searches they stand
// in for, since the process started: what tests read to pin how the cost of
// resolving grows with the number of names.
extern std::atomic<uint64_t> g_nameCompares;

// Invariant: slots holds a power of two of entries, at most half of them
// used; a free slot has a null name. Names are borrowed: they must outlive the
// index. After a failed allocation the index is broken and answers nothing,
// so callers fall back to their plain search.
class NameIndex {
 public:
  NameIndex() = default;
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;
  ~NameIndex();

  // Records value and order under name unless the folded name is there
  // already (the first record of a name wins). A null name is ignored.
  void Add(const char* name, void* value, int32_t order);
  // Room for count names without growing on the way; without memory the
  // index grows as names come instead.
  void Reserve(size_t count);
  // The first record of the name; false when there is none.
  bool Find(const char* name, void** value, int32_t* order) const;
  // False once memory ran out: the index may then miss names.
  bool Usable() const { return !broken_; }

 private:
  struct Slot {
    uint64_t hash;    // hash of the folded name
    const char* name; // borrowed; null for a free slot
    void* value;      // the first record of the name
    int32_t order;    // the caller's position of that record
  };
  bool Grow();

  Slot* slots_ = nullptr; // open addressing, linear probing
  size_t capacity_ = 0;   // entries of slots_, a power of two or 0
  size_t used_ = 0;       // names recorded
  bool broken_ = false;   // an allocation failed
};

}  // namespace tintrel
