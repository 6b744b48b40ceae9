// target.cpp (Win32): IdentifyFile with GetFileInformationByHandle (stat's
// inode is always 0 there), CreateNewFile with _open(_O_EXCL), OpenInPlace
// with fopen (a device such as NUL).
#include "platform/target.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace platform {

namespace {

bool IdentifyHandle(HANDLE file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) == 0) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool IdentifyFile(const char* path, FileIdentity* identity) {
  // No access asked for: the file's information only, even while others
  // hold it open; backup semantics let a directory be opened too.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = IdentifyHandle(file, identity);
  CloseHandle(file);
  return ok;
}

bool IdentifyStandardInput(FileIdentity* identity) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return input != INVALID_HANDLE_VALUE && input != nullptr && GetFileType(input) == FILE_TYPE_DISK &&
         IdentifyHandle(input, identity);
}

std::FILE* CreateNewFile(const char* path) {
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

std::FILE* OpenInPlace(const char* path) { return std::fopen(path, "wb"); }

}  // namespace platform
