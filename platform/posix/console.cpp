// posix/console.cpp: the console layer on a terminal. The terminal stands in
// for the screen buffer: W x H is its size, the cell operations change a
// buffer of cells, FlushConsole paints the whole buffer with ANSI/VT
// sequences, and keys are read in raw mode and decoded into virtual-key
// codes. Entry points: those of platform/console.h.
//
// While a console is open the terminal is in raw mode (no echo, no line
// editing; signals still come from Ctrl-C and Ctrl-Z), the cursor is hidden
// and line wrapping is off. Closing the console, leaving the process by
// exit(), and every terminating signal give all of that back; the drawing
// stays on the screen and the cursor ends below it. Ctrl-Z gives the
// terminal back while the process is stopped and repaints on return.
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// The screen buffer. Invariant: chars and attributes hold width * height
// cells, row after row.
struct Console {
  int width = 0;                          // columns of the terminal
  int height = 0;                         // rows of the terminal
  std::vector<unsigned char> chars;       // byte of each cell
  std::vector<unsigned char> attributes;  // ColorByte of each cell
  bool pending = false;                   // cells changed since the last paint
  std::string input;                      // key bytes read but not yet decoded
};

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the Escape key.
constexpr int kEscapeWaitMs = 50;

// State the signal handlers need; written only while no handler can run on
// it (before they are installed, after they are removed).
struct TerminalState {
  termios saved;                 // the mode the terminal had before
  termios raw;                   // the mode while the console is open
  char restore[64];              // sequence that gives colours, wrap and cursor back
  int restoreLength;             // bytes of restore
  volatile sig_atomic_t active;  // raw mode is on and must be given back
  volatile sig_atomic_t repaint; // the process came back from a stop
};
TerminalState g_terminal;
bool g_atexitInstalled = false;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

// What taking the terminal writes: cursor off, line wrapping off.
const char kEnterSequence[] = "\x1b[?25l\x1b[?7l";

// Async-signal-safe: only write and tcsetattr.
void WriteAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(kOutput, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void GiveTerminalBack() {
  if (!g_terminal.active) return;
  g_terminal.active = 0;
  WriteAll(g_terminal.restore, static_cast<size_t>(g_terminal.restoreLength));
  tcsetattr(kInput, TCSADRAIN, &g_terminal.saved);
}

void TakeTerminal() {
  tcsetattr(kInput, TCSADRAIN, &g_terminal.raw);
  WriteAll(kEnterSequence, sizeof kEnterSequence - 1);
  g_terminal.active = 1;
}

void OnSignal(int signal) {
  int saved = errno;
  if (signal == SIGCONT) {
    // Back from a stop: raw mode again, and the reader repaints everything.
    if (!g_terminal.active) {
      TakeTerminal();
      g_terminal.repaint = 1;
    }
    errno = saved;
    return;
  }
  GiveTerminalBack();
  // Act as the signal would have with no handler: with the default action
  // back and the signal unblocked, raising it again stops or ends the process
  // here and now, so the parent sees the true cause.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Only a stop returns here, after SIGCONT has taken the terminal again.
  action.sa_handler = OnSignal;
  sigaction(signal, &action, nullptr);
  errno = saved;
}

void OnExit() { GiveTerminalBack(); }

// A signal that was ignored when the viewer started (as under nohup) stays
// ignored.
void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a stop and return wakes the reader
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], nullptr, &g_previous[i]);
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

void RemoveHandlers() {
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &g_previous[i], nullptr);
  }
}

// Colours back to the terminal's own, wrap and cursor on, the cursor to the
// start of the last row, and one line feed so that what the shell prints
// next starts on a fresh line below the drawing.
void BuildRestoreSequence(int height) {
  int n = std::snprintf(g_terminal.restore, sizeof g_terminal.restore,
                        "\x1b[0m\x1b[?7h\x1b[?25h\x1b[%d;1H\r\n", height);
  g_terminal.restoreLength = n > 0 && n < static_cast<int>(sizeof g_terminal.restore) ? n : 0;
}

void AppendRowPosition(std::string* out, int row) {
  char text[24];
  int n = std::snprintf(text, sizeof text, "\x1b[%d;1H", row + 1);
  out->append(text, static_cast<size_t>(n));
}

// Paints the whole screen, every cell, as the console would show it: so a
// paint also mends whatever else was written to the terminal meanwhile.
void Paint(Console* console) {
  std::string out;
  int current = -1;  // attribute the terminal draws with now; -1 unknown
  for (int row = 0; row < console->height; ++row) {
    size_t first = static_cast<size_t>(row) * static_cast<size_t>(console->width);
    size_t last = first + static_cast<size_t>(console->width);
    AppendRowPosition(&out, row);
    for (size_t i = first; i < last; ++i) {
      if (console->attributes[i] != current) {
        current = console->attributes[i];
        AppendAnsiColor(&out, console->attributes[i]);
      }
      AppendCellGlyph(&out, console->chars[i]);
    }
  }
  WriteAll(out.data(), out.size());
  console->pending = false;
}

