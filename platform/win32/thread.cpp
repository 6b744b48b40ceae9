// thread.cpp (Windows): StartThread and JoinThread on CreateThread and
// WaitForSingleObject. The thread frees its own start record, so a thread
// left running after a timed-out wait needs nothing from the handle.
#include "platform/thread.h"

#include <windows.h>

#include <new>

namespace platform {

namespace {

struct StartRecord {
  ThreadBody body; // what to run
  void* argument;  // its argument
};

DWORD WINAPI Trampoline(LPVOID parameter) {
  StartRecord* start = static_cast<StartRecord*>(parameter);
  ThreadBody body = start->body;
  void* argument = start->argument;
  delete start;
  body(argument);
  return 0;
}

}  // namespace

struct Thread {
  HANDLE handle; // the thread's handle, closed by JoinThread
};

Thread* StartThread(ThreadBody body, void* argument) {
  StartRecord* start = new (std::nothrow) StartRecord{body, argument};
  Thread* thread = new (std::nothrow) Thread{nullptr};
  if (!start || !thread) {
    delete start;
    delete thread;
    return nullptr;
  }
  thread->handle = CreateThread(nullptr, 0, Trampoline, start, 0, nullptr);
  if (!thread->handle) {
    delete start;
    delete thread;
    return nullptr;
  }
  return thread;
}

bool JoinThread(Thread* thread, int timeoutMs) {
  if (!thread) return true;
  bool done = WaitForSingleObject(thread->handle, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  CloseHandle(thread->handle);
  delete thread;
  return done;
}

}  // namespace platform
