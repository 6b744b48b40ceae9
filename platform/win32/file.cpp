// file.cpp (Win32): ReadWholeFile with CreateFileA/GetFileSize/ReadFile, files
// on disk only.
// A ReadFile may deliver fewer bytes than asked, so reads repeat until the
// whole size is in or the file ends.
#include "platform/file.h"
#include "platform/win32/handle_stamp.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

bool ReadWholeFile(const char* path, FileSharing sharing, char** bytes, size_t* size) {
  return ReadWholeFileStamped(path, sharing, bytes, size, nullptr);
}

bool ReadWholeFileStamped(const char* path, FileSharing sharing, char** bytes, size_t* size, FileStamp* stamp) {
  if (!path || !bytes || !size) return false;
  DWORD share = sharing == FileSharing::ReadWrite ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Only a file on disk is read: a device ("CON", "NUL", a port) or a pipe
  // may block or never end.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 ||
      low >= 0x7FFFFFFFu) {
    CloseHandle(file);
    return false;
  }
  if (stamp && !StampHandle(file, stamp)) {
    CloseHandle(file);
    return false;
  }
  char* buffer = nullptr;
  DWORD done = 0;
  if (low > 0) {
    buffer = static_cast<char*>(std::malloc(static_cast<size_t>(low) + 1));
    if (!buffer) {
      CloseHandle(file);
      return false;
    }
    while (done < low) {
      DWORD got = 0;
      if (!ReadFile(file, buffer + done, low - done, &got, nullptr)) {
        std::free(buffer);
        CloseHandle(file);
        return false;
      }
      if (got == 0) break;  // the file shrank meanwhile
      done += got;
    }
    buffer[done] = '\0';
  }
  CloseHandle(file);
  *bytes = buffer;
  *size = done;
  return true;
}

void FreeFileBytes(char* bytes) { std::free(bytes); }

}  // namespace platform