// Index of cell (column, row) and the number of cells of a run of count
// from it that lie inside the buffer; false when the cell is outside.
bool ClipRun(const Console* console, int count, int column, int row, size_t* index,
             size_t* n) {
  if (console == nullptr || count <= 0 || column < 0 || row < 0 || column >= console->width ||
      row >= console->height) {
    return false;
  }
  size_t cells = console->chars.size();
  *index = static_cast<size_t>(row) * static_cast<size_t>(console->width) +
           static_cast<size_t>(column);
  *n = static_cast<size_t>(count);
  if (*n > cells - *index) *n = cells - *index;
  return true;
}

// Reads more key bytes into console->input; waitMs < 0 waits for ever.
// Answers 1 when bytes came, 0 when the wait ran out, -1 when no input can
// come any more.
int ReadMoreInput(Console* console, int waitMs) {
  for (;;) {
    if (g_terminal.repaint) {
      g_terminal.repaint = 0;
      Paint(console);
    }
    pollfd fd{kInput, POLLIN, 0};
    int r = poll(&fd, 1, waitMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) return 0;
    char buffer[64];
    ssize_t n = read(kInput, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return -1;
    }
    if (n == 0) return -1;
    console->input.append(buffer, static_cast<size_t>(n));
    return 1;
  }
}

}  // namespace

Console* OpenConsole(std::string* error) {
  auto fail = [error](const char* why) -> Console* {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  if (!isatty(kOutput)) return fail("standard output is not a terminal");
  if (!isatty(kInput)) return fail("standard input is not a terminal");
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return fail("the terminal's size cannot be read");
  }
  if (g_terminal.active) return fail("the terminal is already in use");
  if (tcgetattr(kInput, &g_terminal.saved) != 0) {
    return fail("the terminal's mode cannot be read");
  }
  auto* console = new Console;
  // The size is a 16-bit signed number of cells, as in a console buffer.
  console->width = size.ws_col > 0x7fff ? 0x7fff : size.ws_col;
  console->height = size.ws_row > 0x7fff ? 0x7fff : size.ws_row;
  size_t cells = static_cast<size_t>(console->width) * static_cast<size_t>(console->height);
  console->chars.assign(cells, ' ');
  console->attributes.assign(cells, 0x07);

  g_terminal.raw = g_terminal.saved;
  g_terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  g_terminal.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  g_terminal.raw.c_cc[VMIN] = 1;
  g_terminal.raw.c_cc[VTIME] = 0;
  BuildRestoreSequence(console->height);
  g_terminal.repaint = 0;

  std::fflush(stdout);  // what stdio holds (the banner) goes first
  InstallHandlers();
  if (!g_atexitInstalled) {
    g_atexitInstalled = std::atexit(OnExit) == 0;
  }
  TakeTerminal();
  return console;
}

void CloseConsole(Console* console) {
  if (console == nullptr) return;
  if (console->pending) Paint(console);
  GiveTerminalBack();
  RemoveHandlers();
  delete console;
}

void GetConsoleSize(const Console* console, short* width, short* height) {
  *width = static_cast<short>(console->width);
  *height = static_cast<short>(console->height);
}

void FillConsoleAttribute(Console* console, unsigned char attribute, int count, int column,
                          int row) {
  size_t index, n;
  if (!ClipRun(console, count, column, row, &index, &n)) return;
  std::memset(&console->attributes[index], attribute, n);
  console->pending = true;
}

void FillConsoleCharacter(Console* console, char character, int count, int column, int row) {
  size_t index, n;
  if (!ClipRun(console, count, column, row, &index, &n)) return;
  std::memset(&console->chars[index], static_cast<unsigned char>(character), n);
  console->pending = true;
}

void WriteConsoleText(Console* console, const char* text, int count, int column, int row) {
  size_t index, n;
  if (text == nullptr || !ClipRun(console, count, column, row, &index, &n)) return;
  std::memcpy(&console->chars[index], text, n);
  console->pending = true;
}

void FlushConsole(Console* console) {
  if (console != nullptr) Paint(console);
}

int ReadConsoleKey(Console* console) {
  if (console == nullptr) return -1;
  if (console->pending) Paint(console);
  for (;;) {
    int key = 0;
    int taken = DecodeTerminalKey(console->input.data(), static_cast<int>(console->input.size()),
                                  false, &key);
    if (taken > 0) {
      console->input.erase(0, static_cast<size_t>(taken));
      return key;
    }
    int got = ReadMoreInput(console, console->input.empty() ? -1 : kEscapeWaitMs);
    if (got < 0 && console->input.empty()) return -1;
    if (got <= 0) {
      // Nothing more came: take the partial sequence as it stands.
      taken = DecodeTerminalKey(console->input.data(), static_cast<int>(console->input.size()),
                                true, &key);
      console->input.erase(0, static_cast<size_t>(taken));
      return key;
    }
  }
}

}  // namespace platform
