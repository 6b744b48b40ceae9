// watch.cpp (Windows): change notification with FindFirstChangeNotificationA
// on the whole tree (last-write changes), and a manual-reset event for the
// wake-up; one WaitForMultipleObjects waits for both, the wake-up first.
#include "platform/watch.h"

#include <windows.h>

#include <new>

namespace platform {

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
