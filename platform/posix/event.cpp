// event.cpp (POSIX): the auto-reset event as a flag guarded by a mutex, with a
// condition variable for the waiter. Entry points: see platform/event.h.
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace platform {

// Invariant: signalled is read and written only with lock held.
struct Event {
  std::mutex lock;              // guards signalled
  std::condition_variable wake; // notified when signalled becomes true
  bool signalled = false;       // a signal not yet consumed by a waiter
};

Event* CreateAutoResetEvent() { return new (std::nothrow) Event(); }

void SignalEvent(Event* event) {
  if (!event) return;
  {
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = true;
  }
  event->wake.notify_one();
}

bool WaitEvent(Event* event, int timeoutMs) {
  if (!event) return false;
  std::unique_lock<std::mutex> guard(event->lock);
  auto ready = [event] { return event->signalled; };
  if (timeoutMs < 0) {
    event->wake.wait(guard, ready);
  } else if (!event->wake.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  event->signalled = false;
  return true;
}

void DestroyEvent(Event* event) { delete event; }

void* EventHandle(Event* event) { return event; }

Event* EventFromHandle(void* handle) { return static_cast<Event*>(handle); }

}  // namespace platform
