// chars.cpp (Win32): IsCharAlphaNumericByte through IsCharAlphaNumericA,
// which follows the current ANSI code page.
#include "platform/chars.h"

#include <windows.h>

namespace platform {

bool IsCharAlphaNumericByte(unsigned char c) {
  return IsCharAlphaNumericA(static_cast<CHAR>(c)) != FALSE;
}

}  // namespace platform
