// watch.h: change notification on a directory tree, with a wake-up so that a
// thread blocked on it can be told to stop.
// Entry points: OpenChangeWatch, WaitForChange, WakeChangeWatch, CloseChangeWatch.
//
// A change is a write to (a new last-write time of) a file in the directory
// or in any directory below it, including directories made after the watch
// was opened. Windows: FindFirstChangeNotificationA (subtree, last write);
// natively: inotify on the directory and every directory below it.
#pragma once

namespace platform {

struct ChangeWatch;

// Opens a watch on directory and everything below it; null on failure
// (missing directory, no notification service).
ChangeWatch* OpenChangeWatch(const char* directory);

enum class WatchResult {
  kChanged,  // one or more changes since the last wait; the watch is re-armed
  kWoken,    // WakeChangeWatch was called
  kTimedOut, // the time limit passed without a change
  kFailed    // the watch no longer works; waiting again is pointless
};

// Blocks until a change or a wake-up, at most timeoutMs (a negative limit
// waits without end). Changes that come together (or between two waits) are
// reported once.
WatchResult WaitForChange(ChangeWatch* watch, int timeoutMs = -1);

// Makes the current (or the next) WaitForChange return kWoken. Safe from any
// thread while another thread waits; the wake stays set until the watch closes.
void WakeChangeWatch(ChangeWatch* watch);

// Closes the watch. No thread may be waiting on it any more.
void CloseChangeWatch(ChangeWatch* watch);

}  // namespace platform
