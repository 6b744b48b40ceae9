// main.cpp: tintweb, text files as pages coloured by the Tintrel library.
// "tintweb FILE" writes FILE's page to standard output; the options (see
// --help and docs/tintweb.1) pick the format, the theme, the scheme, and
// where the pages go: one file (-o, replaced only once the page is whole)
// or one page per file in a directory (-d), N files at a time (-j).
//
// Exit status 0 after the pages; 2 after a usage error (and with the usage
// line when no file is named); 1 when anything failed, each failure one
// line on standard error.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/stdio.h"
#include "tools/common/cli.h"
#include "tools/common/toolcommon.h"
#include "tools/tintweb/ansi.h"
#include "tools/tintweb/config.h"
#include "tools/tintweb/html.h"
#include "tools/tintweb/latex.h"
#include "tools/tintweb/page.h"
#include "tools/tintweb/rtf.h"
#include "tools/tintweb/theme.h"

namespace {

namespace fs = std::filesystem;
using toolcommon::ToolState;

// Lines coloured at a time: enough that the per-window calls cost nothing,
// few enough that the spans held stay small (a few MB at most).
constexpr int kWindowLines = 4096;

// How every page of the run is made.
struct Render {
  std::string format = "page";  // page, html, ansi, latex or rtf
  tintweb::HtmlOptions html;    // theme (also the page's), title, numbers, lines, styles: of every format
  tintweb::AnsiOptions ansi;    // colour depth, colour or not
  bool titleGiven = false;      // --title: the same title on every page
  toolcommon::TypeChoice choice;
  int window = kWindowLines;    // lines coloured and written at a time; 0: all at once
};

// One text to make a page of, and where the page goes ("" = standard output).
struct Job {
  std::string input;
  std::string output;
  std::string error;  // set when it failed
};

// The extension of -d's pages in a format.
const char* PageExtension(const std::string& format) {
  return format == "ansi" ? ".ansi" : format == "latex" ? ".tex" : format == "rtf" ? ".rtf" : ".html";
}

// The name a text goes by in titles and -d's page names.
std::string DisplayName(const std::string& input, const Render& render) {
  if (input == toolcommon::kStandardInput)
    return render.choice.name.empty() ? "stdin" : fs::path(render.choice.name).filename().string();
  std::string name = fs::path(input).filename().string();
  return name.empty() ? input : name;
}

// Colours the text of state (its file type chosen) window by window and
// writes each window in the run's format as soon as it is coloured, so the
// spans of one window only are held at a time.
bool WriteText(ToolState* state, const Render& render, const std::string& input, tintweb::PageOutput* out,
               std::string* error) {
  std::unique_ptr<tintweb::TextWriter> writer;
  if (render.format == "html") {
    tintweb::HtmlOptions html = render.html;
    if (!render.titleGiven) html.title = DisplayName(input, render);
    writer = tintweb::NewHtmlWriter(*state, html, out);
  } else if (render.format == "ansi") {
    writer = tintweb::NewAnsiWriter(*state, render.html, render.ansi, out);
  } else if (render.format == "latex") {
    writer = tintweb::NewLatexWriter(*state, render.html, out);  // a title only when given
  } else if (render.format == "rtf") {
    writer = tintweb::NewRtfWriter(*state, render.html, out);
  } else {
    writer = tintweb::NewPageWriter(*state, render.html.theme, out);
  }
  // tintshow paints the spans as the engine left them; the pages need them finished.
  bool finish = render.format != "ansi";
  if (render.window <= 0) {
    // The whole text in one parse, as of old.
    if (!toolcommon::ColorLines(state, finish, error)) return false;
    writer->Lines(0, static_cast<int>(state->lines.size()));
  } else {
    auto sink = [&writer](int first, int count) { writer->Lines(first, count); };
    if (!toolcommon::ColorInWindows(state, finish, render.window, sink, error)) return false;
  }
  writer->Finish();
  return true;
}

// A page written to a temporary file beside path, which replaces path only
// once the page is whole: a failure leaves an old file as it was.
bool WriteFileAtomically(ToolState* state, const Render& render, const Job& job, std::string* error) {
  // A name no other writer (thread or process) picks at the same time.
  static std::atomic<unsigned> serial{0};
  static const unsigned run = std::random_device{}();
  fs::path target(job.output);
  fs::path temporary = target;
  temporary += ".tmp" + std::to_string(run) + "-" + std::to_string(serial++);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (!file) {
    *error = "cannot write " + job.output + ": " + std::strerror(errno);
    return false;
  }
  tintweb::PageOutput out(file);
  bool ok = WriteText(state, render, job.input, &out, error) && out.Finish(error);
  if (std::fclose(file) != 0 && ok) {
    *error = std::string("cannot write the page: ") + std::strerror(errno);
    ok = false;
  }
  std::error_code ec;
  if (ok) {
    fs::rename(temporary, target, ec);
    if (ec) {
      *error = "cannot replace " + job.output + ": " + ec.message();
      ok = false;
    }
  }
  if (!ok) {
    fs::remove(temporary, ec);
    if (error->rfind("cannot write the page", 0) == 0) *error = job.output + ": " + *error;
  }
  return ok;
}

// Colours one text with a bound library and a loaded base, and writes its page.
bool MakePage(ToolState* state, const Render& render, const Job& job, std::string* error) {
  bool ok = toolcommon::MapTextFile(job.input.c_str(), state, error) &&
            toolcommon::ChooseFileType(state, render.choice, error);
  if (ok) {
    if (job.output.empty()) {
      tintweb::PageOutput out(stdout);
      ok = WriteText(state, render, job.input, &out, error) && out.Finish(error);
    } else {
      ok = WriteFileAtomically(state, render, job, error);
    }
  }
  toolcommon::ReleaseText(state);
  return ok;
}

bool StartTool(ToolState* state, std::string* error) {
  return toolcommon::BindLibrary(state, error) && toolcommon::LoadBase(state, error);
}

// -d's page names: DIR/NAME.html, NAME the file's name; a name met before
// (in any case, for file systems that ignore case) gets -2, -3, ...
std::vector<Job> DirectoryJobs(const std::vector<std::string>& files, const std::string& dir,
                               const Render& render) {
  const char* extension = PageExtension(render.format);
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::set<std::string> taken;  // page names given so far, in lower case
  std::vector<Job> jobs;
  for (const std::string& input : files) {
    std::string name = DisplayName(input, render);
    std::string page = name + extension;
    for (int n = 2; taken.count(lower(page)); ++n) page = name + "-" + std::to_string(n) + extension;
    taken.insert(lower(page));
    jobs.push_back(Job{input, (fs::path(dir) / page).string(), ""});
  }
  return jobs;
}

// Runs the jobs on `workers` threads, each with its own library table, base
// and parse context: a loaded base's patterns keep their match state in
// themselves, so one base serves one thread. first is the state already
// started on this thread; it serves the first worker.
void RunJobs(std::vector<Job>* jobs, int workers, ToolState* first, const Render& render) {
  std::atomic<std::size_t> next{0};
  auto work = [&](ToolState* state, const std::string& startError) {
    for (std::size_t i; (i = next++) < jobs->size();) {
      Job& job = (*jobs)[i];
      if (!startError.empty()) {
        job.error = job.input + ": " + startError;
        continue;
      }
      MakePage(state, render, job, &job.error);
    }
  };
  workers = std::max(1, std::min<int>(workers, static_cast<int>(jobs->size())));
  std::vector<ToolState> states(static_cast<std::size_t>(workers - 1));
  std::vector<std::thread> threads;
  // One load at a time: the loader opens the base's files without sharing
  // (in the Windows build a second open of the same file meanwhile fails).
  std::mutex loading;
  for (ToolState& state : states) {
    threads.emplace_back([&, s = &state] {
      std::string error;
      {
        std::lock_guard<std::mutex> lock(loading);
        StartTool(s, &error);
      }
      work(s, error);
      toolcommon::ReleaseTool(s);
    });
  }
  work(first, "");
  for (std::thread& t : threads) t.join();
}

int Fail(const std::string& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "tintweb: %s\n", error.c_str());
  return toolcommon::kExitFailed;
}

