// stamp.cpp (POSIX): file stamps with stat, the XDG cache directory, mkdir,
// rename and pread.
#include "platform/stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/posix/stat_stamp.h"

namespace platform {

bool StampFile(const char* path, FileStamp* stamp) {
  struct stat info;
  // Both failures return before anything is stored, so the caller's earlier stamp survives.
  if (!path || stat(path, &info) != 0) return false;
  StampFromStat(info, stamp);
  return true;
}

std::string UserCacheDirectory() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return std::string(cache) + "/tintrel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/tintrel";
  return std::string();
}

std::string AbsolutePath(const char* path) {
  if (!path) return std::string();
  if (path[0] == '/') return path;
  std::string directory(256, '\0');
  // getcwd reports a buffer that is too small with ERANGE, and the size then doubles from 256. The
  // limit is tested before doubling, so 1048576 still grows once, to 2097152, the last size tried.
  while (!getcwd(&directory[0], directory.size())) {
    if (errno != ERANGE || directory.size() > (1u << 20)) return std::string();
    directory.resize(directory.size() * 2);
  }
  // Cuts the zero padding behind the path; otherwise the name would be appended after it.
  directory.resize(directory.find('\0'));
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory + path;
}

bool MakeDirectories(const std::string& path) {
  struct stat info;
  if (path.empty()) return false;
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // The search starts at the second last character to skip a trailing slash: "/a/b/" has size 5,
  // so it starts at 3, finds the slash at 2 and recurses on "/a".
  const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0700) == 0) return true;
  // Another process may make the directory between stat and mkdir, which counts as success.
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RenameOver(const char* from, const char* to) { return rename(from, to) == 0; }

ReadOnlyFile* ReadOnlyFile::Open(const char* path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking here; the S_ISREG test then turns it
  // away.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info;
  ReadOnlyFile* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = new (std::nothrow) ReadOnlyFile;
  if (!file) {
    close(fd);
    return nullptr;
  }
  file->handle_ = fd;
  file->size_ = static_cast<uint64_t>(info.st_size);
  return file;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  char* into = static_cast<char*>(buffer);
  while (length > 0) {
    ssize_t got = pread(static_cast<int>(handle_), into, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended early; buffer may already be partly filled.
    if (got <= 0) return false;
    into += got;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace platform
