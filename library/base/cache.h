// cache.h: a file holding what the top-level reading of a base from files
// produces (the defines, the file types, each scheme's name and description
// and where its element lies) and each scheme's rules and keywords, so that
// a later load of the same base reads that one file instead of every part.
// Entry points: BaseCachePath, LoadBaseFromCache, BaseCacheRecorder,
// WriteBaseCache, ReadCachedBody, ReadCachedText.
//
// A cache is used only while every file it was made from is as it was: the
// size, the times and the identity of each, and the absence of each include
// that was missing. Anything else (another version or byte order, an index
// whose checksum fails, another base's path, a file changed, added or
// removed) makes the load ignore it and read the files, writing a new cache.
// Besides the top level the cache holds each scheme's rules and keywords as
// the load reads them from its element, so that a scheme asked for later is
// read from the cache file opened at load: it sees the files as the load saw
// them, even when they change meanwhile. A scheme whose record is damaged is
// read from its file instead while that still holds the same bytes.
//
// Where: TINTREL_CACHE_DIR, else the user's cache directory; TINTREL_NO_CACHE
// set (not to "0") turns the cache off. A cache that cannot be written is no
// error: the load just answers from the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base.h"
#include "markup.h"
#include "platform/stamp.h"

namespace tintrel {

// The cache file of the base whose main document is at path (absolute, as
// the load spells it), or empty when caching is off or no directory is known.
std::string BaseCachePath(const std::string& absolutePath);

// Builds the base from the cache at cachePath for the main document at
// absolutePath; false (base untouched, nothing allocated) when the cache is
// missing, unusable or stale. The base's schemes are then all pending.
bool LoadBaseFromCache(ColorBase* base, const std::string& cachePath, const std::string& absolutePath,
                       int defaultColor);

// What a load from files notes for a cache while it reads: each file it
// tried, and each record of the top level in document order.
struct BaseCacheRecorder {
  struct File {
    std::string path;         // as the load opened it
    bool present = false;     // the path names something
    bool read = false;        // and it was read: bytes and size are its text
    bool main = false;        // the main document (its elements lie in its root element)
    platform::FileStamp stamp; // when present
    const char* bytes = nullptr; // borrowed from the load until the cache is written
    size_t size = 0;
    uint64_t checksum = 0;    // of the text
  };
  // Where a scheme's element lies and what it could see.
  struct SchemeAt {
    int32_t file;
    int32_t chainIndex;
    int32_t visibleDefines;
  };
  std::vector<File> files;
  std::vector<SchemeAt> schemes;
  std::vector<int32_t> reading; // the files being read, innermost last
  int32_t chainIndex = 0;       // place of the element being read in its chain
  std::string records;          // the top-level records, encoded
  int32_t recordCount = 0;

  // A file the load tried; read files go on the reading stack.
  void AddFile(const std::string& path, bool present, bool read, const platform::FileStamp& stamp,
               const char* bytes, size_t size, bool main);
  void Define(const char* name, int32_t value);
  void Scheme(const char* name, const char* description, int32_t visibleDefines);
  void FileType(const ColorBase* base, const MarkupNode* element);
};

// Writes the cache for base, just read from absolutePath (a file named by
// BaseCachePath), from what recorder noted; each scheme's rules are read
// from its element for it, and base is left as it was. Nothing is written
// while a file read is too new to tell a later change by its times.
void WriteBaseCache(const BaseCacheRecorder& recorder, ColorBase* base, const std::string& cachePath,
                    const std::string& absolutePath);

// The rules and keyword tables of the pending scheme in slot, from the
// cache a lazy base was built from, as ReadSchemeBody reads them. False
// (scheme untouched) when its record cannot be read or is damaged, or
// without memory.
bool ReadCachedBody(ColorBase* base, int32_t slot, Scheme* scheme);

// The bytes of the index-th file of a cached base, from the file itself
// while it holds the bytes the cache was made from. False otherwise (or
// without memory).
struct LazySchemes;
bool ReadCachedText(LazySchemes* lazy, int32_t index, std::string* text);

}  // namespace tintrel
