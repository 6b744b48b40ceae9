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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/stdio.h"
#include "platform/target.h"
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
// The same when several files are coloured at once (-d with jobs): each
// job holds one window's spans, so a smaller window keeps the sum down.
constexpr int kJobWindowLines = 1024;
// Texts of at least this many lines are coloured on --threads threads (the
// library's StreamLinesOnThreads; the same spans), a chunk of lines at a
// time handed to the writer in order while the threads go on with the next.
constexpr int kThreadedLines = 2048;

// Hidden --phase-times: the time since main began at each step of making a
// page (the base loaded, the text read, the first chunk handed over on
// threads, the text coloured, the page written, the tool released), on
// standard error at the end: where a large file's time goes, for
// bench/tintweb/phases.sh. Steps are noted from any thread.
class PhaseLog {
 public:
  using Clock = std::chrono::steady_clock;
  void Begin() { start_ = Clock::now(); }
  void TurnOn() { on_ = true; }
  void Note(const char* step) {
    if (!on_) return;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!firstChunk_ || std::strcmp(step, "first-chunk") != 0) steps_.emplace_back(step, ms);
    if (std::strcmp(step, "first-chunk") == 0) firstChunk_ = true;
  }
  void Print() {
    if (!on_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line = "tintweb: phases (ms since main):";
    char number[32];
    for (const auto& [step, ms] : steps_) {
      std::snprintf(number, sizeof number, " %.3f", ms);
      line += " " + step + number;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }

 private:
  bool on_ = false;
  bool firstChunk_ = false;  // only the first chunk of a run is noted
  Clock::time_point start_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, double>> steps_;
};
PhaseLog phases;

// The writer of one text and the tool's state, for the library's sink.
struct ThreadedSink {
  ToolState* state;
  tintweb::TextWriter* writer;
};

void TINTREL_CALL WriteChunk(void* data, RegionList* list, int first, int count) {
  auto* sink = static_cast<ThreadedSink*>(data);
  phases.Note("first-chunk");
  sink->state->regions = list;
  sink->writer->Lines(first, count);
  sink->state->regions = nullptr;
}

// The whole text parsed on threads threads and written as it is settled.
bool ColorOnThreads(ToolState* state, bool finish, int threads, int chunkLines, tintweb::TextWriter* writer,
                    tintweb::PageOutput* out, std::string* error) {
  const int count = static_cast<int>(state->lines.size());
  if (!toolcommon::StartColoring(state, error)) return false;
  ThreadedSink sink{state, writer};
  out->WriteBehind();  // the page is written on while the chunks are formatted
  const int done = state->extras.StreamLinesOnThreads(state->context, 0, count, threads, chunkLines,
                                                      finish ? 1 : 0, WriteChunk, &sink);
  out->WriteInline();
  if (done < count) {
    *error = "out of memory for the spans of " + state->filePath;
    return false;
  }
  return true;
}

// Threads for a large file when --threads is not given: one per processor,
// at most kMostThreads; 1 when jobs (0: one per processor) files are
// coloured at once.
constexpr int kMostThreads = 4;
int DefaultThreads(int jobs) {
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (jobs == 0 ? processors > 1 : jobs > 1) return 1;
  return std::min(processors, kMostThreads);
}

// How every page of the run is made.
struct Render {
  std::string format = "page";  // page, html, ansi, latex or rtf
  tintweb::HtmlOptions html;    // theme (also the page's), title, numbers, lines, styles: of every format
  tintweb::AnsiOptions ansi;    // colour depth, colour or not
  bool titleGiven = false;      // --title: the same title on every page
  toolcommon::TypeChoice choice;
  int window = kWindowLines;    // lines coloured and written at a time; 0: all at once
  std::set<platform::FileIdentity> inputs;  // the files named as inputs: never an output
  bool binary = false;          // --binary: a page even of binary data
  int threads = 1;              // a text of threadedLines or more is parsed on this many (--threads)
  int threadedLines = kThreadedLines;  // the threshold (hidden --threads-from, for checks)
  int threadChunk = 0;          // lines of a chunk on threads; 0: the library's (hidden --thread-chunk)
};

// One text to make a page of, and where the page goes ("" = standard output).
struct Job {
  std::string input;
  std::string output;
  std::string error;           // set when it failed
  bool makeDirectory = false;  // the output's directory is made if missing (-d)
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
  const int count = static_cast<int>(state->lines.size());
  phases.Note("text-read");
  if (render.window <= 0) {
    // The whole text in one parse, as of old.
    if (!toolcommon::ColorLines(state, finish, error)) return false;
    writer->Lines(0, count);
  } else if (render.threads > 1 && count >= render.threadedLines && state->extras.StreamLinesOnThreads) {
    if (!ColorOnThreads(state, finish, render.threads, render.threadChunk, writer.get(), out, error)) return false;
  } else {
    auto sink = [&writer](int first, int count) { writer->Lines(first, count); };
    if (!toolcommon::ColorInWindows(state, finish, render.window, sink, error)) return false;
  }
  phases.Note("coloured");
  writer->Finish();
  return true;
}

// Where an output named on the command line really goes: the file at the
// end of its chain of symbolic links (so the link is kept and its target
// replaced), and how it is written. A regular file, or none yet, is
// replaced by renaming a whole page over it; any other kind (a device, a
// FIFO) is written in place, as a shell's redirection would, never
// replaced by a regular file (a FIFO only while a program reads it).
struct Target {
  fs::path path;         // the output after following links
  bool inPlace = false;  // not a regular file: opened and written as it is
};

bool ResolveTarget(const std::string& output, Target* target, std::string* error) {
  fs::path path(output);
  for (int links = 0;; ++links) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec && status.type() != fs::file_type::not_found) {
      *error = "cannot write " + output + ": " + ec.message();
      return false;
    }
    if (status.type() == fs::file_type::symlink) {
      fs::path next = links < 40 ? fs::read_symlink(path, ec) : fs::path();
      if (links >= 40 || ec) {
        *error = "cannot write " + output + ": " + (ec ? ec.message() : "too many levels of symbolic links");
        return false;
      }
      path = next.is_absolute() ? next : path.parent_path() / next;
      continue;
    }
    if (status.type() == fs::file_type::directory) {
      *error = "cannot write " + output + ": it is a directory";
      return false;
    }
    target->path = path;
    target->inPlace = status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular;
    return true;
  }
}

