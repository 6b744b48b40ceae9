// stamp.h: what a cache of files read earlier needs: a file's size, times
// and identity as the system reports them, the user's cache directory, a
// path made absolute, directories made, a file replaced by another at once,
// and a file read at given offsets while it stays open.
// Entry points: StampFile, ReadWholeFileStamped, UserCacheDirectory,
// AbsolutePath, MakeDirectories, RenameOver, ReadOnlyFile.
//
// stat/fstat (nanosecond times), mkdir, rename and pread natively;
// GetFileInformationByHandle(Ex), CreateDirectory, MoveFileEx and ReadFile
// at an offset in the Windows build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace platform {

// A file's state: two stamps of one path that differ say it changed. Times
// are nanoseconds since 1970 (100 ns steps on Windows); changed is the
// status-change time (POSIX ctime, NTFS change time), 0 where none is kept.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  uint64_t device = 0;  // device or volume
  uint64_t index = 0;   // inode or file index
  uint32_t kind = 0;    // 1 a regular file (on disk), 2 anything else
  bool operator==(const FileStamp& o) const {
    return size == o.size && modified == o.modified && changed == o.changed && device == o.device &&
           index == o.index && kind == o.kind;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The stamp of the file at path, following links; false (stamp untouched)
// when there is none or it cannot be asked.
bool StampFile(const char* path, FileStamp* stamp);

// ReadWholeFile that also gives the stamp of the file it read, taken from
// the open file before its bytes are read.
bool ReadWholeFileStamped(const char* path, FileSharing sharing, char** bytes, size_t* size, FileStamp* stamp);

// The directory Tintrel keeps the user's caches in: $XDG_CACHE_HOME/tintrel
// (when that is absolute), else $HOME/.cache/tintrel, natively;
// %LOCALAPPDATA%\Tintrel on Windows. Empty when none is known. It may not
// exist yet.
std::string UserCacheDirectory();

// path made absolute against the current directory (not resolving links);
// empty when the current directory cannot be had.
std::string AbsolutePath(const char* path);

// Makes the directory at path and those above it that are missing (only the
// user may enter the new ones natively); true when it exists afterwards.
bool MakeDirectories(const std::string& path);

// Renames from over to, replacing a file that is there in one step; false
// when it cannot be done (from is then left as it was).
bool RenameOver(const char* from, const char* to);

// A regular file opened for reading at offsets. It keeps reading the file it
// opened even when another one is renamed over its path meanwhile.
class ReadOnlyFile {
 public:
  // Null when path is no regular file that can be opened, or without memory.
  static ReadOnlyFile* Open(const char* path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  // The size when it was opened.
  uint64_t Size() const { return size_; }
  // Reads exactly length bytes at offset into buffer; false when fewer come.
  bool ReadAt(uint64_t offset, void* buffer, size_t length) const;

 private:
  ReadOnlyFile() = default;
  intptr_t handle_ = -1;
  uint64_t size_ = 0;
};

}  // namespace platform
