// main.cpp: tintshow, the console viewer. Shows one text file coloured by
// the Tintrel library and lets the user page, search and scroll it until q
// or Escape. Entry point: main.
//
// Start-up is that of tools/common. The spans are made on demand
// (OnDemandSpans): only as far as the screen needs them, so the first
// screen of a large file comes at once, and End, G and searches parse as far
// as they must. They are left as the engine made them: no FinishRegions,
// the view paints them in list order. The text may come from standard
// input ("-"); the keys
// then come from the terminal itself. When standard output is not a
// console, the whole file goes to standard output once as ANSI-coloured
// text instead, with no banner and every control byte of the file made
// visible, so "tintshow FILE | less -R" and "tintshow FILE > FILE.ansi" hold
// only the lines and their colours.
//
// Exit status: 0 after q or Escape (or after the text was written, or help,
// version or the list), 2 after the usage line or a usage error, 1 with one
// line on standard error on every failure.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/stdio.h"
#include "tools/common/ansitext.h"
#include "tools/common/cli.h"
#include "tools/common/toolcommon.h"
#include "tools/tintshow/ondemand.h"
#include "tools/tintshow/view.h"

namespace {

namespace tp = platform;

const char kBanner[] = "Tintshow program shows using Tintrel library for text highlighing\n";
const char kUsage[] = "Use:   tintshow.exe  <file>\n";

// The options of tintshow's own, besides the common ones.
struct ShowOptions {
  bool numbers = false;  // -n: line numbers from the start
  bool bytes = false;    // --bytes: one cell per byte, as the console shows bytes
  int tabs = 0;          // --tabs N: tab stops every N cells; 0: a tab is one cell
};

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
  void WriteCharacter(char32_t character, int cells, int column, int row) override {
    tp::WriteConsoleCharacter(console_, character, cells, column, row);
  }

 private:
  tp::Console* console_;
};

int Fail(toolcommon::ToolState* state, const std::string& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "tintshow: %s\n", error.c_str());
  toolcommon::ReleaseTool(state);
  return toolcommon::kExitFailed;
}

// The view loop: draw the whole screen, wait for a key or a new size, act
// on it; until q or Escape. False when the keyboard gave out first.
bool RunView(tp::Console* console, const tintshow::ShownText& text, const ShowOptions& show) {
  tintshow::SpanSource* source = text.source;
  tintshow::DrawOptions options;
  options.utf8 = tp::ConsoleShowsUtf8(console) && !show.bytes;
  options.tabs = show.tabs;
  ConsoleTarget target(console);
  tintshow::ViewState view;
  view.numbers = show.numbers;
  for (;;) {
    short width = 0, height = 0;
    tp::GetConsoleSize(console, &width, &height);
    if (source != nullptr && source->NeedsLongWork(view.top, height)) {
      // Colouring up to a line far down (End, G, a search) takes a while.
      tintshow::DrawNote(&target, text, options,
                         "colouring up to line " + std::to_string(view.top + 1) + "...", width,
                         height - 1);
      tp::FlushConsole(console);
    }
    tintshow::DrawScreen(&target, text, view, options, width, height);
    tp::FlushConsole(console);
    tp::ConsoleEvent event = tp::ReadConsoleEvent(console);
    switch (event.kind) {
      case tp::ConsoleEvent::kClosed:
        return false;
      case tp::ConsoleEvent::kResize:
        tp::GetConsoleSize(console, &width, &height);
        tintshow::ClampToScreen(&view, text, height);
        break;
      case tp::ConsoleEvent::kKey:
        if (!tintshow::ActOnKey(&view, tintshow::Key{event.key, event.character}, text, options,
                                width, height)) {
          return true;
        }
        break;
    }
  }
}

// The text's lines as offsets, for the cost of a parse.
const toolcommon::ToolState* g_state = nullptr;
long long LineOffset(int line) { return g_state->lines[static_cast<size_t>(line)].offset; }

