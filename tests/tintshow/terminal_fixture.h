// terminal_fixture.h: the built tintshow in a real terminal, for the tmux
// suites of this folder: a private tmux server runs it in an 80 x 24 pane,
// keys go in with send-keys, and the screen (characters and colours) comes
// back with capture-pane. Every wait polls the screen for the picture it
// expects, with a bound; nothing is timed. POSIX builds only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/tintshow/tool_fixture.h"

namespace tintshow_test {

inline constexpr int kWidth = 80;
inline constexpr int kHeight = 24;
inline constexpr int kRows = kHeight - 1;  // rows of text above the status line

// One cell of the captured screen: its character (UTF-8) and the console
// attribute its colours stand for, or -1 where the terminal's default
// colour is shown.
struct Cell {
  std::string glyph;
  int attribute = -1;
};

// ANSI colour index (1 red, 2 green, 4 blue) back to the console's (1 blue,
// 2 green, 4 red).
inline int ConsoleIndex(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// True when the UTF-8 sequence at text[i] is a combining mark of the
// blocks these suites use (U+0300 to U+036F, U+20D0 to U+20FF).
inline bool IsCombiningMark(const std::string& text, size_t i) {
  auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  unsigned c = at(i);
  if (c == 0xcc || (c == 0xcd && at(i + 1) <= 0xaf)) return true;
  return c == 0xe2 && at(i + 1) == 0x83 && at(i + 2) >= 0x90;
}

// Reads capture-pane -e output into rows of cells.
inline std::vector<std::vector<Cell>> ParseScreen(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  int fore = -1, back = -1;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHJKLMPSTXZfhlmnqrsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> params;
        int n = 0;
        bool any = false;
        for (size_t k = i + 2; k < end; ++k) {
          if (text[k] == ';') {
            params.push_back(any ? n : 0);
            n = 0;
            any = false;
          } else if (text[k] >= '0' && text[k] <= '9') {
            n = n * 10 + (text[k] - '0');
            any = true;
          }
        }
        params.push_back(any ? n : 0);
        for (int p : params) {
          if (p == 0) fore = back = -1;
          else if (p == 39) fore = -1;
          else if (p == 49) back = -1;
          else if (p >= 30 && p <= 37) fore = ConsoleIndex(p - 30);
          else if (p >= 90 && p <= 97) fore = 8 + ConsoleIndex(p - 90);
          else if (p >= 40 && p <= 47) back = ConsoleIndex(p - 40);
          else if (p >= 100 && p <= 107) back = 8 + ConsoleIndex(p - 100);
        }
      }
      i = end + 1;
    } else {
      size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      // A combining mark is shown in the cell of the character before it.
      if (IsCombiningMark(text, i) && !rows.back().empty()) {
        rows.back().back().glyph += text.substr(i, length);
        i += length;
        continue;
      }
      Cell cell;
      cell.glyph = text.substr(i, length);
      cell.attribute = fore >= 0 && back >= 0 ? back * 16 + fore : -1;
      rows.back().push_back(cell);
      i += length;
    }
  }
  return rows;
}

// A private tmux server with one pane of kWidth x kHeight.
class Terminal {
 public:
  explicit Terminal(const std::string& command) {
    std::random_device random;
    socket_ = "tintshow-test-" + std::to_string(getpid()) + "-" + std::to_string(random());
    setenv("LC_ALL", "C.UTF-8", 1);  // the pane decodes and shows UTF-8
    Tmux("-f /dev/null new-session -d -x " + std::to_string(kWidth) + " -y " +
         std::to_string(kHeight) + " -s view " + Quote(command));
    socketPath_ = Display("#{socket_path}");
  }
  ~Terminal() {
    Tmux("kill-server");
    if (!socketPath_.empty()) unlink(socketPath_.c_str());  // the server leaves it behind
  }

