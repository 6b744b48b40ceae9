// stdio.cpp (Windows): the C runtime's text mode turned off for a stream.
#include "platform/stdio.h"

#include <fcntl.h>
#include <io.h>

namespace platform {

void SetBinaryStream(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

}  // namespace platform
