// settle.cpp (posix): ChangesSettled from /proc. A change watch is an
// inotify descriptor: its pending bytes (FIONREAD) are the notices no thread
// has read yet. A thread blocked in a wait is in state S (or D); one that
// has read a notice and not yet gone back to waiting is running (R).
#include "platform/settle.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace {

// Calls visit(name) for each entry of a /proc directory; false when it cannot be read.
template <typename Visit>
bool EachEntry(const char* directory, Visit visit) {
  DIR* listing = opendir(directory);
  if (!listing) return false;
  bool ok = true;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) {
      ok = false;
      break;
    }
  }
  closedir(listing);
  return ok;
}

bool NoInotifyPending() {
  return EachEntry("/proc/self/fd", [](const std::string& name) {
    char target[64] = {};
    std::string link = "/proc/self/fd/" + name;
    ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0 || std::string(target, static_cast<size_t>(length)) != "anon_inode:inotify") return true;
    int pending = 0;
    return ioctl(std::atoi(name.c_str()), FIONREAD, &pending) == 0 && pending == 0;
  });
}

bool OtherThreadsBlocked() {
  const long self = syscall(SYS_gettid);
  return EachEntry("/proc/self/task", [self](const std::string& name) {
    if (std::atol(name.c_str()) == self) return true;
    std::ifstream in("/proc/self/task/" + name + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // "tid (name) state ...": the name may hold blanks and parentheses.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    char state = stat[close + 2];
    return state == 'S' || state == 'D';
  });
}

}  // namespace

SettleAnswer ChangesSettled() {
  if (!NoInotifyPending()) return SettleAnswer::kBusy;
  return OtherThreadsBlocked() ? SettleAnswer::kSettled : SettleAnswer::kBusy;
}

}  // namespace platform
