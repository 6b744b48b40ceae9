// posix/console.cpp: the console layer on a terminal. The terminal stands in
// for the screen buffer: W x H is its size, the cell operations change a
// buffer of cells, FlushConsole paints the whole buffer with ANSI/VT
// sequences, and keys are read in raw mode and decoded into virtual-key
// codes. Entry points: those of platform/console.h.
//
// Keys come from standard input when it is a terminal, else from /dev/tty,
// so the text may come through a pipe. A change of the terminal's size
// (SIGWINCH) reaches the reader through a pipe of its own: the handler only
// writes a byte there, and ReadConsoleEvent reads the size again.
//
// While a console is open the terminal is in raw mode (no echo, no line
// editing; signals still come from Ctrl-C and Ctrl-Z), the cursor is hidden
// and line wrapping is off; with the alternate screen asked for, the drawing
// is on it. Closing the console, leaving the process by exit(), and every
// terminating signal give all of that back: the screen of before comes back
// from the alternate one, or else the drawing stays on the screen with its
// last row (the status line) cleared for the shell. Ctrl-Z gives the
// terminal back while the process is stopped and repaints on return.
#include "platform/console.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// The screen buffer. Invariant: chars and attributes hold width * height
// cells, row after row. A cell's char is a byte (below 0x100, shown as its
// console glyph), or kCharacter plus a code point, with kWide for the first
// cell of a wide character, whose second cell holds kWideTail. kMarked on a
// cell that is not a tail says marks holds the combining marks shown with
// it (marks of a cell without it mean nothing).
struct Console {
  int width = 0;                          // columns of the terminal
  int height = 0;                         // rows of the terminal
  std::vector<char32_t> chars;            // what each cell shows (above)
  std::vector<unsigned char> attributes;  // ColorByte of each cell
  std::vector<std::u32string> marks;      // combining marks of a kMarked cell
  bool alternate = false;                 // drawn on the terminal's alternate screen
  bool pending = false;                   // cells changed since the last paint
  bool clear = false;                     // the next paint clears the screen first
  bool utf8 = false;                      // the locale's character set is UTF-8
  int keys = -1;                          // where keys come from
  bool ownKeys = false;                   // keys is /dev/tty, opened here
  std::string input;                      // key bytes read but not yet decoded
};

constexpr char32_t kCharacter = 0x80000000u;
constexpr char32_t kWide = 0x40000000u;
constexpr char32_t kWideTail = 0xffffffffu;
constexpr char32_t kMarked = 0x20000000u;
constexpr char32_t kCodeMask = 0x001fffffu;

namespace {

constexpr int kOutput = 1;
// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the Escape key.
constexpr int kEscapeWaitMs = 50;

// State the signal handlers need; written only while no handler can run on
// it (before they are installed, after they are removed).
struct TerminalState {
  int keys;                      // the descriptor whose mode is changed
  int resized[2];                // pipe: SIGWINCH writes to [1], the reader polls [0]
  termios saved;                 // the mode the terminal had before
  termios raw;                   // the mode while the console is open
  char restore[64];              // sequence that gives colours, wrap and cursor back
  int restoreLength;             // bytes of restore
  bool alternate;                // the alternate screen is taken and given back
  volatile sig_atomic_t active;  // raw mode is on and must be given back
  volatile sig_atomic_t repaint; // the process came back from a stop
};
TerminalState g_terminal;
bool g_atexitInstalled = false;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

// What taking the terminal writes: cursor off, line wrapping off; with the
// alternate screen, that first.
const char kEnterSequence[] = "\x1b[?25l\x1b[?7l";
const char kEnterAlternate[] = "\x1b[?1049h";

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
  tcsetattr(g_terminal.keys, TCSADRAIN, &g_terminal.saved);
}

void TakeTerminal() {
  tcsetattr(g_terminal.keys, TCSADRAIN, &g_terminal.raw);
  if (g_terminal.alternate) WriteAll(kEnterAlternate, sizeof kEnterAlternate - 1);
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

void OnResize(int) {
  int saved = errno;
  char byte = 1;
  // The pipe does not block: when it is full, a wake-up is pending anyway.
  ssize_t ignored = write(g_terminal.resized[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

struct sigaction g_previousResize;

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
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &g_previousResize);
}

void RemoveHandlers() {
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], &g_previous[i], nullptr);
  }
  sigaction(SIGWINCH, &g_previousResize, nullptr);
}

// Runs change with the terminating signals held back, so that no handler
// reads g_terminal while it is being changed.
template <typename Change>
void WithSignalsHeld(Change change) {
  sigset_t held, previous;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous);
  change();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Colours back to the terminal's own, wrap and cursor on, the cursor to the