// A new file beside target, with a short name (the target's own name may
// already be as long as a name can be) that no other writer, thread or
// process, picks at the same time.
std::FILE* CreateTemporaryBeside(const fs::path& target, fs::path* temporary) {
  static std::atomic<unsigned> serial{0};
  static const unsigned run = std::random_device{}();
  char name[40];
  for (int attempt = 0;; ++attempt) {
    std::snprintf(name, sizeof name, ".tintweb-%08x-%u", run, serial++);
    *temporary = target.parent_path() / name;
    std::FILE* file = platform::CreateNewFile(temporary->string().c_str());
    if (file || errno != EEXIST || attempt == 100) return file;
  }
}

// The page buffer for a text of size bytes: as large as the text, at most
// PageOutput's usual one, so that a page goes out in a few writes (a page
// is a few times its text) and small pages side by side take little. The
// bytes written are the same whatever the buffer; only the writes differ.
std::size_t PageBufferFor(std::size_t size) { return std::min(size, tintweb::PageOutput::kBufferSize); }

// Writes the page of job into target. A regular target is replaced only
// once the page is whole: the page goes to a temporary file beside it,
// renamed over it at the end, so a failure leaves an old file as it was
// and no temporary behind.
bool WriteFileAtomically(ToolState* state, const Render& render, const Job& job, const Target& target,
                         std::string* error) {
  fs::path temporary;
  std::FILE* file = target.inPlace ? platform::OpenInPlace(target.path.string().c_str())
                                   : CreateTemporaryBeside(target.path, &temporary);
  if (!file) {
    *error = "cannot write " + job.output + ": " +
             (target.inPlace && errno == ENXIO ? std::string("no program reads it") : std::strerror(errno));
    return false;
  }
  tintweb::PageOutput out(file, PageBufferFor(state->textSize));
  bool ok = WriteText(state, render, job.input, &out, error) && out.Finish(error);
  if (std::fclose(file) != 0 && ok) {
    *error = std::string("cannot write the page: ") + std::strerror(errno);
    ok = false;
  }
  std::error_code ec;
  if (ok && !target.inPlace) {
    // Two inputs may name one page ("x.c" and "./src/../x.c"); their
    // workers must not replace it at the same moment, which Windows refuses.
    static std::mutex renames;
    std::lock_guard<std::mutex> one(renames);
    fs::rename(temporary, target.path, ec);
    if (ec) {
      *error = "cannot replace " + job.output + ": " + ec.message();
      ok = false;
    }
  }
  if (!ok) {
    if (!target.inPlace) fs::remove(temporary, ec);
    if (error->rfind("cannot write the page", 0) == 0) *error = job.output + ": " + *error;
  }
  return ok;
}

