// console_test.cpp: the portable half of the console layer (colour
// sequences, glyphs, key decoding) on every build, and in the Windows build
// what a console-less process gets from OpenConsole.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tp = platform;

namespace {

std::string Color(unsigned char attribute) {
  std::string out;
  tp::AppendAnsiColor(&out, attribute);
  return out;
}

std::string Glyph(unsigned char byte) {
  std::string out;
  tp::AppendCellGlyph(&out, byte);
  return out;
}

TEST(AnsiColor, ConsoleBitsMapToAnsiOrder) {
  struct Case {
    unsigned char attribute;
    const char* sequence;
  } cases[] = {
      {0x07, "\x1b[37;40m"},   // grey on black
      {0x01, "\x1b[34;40m"},   // console blue is ANSI blue (4), not red
      {0x04, "\x1b[31;40m"},   // console red is ANSI red (1)
      {0x10, "\x1b[30;44m"},   // blue background
      {0x40, "\x1b[30;41m"},   // red background
      {0x1e, "\x1b[93;44m"},   // bright yellow (8+4+2) on blue
      {0x3c, "\x1b[91;46m"},   // bright red on cyan (1+2)
      {0x80, "\x1b[30;100m"},  // bright half of the background
      {0x5b, "\x1b[96;45m"},   // bright cyan on magenta
      {0xf9, "\x1b[94;107m"},  // bright blue on white
      {0x08, "\x1b[90;40m"},   // dark grey
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Color(c.attribute), c.sequence) << "attribute " << int(c.attribute);
  }
}

TEST(CellGlyph, PrintableAsciiIsItself) {
  for (int b = 0x20; b < 0x7f; ++b) EXPECT_EQ(Glyph(static_cast<unsigned char>(b)), std::string(1, char(b)));
}

TEST(CellGlyph, OtherBytesAreCodePage866Glyphs) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "},
      {0x01, "\u263a"},
      {0x09, "\u25cb"},  // a tab: one cell, not a jump to the next stop
      {0x0a, "\u25d9"},
      {0x0d, "\u266a"},
      {0x1b, "\u2190"},
      {0x7f, "\u2302"},
      {0x80, "\u0410"},  // А
      {0x9f, "\u042f"},  // Я
      {0xa0, "\u0430"},  // а
      {0xaf, "\u043f"},  // п
      {0xb0, "\u2591"},
      {0xc4, "\u2500"},
      {0xdb, "\u2588"},
      {0xdf, "\u2580"},
      {0xe0, "\u0440"},  // р
      {0xef, "\u044f"},  // я
      {0xf0, "\u0401"},  // Ё
      {0xf1, "\u0451"},  // ё
      {0xfc, "\u2116"},
      {0xff, "\u00a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Glyph(c.byte), c.utf8) << "byte " << int(c.byte);
}

// Every byte is exactly one well-formed UTF-8 character, so one cell.
TEST(CellGlyph, EveryByteIsOneCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string g = Glyph(static_cast<unsigned char>(b));
    ASSERT_FALSE(g.empty());
    unsigned char lead = static_cast<unsigned char>(g[0]);
    size_t expected = lead < 0x80 ? 1 : lead >= 0xe0 ? 3 : 2;
    ASSERT_EQ(g.size(), expected) << "byte " << b;
    for (size_t i = 1; i < g.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(g[i]) & 0xc0, 0x80) << "byte " << b;
    }
  }
}

struct KeyCase {
  std::string bytes;  // terminal input
  bool complete;      // no more bytes will come
  int taken;          // bytes the first key takes; 0 = wait for more
  int key;            // its virtual-key code (when taken > 0)
};

TEST(TerminalKey, DecodesTheViewerKeysInEveryCommonForm) {
  const KeyCase cases[] = {
      {"\x1b[5~", false, 4, tp::kVkPageUp},
      {"\x1b[6~", false, 4, tp::kVkPageDown},
      {"\x1b[5;5~", false, 6, tp::kVkPageUp},  // with Ctrl
      {"\x1b[F", false, 3, tp::kVkEnd},
      {"\x1bOF", false, 3, tp::kVkEnd},
      {"\x1b[4~", false, 4, tp::kVkEnd},
      {"\x1b[8~", false, 4, tp::kVkEnd},
      {"\x1b[H", false, 3, tp::kVkHome},
      {"\x1bOH", false, 3, tp::kVkHome},
      {"\x1b[1~", false, 4, tp::kVkHome},
      {"\x1b[7~", false, 4, tp::kVkHome},
      {"\x1b[A", false, 3, tp::kVkUp},
      {"\x1bOA", false, 3, tp::kVkUp},
      {"\x1b[1;5A", false, 6, tp::kVkUp},
      {"\x1b[B", false, 3, tp::kVkDown},
      {"\x1bOB", false, 3, tp::kVkDown},
      {"\x1b[C", false, 3, tp::kVkRight},
      {"\x1b[D", false, 3, tp::kVkLeft},
      {"\x1b[2~", false, 4, tp::kVkInsert},
      {"\x1b[3~", false, 4, tp::kVkDelete},
      {"\x1bOP", false, 3, tp::kVkF1},
      {"\x1b[15~", false, 5, tp::kVkF1 + 4},
      {"\x1b[24~", false, 5, tp::kVkF1 + 11},
      {"\x1b[99~", false, 5, tp::kVkOther},
      {"\x1b[M", false, 3, tp::kVkOther},
  };
  for (const KeyCase& c : cases) {
    int key = -1;
    EXPECT_EQ(tp::DecodeTerminalKey(c.bytes.data(), int(c.bytes.size()), c.complete, &key),
              c.taken)
        << "bytes " << c.bytes.substr(1);
    EXPECT_EQ(key, c.key) << "bytes " << c.bytes.substr(1);
  }
}

