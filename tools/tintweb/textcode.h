// textcode.h: the characters of a line as the document formats (latex,
// rtf) see them. Entry points: NextCharacter, kTabWidth.
#pragma once

#include <cstddef>

namespace tintweb {

inline constexpr int kTabWidth = 8;

// The character at text[i] of a line of length bytes: its code point when
// a well-formed UTF-8 sequence starts there (*size its bytes), else the
// byte itself as a negative number -1 to -256 (*size 1).
inline long NextCharacter(const char* text, std::size_t length, std::size_t i, std::size_t* size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + i;
  std::size_t left = length - i;
  *size = 1;
  if (p[0] < 0x80) return p[0];
  int more = (p[0] & 0xe0) == 0xc0 ? 1 : (p[0] & 0xf0) == 0xe0 ? 2 : (p[0] & 0xf8) == 0xf0 ? 3 : -1;
  if (more < 0 || static_cast<std::size_t>(more) >= left) return -1 - p[0];
  long code = p[0] & (0x3f >> more);
  for (int k = 1; k <= more; ++k) {
    if ((p[k] & 0xc0) != 0x80) return -1 - p[0];
    code = (code << 6) | (p[k] & 0x3f);
  }
  static const long kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (code < kMin[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return -1 - p[0];
  *size = static_cast<std::size_t>(more) + 1;
  return code;
}

}  // namespace tintweb
