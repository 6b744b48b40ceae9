// mapping.cpp (POSIX): MapFile with open, fstat and mmap.
#include "platform/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace platform {

struct FileMapping {
  void* address;     // the mapping, or null for an empty file
  std::size_t size;  // bytes mapped
};

FileMapping* MapFile(const char* path, const char** data, std::size_t* size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) >= 0x7fffffffull) {
    close(fd);
    return nullptr;
  }
  std::size_t length = static_cast<std::size_t>(info.st_size);
  void* address = nullptr;
  if (length > 0) {
    address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    madvise(address, length, MADV_SEQUENTIAL);  // read once, front to back
  }
  close(fd);  // the mapping keeps the file
  FileMapping* mapping = new (std::nothrow) FileMapping{address, length};
  if (!mapping) {
    if (address) munmap(address, length);
    return nullptr;
  }
  static const char kNoBytes[1] = {0};
  *data = address ? static_cast<const char*>(address) : kNoBytes;
  *size = length;
  return mapping;
}

void UnmapFile(FileMapping* mapping) {
  if (!mapping) return;
  if (mapping->address) munmap(mapping->address, mapping->size);
  delete mapping;
}

}  // namespace platform
