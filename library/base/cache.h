// cache.h: a file holding what the top-level reading of a base from files
// produces (the defines, the file types, each scheme's name and description
// and where its element lies) and the text of every file read, so that a
// later load of the same base reads that one file instead of every part.
// Entry points: BaseCachePath, LoadBaseFromCache, BaseCacheRecorder,
// WriteBaseCache, ReadCachedText.
//
// A cache is used only while every file it was made from is as it was: the
// size, the times and the identity of each, and the absence of each include
// that was missing. Anything else (another version or byte order, a body
// whose checksum fails, another base's path, a file changed, added or
// removed) makes the load ignore it and read the files, writing a new cache.
// The texts are read from the cache file opened at load, so a scheme read
// late sees the files as the load saw them, even when they change meanwhile.
//
// Where: TINTREL_CACHE_DIR, else the user's cache directory; TINTREL_NO_CACHE
// set (not to "0") turns the cache off. A cache that cannot be written is no
// error: the load just answers from the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/base/base.h"
#include "library/hrc/markup.h"
#include "platform/stamp.h"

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
  };
  std::vector<File> files;
  std::vector<int32_t> reading; // the files being read, innermost last
  int32_t chainIndex = 0;       // place of the element being read in its chain
  std::string records;          // the top-level records, encoded
  int32_t recordCount = 0;

  // A file the load tried; read files go on the reading stack.
  void AddFile(const std::string& path, bool present, bool read, const platform::FileStamp& stamp,
               const char* bytes, size_t size, bool main);
  void Define(const char* name, int32_t value);
  void Scheme(const char* name, const char* description);
  void FileType(const ColorBase* base, const MarkupNode* element);
};

// Writes the cache for the base read from absolutePath (a file named by
// BaseCachePath) from what recorder noted. Nothing is written while a file
// read is too new to tell a later change by its times.
void WriteBaseCache(const BaseCacheRecorder& recorder, const std::string& cachePath,
                    const std::string& absolutePath);

// The bytes of the index-th file of the cache a lazy base was built from:
// from the cache opened at load, else from the file itself when it still
// holds the same bytes. False when neither gives them (or without memory).
struct LazySchemes;
bool ReadCachedText(LazySchemes* lazy, int32_t index, std::string* text);
