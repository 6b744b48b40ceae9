// stamp.cpp (Win32): file stamps with GetFileInformationByHandle(Ex), the
// local application data directory, CreateDirectory, MoveFileEx and
// ReadFile at an offset.
#include "platform/stamp.h"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "platform/win32/handle_stamp.h"

namespace platform {

bool StampFile(const char* path, FileStamp* stamp) {
  if (!path) return false;
  // No access asked for: the file's information only, even while others
  // hold it open.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileStamp found;
  const bool ok = StampHandle(file, &found);
  CloseHandle(file);
  if (ok) *stamp = found;
  return ok;
}

std::string UserCacheDirectory() {
  if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return std::string(local) + "\\Tintrel";
  return std::string();
}

std::string AbsolutePath(const char* path) {
  if (!path) return std::string();
  char buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return std::string();
  return std::string(buffer, length);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = path.find_last_of("/\\", path.size() > 1 ? path.size() - 2 : 0);
  // Stops above a drive ("C:") or a share's root.
  if (slash != std::string::npos && slash > 2 && !MakeDirectories(path.substr(0, slash))) return false;
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RenameOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

ReadOnlyFile* ReadOnlyFile::Open(const char* path) {
  // Others may replace or remove the file meanwhile; this handle keeps the
  // one it opened.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  ReadOnlyFile* opened = nullptr;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) opened = new (std::nothrow) ReadOnlyFile;
  if (!opened) {
    CloseHandle(file);
    return nullptr;
  }
  opened->handle_ = reinterpret_cast<intptr_t>(file);
  opened->size_ = static_cast<uint64_t>(size.QuadPart);
  return opened;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  char* into = static_cast<char*>(buffer);
  while (length > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD ask = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into, ask, &got, &at) || got == 0) return false;
    into += got;
    offset += got;
    length -= got;
  }
  return true;
}

}  // namespace platform
