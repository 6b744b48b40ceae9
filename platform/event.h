// event.h: an auto-reset event that one thread signals and another waits on.
// Entry points: CreateAutoResetEvent, SignalEvent, WaitEvent, DestroyEvent,
// EventHandle.
//
// The Windows build uses a kernel event (CreateEventA, SetEvent, CloseHandle),
// so EventHandle is a real HANDLE that a client may wait on with
// WaitForSingleObject. Elsewhere it is a small object of our own; its handle
// is the object itself and only WaitEvent waits on it.
#pragma once

namespace platform {

struct Event;

// A new event, not signalled; null when none could be made.
Event* CreateAutoResetEvent();

// Signals the event. One waiter (a present one, or the next one to come) is
// released, and the event is then clear again. Signalling a signalled event
// changes nothing. A null event is ignored.
void SignalEvent(Event* event);

// Waits at most timeoutMs milliseconds (a negative value waits for ever) for
// the event. True when it was signalled; the signal is consumed. False on
// timeout or for a null event.
bool WaitEvent(Event* event, int timeoutMs);

// Releases the event. No thread may still wait on it. A null event is ignored.
void DestroyEvent(Event* event);

// The opaque handle a client is given for the event (a HANDLE on Windows).
void* EventHandle(Event* event);

// The event behind a handle returned by EventHandle.
Event* EventFromHandle(void* handle);

}  // namespace platform