// Colours one text with a bound library and a loaded base, and writes its page.
// An output that is one of the run's inputs is refused before anything is
// read or written: its page would replace the text it is made from.
bool MakePage(ToolState* state, const Render& render, const Job& job, std::string* error) {
  Target target;
  if (!job.output.empty()) {
    if (job.makeDirectory) {
      std::error_code ec;
      fs::path parent = fs::path(job.output).parent_path();
      fs::create_directories(parent, ec);
      if (ec) {
        *error = "cannot make the directory " + parent.string() + ": " + ec.message();
        return false;
      }
    }
    if (!ResolveTarget(job.output, &target, error)) return false;
    platform::FileIdentity identity;
    if (platform::IdentifyFile(target.path.string().c_str(), &identity) && render.inputs.count(identity)) {
      *error = "cannot write " + job.output + ": it is one of the inputs";
      return false;
    }
  }
  bool ok = toolcommon::ReadTextFile(job.input.c_str(), state, error) &&
            toolcommon::ChooseFileType(state, render.choice, error);
  // Binary data makes no page but the old one (whose zero bytes end their
  // pieces, as of old) unless asked for.
  if (ok && render.format != "page" && !render.binary && toolcommon::LooksBinary(state->textData, state->textSize)) {
    *error = job.input + ": binary data (a zero byte near the start), no page; --binary makes one";
    ok = false;
  }
  // The empty line after a final line break is a line of the old page
  // alone; the other formats and numbered lines end with the text's last.
  std::vector<toolcommon::LineEntry>& lines = state->lines;
  if (ok && (render.format != "page" || render.html.lineNumbers) && lines.size() > 1 && lines.back().length == 0)
    lines.pop_back();
  if (ok) {
    if (job.output.empty()) {
      tintweb::PageOutput out(stdout);
      ok = WriteText(state, render, job.input, &out, error) && out.Finish(error);
    } else {
      ok = WriteFileAtomically(state, render, job, target, error);
    }
  }
  toolcommon::ReleaseText(state);
  return ok;
}

bool StartTool(ToolState* state, std::string* error) {
  bool started = toolcommon::BindLibrary(state, error) && toolcommon::LoadBase(state, error);
  phases.Note("base-loaded");
  return started;
}

