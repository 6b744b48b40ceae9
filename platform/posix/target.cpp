// target.cpp (POSIX): IdentifyFile with stat, CreateNewFile with
// open(O_EXCL), OpenInPlace with open(O_NONBLOCK), blocking again once open.
#include "platform/target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool IdentifyFile(const char* path, FileIdentity* identity) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  identity->device = static_cast<unsigned long long>(info.st_dev);
  identity->index = static_cast<unsigned long long>(info.st_ino);
  return true;
}

bool IdentifyStandardInput(FileIdentity* identity) {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity->device = static_cast<unsigned long long>(info.st_dev);
  identity->index = static_cast<unsigned long long>(info.st_ino);
  return true;
}

std::FILE* CreateNewFile(const char* path) {
  // O_EXCL makes the existence test and the creation one step, so no other process can slip a file
  // in between. The umask takes its bits off 0666.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  // fdopen owns the descriptor only when it succeeds; after a failure it must be closed here.
  if (!file) close(fd);
  return file;
}

std::FILE* OpenInPlace(const char* path) {
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL);
  // The non-blocking mode served the open alone. It is cleared so that a write to a full FIFO
  // waits instead of failing with EAGAIN.
  std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) close(fd);
  return file;
}

}  // namespace platform