// The command line with the configuration file's options in front of it,
// leaving out each option that the command line gives itself. False with
// *error for a configuration file that cannot be read or names an option
// that is not one.
bool WithConfig(CLI::App& app, int argc, char** argv, std::vector<std::string>* args, std::string* error) {
  args->assign(argv, argv + argc);
  std::set<const CLI::Option*> given;
  for (int i = 1; i < argc; ++i) {
    std::string token = argv[i];
    if (token == "--") break;
    if (token == "--no-config" || token == "-h" || token == "--help") return true;  // help shows, whatever the file holds
    if (token.size() < 2 || token[0] != '-') continue;
    std::string name = token[1] == '-' ? token.substr(0, token.find('=')) : token.substr(0, 2);
    if (const CLI::Option* option = app.get_option_no_throw(name)) given.insert(option);
  }
  std::string path = tintweb::ConfigPath();
  std::vector<tintweb::ConfigOption> options;
  if (path.empty() || !tintweb::ReadConfig(path, &options, error)) return path.empty();
  std::vector<std::string> defaults;
  for (const tintweb::ConfigOption& entry : options) {
    const CLI::Option* option = app.get_option_no_throw(entry.option);
    std::string where = path + ":" + std::to_string(entry.line) + ": ";
    if (!option || entry.option == "--window-lines") {
      *error = where + "unknown option '" + entry.option + "'";
      return false;
    }
    bool flag = option->get_items_expected_max() == 0;
    if (option->check_name("--help") || option->check_name("--version") || option->check_name("--no-config") ||
        (flag && entry.hasValue) || (!flag && !entry.hasValue)) {
      *error = where + "'" + entry.option + "' " +
               (flag ? (entry.hasValue ? "takes no value" : "has no place here") : "needs a value");
      return false;
    }
    if (given.count(option)) continue;  // the command line's own wins
    defaults.push_back(entry.option);
    if (entry.hasValue) defaults.push_back(entry.value);
  }
  args->insert(args->begin() + 1, defaults.begin(), defaults.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The page's bytes go out as they are: no "\n" becomes "\r\n".
  platform::SetBinaryStream(stdout);
  toolcommon::CommandLine cli("tintweb", "tintweb: text files as coloured HTML pages");
  CLI::App& app = cli.App();
  Render render;
  std::string output, outputDir, theme = "console";
  int jobs = 0;
  bool listThemes = false;
  app.add_option("-o,--output", output, "write the page to FILE (replaced only once the page is whole)")
      ->option_text("FILE");
  app.add_option("-d,--output-dir", outputDir, "one page per file, DIR/NAME.html (DIR is made if missing)")
      ->option_text("DIR");
  app.add_option("-j,--jobs", jobs, "with -d: colour N files at once (default: one per processor)")
      ->option_text("N")
      ->check(CLI::PositiveNumber);
  app.add_option("-f,--format", render.format, "page (the default), html, ansi, latex or rtf")
      ->option_text("FORMAT")
      ->check(CLI::IsMember({"page", "html", "ansi", "latex", "rtf"}));
  app.add_flag("-n,--line-numbers", render.html.lineNumbers,
               "line numbers (html: and an anchor L<n> per line); not with the page format");
  app.add_option("-t,--theme", theme, "a theme (see --list-themes; default console) or a theme file")
      ->option_text("NAME");
  app.add_flag("--list-themes", listThemes, "list the themes, each with a sample line, and exit");
  app.add_option("--title", render.html.title, "with html, latex, rtf: the title (html's default: the file's name)")
      ->option_text("TEXT");
  app.add_flag("--inline-styles", render.html.inlineStyles, "with html: style attributes instead of a stylesheet");
  // Themes, colours, formats and lines.
  std::string dumpTheme, printCss, colorWhen = "auto";
  std::vector<std::string> ranges, highlights;
  bool noConfig = false;
  render.ansi.depth = tintweb::DefaultColorDepth(std::getenv("COLORTERM"), std::getenv("TERM"));
  app.add_option("--dump-theme", dumpTheme, "print a built-in theme as a theme file to start from, and exit")
      ->option_text("NAME");
  app.add_option("--color-depth", render.ansi.depth, "with ansi and a theme: 16, 256 or 24 (bit) colours "
                                                     "(default from COLORTERM and TERM)")
      ->option_text("N")
      ->check(CLI::IsMember({16, 256, 24}));
  app.add_option("--color", colorWhen, "with ansi: auto (colours unless NO_COLOR is set), always or never")
      ->option_text("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  app.add_option("-r,--line-range", ranges, "write only lines A to B (A:B, A:, :B, A:+N, N; repeatable)")
      ->option_text("A:B")
      ->allow_extra_args(false);
  app.add_option("-H,--highlight-line", highlights, "mark line N, or lines N to M (N[:M]; repeatable)")
      ->option_text("N[:M]")
      ->allow_extra_args(false);
  app.add_flag("--fragment", render.html.fragment, "with html, latex: only the code, to put in a page of one's own");
  app.add_option("--css", render.html.cssLink, "with html: link the style sheet URL instead of embedding one")
      ->option_text("URL");
  app.add_option("--print-css", printCss, "print the style sheet of a theme (for --css, --fragment), and exit")
      ->option_text("THEME");
  app.add_flag("--no-config", noConfig, "ignore the configuration file");
  // Not for users: the window of lines, for tests and measurements (0: one
  // ParseLines over the whole text).
  app.add_option("--window-lines", render.window, "")->group("");
  std::string configPath = tintweb::ConfigPath();
  app.footer("Default options, one per line (# starts a comment line), are read from\n"
             "$XDG_CONFIG_HOME/tintrel/tintweb.conf, else ~/.config/tintrel/tintweb.conf" +
             (configPath.empty() ? std::string() : "\n(here: " + configPath + ")") + "; --no-config ignores it.");
  std::vector<std::string> args;
  std::string configError;
  if (!WithConfig(app, argc, argv, &args, &configError)) return Fail(configError);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  int status = 0;
  if (!cli.Parse(static_cast<int>(pointers.size()), pointers.data(), &status)) return status;
  const toolcommon::CommonOptions& common = cli.Common();
  render.choice = toolcommon::TypeChoice{common.name, common.syntax};
  render.titleGiven = app.count("--title") > 0;
  render.ansi.color = tintweb::ColorWanted(colorWhen, std::getenv("NO_COLOR"));
  std::string error;

  if (listThemes) {
    for (const tintweb::ThemeName& name : tintweb::ThemeNames()) {
      tintweb::Theme shown;
      tintweb::BuiltInTheme(name.name, &shown);
      std::string sample = render.ansi.color ? tintweb::AnsiSample(shown, render.ansi.depth == 24 ? 24 : 256) + "  " : "";
      std::printf("%-10s %s%s, %s\n", name.name.c_str(), sample.c_str(), name.dark ? "dark" : "light",
                  name.description.c_str());
    }
    return std::fflush(stdout) == 0 ? toolcommon::kExitDone : toolcommon::kExitFailed;
  }
  if (!dumpTheme.empty() || !printCss.empty()) {
    const std::string& name = dumpTheme.empty() ? printCss : dumpTheme;
    tintweb::Theme found;
    if (!tintweb::BuiltInTheme(name, &found))
      return cli.UsageError((dumpTheme.empty() ? "--print-css" : "--dump-theme") + std::string(": no theme named '") +
                            name + "' (--list-themes shows the themes)");
    if (!dumpTheme.empty()) {
      std::fputs(tintweb::ThemeText(name, found).c_str(), stdout);
    } else {
      tintweb::HtmlOptions sheet;
      sheet.theme = found;
      std::fputs(tintweb::StyleSheet(sheet, 0x07, true).c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? toolcommon::kExitDone : Fail("cannot write to standard output");
  }
  for (auto [values, option, marks] : {std::make_tuple(&ranges, "--line-range", false),
                                       std::make_tuple(&highlights, "--highlight-line", true)}) {
    for (const std::string& text : *values) {
      tintweb::LineRange range;
      if (!tintweb::ParseLineRange(text, &range))
        return cli.UsageError(std::string(option) + ": '" + text +
                              "' is not a line or lines (N, A:B, A:, :B or A:+N, lines count from 1)");
      (marks ? render.html.lines.marked : render.html.lines.shown).push_back(range);
    }
  }
  const std::string& format = render.format;
  bool page = format == "page", html = format == "html";
  if (page && render.html.lineNumbers) return cli.UsageError("--line-numbers needs --format html, ansi, latex or rtf");
  if ((page || format == "ansi") && render.titleGiven)
    return cli.UsageError("--title needs --format html, latex or rtf");
  if (!html && render.html.inlineStyles) return cli.UsageError("--inline-styles needs --format html");
  if (!html && !render.html.cssLink.empty()) return cli.UsageError("--css needs --format html");
  if (render.html.inlineStyles && !render.html.cssLink.empty())
    return cli.UsageError("--css and --inline-styles do not go together");
  if (!html && format != "latex" && render.html.fragment) return cli.UsageError("--fragment needs --format html or latex");
  if (page && !ranges.empty()) return cli.UsageError("--line-range needs --format html, ansi, latex or rtf");
  if (page && !highlights.empty()) return cli.UsageError("--highlight-line needs --format html, ansi, latex or rtf");
  if (!output.empty() && !outputDir.empty()) return cli.UsageError("--output and --output-dir do not go together");
  if (jobs && outputDir.empty()) return cli.UsageError("--jobs needs --output-dir");
  if (common.files.size() > 1 && outputDir.empty())
    return cli.UsageError("several files need --output-dir (one page per file)");
  // Documents for paper take the light theme unless told otherwise.
  render.html.themeGiven = app.count("--theme") > 0;
  if (!render.html.themeGiven && (format == "latex" || format == "rtf")) theme = "light";
  switch (tintweb::FindTheme(theme, &render.html.theme, &error)) {
    case tintweb::ThemeResult::kFound:
      break;
    case tintweb::ThemeResult::kWrong:
      return cli.UsageError("--theme: " + error);
    case tintweb::ThemeResult::kFailed:
      return Fail(error);
  }

  ToolState state;
  if (common.list) {
    bool ok = StartTool(&state, &error);
    if (ok) std::fputs(toolcommon::ListSchemes(state).c_str(), stdout);
    toolcommon::ReleaseTool(&state);
    if (!ok) return Fail(error);
    return std::fflush(stdout) == 0 ? toolcommon::kExitDone : Fail("cannot write to standard output");
  }
  if (common.files.empty()) {
    std::fputs("Use:   tintweb.exe <file>\n", stdout);
    std::fflush(stdout);
    std::fputs("tintweb: no file named\n", stderr);
    return toolcommon::kExitUsage;
  }
  if (!StartTool(&state, &error)) {
    toolcommon::ReleaseTool(&state);
    return Fail(error);
  }
  if (!common.syntax.empty() && !state.table.FindScheme(state.base, common.syntax.c_str())) {
    state.filePath = common.files[0];
    toolcommon::ChooseFileType(&state, render.choice, &error);  // words the error, with the nearest names
    toolcommon::ReleaseTool(&state);
    return cli.UsageError("--syntax: " + error);
  }

  if (outputDir.empty()) {
    Job job{common.files[0], output, ""};
    bool ok = MakePage(&state, render, job, &error);
    toolcommon::ReleaseTool(&state);
    return ok ? toolcommon::kExitDone : Fail(error);
  }

  std::error_code ec;
  fs::create_directories(fs::path(outputDir), ec);
  if (ec || !fs::is_directory(fs::path(outputDir), ec)) {
    toolcommon::ReleaseTool(&state);
    return Fail("cannot make the directory " + outputDir + (ec ? ": " + ec.message() : ""));
  }
  std::vector<Job> pages = DirectoryJobs(common.files, outputDir, render);
  int workers = jobs ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  RunJobs(&pages, workers, &state, render);
  toolcommon::ReleaseTool(&state);
  bool failed = false;
  for (const Job& job : pages) {
    if (job.error.empty()) continue;
    std::fprintf(stderr, "tintweb: %s\n", job.error.c_str());
    failed = true;
  }
  return failed ? toolcommon::kExitFailed : toolcommon::kExitDone;
}
