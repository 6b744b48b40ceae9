// mapping.cpp (Win32): MapFile with CreateFileA, CreateFileMappingA and
// MapViewOfFile. Others may go on reading and writing the file meanwhile.
#include "platform/mapping.h"

#include <windows.h>

#include <new>

namespace platform {

struct FileMapping {
  const void* view;  // the mapped view, or null for an empty file
};

FileMapping* MapFile(const char* path, const char** data, std::size_t* size) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length) || length.QuadPart < 0 ||
      length.QuadPart >= 0x7fffffffLL) {
    CloseHandle(file);
    return nullptr;
  }
  const void* view = nullptr;
  if (length.QuadPart > 0) {
    HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (section) {
      view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(section);  // the view keeps the section
    }
    if (!view) {
      CloseHandle(file);
      return nullptr;
    }
  }
  CloseHandle(file);
  FileMapping* mapping = new (std::nothrow) FileMapping{view};
  if (!mapping) {
    if (view) UnmapViewOfFile(view);
    return nullptr;
  }
  static const char kNoBytes[1] = {0};
  *data = view ? static_cast<const char*>(view) : kNoBytes;
  *size = static_cast<std::size_t>(length.QuadPart);
  return mapping;
}

void UnmapFile(FileMapping* mapping) {
  if (!mapping) return;
  if (mapping->view) UnmapViewOfFile(mapping->view);
  delete mapping;
}

}  // namespace platform
