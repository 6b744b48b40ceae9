// chars.cpp (POSIX): IsCharAlphaNumericByte without a code page: ASCII
// letters and digits, and every byte from 0x80 up.
#include "platform/chars.h"

namespace platform {

bool IsCharAlphaNumericByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

}  // namespace platform
