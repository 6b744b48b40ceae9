// mapping.h: a file's bytes mapped read-only into memory instead of copied.
// Entry points: MapFile, UnmapFile.
//
// mmap natively, a file mapping object in the Windows build. The bytes are
// the file's as long as nobody changes the file meanwhile.
#pragma once

#include <cstddef>

namespace platform {

struct FileMapping;

// Maps the regular file at path read-only. On success *data points at its
// *size bytes (an empty file gives size 0 and a valid pointer to no bytes)
// until UnmapFile. Null, with the outputs untouched, when the file cannot
// be opened, is not a regular file, is 2 GB or larger, or cannot be mapped:
// the caller then reads it the ordinary way (and learns why that fails).
FileMapping* MapFile(const char* path, const char** data, std::size_t* size);

// Unmaps and frees; a null mapping is allowed.
void UnmapFile(FileMapping* mapping);

}  // namespace platform
