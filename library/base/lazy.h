// lazy.h: schemes whose rules are read when something first asks for them.
// A load keeps the markup trees, the defines and the scheme names; a query
// that hands out a scheme (or a file type leading to one) first reads that
// scheme and everything it reaches: the schemes it includes, and the targets
// of its blocks, through theirs. What a client holds is then complete, as
// after a load that read everything, but for the targets of its switches:
// the engine reads one (ReadySwitchTarget, base.h) before it takes the
// switch, and hands it to the client's switch callback only then. A load
// from a cache (cache.h) keeps no trees: a scheme's rules come from its
// record in the cache, or from its file when the record cannot be read.
//
// Threads sharing a base: the reading runs under the base's lock, and a
// scheme counts as ready only once its whole reach is, so a thread that sees
// it ready sees every record behind it. Entry points: RealiseScheme,
// ReadySwitchTarget (base.h), RealiseAllSchemes, LazySchemes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base.h"
#include "markup.h"
#include "platform/stamp.h"

namespace tintrel {

class SchemeNames;

struct LazySchemes {
  struct Pending {
    const MarkupNode* element; // the Scheme element, in one of the trees
    int32_t file;              // its entry in files while that is read for its top level only, else -1
    int32_t visibleDefines;    // the defines read before it
    int32_t position;          // its place in the scheme list
    bool bodyRead;             // its rules and keywords are read
    bool resolved;             // and their names resolved
    int32_t cachedFile;        // its entry in cached while that file is not parsed yet, else -1
    int32_t chainIndex;        // with cachedFile: its place in the file's chain of elements
  };
  LazySchemes();
  ~LazySchemes();
  LazySchemes(const LazySchemes&) = delete;
  LazySchemes& operator=(const LazySchemes&) = delete;

  std::mutex lock;                                   // held while schemes are read
  std::vector<std::unique_ptr<MarkupDocument>> trees; // the documents the pending elements live in
  std::vector<Pending> pending;                      // by Scheme::lazySlot - 1
  // An included file read for its top level only: its bytes wait for the
  // first of its schemes that is asked for, then the file is read whole.
  struct TopLevelFile {
    char* bytes;                     // owned (FreeFileBytes), null once read whole
    size_t size;
    MarkupDocument* tree;            // in trees: the top-level reading, then the whole one
    std::vector<int32_t> slots;      // its pending schemes
  };
  std::vector<TopLevelFile> files;
  // A file of a base built from a cache: read only when the cache cannot
  // give one of its schemes.
  struct CachedFile {
    std::string path;            // the file itself
    uint64_t length = 0;         // of its text when the cache was made
    uint64_t checksum = 0;       // of that text
    bool main = false;           // its elements lie in its root element
    std::vector<int32_t> slots;  // its pending schemes, in document order
    uint64_t bodiesStart = 0;    // where the records of its schemes lie in the cache file, together
    uint64_t bodiesEnd = 0;
    std::unique_ptr<char[]> bodies; // those bytes, once one of its schemes is read
  };
  std::vector<CachedFile> cached;
  // Where each pending scheme's rules lie in the cache file, by slot.
  struct CachedBody {
    uint64_t offset = 0;
    uint64_t length = 0;         // 0: none
    uint64_t checksum = 0;
  };
  std::vector<CachedBody> bodies;
  platform::ReadOnlyFile* cache = nullptr;           // owned: the cache file, while schemes wait in it
  std::unique_ptr<std::atomic<bool>[]> ready;        // by slot: the scheme and its reach are read
  int32_t unread = 0;                                // pending schemes not yet resolved
  SchemeNames* names = nullptr;                      // owned: the schemes by name
};

// Fills the ready flags and the name table once the load has read every
// element; false without memory.
bool FinishLazySchemes(ColorBase* base);
// Reads scheme and its reach if that is not done yet; true when they are
// read (null or an eagerly read scheme: nothing to do). False when memory
// ran out: the scheme stays pending and the caller hands out nothing.
bool RealiseScheme(ColorBase* base, Scheme* scheme);
// Reads every scheme still pending; false when memory ran out for one.
bool RealiseAllSchemes(ColorBase* base);
// Frees the lazy state of base (the trees, the table); the defines go with
// the base's lists.
void ReleaseLazySchemes(ColorBase* base);

}  // namespace tintrel
