// file.cpp (POSIX): ReadWholeFile with open/fstat/read, regular files only.
// POSIX has no sharing modes, so the sharing argument has no effect here.
#include "platform/file.h"
#include "platform/posix/stat_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Reads until size bytes are in, the file ends early or an error occurs;
// returns the number of bytes read, or -1 on an error.
ssize_t ReadFully(int fd, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = read(fd, buffer + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

bool ReadWholeFile(const char* path, FileSharing sharing, char** bytes, size_t* size) {
  return ReadWholeFileStamped(path, sharing, bytes, size, nullptr);
}

bool ReadWholeFileStamped(const char* path, FileSharing, char** bytes, size_t* size, FileStamp* stamp) {
  if (!path || !bytes || !size) return false;
  // Non-blocking, so that a FIFO without a writer cannot hold the open; only
  // a regular file is read (a FIFO, a device or a directory is refused).
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) >= 0x7FFFFFFFull) {
    close(fd);
    return false;
  }
  if (stamp) StampFromStat(info, stamp);
  size_t length = static_cast<size_t>(info.st_size);
  char* buffer = nullptr;
  if (length > 0) {
    buffer = static_cast<char*>(std::malloc(length + 1));
    if (!buffer) {
      close(fd);
      return false;
    }
    ssize_t got = ReadFully(fd, buffer, length);
    if (got < 0) {
      std::free(buffer);
      close(fd);
      return false;
    }
    length = static_cast<size_t>(got);
    buffer[length] = '\0';
  }
  close(fd);
  *bytes = buffer;
  *size = length;
  return true;
}

void FreeFileBytes(char* bytes) { std::free(bytes); }

}  // namespace platform
