// stdio.cpp (POSIX): streams carry bytes as they are already.
#include "platform/stdio.h"

namespace platform {

void SetBinaryStream(std::FILE*) {}

}  // namespace platform
