// console.cpp: the portable half of the console layer: the 16-colour SGR
// sequences, the code page 866 glyph of every byte, the characters that
// show nothing, and the decoder of terminal key sequences. Entry points:
// AppendAnsiColor, AppendCellGlyph, AppendCharacterUtf8,
// IsInvisibleCharacter, DecodeTerminalKey. The terminal console
// (posix/console.cpp) is built on them; they hold no state and make no
// system call.
#include "platform/console.h"

namespace platform {
namespace {

// Code points of the console glyphs for the bytes that are not printable
// ASCII: 0x00 to 0x1f (the OEM picture characters), 0x7f, and 0x80 to 0xff
// (code page 866: Cyrillic letters, box drawing, a few signs).
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c,  // 08-0f
    0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc,  // 18-1f
};
constexpr char16_t kDeleteGlyph = 0x2302;  // 0x7f
constexpr char16_t kHighGlyphs[128] = {
    // 80-af: А to Я, then а to п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041a, 0x041b, 0x041c, 0x041d, 0x041e, 0x041f,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042a, 0x042b, 0x042c, 0x042d, 0x042e, 0x042f,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043a, 0x043b, 0x043c, 0x043d, 0x043e, 0x043f,
    // b0-df: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    // e0-ff: р to я, then Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and no-break space
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044a, 0x044b, 0x044c, 0x044d, 0x044e, 0x044f,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040e, 0x045e,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x2116, 0x00a4, 0x25a0, 0x00a0,
};

void AppendUtf8(std::string* out, char32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

// Console colour index (1 blue, 2 green, 4 red) to ANSI index (1 red,
// 2 green, 4 blue): bits 1 and 4 change places.
int AnsiIndex(int console) {
  return ((console & 1) << 2) | (console & 2) | ((console & 4) >> 2);
}

void AppendNumber(std::string* out, int n) {
  if (n >= 100) out->push_back(static_cast<char>('0' + n / 100));
  if (n >= 10) out->push_back(static_cast<char>('0' + n / 10 % 10));
  out->push_back(static_cast<char>('0' + n % 10));
}

// The key a CSI sequence "ESC [ params final" stands for. Only the first
// parameter counts; modifiers (";5" and the like) do not change the key.
int CsiKey(int first, char final) {
  switch (final) {
    case 'A': return kVkUp;
    case 'B': return kVkDown;
    case 'C': return kVkRight;
    case 'D': return kVkLeft;
    case 'H': return kVkHome;
    case 'F': return kVkEnd;
    case 'Z': return kVkTab;  // back-tab
    case '~': break;
    default: return kVkOther;
  }
  switch (first) {
    case 1: case 7: return kVkHome;
    case 2: return kVkInsert;
    case 3: return kVkDelete;
    case 4: case 8: return kVkEnd;
    case 5: return kVkPageUp;
    case 6: return kVkPageDown;
    case 11: case 12: case 13: case 14: case 15:
      return kVkF1 + first - 11;
    case 17: case 18: case 19: case 20: case 21:
      return kVkF1 + 5 + first - 17;
    case 23: case 24:
      return kVkF1 + 10 + first - 23;
    default: return kVkOther;
  }
}

// The key an SS3 sequence "ESC O final" stands for (the application-mode
// cursor keys and F1 to F4).
int Ss3Key(char final) {
  switch (final) {
    case 'A': return kVkUp;
    case 'B': return kVkDown;
    case 'C': return kVkRight;
    case 'D': return kVkLeft;
    case 'H': return kVkHome;
    case 'F': return kVkEnd;
    case 'P': case 'Q': case 'R': case 'S':
      return kVkF1 + (final - 'P');
    default: return kVkOther;
  }
}

// The key of one plain byte.
int ByteKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  switch (c) {
    case 0x1b: return kVkEscape;
    case '\r': case '\n': return kVkReturn;
    case '\t': return kVkTab;
    case 0x7f: case 0x08: return kVkBack;
    case ' ': return kVkSpace;
    default: return kVkOther;
  }
}

// Longest CSI sequence taken; a longer run without a final byte is dropped
// as one unknown key rather than held forever.
constexpr int kMaxSequence = 32;

}  // namespace

void AppendAnsiColor(std::string* out, unsigned char attribute) {
  int fore = attribute & 0x0f;
  int back = attribute >> 4;
  out->append("\x1b[");
  AppendNumber(out, (fore & 8 ? 90 : 30) + AnsiIndex(fore));
  out->push_back(';');
  AppendNumber(out, (back & 8 ? 100 : 40) + AnsiIndex(back));
  out->push_back('m');
}

void AppendCharacterUtf8(std::string* out, char32_t character) {
  if (character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff)) character = 0xfffd;
  AppendUtf8(out, character);
}

void AppendCellGlyph(std::string* out, unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7f) {
    out->push_back(static_cast<char>(byte));
  } else if (byte < 0x20) {
    AppendUtf8(out, kLowGlyphs[byte]);
  } else if (byte == 0x7f) {
    AppendUtf8(out, kDeleteGlyph);
  } else {
    AppendUtf8(out, kHighGlyphs[byte - 0x80]);
  }
}

bool IsInvisibleCharacter(char32_t c) {
  return (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206f) || c == 0xfeff ||
         c == 0x180e || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef) ||
         c == 0xe0001 || (c >= 0xe0020 && c <= 0xe007f);
}

int DecodeTerminalKey(const char* bytes, int length, bool complete, int* key, char* character) {
  if (length <= 0) return 0;
  char none = 0;
  if (character == nullptr) character = &none;
  *character = 0;
  auto at = [bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
  if (at(0) != 0x1b) {
    *key = ByteKey(at(0));
    // The byte itself, with the terminal's forms of Enter and Backspace
    // given as the console gives them.
    unsigned char c = at(0);
    *character = static_cast<char>(c == '\n' ? '\r' : c == 0x7f ? 0x08 : c);
    return 1;
  }
  if (length == 1) {
    if (!complete) return 0;
    *key = kVkEscape;
    *character = 0x1b;
    return 1;
  }
  unsigned char second = at(1);
  if (second == '[') {
    // CSI: parameter bytes 0x30-0x3f, intermediates 0x20-0x2f, one final
    // byte 0x40-0x7e.
    int first = 0;
    bool inFirst = true;
    for (int i = 2; i < length; ++i) {
      unsigned char c = at(i);
      if (c >= 0x40 && c <= 0x7e) {
        *key = CsiKey(first, static_cast<char>(c));
        return i + 1;
      }
      if (c < 0x20 || c > 0x3f || i + 1 >= kMaxSequence) {
        // Not a well-formed sequence: drop what was read as one unknown key.
        *key = kVkOther;
        return i;
      }
      if (c >= '0' && c <= '9' && inFirst) {
        first = first * 10 + (c - '0');
        if (first > 1000) first = 1000;
      } else {
        inFirst = false;
      }
    }
    if (!complete) return 0;
    *key = kVkOther;
    return length;
  }
  if (second == 'O') {
    if (length == 2) {
      if (!complete) return 0;
      *key = kVkOther;  // Alt+O
      return 2;
    }
    *key = Ss3Key(static_cast<char>(at(2)));
    return 3;
  }
  if (second == 0x1b) {
    // Escape pressed twice, or Escape before a sequence: the first ESC is
    // the key by itself.
    *key = kVkEscape;
    *character = 0x1b;
    return 1;
  }
  // ESC before a plain byte is that byte's key with Alt held.
  *key = ByteKey(second);
  return 2;
}

}  // namespace platform
