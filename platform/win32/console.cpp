// win32/console.cpp: the console layer on the Windows console. The cell
// operations go straight to the screen buffer of standard output and keys
// come from ReadConsoleInputA on standard input. Entry points: those of
// platform/console.h. The cursor, the screen and the console modes are left
// as they are: the last drawing simply stays.
#include "platform/console.h"

#include <windows.h>

namespace platform {

struct Console {
  HANDLE output;  // standard output: a console screen buffer
  HANDLE input;   // standard input: a console input buffer
  short width;    // the screen buffer's columns (not the window's)
  short height;   // the screen buffer's rows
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

Console* OpenConsole(std::string* error) {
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
  DWORD mode;
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode)) {
    return fail("standard input is not a console");
  }
  if (info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
    return fail("the console's screen buffer has no cells");
  }
  auto* console = new Console;
  console->output = output;
  console->input = input;
  console->width = info.dwSize.X;
  console->height = info.dwSize.Y;
  return console;
}

void CloseConsole(Console* console) { delete console; }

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

void FlushConsole(Console*) {}

int ReadConsoleKey(Console* console) {
  if (console == nullptr) return -1;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputA(console->input, &record, 1, &count)) return -1;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      return record.Event.KeyEvent.wVirtualKeyCode;
    }
  }
}

}  // namespace platform
