// file.h: reading a whole file into memory.
// Entry points: ReadWholeFile (bytes freed with FreeFileBytes).
#pragma once

#include <cstddef>

namespace platform {

// How other openers may share a file while it is being read (honoured where
// the system has sharing modes).
enum class FileSharing {
  None,      // nobody else may open the file meanwhile
  ReadWrite, // others may read and write it meanwhile
};

// Opens the existing file at path and reads all of it. On success *bytes is
// a buffer of *size bytes plus a NUL after them (null when the file is
// empty), owned by the caller and released with FreeFileBytes. Returns false
// (outputs untouched) when the file cannot be opened or read, or is not a
// regular file (a directory, a device, a FIFO or a pipe): those are never
// waited on.
bool ReadWholeFile(const char* path, FileSharing sharing, char** bytes, size_t* size);

void FreeFileBytes(char* bytes);

}  // namespace platform
