// settle.h: whether the other threads of this process have taken every
// change notice, for a test host that shares its process with the plug-in's
// watcher thread and must not go on before that thread has seen a write.
// Entry point: ChangesSettled.
#pragma once

namespace platform {

enum class SettleAnswer {
  kSettled,   // no change notice is pending anywhere in the process, and every
              // thread but the caller is blocked (waiting for the next one)
  kBusy,      // a notice is still pending, or another thread is running
  kUnknown,   // the platform cannot tell (the caller waits for quiet instead)
};

SettleAnswer ChangesSettled();

}  // namespace platform
