// watch.cpp (Windows): change notification with FindFirstChangeNotificationA
// on the whole tree (last-write changes), and a manual-reset event for the
// wake-up; one WaitForMultipleObjects waits for both, the wake-up first.
//
// A notification can be lost: Wine, for one, drops changes below a subtree
// watch while other processes of its server open and close watches of their
// own, and a change between the signal and the re-arm is not promised to
// count either. So the watch also keeps a snapshot of the tree (every file's
// size and last-write time): it is taken before each re-arm, and a wait
// compares the tree with it every kScanMs, reporting any difference as a
// change. A change made at any moment is then noticed by the next wait,
// through the notification at once or through the scan within kScanMs.
#include "platform/watch.h"

#include <windows.h>

#include <chrono>
#include <map>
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

namespace {

// How often a wait compares the tree with its snapshot, and the most files a
// snapshot holds (a larger tree relies on the notification alone).
constexpr int kScanMs = 1000;
constexpr std::size_t kMaxSnapshotFiles = 4096;

struct FileState {
  unsigned long long size;
  unsigned long long lastWrite;
  bool operator==(const FileState& other) const {
    return size == other.size && lastWrite == other.lastWrite;
  }
};

// Path below the root -> size and last-write time of every file; empty with
// *complete false when the tree holds more than kMaxSnapshotFiles files.
using Snapshot = std::map<std::string, FileState>;

Snapshot TakeSnapshot(const std::string& root, bool* complete) {
  Snapshot files;
  *complete = true;
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    std::string dir = pending.back();
    pending.pop_back();
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = dir + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(path);
        continue;
      }
      if (files.size() >= kMaxSnapshotFiles) {
        FindClose(find);
        *complete = false;
        return Snapshot();
      }
      files[path] = {(static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                     (static_cast<unsigned long long>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                         entry.ftLastWriteTime.dwLowDateTime};
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  return files;
}

}  // namespace

struct ChangeWatch {
  HANDLE change;         // the change notification handle
  HANDLE wake;           // manual-reset event set by WakeChangeWatch
  std::string root;      // the watched directory
  Snapshot snapshot;     // the tree as the last report (or the open) left it
  bool scanning = false; // the snapshot holds the whole tree
};

namespace {

// Takes the snapshot anew; true when it differs from the one before.
bool Rescan(ChangeWatch* watch) {
  bool complete = false;
  Snapshot now = TakeSnapshot(watch->root, &complete);
  bool differs = watch->scanning && complete && now != watch->snapshot;
  watch->snapshot = std::move(now);
  watch->scanning = complete;
  return differs;
}

}  // namespace

ChangeWatch* OpenChangeWatch(const char* directory) {
  if (!directory || !*directory) return nullptr;
  HANDLE change = FindFirstChangeNotificationA(directory, TRUE, FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (change == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ChangeWatch* watch = wake ? new (std::nothrow) ChangeWatch{change, wake, {}, {}, false} : nullptr;
  if (!watch) {
    if (wake) CloseHandle(wake);
    FindCloseChangeNotification(change);
    return nullptr;
  }
  try {
    watch->root = directory;
    TouchSubdirectories(directory);
    Rescan(watch);
  } catch (...) {
    watch->snapshot.clear();
    watch->scanning = false;  // the notification alone
  }
  return watch;
}

WatchResult WaitForChange(ChangeWatch* watch, int timeoutMs) {
  if (!watch) return WatchResult::kFailed;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  HANDLE waits[2] = {watch->wake, watch->change};
  for (;;) {
    DWORD slice = watch->scanning ? kScanMs : INFINITE;
    if (timeoutMs >= 0) {
      long long left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) left = 0;
      if (static_cast<unsigned long long>(left) < slice) slice = static_cast<DWORD>(left);
    }
    switch (WaitForMultipleObjects(2, waits, FALSE, slice)) {
      case WAIT_OBJECT_0:
        return WatchResult::kWoken;
      case WAIT_OBJECT_0 + 1:
        // The snapshot comes before the re-arm: whatever changes after it is
        // seen by a scan should its notification go astray.
        try {
          Rescan(watch);
        } catch (...) {
          watch->scanning = false;
        }
        if (!FindNextChangeNotification(watch->change)) return WatchResult::kFailed;
        return WatchResult::kChanged;
      case WAIT_TIMEOUT: {
        bool differs = false;
        try {
          differs = Rescan(watch);
        } catch (...) {
          watch->scanning = false;
        }
        if (differs) return WatchResult::kChanged;
        if (timeoutMs >= 0 && Clock::now() >= deadline) return WatchResult::kTimedOut;
        break;
      }
      default:
        return WatchResult::kFailed;
    }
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
