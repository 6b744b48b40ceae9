// target.h: what a tool needs to write its outputs safely: whether two
// paths name one file, and a new file made only where none exists yet.
// Entry points: IdentifyFile, IdentifyStandardInput, CreateNewFile,
// OpenInPlace.
//
// stat and open(O_EXCL) natively; the file's volume and index, and
// _open(_O_EXCL), in the Windows build.
#pragma once

#include <cstdio>

namespace platform {

// A file as the system knows it, whatever path leads to it: two paths with
// equal identities (device and index both) name the same file.
struct FileIdentity {
  unsigned long long device = 0;  // the device or volume the file is on
  unsigned long long index = 0;   // the file's number on it (inode)
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : index < other.index;
  }
  bool operator==(const FileIdentity& other) const { return device == other.device && index == other.index; }
};

// The identity of the file at path, following symbolic links. False, with
// *identity untouched, when there is no such file or it cannot be asked.
bool IdentifyFile(const char* path, FileIdentity* identity);

// The identity of the file standard input reads, when it is a file (a
// redirection "< x"); false for a terminal, a pipe or none.
bool IdentifyStandardInput(FileIdentity* identity);

// Makes the file at path, which must not exist yet, and opens it for
// writing bytes as they are. Null (errno set) when it exists or cannot be
// made. The file gets the permissions a new file gets from fopen.
std::FILE* CreateNewFile(const char* path);

// Opens an existing file that is not a regular one (a device, a FIFO) for
// writing bytes as they are, without replacing it. A FIFO that no program
// reads fails at once (errno ENXIO) instead of waiting for a reader. Null
// (errno set) when it cannot be opened.
std::FILE* OpenInPlace(const char* path);

}  // namespace platform
