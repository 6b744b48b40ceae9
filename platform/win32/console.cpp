// win32/console.cpp: the console layer on the Windows console. The cell
// operations go straight to the screen buffer of standard output and keys
// come from ReadConsoleInputA on standard input, or on CONIN$ when standard
// input is not a console (the text came through a pipe). Entry points: those
// of platform/console.h. The input's mode gets window events on (so a change
// of the screen buffer's size arrives as an event) and is given back on
// close; the cursor and the screen are left as they are: the last drawing
// simply stays. Cells hold one byte each, through the console's code page.
#include "platform/console.h"

#include <windows.h>

namespace platform {

struct Console {
  HANDLE output;   // standard output: a console screen buffer
  HANDLE input;    // standard input or CONIN$: a console input buffer
  bool ownInput;   // input is CONIN$, opened here
  DWORD savedMode; // the input's mode before
  short width;     // the screen buffer's columns (not the window's)
  short height;    // the screen buffer's rows
};

namespace {

COORD Cell(int column, int row) {
  COORD cell;
  cell.X = static_cast<SHORT>(column);
  cell.Y = static_cast<SHORT>(row);
  return cell;
}

// The console refuses a cell outside its buffer; the count is kept within
// a DWORD's reach of the buffer's size.
bool InBuffer(const Console* console, int count, int column, int row) {
  return console != nullptr && count > 0 && column >= 0 && row >= 0 &&
         column < console->width && row < console->height;
}

}  // namespace

bool OutputIsConsole() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  return output != INVALID_HANDLE_VALUE && output != nullptr &&
         GetConsoleScreenBufferInfo(output, &info) != 0;
}

bool InputIsConsole() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  return input != INVALID_HANDLE_VALUE && input != nullptr && GetConsoleMode(input, &mode) != 0;
}

bool ReadOutputConsoleSize(short* width, short* height) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output == INVALID_HANDLE_VALUE || output == nullptr ||
      !GetConsoleScreenBufferInfo(output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
    return false;
  }
  *width = info.dwSize.X;
  *height = info.dwSize.Y;
  return true;
}

bool ConsoleHasStatusRow(const Console*) { return false; }

bool OutputShowsUtf8() { return false; }

// The console has no alternate screen: the drawing goes into the screen
// buffer and stays there.
Console* OpenConsole(std::string* error, bool) {
  auto fail = [error](const char* why) -> Console* {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output == INVALID_HANDLE_VALUE || output == nullptr ||
      !GetConsoleScreenBufferInfo(output, &info)) {
    return fail("standard output is not a console");
  }
  if (info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
    return fail("the console's screen buffer has no cells");
  }
  DWORD mode;
  bool ownInput = false;
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode)) {
    input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
      if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
      return fail("standard input is not a console, and CONIN$ cannot be opened for the keys");
    }
    ownInput = true;
  }
  SetConsoleMode(input, mode | ENABLE_WINDOW_INPUT);
  auto* console = new Console;
  console->output = output;
  console->input = input;
  console->ownInput = ownInput;
  console->savedMode = mode;
  console->width = info.dwSize.X;
  console->height = info.dwSize.Y;
  return console;
}

void CloseConsole(Console* console) {
  if (console == nullptr) return;
  SetConsoleMode(console->input, console->savedMode);
  if (console->ownInput) CloseHandle(console->input);
  delete console;
}

bool ConsoleShowsUtf8(const Console*) { return false; }

int CharacterCells(char32_t) { return 1; }

void GetConsoleSize(const Console* console, short* width, short* height) {
  *width = console->width;
  *height = console->height;
}

void FillConsoleAttribute(Console* console, unsigned char attribute, int count, int column,
                          int row) {
  if (!InBuffer(console, count, column, row)) return;
  DWORD written;
  FillConsoleOutputAttribute(console->output, attribute, static_cast<DWORD>(count),
                             Cell(column, row), &written);
}

void FillConsoleCharacter(Console* console, char character, int count, int column, int row) {
  if (!InBuffer(console, count, column, row)) return;
  DWORD written;
  FillConsoleOutputCharacterA(console->output, character, static_cast<DWORD>(count),
                              Cell(column, row), &written);
}

void WriteConsoleText(Console* console, const char* text, int count, int column, int row) {
  if (text == nullptr || !InBuffer(console, count, column, row)) return;
  DWORD written;
  WriteConsoleOutputCharacterA(console->output, text, static_cast<DWORD>(count),
                               Cell(column, row), &written);
}

// One byte per cell: a character of UTF-8 text is never asked for here
// (ConsoleShowsUtf8 is false), so it is shown as the replacement a code
// page has for it.
void WriteConsoleCharacter(Console* console, char32_t character, int cells, int column, int row) {
  char glyph = character < 0x80 ? static_cast<char>(character) : '?';
  for (int i = 0; i < cells; ++i) WriteConsoleText(console, i == 0 ? &glyph : " ", 1, column + i, row);
}

// Never asked for (ConsoleShowsUtf8 is false): a cell holds one byte.
void AddConsoleMark(Console*, char32_t, int, int) {}

void FlushConsole(Console*) {}

ConsoleEvent ReadConsoleEvent(Console* console) {
  ConsoleEvent event;
  if (console == nullptr) return event;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputA(console->input, &record, 1, &count)) return event;
    if (count != 1) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!GetConsoleScreenBufferInfo(console->output, &info) || info.dwSize.X <= 0 ||
          info.dwSize.Y <= 0) {
        continue;
      }
      console->width = info.dwSize.X;
      console->height = info.dwSize.Y;
      event.kind = ConsoleEvent::kResize;
      return event;
    }
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      // A modifier held down for the next key ("?" is Shift and "/") is
      // not a key of its own.
      switch (record.Event.KeyEvent.wVirtualKeyCode) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL:
        case VK_LWIN: case VK_RWIN: case VK_NUMLOCK: case VK_SCROLL:
          continue;
        default:
          break;
      }
      event.kind = ConsoleEvent::kKey;
      event.key = record.Event.KeyEvent.wVirtualKeyCode;
      event.character = record.Event.KeyEvent.uChar.AsciiChar;
      return event;
    }
  }
}

}  // namespace platform
