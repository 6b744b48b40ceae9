// console.h: the console screen buffer and keyboard a full-screen viewer uses.
// Entry points: OpenConsole / CloseConsole, GetConsoleSize, the cell
// operations FillConsoleAttribute, FillConsoleCharacter, WriteConsoleText,
// WriteConsoleCharacter, AddConsoleMark, FlushConsole, ReadConsoleEvent;
// OutputIsConsole, InputIsConsole, ReadOutputConsoleSize,
// ConsoleHasStatusRow, ConsoleShowsUtf8, OutputShowsUtf8 and
// CharacterCells; and the portable pieces of the terminal form
// (AppendAnsiColor, AppendCellGlyph, IsInvisibleCharacter,
// DecodeTerminalKey).
//
// In the Windows build this is the console itself (GetStdHandle,
// GetConsoleScreenBufferInfo, FillConsoleOutputAttribute,
// FillConsoleOutputCharacterA, WriteConsoleOutputCharacterA,
// ReadConsoleInputA, with the buffer-size events on); the cursor is never
// moved and nothing else is restored.
// Elsewhere the terminal stands in for the screen buffer: its size is the
// terminal's, the cell operations change a buffer of W x H cells that
// FlushConsole paints with ANSI/VT sequences, and keys are read in raw mode
// and decoded into the console's virtual-key codes. The terminal's mode and
// cursor come back when the console is closed or the process ends by a
// signal; a drawing on the alternate screen gives the screen of before
// back, one on the normal screen stays there.
//
// Cells are addressed by column and row from 0. Each cell holds one byte and
// one attribute (a ColorByte: low 4 bits foreground, high 4 bits background;
// 1 blue, 2 green, 4 red, 8 bright). A run of n cells from a cell goes on at
// column 0 of the next row and stops at the end of the buffer, as the Windows
// console does.
#ifndef TINTREL_PLATFORM_CONSOLE_H
#define TINTREL_PLATFORM_CONSOLE_H

#include <string>