// start of the last row, which is cleared: it held the viewer's status line,
// and what the shell prints next goes there, below the last page. On the
// alternate screen, leaving it brings back the screen and the cursor of
// before instead.
void BuildRestoreSequence(int height) {
  int n = g_terminal.alternate
              ? std::snprintf(g_terminal.restore, sizeof g_terminal.restore,
                              "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l")
              : std::snprintf(g_terminal.restore, sizeof g_terminal.restore,
                              "\x1b[0m\x1b[?7h\x1b[?25h\x1b[%d;1H\x1b[2K", height);
  g_terminal.restoreLength = n > 0 && n < static_cast<int>(sizeof g_terminal.restore) ? n : 0;
}

void AppendRowPosition(std::string* out, int row) {
  char text[24];
  int n = std::snprintf(text, sizeof text, "\x1b[%d;1H", row + 1);
  out->append(text, static_cast<size_t>(n));
}

// Paints the whole screen, every cell, as the console would show it: so a
// paint also mends whatever else was written to the terminal meanwhile.
// A wide character is painted only when both of its cells are intact;
// otherwise each of them shows a blank, so every row is exactly width
// cells on the terminal too.
void Paint(Console* console) {
  std::string out;
  if (console->clear) out.append("\x1b[0m\x1b[2J");
  console->clear = false;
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
      char32_t c = console->chars[i];
      bool marked = c != kWideTail && (c & kMarked) != 0;
      if (marked) c &= ~kMarked;
      size_t cell = i;
      if (c < 0x100) {
        AppendCellGlyph(&out, static_cast<unsigned char>(c));
      } else if (c == kWideTail || (c & kCharacter) == 0) {
        out.push_back(' ');
        marked = false;
      } else if ((c & kWide) == 0) {
        AppendCharacterUtf8(&out, c & kCodeMask);
      } else if (i + 1 < last && console->chars[i + 1] == kWideTail) {
        AppendCharacterUtf8(&out, c & kCodeMask);
        ++i;  // the terminal has moved two cells
      } else {
        out.push_back(' ');
        marked = false;
      }
      if (marked) {
        for (char32_t mark : console->marks[cell]) AppendCharacterUtf8(&out, mark);
      }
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

bool ReadTerminalSize(winsize* size) {
  return ioctl(kOutput, TIOCGWINSZ, size) == 0 && size->ws_col > 0 && size->ws_row > 0;
}

// Takes the size of the terminal; every cell blank, and the next paint
// clears the screen, so nothing of an earlier size is left on it.
void SetSize(Console* console, const winsize& size) {
  // The size is a 16-bit signed number of cells, as in a console buffer.
  console->width = size.ws_col > 0x7fff ? 0x7fff : size.ws_col;
  console->height = size.ws_row > 0x7fff ? 0x7fff : size.ws_row;
  size_t cells = static_cast<size_t>(console->width) * static_cast<size_t>(console->height);
  console->chars.assign(cells, ' ');
  console->attributes.assign(cells, 0x07);
  console->marks.assign(cells, std::u32string());
  console->clear = true;
  console->pending = true;
}

constexpr int kResized = 2;

// Reads more key bytes into console->input; waitMs < 0 waits for ever.
// Answers 1 when bytes came, 0 when the wait ran out, kResized when the
// terminal's size changed, -1 when no input can come any more.
int ReadMoreInput(Console* console, int waitMs) {
  for (;;) {
    if (g_terminal.repaint) {
      g_terminal.repaint = 0;
      Paint(console);
    }
    pollfd fds[2] = {{console->keys, POLLIN, 0}, {g_terminal.resized[0], POLLIN, 0}};
    int r = poll(fds, 2, waitMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) return 0;
    if (fds[1].revents & POLLIN) {
      char drained[64];
      while (read(g_terminal.resized[0], drained, sizeof drained) > 0) {
      }
      return kResized;
    }
    char buffer[64];
    ssize_t n = read(console->keys, buffer, sizeof buffer);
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

// Characters are drawn as characters where the locale says the terminal
// takes UTF-8, and where it says nothing: the C and POSIX locales are what
// a process gets with LANG unset (a container, a service), not a statement
// about the terminal, and nearly every terminal today takes UTF-8. Their
// widths then come from a UTF-8 locale of the system, when it has one.
namespace {
bool TakeUtf8Locale() {
  const char* name = std::setlocale(LC_CTYPE, "");
  if (name == nullptr) name = std::setlocale(LC_CTYPE, nullptr);
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
    return true;
  }
  if (name == nullptr || (std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0)) {
    return false;
  }
  for (const char* utf8 : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, utf8) != nullptr) return true;
  }
  std::setlocale(LC_CTYPE, name);
  return false;
}
}  // namespace

bool OutputIsConsole() { return isatty(kOutput) != 0; }

bool InputIsConsole() { return isatty(0) != 0; }

bool ReadOutputConsoleSize(short* width, short* height) {
  winsize size{};
  if (!isatty(kOutput) || !ReadTerminalSize(&size)) return false;
  *width = static_cast<short>(size.ws_col > 0x7fff ? 0x7fff : size.ws_col);
  *height = static_cast<short>(size.ws_row > 0x7fff ? 0x7fff : size.ws_row);
  return true;
}

bool ConsoleHasStatusRow(const Console*) { return true; }

