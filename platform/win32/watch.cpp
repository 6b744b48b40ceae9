// watch.cpp (Windows): change notification with FindFirstChangeNotificationA
// on the whole tree (last-write changes), and a manual-reset event for the
// wake-up; one WaitForMultipleObjects waits for both, the wake-up first.
#include "platform/watch.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

namespace platform {

namespace {

// Opens (and closes again) every directory below root. Windows needs nothing
// of the kind; Wine, however, adds a directory to a subtree watch only once
// the process has opened it, so without this the directories that already
// exist below root would go unwatched there.
void TouchSubdirectories(const std::string& root) {
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    std::string dir = pending.back();
    pending.pop_back();
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      std::string name = entry.cFileName;
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..")
        continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // no loops
      std::string path = dir + "\\" + name;
      HANDLE handle = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      pending.push_back(path);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
}

}  // namespace

struct ChangeWatch {
  HANDLE change; // the change notification handle
  HANDLE wake;   // manual-reset event set by WakeChangeWatch
};

ChangeWatch* OpenChangeWatch(const char* directory) {
  if (!directory || !*directory) return nullptr;
  HANDLE change = FindFirstChangeNotificationA(directory, TRUE, FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (change == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ChangeWatch* watch = wake ? new (std::nothrow) ChangeWatch{change, wake} : nullptr;
  if (!watch) {
    if (wake) CloseHandle(wake);
    FindCloseChangeNotification(change);
    return nullptr;
  }
  try {
    TouchSubdirectories(directory);
  } catch (...) {
  }
  return watch;
}

WatchResult WaitForChange(ChangeWatch* watch, int timeoutMs) {
  if (!watch) return WatchResult::kFailed;
  HANDLE waits[2] = {watch->wake, watch->change};
  DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  switch (WaitForMultipleObjects(2, waits, FALSE, limit)) {
    case WAIT_OBJECT_0:
      return WatchResult::kWoken;
    case WAIT_OBJECT_0 + 1:
      if (!FindNextChangeNotification(watch->change)) return WatchResult::kFailed;
      return WatchResult::kChanged;
    case WAIT_TIMEOUT:
      return WatchResult::kTimedOut;
    default:
      return WatchResult::kFailed;
  }
}

void WakeChangeWatch(ChangeWatch* watch) {
  if (watch) SetEvent(watch->wake);
}

void CloseChangeWatch(ChangeWatch* watch) {
  if (!watch) return;
  FindCloseChangeNotification(watch->change);
  CloseHandle(watch->wake);
  delete watch;
}

}  // namespace platform