// Where -d puts an input's page, under DIR: the input's own path (so
// "-d out src/a/x.c" writes out/src/a/x.c.html, and pages of the same
// file land in the same place whatever the run), kept inside DIR: an
// absolute path goes under @root/ (with a drive or server name as a
// directory of its own: C:\src\x.c is @root/C/src/x.c), and each ".."
// that would climb out of DIR becomes @up ("../x.c" is @up/x.c). Standard
// input goes by --name, or as "stdin". Empty when the path cannot name a
// file ("a/..", "dir/").
fs::path MirroredPath(const std::string& input, const Render& render) {
  if (input == toolcommon::kStandardInput) return DisplayName(input, render);
  fs::path path = fs::path(input).lexically_normal();
  fs::path mirrored;
  if (path.has_root_path()) {
    mirrored = "@root";
    std::string root;
    for (char c : path.root_name().string())
      if (c != ':' && c != '/' && c != '\\') root += c;
    if (!root.empty()) mirrored /= root;
    path = path.relative_path();
  }
  for (const fs::path& part : path) {
    if (part == "..") {
      mirrored /= "@up";
    } else if (!part.empty() && part != ".") {
      mirrored /= part;
    }
  }
  if (path.empty() || !path.has_filename()) return fs::path();
  return mirrored;
}

// -d's pages: DIR/PATH.html, PATH as MirroredPath gives it. Two inputs
// whose pages would share a name (in any case, for file systems that
// ignore case) give the later one -2, -3, ...
std::vector<Job> DirectoryJobs(const std::vector<std::string>& files, const std::string& dir,
                               const Render& render) {
  const char* extension = PageExtension(render.format);
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::map<std::string, std::string> taken;  // page names given so far, in lower case: by which path
  std::vector<Job> jobs;
  for (const std::string& input : files) {
    fs::path mirrored = MirroredPath(input, render);
    if (mirrored.empty()) mirrored = DisplayName(input, render);  // not a file: its read fails
    std::string name = mirrored.generic_string();
    std::string page = name + extension;
    for (int n = 2; taken.count(lower(page)) && taken[lower(page)] != name; ++n)
      page = name + "-" + std::to_string(n) + extension;
    taken[lower(page)] = name;
    jobs.push_back(Job{input, (fs::path(dir) / fs::path(page).make_preferred()).string(), "", true});
  }
  return jobs;
}