  std::string Tmux(const std::string& arguments) const {
    std::string command = "tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  void Keys(const std::string& keys) const { Tmux("send-keys -t view " + keys); }
  std::vector<std::vector<Cell>> Screen() const {
    return ParseScreen(Tmux("capture-pane -p -e -N -t view"));
  }
  std::string Row(int row) const { return RowText(Screen(), row); }
  static std::string RowText(const std::vector<std::vector<Cell>>& screen, int row) {
    std::string text;
    if (row < static_cast<int>(screen.size())) {
      for (const Cell& cell : screen[size_t(row)]) text += cell.glyph;
    }
    return text;
  }
  std::string Display(const std::string& format) const {
    std::string out = Tmux("display -p -t view " + Quote(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Polls the screen until test holds; false after ten seconds.
  bool WaitFor(const std::function<bool(const std::vector<std::vector<Cell>>&)>& test) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (test(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitForRow(int row, const std::string& start) const {
    return WaitFor([&](const std::vector<std::vector<Cell>>& screen) {
      return RowText(screen, row).rfind(start, 0) == 0;
    });
  }

  // Writes text to the pane's terminal from outside, as a stray message
  // would; then a letter key, which must repaint every cell without
  // scrolling. When the stray text is gone, every key sent before has been
  // acted on.
  bool Settle() const {
    std::string tty = Display("#{pane_tty}");
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) return false;
    const char stray[] = "\x1b[1;1H@STRAY@";
    bool wrote = write(fd, stray, sizeof stray - 1) == static_cast<ssize_t>(sizeof stray - 1);
    close(fd);
    if (!wrote || !WaitForRow(0, "@STRAY@")) return false;
    Keys("x");
    return WaitFor([](const std::vector<std::vector<Cell>>& screen) {
      return RowText(screen, 0).find("@STRAY@") == std::string::npos;
    });
  }

  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

 private:
  std::string socket_;      // name of the private server
  std::string socketPath_;  // its socket file
};

// The text files of these tests and the wrapper that runs tintshow in the
// pane: it records the terminal's mode before and after, and the exit
// status, then keeps the pane open.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("tmux -V > /dev/null 2>&1"), 0) << "these tests need tmux";
    std::string lines;
    for (int i = 0; i < 60; ++i) {
      char line[128];
      switch (i) {
        case 1: std::snprintf(line, sizeof line, "\tif x"); break;
        case 2: std::snprintf(line, sizeof line, "if keys else"); break;
        case 3:  // 100 characters with the word "if" in columns 79 and 80
          std::snprintf(line, sizeof line, "%s if %s", std::string(78, 'a').c_str(),
                        std::string(18, 'b').c_str());
          break;
        default: std::snprintf(line, sizeof line, "L%02d plain", i); break;
      }
      lines += line;
      lines += '\n';
    }
    lines.pop_back();  // 60 lines, the last without a break
    long_ = dir_.Text("long.tst", lines);
    std::string five = "L00 plain\nL01 plain\nL02 plain\nL03 plain\nL04 plain";
    short_ = dir_.Text("short.tst", five);
    std::string more;
    for (int i = 0; i < kHeight; ++i) more += "L" + std::to_string(100 + i).substr(1) + " plain\n";
    more.pop_back();  // one line more than the rows of text (the last row is the status line)
    screenAndOne_ = dir_.Text("h1.tst", more);
    WriteFile(dir_.root() / "run.sh",
              "d=$1; shift\n"
              "trap true INT\n"  // the shell outlives an interrupt of the viewer
              "stty -g > \"$d/mode-before\"\n"
              // With PIPE_FROM the text comes through a pipe.
              "if [ -n \"${PIPE_FROM:-}\" ]; then cat \"$PIPE_FROM\" | \"$@\"; else \"$@\"; fi\n"
              "s=$?\n"
              "stty -g > \"$d/mode-after\"\n"
              "printf after-exit\n"  // as a shell prompt would, with no line break
              "echo $s > \"$d/status.new\" && mv \"$d/status.new\" \"$d/status\"\n"
              "exec sleep 600\n");
  }

  std::string Command(const fs::path& file) const {
    return Command(std::vector<std::string>{file.string()});
  }
  // tintshow with args; with pipeFrom, its standard input is a pipe that
  // cat fills from that file.
  std::string Command(const std::vector<std::string>& args, const fs::path& pipeFrom = {}) const {
    std::string command = (pipeFrom.empty() ? "" : "PIPE_FROM=" + Terminal::Quote(pipeFrom.string()) + " ") +
                          "sh " + Terminal::Quote((dir_.root() / "run.sh").string()) + " " +
                          Terminal::Quote(dir_.root().string()) + " env " + environment_ +
                          "TINTREL_REGISTRY=" + Terminal::Quote(dir_.store().string()) + " " +
                          Terminal::Quote(TintshowPath());
    for (const std::string& arg : args) command += " " + Terminal::Quote(arg);
    return command;
  }

  // The exit status the wrapper recorded; -1 when none came in ten seconds.
  int WaitForStatus() const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      std::string status = ReadFile(dir_.root() / "status");
      if (!status.empty()) return std::atoi(status.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  ToolDirectory dir_;
  fs::path long_, short_, screenAndOne_;
  // Variables set for tintshow alone, each "NAME=value " (-u NAME unsets).
  std::string environment_;
};

}  // namespace tintshow_test

#endif  // _WIN32
