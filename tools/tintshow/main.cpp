// main.cpp: tintshow, the console viewer. Shows one text file coloured by
// the Tintrel library and scrolls it with Page Up, Page Down, End, Home, Up
// and Down until Escape. Entry point: main.
//
// Start-up and the library sequence are those of tools/common (the spans
// are left as the engine made them: no FinishRegions, the view paints them
// in list order). When standard output or input is not a console, the whole
// file goes to standard output once as ANSI-coloured text instead, each line
// as the view would draw it, so "tintshow FILE | less -R" works.
//
// Exit status: 0 after Escape (or after the text was written), 2 after the
// usage line, 1 with one line on standard error on every failure.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "tools/common/toolcommon.h"
#include "tools/tintshow/view.h"

namespace {

namespace tp = platform;

const char kBanner[] = "Tintshow program shows using Tintrel library for text highlighing\n";
const char kUsage[] = "Use:   tintshow.exe  <file>\n";

constexpr int kExitShown = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The view's cell operations on the console.
class ConsoleTarget : public tintshow::CellTarget {
 public:
  explicit ConsoleTarget(tp::Console* console) : console_(console) {}
  void FillAttribute(unsigned char attribute, int count, int column, int row) override {
    tp::FillConsoleAttribute(console_, attribute, count, column, row);
  }
  void FillCharacter(char character, int count, int column, int row) override {
    tp::FillConsoleCharacter(console_, character, count, column, row);
  }
  void WriteText(const char* text, int count, int column, int row) override {
    tp::WriteConsoleText(console_, text, count, column, row);
  }

 private:
  tp::Console* console_;
};

int Fail(toolcommon::ToolState* state, const std::string& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "tintshow: %s\n", error.c_str());
  toolcommon::ReleaseTool(state);
  return kExitFailed;
}

// The view loop: draw the whole screen, wait for a key, move the top line;
// until Escape. False when the keyboard gave out first.
bool RunView(tp::Console* console, const tintshow::ShownText& text) {
  short width = 0, height = 0;
  tp::GetConsoleSize(console, &width, &height);  // read once, at start-up
  ConsoleTarget target(console);
  int top = 0;
  for (;;) {
    tintshow::DrawScreen(&target, text, top, width, height);
    tp::FlushConsole(console);
    int key = tp::ReadConsoleKey(console);
    if (key < 0) return false;
    bool leave = false;
    top = tintshow::ScrollTop(key, top, height, text.lineCount, &leave);
    if (leave) return true;
  }
}

// The whole text once, as ANSI-coloured lines. False when standard output
// would not take it.
bool WriteAnsiText(const tintshow::ShownText& text) {
  std::string out;
  for (int line = 0; line < text.lineCount; ++line) {
    tintshow::AppendAnsiLine(&out, text, line);
    if (out.size() >= 1 << 16 || line + 1 == text.lineCount) {
      if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return false;
      out.clear();
    }
  }
  return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::fputs(kBanner, stdout);
  if (argc < 2) {
    std::fputs(kUsage, stdout);
    return kExitUsage;
  }
  toolcommon::ToolState state;
  std::string error;
  if (!toolcommon::BindLibrary(&state, &error)) return Fail(&state, error);
  if (!toolcommon::ReadTextFile(argv[1], &state, &error)) return Fail(&state, error);
  // The file is coloured before the console is taken, so that a failure
  // leaves the screen as it was.
  if (!toolcommon::ColorAllLines(&state, false, &error)) return Fail(&state, error);

  toolcommon::SetLineTable(state.lines.data(), static_cast<int>(state.lines.size()));
  tintshow::ShownText text{toolcommon::GetLine, static_cast<int>(state.lines.size()),
                           state.regions, static_cast<unsigned char>(state.info.color)};
  std::string why;
  tp::Console* console = tp::OpenConsole(&why);
  if (console == nullptr) {
    if (!WriteAnsiText(text)) return Fail(&state, "cannot write to standard output");
    toolcommon::ReleaseTool(&state);
    return kExitShown;
  }
  bool left = RunView(console, text);
  tp::CloseConsole(console);
  if (!left) return Fail(&state, "the keyboard input ended before Escape was pressed");
  toolcommon::ReleaseTool(&state);
  return kExitShown;
}