namespace platform {

// Virtual-key codes, numbered as the Windows console numbers them.
enum VirtualKey : int {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0d,
  kVkEscape = 0x1b,
  kVkSpace = 0x20,
  kVkPageUp = 0x21,
  kVkPageDown = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2d,
  kVkDelete = 0x2e,
  kVkF1 = 0x70,      // F1 to F12 are 0x70 to 0x7b
  kVkOther = 0xff,   // a key this layer has no code for
};

struct Console;  // an open console; opaque

// True when standard output is a console (a terminal), where the viewer
// draws; false for a file or a pipe.
bool OutputIsConsole();

// True when standard input is a console (a terminal): no text can be read
// from it, only keys.
bool InputIsConsole();

// The size of the console standard output shows, in cells, without opening
// it; false when it is not a console or its size cannot be read.
bool ReadOutputConsoleSize(short* width, short* height);

// Opens the console of this process: standard output for drawing, and for
// keys standard input when it is a console, else the controlling terminal
// (/dev/tty; CONIN$ in the Windows build), so that the text may come from a
// pipe. Null when standard output is not a console (a file or a pipe), no
// keyboard can be opened, or the screen buffer's size cannot be read;
// *error (when not null) then says why in one line. Close with CloseConsole.
// With alternate, a terminal draws on its alternate screen, and closing the
// console brings back what the terminal showed before; the Windows console
// has none and draws into its screen buffer either way.
Console* OpenConsole(std::string* error, bool alternate = false);

// True when the console (open, or null for the one standard output would
// be) is a terminal emulator (the POSIX build), whose last row the viewer
// keeps for its status line, as pagers do; false for the Windows console,
// which is drawn from edge to edge.
bool ConsoleHasStatusRow(const Console* console);

// ConsoleShowsUtf8 for the console standard output would be, before it is
// opened (it takes the locale as OpenConsole does).
bool OutputShowsUtf8();

// Ends the session: on a terminal, paints what is still pending, then gives
// back the terminal's mode, colours and cursor. Null is allowed.
void CloseConsole(Console* console);

// The screen buffer's width and height in cells, read when it was opened
// and again at each resize event.
void GetConsoleSize(const Console* console, short* width, short* height);

// True when the console shows characters of UTF-8 text (the locale's
// character set is UTF-8, after setlocale(LC_CTYPE, "") when it was opened;
// the C and POSIX locales, which say nothing of the terminal, count as
// UTF-8 too); then WriteConsoleCharacter draws them. Always false in the
// Windows build, whose console shows one byte per cell through its code
// page.
bool ConsoleShowsUtf8(const Console* console);

// The cells character takes on a console that shows UTF-8 (wcwidth): 1, or
// 2 for a wide character; 0 for a combining one; -1 when it is not
// printable.
int CharacterCells(char32_t character);

// Sets the attribute of count cells from (column, row) on.
void FillConsoleAttribute(Console* console, unsigned char attribute, int count, int column,
                          int row);
// Writes count copies of character from (column, row) on.
void FillConsoleCharacter(Console* console, char character, int count, int column, int row);
// Writes count bytes of text from (column, row) on, each byte one cell, with
// no meaning given to control characters or tabs.
void WriteConsoleText(Console* console, const char* text, int count, int column, int row);

// Writes character (a Unicode code point) into cells cells (1 or 2) from
// (column, row) on, the second one of a wide character held by the first.
// Only where ConsoleShowsUtf8; a character that does not fit in the row
// leaves blanks.
void WriteConsoleCharacter(Console* console, char32_t character, int cells, int column, int row);

// Adds the combining mark (a code point of no cells of its own) to the
// character in cell (column, row), which then shows them together; at most
// kMaxMarks of them a cell, the rest are dropped. Only where
// ConsoleShowsUtf8; writing the cell again drops its marks.
inline constexpr int kMaxMarks = 8;
void AddConsoleMark(Console* console, char32_t mark, int column, int row);

// True for a character that takes no cell and shows nothing: the zero-width
// space, joiner and non-joiner, the direction marks and embeddings, the
// word joiner and invisible operators, the byte order mark, variation
// selectors and tag characters. They are never sent to the screen.
bool IsInvisibleCharacter(char32_t character);

// Makes the cells written so far visible (the Windows console shows them at
// once; a terminal is painted here).
void FlushConsole(Console* console);

// One input event the viewer acts on.
struct ConsoleEvent {
  enum Kind {
    kKey,     // a key was pressed
    kResize,  // the screen buffer has a new size (GetConsoleSize): draw it all again
    kClosed,  // no more input can come (the input was closed or failed)
  };
  Kind kind = kClosed;
  int key = 0;         // virtual-key code of a key event
  char character = 0;  // the byte the key types (letters in their case, '/', '#',
                       // Enter '\r', Escape 0x1b, Backspace 0x08), or 0
};

// Waits for the next key press or change of size; key releases, modifier
// keys pressed alone and other input events are passed over.
ConsoleEvent ReadConsoleEvent(Console* console);

// ---- The terminal form, portable so that every build can test it ----

// Appends the SGR sequence that selects attribute's foreground and
// background among the 16 standard colours: console bit 1 (blue) is ANSI
// bit 4 and console bit 4 (red) ANSI bit 1; bit 8 picks the bright half.
void AppendAnsiColor(std::string* out, unsigned char attribute);

// Appends the glyph of one byte as UTF-8: printable ASCII as itself, every
// other byte as the console shows it in code page 866 (so byte 9, a tab,
// is the one-cell glyph U+25CB). Always exactly one cell wide.
void AppendCellGlyph(std::string* out, unsigned char byte);

// Appends character (a Unicode code point) in UTF-8; one that no UTF-8 can
// hold (a surrogate, or past U+10FFFF) as U+FFFD.
void AppendCharacterUtf8(std::string* out, char32_t character);

// Decodes the first key of the terminal input bytes[0, length) into a
// virtual-key code (letters give their upper-case code, digits theirs,
// unknown keys kVkOther) and, when character is not null, the byte it types
// (as ConsoleEvent::character; 0 for sequences and Alt keys). Returns the
// number of bytes the key took, or 0 when the bytes are only the start of a
// longer sequence and more may come. With complete set no more bytes will
// come, so the start of a sequence is taken as it stands (a lone ESC is the
// Escape key). 0 for length 0.
int DecodeTerminalKey(const char* bytes, int length, bool complete, int* key,
                      char* character = nullptr);

}  // namespace platform

#endif  // TINTREL_PLATFORM_CONSOLE_H