// Runs the jobs on `workers` threads that share first's library and base
// (a loaded base is not changed by parses, so threads may share it), each
// with a parse context and a text of its own. first serves the first worker.
void RunJobs(std::vector<Job>* jobs, int workers, ToolState* first, const Render& render) {
  std::atomic<std::size_t> next{0};
  auto work = [&](ToolState* state) {
    for (std::size_t i; (i = next++) < jobs->size();) {
      Job& job = (*jobs)[i];
      if (job.error.empty()) MakePage(state, render, job, &job.error);
    }
  };
  workers = std::max(1, std::min<int>(workers, static_cast<int>(jobs->size())));
  std::vector<ToolState> states(static_cast<std::size_t>(workers - 1));
  std::vector<std::thread> threads;
  for (ToolState& state : states) {
    // Borrowed from first, which alone frees them.
    state.libraryPath = first->libraryPath;
    state.table = first->table;
    state.basePath = first->basePath;
    state.base = first->base;
    threads.emplace_back([&, s = &state] {
      work(s);
      toolcommon::ReleaseText(s);
      s->base = nullptr;
    });
  }
  work(first);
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
  phases.Begin();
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
  app.add_option("-d,--output-dir", outputDir, "one page per file, DIR/PATH.html for each file PATH (DIR is made if missing)")
      ->option_text("DIR");
  app.add_option("-j,--jobs", jobs, "with -d: colour N files at once (default: one per processor)")
      ->option_text("N")
      ->check(CLI::Range(1, 1024));
  int threads = 0;
  app.add_option("--threads", threads,
                 "colour a file of 2048 lines or more on N threads (default: one per processor, at most 4; "
                 "with -d and more than one job: 1)")
      ->option_text("N")
      ->check(CLI::Range(1, 1024));
  app.add_option("-f,--format", render.format, "page (the default), html, ansi, latex or rtf")
      ->option_text("FORMAT")
      ->check(CLI::IsMember({"page", "html", "ansi", "latex", "rtf"}));
  app.add_flag("-n,--line-numbers", render.html.lineNumbers,
               "line numbers (html: and an anchor L<n> per line); not with the page format");
  app.add_option("-t,--theme", theme, "a theme (see --list-themes; default console) or a theme file")
      ->option_text("NAME");
  app.add_flag("--list-themes", listThemes, "list the themes, each with a sample line, and exit");
  std::string checkBase;
  app.add_option("--check", checkBase,
                 "check the syntax base HRC (default: the one in use): each problem as FILE:LINE:COL: message")
      ->expected(0, 1)
      ->option_text("[HRC]");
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
  // What the file types are chosen by, and binary input.
  bool detect = false;
  app.add_flag("--detect", detect, "say which scheme each file gets and why (its name, first line, mode line), and exit");
  app.add_flag("--binary", render.binary, "make a page of binary data too (a zero byte near the start)");
  // Not for users: the window of lines, for tests and measurements (0: one
  // ParseLines over the whole text, on one thread).
  app.add_option("--window-lines", render.window, "")->group("");
  // Not for users either: the threshold and the chunk of lines on threads,
  // so that checks can run small files through the threaded path.
  app.add_option("--threads-from", render.threadedLines, "")->group("")->check(CLI::Range(1, 1 << 30));
  app.add_option("--thread-chunk", render.threadChunk, "")->group("")->check(CLI::Range(1, 1 << 20));
  app.add_flag_callback("--phase-times", [] { phases.TurnOn(); }, "")->group("");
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
  // Unless asked, a large file is coloured on the processors, up to 4 (more
  // gain nothing: the page is written on one); with -d's jobs running side
  // by side the processors are taken already.
  render.threads = threads ? threads : DefaultThreads(outputDir.empty() ? 1 : jobs);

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
        return cli.UsageError(std::string(option) + ": '" + text + "' is not a line or lines (" +
                              (marks ? "N or N:M" : "N, A:B, A:, :B or A:+N") + ", lines count from 1)");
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
  if (common.files.size() > 1 && outputDir.empty() && !detect)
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
  if (app.count("--check")) {
    std::string report;
    int problems = 0;
    bool ok = toolcommon::CheckBase(&state, checkBase, &report, &problems, &error);
    toolcommon::ReleaseTool(&state);
    if (!ok) return Fail(error);
    std::fputs(report.c_str(), stdout);
    if (std::fflush(stdout) != 0) return Fail("cannot write to standard output");
    return problems ? toolcommon::kExitFailed : toolcommon::kExitDone;
  }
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
  if (detect) {
    bool failed = false;
    for (const std::string& file : common.files) {
      if (!toolcommon::ReadTextFile(file.c_str(), &state, &error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "tintweb: %s\n", error.c_str());
        failed = true;
        continue;
      }
      std::string line = toolcommon::DescribeChoice(&state, render.choice);
      if (toolcommon::LooksBinary(state.textData, state.textSize)) line += "; binary data";
      std::printf("%s\n", line.c_str());
      toolcommon::ReleaseText(&state);
    }
    toolcommon::ReleaseTool(&state);
    if (std::fflush(stdout) != 0) return Fail("cannot write to standard output");
    return failed ? toolcommon::kExitFailed : toolcommon::kExitDone;
  }
  if (!common.syntax.empty() && !toolcommon::FindSchemeByName(state, common.syntax)) {
    state.filePath = common.files[0];
    toolcommon::ChooseFileType(&state, render.choice, &error);  // words the error, with the nearest names
    toolcommon::ReleaseTool(&state);
    return cli.UsageError("--syntax: " + error);
  }

  for (const std::string& file : common.files) {
    platform::FileIdentity identity;
    if (file == toolcommon::kStandardInput ? platform::IdentifyStandardInput(&identity)
                                           : platform::IdentifyFile(file.c_str(), &identity))
      render.inputs.insert(identity);
  }
  if (outputDir.empty()) {
    Job job{common.files[0], output, ""};
    bool ok = MakePage(&state, render, job, &error);
    phases.Note("page-written");
    toolcommon::ReleaseTool(&state);
    phases.Note("released");
    phases.Print();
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
  if (workers > 1 && pages.size() > 1 && !app.count("--window-lines")) render.window = kJobWindowLines;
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
