// event.cpp (Win32): the auto-reset event is a kernel event; the Event pointer
// is the HANDLE itself. Entry points: see platform/event.h.
#include "platform/event.h"

#include <windows.h>

namespace platform {

Event* CreateAutoResetEvent() {
  HANDLE handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return static_cast<Event*>(static_cast<void*>(handle));
}

void SignalEvent(Event* event) {
  if (event) SetEvent(static_cast<HANDLE>(static_cast<void*>(event)));
}

bool WaitEvent(Event* event, int timeoutMs) {
  if (!event) return false;
  DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  return WaitForSingleObject(static_cast<HANDLE>(static_cast<void*>(event)), wait) == WAIT_OBJECT_0;
}

void DestroyEvent(Event* event) {
  if (event) CloseHandle(static_cast<HANDLE>(static_cast<void*>(event)));
}

void* EventHandle(Event* event) { return event; }

Event* EventFromHandle(void* handle) { return static_cast<Event*>(handle); }

}  // namespace platform