bool OutputShowsUtf8() { return TakeUtf8Locale(); }

Console* OpenConsole(std::string* error, bool alternate) {
  auto fail = [error](const char* why) -> Console* {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  if (!isatty(kOutput)) return fail("standard output is not a terminal");
  winsize size{};
  if (!ReadTerminalSize(&size)) return fail("the terminal's size cannot be read");
  if (g_terminal.active) return fail("the terminal is already in use");
  int keys = 0;
  bool ownKeys = false;
  if (!isatty(keys)) {
    keys = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keys < 0) return fail("standard input is not a terminal, and there is no /dev/tty for the keys");
    ownKeys = true;
  }
  if (tcgetattr(keys, &g_terminal.saved) != 0 || pipe(g_terminal.resized) != 0) {
    if (ownKeys) close(keys);
    return fail("the terminal's mode cannot be read");
  }
  for (int end : g_terminal.resized) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  g_terminal.keys = keys;
  auto* console = new Console;
  console->keys = keys;
  console->ownKeys = ownKeys;
  console->utf8 = TakeUtf8Locale();
  console->alternate = alternate;
  g_terminal.alternate = alternate;
  SetSize(console, size);

  g_terminal.raw = g_terminal.saved;
  g_terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  g_terminal.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  g_terminal.raw.c_cc[VMIN] = 1;
  g_terminal.raw.c_cc[VTIME] = 0;
  BuildRestoreSequence(console->height);
  g_terminal.repaint = 0;

  std::fflush(stdout);  // what stdio holds goes first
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
  for (int& end : g_terminal.resized) {
    close(end);
    end = -1;
  }
  if (console->ownKeys) close(console->keys);
  delete console;
}

void GetConsoleSize(const Console* console, short* width, short* height) {
  *width = static_cast<short>(console->width);
  *height = static_cast<short>(console->height);
}

bool ConsoleShowsUtf8(const Console* console) { return console != nullptr && console->utf8; }

int CharacterCells(char32_t character) {
  if (character > 0x10ffff) return -1;
  return wcwidth(static_cast<wchar_t>(character));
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
  std::fill_n(console->chars.begin() + static_cast<std::ptrdiff_t>(index), n,
              static_cast<char32_t>(static_cast<unsigned char>(character)));
  console->pending = true;
}

void WriteConsoleText(Console* console, const char* text, int count, int column, int row) {
  size_t index, n;
  if (text == nullptr || !ClipRun(console, count, column, row, &index, &n)) return;
  for (size_t i = 0; i < n; ++i) {
    console->chars[index + i] = static_cast<unsigned char>(text[i]);
  }
  console->pending = true;
}

void WriteConsoleCharacter(Console* console, char32_t character, int cells, int column, int row) {
  size_t index, n;
  if (!ClipRun(console, 1, column, row, &index, &n)) return;
  character &= kCodeMask;
  if (cells == 2) {
    if (column + 1 >= console->width) {
      console->chars[index] = ' ';  // half a wide character: a blank
    } else {
      console->chars[index] = kCharacter | kWide | character;
      console->chars[index + 1] = kWideTail;
    }
  } else {
    console->chars[index] = kCharacter | character;
  }
  console->pending = true;
}

void AddConsoleMark(Console* console, char32_t mark, int column, int row) {
  size_t index, n;
  if (!ClipRun(console, 1, column, row, &index, &n)) return;
  char32_t& c = console->chars[index];
  if (c == kWideTail) return;
  std::u32string& marks = console->marks[index];
  if ((c & kMarked) == 0) {
    marks.clear();
    c |= kMarked;
  }
  if (marks.size() < static_cast<size_t>(kMaxMarks)) marks.push_back(mark & kCodeMask);
  console->pending = true;
}

void FlushConsole(Console* console) {
  if (console != nullptr) Paint(console);
}

ConsoleEvent ReadConsoleEvent(Console* console) {
  ConsoleEvent event;
  if (console == nullptr) return event;
  if (console->pending) Paint(console);
  for (;;) {
    int key = 0;
    char character = 0;
    int taken = DecodeTerminalKey(console->input.data(), static_cast<int>(console->input.size()),
                                  false, &key, &character);
    if (taken == 0) {
      int got = ReadMoreInput(console, console->input.empty() ? -1 : kEscapeWaitMs);
      if (got == kResized) {
        winsize size{};
        if (!ReadTerminalSize(&size)) continue;
        SetSize(console, size);
        WithSignalsHeld([console] { BuildRestoreSequence(console->height); });
        event.kind = ConsoleEvent::kResize;
        return event;
      }
      if (got < 0 && console->input.empty()) return event;
      if (got > 0) continue;
      // Nothing more came: take the partial sequence as it stands.
      taken = DecodeTerminalKey(console->input.data(), static_cast<int>(console->input.size()),
                                true, &key, &character);
    }
    console->input.erase(0, static_cast<size_t>(taken));
    event.kind = ConsoleEvent::kKey;
    event.key = key;
    event.character = character;
    return event;
  }
}

}  // namespace platform
