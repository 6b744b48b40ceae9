// thread.h: one background thread that can be waited for with a time limit.
// Entry points: StartThread, JoinThread.
//
// std::thread natively, CreateThread in the Windows build. A thread that does
// not end within the wait is left running (detached) rather than killed, so
// no lock it may hold is ever abandoned.
#pragma once

namespace platform {

struct Thread;

using ThreadBody = void (*)(void* argument);

// Starts body(argument) at once on a new thread with the default stack;
// null when no thread could be made.
Thread* StartThread(ThreadBody body, void* argument);

// Waits at most timeoutMs for the thread to end and frees the handle in any
// case. True when the thread has ended; false when it is still running (it
// is then detached and runs on unobserved). A null thread answers true.
bool JoinThread(Thread* thread, int timeoutMs);

}  // namespace platform
