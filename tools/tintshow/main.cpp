// main.cpp: tintshow, the console viewer. Shows text files coloured by the
// Tintrel library and lets the user page, search and scroll them (with the
// keys pager users know, see kKeyHelp) until q or Escape. Entry point: main.
//
// Start-up is that of tools/common. The spans are made on demand
// (OnDemandSpans): only as far as the screen needs them, so the first
// screen of a large file comes at once, and End, G and searches parse as far
// as they must. They are left as the engine made them: no FinishRegions,
// the view paints them in list order. The text may come from standard
// input ("-", or no file at all when standard input is not a terminal);
// the keys then come from the terminal itself. On a terminal the view uses
// the alternate screen (-X: the normal one, where the last page stays) and
// keeps the last row for its status line; -F writes a text that fits one
// screen out as it is. When standard output is not a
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
#include "platform/dynlib.h"
#include "tools/tintshow/ondemand.h"
#include "tools/tintshow/search.h"
#include "tools/tintshow/view.h"

namespace {

namespace tp = platform;

const char kBanner[] = "Tintshow program shows using Tintrel library for text highlighing\n";
const char kUsage[] = "Use:   tintshow.exe  <file>\n";

// The options of tintshow's own, besides the common ones.
struct ShowOptions {
  bool numbers = false;  // -n: line numbers from the start
  bool bytes = false;    // --bytes: one cell per byte, as the console shows bytes
  int tabs = tintshow::kDefaultTabs;  // --tabs N: tab stops every N cells; 0: a tab is one cell
  bool wrap = false;     // --wrap: long lines go on in the rows below
  int shift = 0;         // --shift N: cells Left and Right move by; 0: half a screen
  bool plainSearch = false;  // --plain-search: / and ? look for the text itself
  bool quitIfOneScreen = false;  // -F: a text that fits one screen is written out
  bool keepScreen = false;       // -X: no alternate screen; the last page stays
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
  void AddMark(char32_t mark, int column, int row) override {
    tp::AddConsoleMark(console_, mark, column, row);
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

// How the drawing goes on this console with these options.
tintshow::DrawOptions DrawOptionsFor(tp::Console* console, const ShowOptions& show) {
  tintshow::DrawOptions options;
  options.utf8 = tp::ConsoleShowsUtf8(console) && !show.bytes;
  options.tabs = show.tabs;
  return options;
}

// How a view loop ended.
enum class ViewEnd { kLeft, kClosed, kNext, kPrevious };

// The view loop: draw the whole screen, wait for a key or a new size, act
// on it; until q or Escape, :n or :p, or the keyboard gave out.
ViewEnd RunView(tp::Console* console, const tintshow::ShownText& text, const ShowOptions& show,
                tintshow::ViewState* view) {
  tintshow::SpanSource* source = text.source;
  tintshow::DrawOptions options = DrawOptionsFor(console, show);
  ConsoleTarget target(console);
  for (;;) {
    short width = 0, height = 0;
    tp::GetConsoleSize(console, &width, &height);
    if (source != nullptr && source->NeedsLongWork(view->top, tintshow::TextRows(*view, height))) {
      // Colouring up to a line far down (End, G, a search) takes a while.
      tintshow::DrawNote(&target, text, options,
                         "colouring up to line " + std::to_string(view->top + 1) + "...", width,
                         height - 1);
      tp::FlushConsole(console);
    }
    tintshow::DrawScreen(&target, text, *view, options, width, height);
    tp::FlushConsole(console);
    tp::ConsoleEvent event = tp::ReadConsoleEvent(console);
    switch (event.kind) {
      case tp::ConsoleEvent::kClosed:
        return ViewEnd::kClosed;
      case tp::ConsoleEvent::kResize:
        tp::GetConsoleSize(console, &width, &height);
        tintshow::ClampToScreen(view, text, options, width, height);
        break;
      case tp::ConsoleEvent::kKey:
        if (!tintshow::ActOnKey(view, tintshow::Key{event.key, event.character}, text, options,
                                width, height)) {
          int next = view->switchFile;
          view->switchFile = 0;
          return next > 0 ? ViewEnd::kNext : next < 0 ? ViewEnd::kPrevious : ViewEnd::kLeft;
        }
        break;
    }
  }
}

// The text's lines as offsets, for the cost of a parse.
const toolcommon::ToolState* g_state = nullptr;
long long LineOffset(int line) { return g_state->lines[static_cast<size_t>(line)].offset; }
// Threads a far jump parses the lines before the screen on (hidden
// --jump-threads, for the tests that compare; 0: one per processor, at most 4).
int g_jumpThreads = 0;

// The whole text once, as ANSI-coloured lines, coloured a window at a time:
// the lines the view shows (a final line break ends the last line, it starts
// no empty one; an empty text is no line at all). False when standard output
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

// The library's regular-expression table, for searches; false when the
// library has none to give.
bool BindRegExpTable(const toolcommon::ToolState& state, RegExpTable* table) {
  using GetTableProc = int(TINTREL_CALL*)(void*);
  auto getTable =
      reinterpret_cast<GetTableProc>(tp::FindDynamicSymbol(state.library, "GetRegExpProc"));
  *table = RegExpTable{};
  table->size = static_cast<int>(sizeof(RegExpTable));
  return getTable != nullptr && getTable(table) != 0;
}

// One file of the command line, read, typed and ready to colour.
struct OpenText {
  std::unique_ptr<tintshow::OnDemandSpans> spans;
  tintshow::ShownText text{toolcommon::GetLine, 1, nullptr, 0x07};
};

// Reads file number index (from 0) of files into state (the last one's text
// released first) and makes its spans; false with *error.
bool OpenFile(toolcommon::ToolState* state, const std::vector<std::string>& files, size_t index,
              const toolcommon::TypeChoice& choice, bool console, OpenText* open, std::string* error) {
  open->spans.reset();  // its context reads the text that goes now
  toolcommon::ReleaseText(state);
  if (!toolcommon::ReadTextFile(files[index].c_str(), state, error) ||
      !toolcommon::ChooseFileType(state, choice, error)) {
    return false;
  }
  int count = static_cast<int>(state->lines.size());
  toolcommon::SetLineTable(state->textData, state->lines.data(), count);
  g_state = state;
  // The spans' context points into the base: it goes before ReleaseTool.
  open->spans = std::make_unique<tintshow::OnDemandSpans>(
      state->table, toolcommon::GetLine, count, LineOffset, state->fileType, state->info.scheme,
      console ? 256 : 4096);
  open->spans->UseThreads(state->extras.ParseRangeOnThreads, g_jumpThreads);
  if (!open->spans->ok()) {
    open->spans.reset();
    *error = "out of memory for a parse context";
    return false;
  }
  // The empty line after a text's last line break is no line of the text
  // on the screen: the last line shown is the last line of text.
  int shown = count;
  const toolcommon::LineEntry& last = state->lines.back();
  if (count > 1 && last.length == 0 && static_cast<size_t>(last.offset) == state->textSize) --shown;
  open->text = tintshow::ShownText{toolcommon::GetLine, shown, nullptr,
                                   static_cast<unsigned char>(state->info.color), open->spans.get()};
  open->text.name = files[index] == toolcommon::kStandardInput ? std::string() : files[index];
  open->text.fileNumber = static_cast<int>(index) + 1;
  open->text.fileCount = static_cast<int>(files.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  toolcommon::CommandLine cli("tintshow", "tintshow: text files coloured in the terminal, to page and search");
  ShowOptions show;
  CLI::App& app = cli.App();
  app.add_flag("-n,--line-numbers", show.numbers, "show line numbers at the left (the # key toggles them)");
  app.add_flag("--bytes", show.bytes, "draw one cell per byte, as the console's glyphs, even in a UTF-8 terminal");
  app.add_option("--tabs", show.tabs,
                 "tab stops every N cells (8 when not given); 0: a tab is one cell, the console's glyph")
      ->option_text("N")
      ->check(CLI::Range(0, 64));
  app.add_flag("--wrap", show.wrap, "wrap long lines into the rows below (the w key toggles it)");
  app.add_option("--shift", show.shift, "cells Left and Right move by (half a screen when not given)")
      ->option_text("N")
      ->check(CLI::Range(1, 100000));
  app.add_flag("--plain-search", show.plainSearch,
               "/ and ? look for the text itself, not for a pattern of the syntax base's kind");
  app.add_flag("-F,--quit-if-one-screen", show.quitIfOneScreen,
               "write a text that fits one screen out as it is, and end");
  app.add_flag("-X,--no-alternate-screen", show.keepScreen,
               "draw on the terminal's normal screen, so the last page stays after q");
  app.add_option("--jump-threads", g_jumpThreads, "")->group("")->check(CLI::Range(1, 64));
  app.footer(std::string("Keys:\n") + tintshow::kKeyHelp);
  int status = 0;
  if (!cli.Parse(argc, argv, &status)) return status;
  const toolcommon::CommonOptions& common = cli.Common();
  toolcommon::ToolState state;
  if (common.list) return ListSchemes(&state);

  bool console = tp::OutputIsConsole();
  std::vector<std::string> files = common.files;
  // Text coming through a pipe with no file named: that is the text.
  if (files.empty() && !tp::InputIsConsole()) files.push_back(toolcommon::kStandardInput);
  if (files.empty()) {
    std::fputs(kBanner, stdout);
    std::fputs(kUsage, stdout);
    return toolcommon::kExitUsage;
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
  OpenText open;
  if (!toolcommon::BindLibrary(&state, &error) || !toolcommon::LoadBase(&state, &error)) {
    return Fail(&state, error);
  }
  // On the screen, files that cannot be read are passed over (the first
  // such error is the note of the first file shown); piped, each one ends
  // the run.
  size_t first = 0;
  std::string firstError;
  while (!OpenFile(&state, files, first, choice, console, &open, &error)) {
    if (firstError.empty()) firstError = error;
    if (!console || first + 1 == files.size()) return Fail(&state, firstError);
    ++first;
  }
  if (!console) {
    // No screen to draw on: the texts as a pager would get them, one after
    // the other.
    for (size_t index = 0;; ++index) {
      tintshow::ShownText whole = open.text;
      if (state.textSize == 0) whole.lineCount = 0;
      if (!WriteAnsiText(whole)) {
        open.spans.reset();
        return Fail(&state, "cannot write to standard output");
      }
      if (index + 1 == files.size()) break;
      if (!OpenFile(&state, files, index + 1, choice, console, &open, &error)) {
        return Fail(&state, error);
      }
    }
    open.spans.reset();
    toolcommon::ReleaseTool(&state);
    return toolcommon::kExitDone;
  }
  tintshow::ViewState view;
  view.numbers = show.numbers;
  view.wrap = show.wrap;
  view.shift = show.shift;
  RegExpTable regExps{};
  std::unique_ptr<tintshow::RegExpMatcher> matcher;
  if (!show.plainSearch && BindRegExpTable(state, &regExps)) {
    matcher = std::make_unique<tintshow::RegExpMatcher>(regExps);
    view.matcher = matcher.get();
  }
  short width = 0, height = 0;
  if (show.quitIfOneScreen && files.size() == 1 && tp::ReadOutputConsoleSize(&width, &height)) {
    view.statusLine = tp::ConsoleHasStatusRow(nullptr);
    tintshow::DrawOptions options;
    options.utf8 = tp::OutputShowsUtf8() && !show.bytes;
    options.tabs = show.tabs;
    if (tintshow::FitsOneScreen(view, open.text, options, width, height)) {
      bool written = WriteAnsiText(open.text);
      open.spans.reset();
      matcher.reset();
      if (!written) return Fail(&state, "cannot write to standard output");
      toolcommon::ReleaseTool(&state);
      return toolcommon::kExitDone;
    }
  }
  tp::Console* screen = tp::OpenConsole(&error, !show.keepScreen);
  if (screen == nullptr) {
    // No keyboard for the screen: the text as a pager would get it.
    tintshow::ShownText whole = open.text;
    if (state.textSize == 0) whole.lineCount = 0;
    bool written = WriteAnsiText(whole);
    open.spans.reset();
    matcher.reset();
    if (!written) return Fail(&state, "cannot write to standard output");
    toolcommon::ReleaseTool(&state);
    return toolcommon::kExitDone;
  }
  view.statusLine = tp::ConsoleHasStatusRow(screen);
  view.note = firstError;
  size_t index = first;
  ViewEnd end;
  for (;;) {
    end = RunView(screen, open.text, show, &view);
    if (end != ViewEnd::kNext && end != ViewEnd::kPrevious) break;
    // A file that cannot be read is passed over with a note, as the next
    // one on; when none is left that way, the file shown stays as it was.
    size_t shown = index;
    std::string skipped;
    bool moved = false;
    while (end == ViewEnd::kNext ? index + 1 < files.size() : index > 0) {
      index = end == ViewEnd::kNext ? index + 1 : index - 1;
      moved = OpenFile(&state, files, index, choice, console, &open, &error);
      if (moved) break;
      skipped = error;
    }
    if (!moved) {
      index = shown;
      if (!OpenFile(&state, files, index, choice, console, &open, &error)) {
        tp::CloseConsole(screen);
        matcher.reset();
        return Fail(&state, error);
      }
    } else {
      // A new text from its first line; the search, the numbers and the
      // wrapping stay.
      view.top = view.topRow = view.left = 0;
      view.match = tintshow::Match{};
      std::fill(std::begin(view.marked), std::end(view.marked), false);
    }
    view.note = skipped;
  }
  tp::CloseConsole(screen);
  open.spans.reset();
  matcher.reset();
  if (end == ViewEnd::kClosed) return Fail(&state, "the keyboard input ended before q or Escape was pressed");
  toolcommon::ReleaseTool(&state);
  return toolcommon::kExitDone;
}
