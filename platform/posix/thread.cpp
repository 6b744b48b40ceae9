// thread.cpp (POSIX): StartThread and JoinThread on std::thread. The bounded
// wait needs a done flag with a condition variable, shared with the thread so
// that a detached thread can still finish safely after the handle is gone.
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace platform {

namespace {

struct ThreadState {
  std::mutex mutex;              // guards done
  std::condition_variable ended; // signalled once done is set
  bool done = false;             // the body has returned
};

}  // namespace

struct Thread {
  std::thread thread;                 // the running body
  std::shared_ptr<ThreadState> state; // shared with the body
};

Thread* StartThread(ThreadBody body, void* argument) {
  Thread* handle = new (std::nothrow) Thread;
  if (!handle) return nullptr;
  try {
    handle->state = std::make_shared<ThreadState>();
    std::shared_ptr<ThreadState> state = handle->state;
    handle->thread = std::thread([body, argument, state] {
      body(argument);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->done = true;
      state->ended.notify_all();
    });
  } catch (...) {
    delete handle;
    return nullptr;
  }
  return handle;
}

bool JoinThread(Thread* thread, int timeoutMs) {
  if (!thread) return true;
  bool done;
  {
    std::unique_lock<std::mutex> lock(thread->state->mutex);
    done = thread->state->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return thread->state->done; });
  }
  if (done)
    thread->thread.join();
  else
    thread->thread.detach();
  delete thread;
  return done;
}

}  // namespace platform