TEST(TerminalKey, PlainBytesAndEscape) {
  const KeyCase cases[] = {
      {"a", false, 1, 'A'},  // letters give their upper-case code
      {"Q", false, 1, 'Q'},
      {"7", false, 1, '7'},
      {" ", false, 1, tp::kVkSpace},
      {"\r", false, 1, tp::kVkReturn},
      {"\t", false, 1, tp::kVkTab},
      {"\x7f", false, 1, tp::kVkBack},
      {"%", false, 1, tp::kVkOther},
      {"\x1b", false, 0, 0},              // may be the start of a sequence
      {"\x1b", true, 1, tp::kVkEscape},   // nothing followed: the Escape key
      {"\x1b\x1b", false, 1, tp::kVkEscape},
      {"\x1b\x1b[A", false, 1, tp::kVkEscape},
      {"\x1bx", false, 2, 'X'},           // Alt+x
      {"\x1b[", false, 0, 0},
      {"\x1b[5", false, 0, 0},
      {"\x1b[5", true, 3, tp::kVkOther},  // cut short: dropped as one key
      {"\x1bO", false, 0, 0},
      {"\x1b[\x01", false, 2, tp::kVkOther},  // not a sequence: the ESC [ is dropped
      {"ab", false, 1, 'A'},               // one key at a time
      {"\x1b[6~\x1b[5~", false, 4, tp::kVkPageDown},
  };
  for (const KeyCase& c : cases) {
    int key = 0;
    EXPECT_EQ(tp::DecodeTerminalKey(c.bytes.data(), int(c.bytes.size()), c.complete, &key),
              c.taken)
        << "case " << (c.bytes[0] == 0x1b ? "ESC" + c.bytes.substr(1) : c.bytes);
    if (c.taken > 0) {
      EXPECT_EQ(key, c.key) << "case " << c.bytes.substr(1);
    }
  }
  int key = 0;
  EXPECT_EQ(tp::DecodeTerminalKey("", 0, true, &key), 0);
}

TEST(TerminalKey, CharacterTypedKeepsItsCase) {
  struct Case {
    std::string bytes;
    char character;
  } cases[] = {
      {"q", 'q'}, {"Q", 'Q'}, {"/", '/'}, {"?", '?'}, {"#", '#'}, {"7", '7'},
      {"\r", '\r'}, {"\n", '\r'}, {"\x7f", '\x08'}, {"\xc3", '\xc3'},
      {"\x1b[A", 0}, {"\x1bx", 0}, {"\x1b\x1b", '\x1b'},
  };
  for (const Case& c : cases) {
    int key = 0;
    char character = 'X';
    ASSERT_GT(tp::DecodeTerminalKey(c.bytes.data(), int(c.bytes.size()), false, &key, &character), 0);
    EXPECT_EQ(character, c.character) << c.bytes;
  }
  int key = 0;
  char character = 0;
  EXPECT_EQ(tp::DecodeTerminalKey("\x1b", 1, true, &key, &character), 1);
  EXPECT_EQ(character, '\x1b');
}

TEST(TerminalKey, OverlongSequenceIsDroppedNotHeld) {
  std::string bytes = "\x1b[" + std::string(100, '1');
  int key = 0;
  int taken = tp::DecodeTerminalKey(bytes.data(), int(bytes.size()), false, &key);
  EXPECT_GT(taken, 0);
  EXPECT_LE(taken, 32);
  EXPECT_EQ(key, tp::kVkOther);
}

// Under CTest standard output is a pipe or a file: no console can be opened,
// and the reason is given.
TEST(OpenConsole, RefusesWhenOutputIsNotAConsole) {
#ifndef _WIN32
  if (isatty(0) && isatty(1)) GTEST_SKIP() << "run from a terminal: it would be taken over";
#endif
  std::string error;
  tp::Console* console = tp::OpenConsole(&error);
  if (console != nullptr) {
    tp::CloseConsole(console);
    GTEST_SKIP() << "this run has a real console on both standard handles";
  }
  EXPECT_FALSE(error.empty());
}

}  // namespace
