// handle_stamp.h (Win32): a FileStamp from an open handle.
#pragma once

#include <windows.h>

#include "platform/stamp.h"

namespace platform {

// FILETIME (100 ns steps since 1601) as nanoseconds since 1970.
inline int64_t UnixNanoseconds(uint64_t fileTime) {
  return (static_cast<int64_t>(fileTime) - 116444736000000000LL) * 100;
}

inline bool StampHandle(HANDLE file, FileStamp* stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) == 0) return false;
  stamp->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp->modified = UnixNanoseconds((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                    info.ftLastWriteTime.dwLowDateTime);
  FILE_BASIC_INFO basic;
  stamp->changed = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != 0
                       ? UnixNanoseconds(static_cast<uint64_t>(basic.ChangeTime.QuadPart))
                       : 0;
  stamp->device = info.dwVolumeSerialNumber;
  stamp->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp->kind = GetFileType(file) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 2;
  return true;
}

}  // namespace platform