// The whole text once, as ANSI-coloured lines, coloured a window at a time. False when standard output
// would not take it.
bool WriteAnsiText(const tintshow::ShownText& text) {
  std::string out;
  for (int line = 0; line < text.lineCount; ++line) {
    int length = 0;
    const char* chars = text.lines(line, &length);
    text.source->Prepare(line, 1);
    toolcommon::AppendAnsiLine(&out, chars, length, text.source->Spans(line), text.color);
    if (out.size() >= 1 << 16 || line + 1 == text.lineCount) {
      if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return false;
      out.clear();
    }
  }
  return std::fflush(stdout) == 0;
}

int ListSchemes(toolcommon::ToolState* state) {
  std::string error;
  if (!toolcommon::BindLibrary(state, &error) || !toolcommon::LoadBase(state, &error)) {
    return Fail(state, error);
  }
  std::fputs(toolcommon::ListSchemes(*state).c_str(), stdout);
  toolcommon::ReleaseTool(state);
  return std::fflush(stdout) == 0 ? toolcommon::kExitDone : toolcommon::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  toolcommon::CommandLine cli("tintshow", "tintshow: a text file coloured in the terminal, to page and search");
  ShowOptions show;
  CLI::App& app = cli.App();
  app.add_flag("-n,--line-numbers", show.numbers, "show line numbers at the left (the # key toggles them)");
  app.add_flag("--bytes", show.bytes, "draw one cell per byte, as the console's glyphs, even in a UTF-8 terminal");
  app.add_option("--tabs", show.tabs, "expand tabs to the next multiple of N cells on the screen")
      ->option_text("N")
      ->check(CLI::Range(1, 64));
  int status = 0;
  if (!cli.Parse(argc, argv, &status)) return status;
  const toolcommon::CommonOptions& common = cli.Common();
  toolcommon::ToolState state;
  if (common.list) return ListSchemes(&state);

  bool console = tp::OutputIsConsole();
  if (common.files.empty()) {
    std::fputs(kBanner, stdout);
    std::fputs(kUsage, stdout);
    return toolcommon::kExitUsage;
  }
  if (common.files.size() > 1) {
    return cli.UsageError("one file at a time: " + std::to_string(common.files.size()) + " were named");
  }
  // The banner belongs on the screen only: piped output is the text alone.
  if (console) std::fputs(kBanner, stdout);
  tp::SetBinaryStream(stdout);
  std::string error;
  toolcommon::TypeChoice choice{common.name, common.syntax};
  // The file is read and its base loaded before the console is taken, so
  // that a failure leaves the screen as it was. It is read, not mapped: a
  // viewer stays open for long, and a mapped file cut short meanwhile (a
  // log rotated) would end it with a bus error.
  if (!toolcommon::BindLibrary(&state, &error) ||
      !toolcommon::ReadTextFile(common.files[0].c_str(), &state, &error) ||
      !toolcommon::LoadBase(&state, &error) || !toolcommon::ChooseFileType(&state, choice, &error)) {
    return Fail(&state, error);
  }
  int count = static_cast<int>(state.lines.size());
  toolcommon::SetLineTable(state.textData, state.lines.data(), count);
  g_state = &state;
  // The spans' context points into the base: it goes before ReleaseTool.
  auto spans = std::make_unique<tintshow::OnDemandSpans>(
      state.table, toolcommon::GetLine, count, LineOffset, state.fileType, state.info.scheme,
      console ? 256 : 4096);
  if (!spans->ok()) {
    spans.reset();
    return Fail(&state, "out of memory for a parse context");
  }
  tintshow::ShownText text{toolcommon::GetLine, count, nullptr,
                           static_cast<unsigned char>(state.info.color), spans.get()};
  tp::Console* screen = console ? tp::OpenConsole(&error) : nullptr;
  if (screen == nullptr) {
    // No screen to draw on (or no keyboard for it): the text as a pager
    // would get it.
    bool written = WriteAnsiText(text);
    spans.reset();
    if (!written) return Fail(&state, "cannot write to standard output");
    toolcommon::ReleaseTool(&state);
    return toolcommon::kExitDone;
  }
  bool left = RunView(screen, text, show);
  tp::CloseConsole(screen);
  spans.reset();
  if (!left) return Fail(&state, "the keyboard input ended before q or Escape was pressed");
  toolcommon::ReleaseTool(&state);
  return toolcommon::kExitDone;
}
