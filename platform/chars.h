// chars.h: the system's test for letters and digits of the current 8-bit
// code page. Entry point: IsCharAlphaNumericByte.
#pragma once

namespace platform {

// True for a letter or digit byte. Windows asks the system (the current ANSI
// code page); elsewhere the ASCII letters and digits and every byte from 0x80
// up count, so the bytes of UTF-8 and 8-bit letters join words.
bool IsCharAlphaNumericByte(unsigned char c);

}  // namespace platform
