// stdio.h: the standard streams as byte streams. Entry point: SetBinaryStream.
#pragma once

#include <cstdio>

namespace platform {

// Makes stream pass its bytes as they are: in the Windows build no "\n"
// becomes "\r\n" on output and no "\r\n" becomes "\n" on input (and a
// Ctrl-Z byte does not end the input). Natively streams already are so.
void SetBinaryStream(std::FILE* stream);

}  // namespace platform
