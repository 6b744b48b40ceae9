// settle.cpp (win32): the pending notices of another thread's change handle
// cannot be seen from here, so the answer is unknown.
#include "platform/settle.h"

namespace platform {

SettleAnswer ChangesSettled() { return SettleAnswer::kUnknown; }

}  // namespace platform
