// watch.cpp (POSIX): change notification with inotify. One watch per
// directory of the tree; a directory made later is added when its creation is
// reported (and counts as a change when files already sit in it). A pipe
// carries the wake-up, so one poll waits for both.
#include "platform/watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace platform {

namespace {

// What counts as a change of a file: a write, a new time stamp (touch), or a
// file moved into place (an editor's save by rename).
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE;
constexpr uint32_t kWatchEvents = kFileEvents | IN_CREATE | IN_ONLYDIR;

}  // namespace

struct ChangeWatch {
  int inotify = -1;                 // the inotify descriptor, non-blocking
  int wakeRead = -1;                // read end of the wake-up pipe
  int wakeWrite = -1;               // write end of the wake-up pipe
  std::atomic<bool> woken{false};   // WakeChangeWatch was called
  std::map<int, std::string> paths; // watch descriptor -> directory path
  std::string root;                 // the watched directory
};

namespace {

// Adds a watch to dir and to every directory below it, walking with an
// explicit stack so that a deep tree cannot exhaust the thread's stack.
// Sets *sawFile when a non-directory entry was met on the way.
void AddTree(ChangeWatch* watch, const std::string& dir, bool* sawFile) {
  std::vector<std::string> pending{dir};
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    int wd = inotify_add_watch(watch->inotify, path.c_str(), kWatchEvents);
    if (wd < 0) continue;
    watch->paths[wd] = path;
    DIR* listing = opendir(path.c_str());
    if (!listing) continue;
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat info;
      if (lstat(child.c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode))
        pending.push_back(child);
      else if (sawFile)
        *sawFile = true;
    }
    closedir(listing);
  }
}

// Reads every queued event; true when one of them is a change.
bool DrainEvents(ChangeWatch* watch, bool* failed) {
  bool changed = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    ssize_t got = read(watch->inotify, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) *failed = true;
      return changed;
    }
    if (got == 0) return changed;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were dropped, directory creations among them: walk the
        // whole tree again so that no new directory stays unwatched.
        AddTree(watch, watch->root, nullptr);
        changed = true;
        continue;
      }
      if (event->mask & IN_IGNORED) {
        watch->paths.erase(event->wd);
        continue;
      }
      auto place = watch->paths.find(event->wd);
      if (event->mask & IN_ISDIR) {
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && place != watch->paths.end() &&
            event->len > 0) {
          bool sawFile = false;
          AddTree(watch, place->second + "/" + event->name, &sawFile);
          if (sawFile) changed = true;
        }
        continue;
      }
      if (event->mask & kFileEvents) changed = true;
    }
  }
}

}  // namespace

ChangeWatch* OpenChangeWatch(const char* directory) {
  if (!directory || !*directory) return nullptr;
  struct stat info;
  if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  ChangeWatch* watch = new (std::nothrow) ChangeWatch;
  if (!watch) return nullptr;
  int pipeEnds[2];
  watch->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch->inotify < 0 || pipe(pipeEnds) != 0) {
    if (watch->inotify >= 0) close(watch->inotify);
    delete watch;
    return nullptr;
  }
  watch->wakeRead = pipeEnds[0];
  watch->wakeWrite = pipeEnds[1];
  fcntl(watch->wakeRead, F_SETFD, FD_CLOEXEC);
  fcntl(watch->wakeWrite, F_SETFD, FD_CLOEXEC);
  try {
    watch->root = directory;
    AddTree(watch, directory, nullptr);
  } catch (...) {
  }
  if (watch->paths.empty()) {
    CloseChangeWatch(watch);
    return nullptr;
  }
  return watch;
}

WatchResult WaitForChange(ChangeWatch* watch, int timeoutMs) {
  if (!watch) return WatchResult::kFailed;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (watch->woken.load()) return WatchResult::kWoken;
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() < 0) return WatchResult::kTimedOut;
      wait = static_cast<int>(left.count());
    }
    pollfd waits[2] = {{watch->inotify, POLLIN, 0}, {watch->wakeRead, POLLIN, 0}};
    int ready = poll(waits, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WatchResult::kFailed;
    }
    if (ready == 0) return WatchResult::kTimedOut;
    if (waits[1].revents) return WatchResult::kWoken;
    if (waits[0].revents & (POLLERR | POLLNVAL)) return WatchResult::kFailed;
    bool failed = false;
    bool changed = false;
    try {
      changed = DrainEvents(watch, &failed);
    } catch (...) {
      changed = true;  // out of memory while adding a directory: still a change
    }
    if (changed) return WatchResult::kChanged;
    if (failed) return WatchResult::kFailed;
  }
}

void WakeChangeWatch(ChangeWatch* watch) {
  if (!watch) return;
  watch->woken.store(true);
  char byte = 1;
  ssize_t written;
  do {
    written = write(watch->wakeWrite, &byte, 1);
  } while (written < 0 && errno == EINTR);
}

void CloseChangeWatch(ChangeWatch* watch) {
  if (!watch) return;
  if (watch->inotify >= 0) close(watch->inotify);
  if (watch->wakeRead >= 0) close(watch->wakeRead);
  if (watch->wakeWrite >= 0) close(watch->wakeWrite);
  delete watch;
}

}  // namespace platform
