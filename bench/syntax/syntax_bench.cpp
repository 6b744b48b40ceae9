// syntax_bench.cpp: the shipped syntax base (build/bin/ColorSet.Hrc and its
// parts): loading it whole, and colouring real text with it: a corpus of
// C headers from /usr/include and one of Python modules from
// /usr/lib/python3*, each about 2 MB, parsed as tintweb parses a file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base.h"
#include "engine.h"

using namespace tintrel;

namespace {

namespace fs = std::filesystem;

// TINTREL_SYNTAX_BASE names another document, to measure a changed base.
const std::string kBase = std::getenv("TINTREL_SYNTAX_BASE") ? std::getenv("TINTREL_SYNTAX_BASE")
                                                             : std::string(TINTREL_BIN_DIR) + "/ColorSet.Hrc";
// 2 << 20 is 2,097,152 bytes. It is a threshold for stopping, not an exact size, since files are
// appended whole.
constexpr size_t kCorpusBytes = 2 << 20;

// Files under the roots with the extension, sorted, concatenated up to the size.
std::string Corpus(const std::vector<fs::path>& roots, const std::string& extension) {
  std::vector<fs::path> files;
  for (const fs::path& root : roots) {
    std::error_code error;
    // The error_code overloads keep a missing or unreadable root from throwing: the iterator then
    // equals end and the root adds no files.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         it != end; it.increment(error)) {
      if (error) break;
      if (it->is_regular_file(error) && it->path().extension() == extension) files.push_back(it->path());
    }
  }
  // Directory order is unspecified, so without the sort the files that fit under the threshold
  // could differ between runs.
  std::sort(files.begin(), files.end());
  std::string text;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    text += content.str();
    if (text.size() >= kCorpusBytes) break;
  }
  return text;
}

std::vector<fs::path> PythonRoots() {
  std::vector<fs::path> roots;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("python3", 0) == 0) roots.push_back(entry.path());
  }
  std::sort(roots.begin(), roots.end());
  // Keeps the first root in text order, where "python3" comes before "python3.11" and "python3.10"
  // before "python3.9".
  if (roots.size() > 1) roots.resize(1);
  return roots;
}

// The line callback has no argument for user data, so the text goes through this global. It must
// stay unchanged during a parse, because GetLine returns pointers into its strings.
std::vector<std::string> gLines;

const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gLines.size())) return nullptr;
  *length = static_cast<int>(gLines[line].size());
  return gLines[line].data();
}

std::vector<std::string> Split(const std::string& text) {
  // Starting with one line means empty text gives one empty line, and a final newline adds one:
  // "a\r\nb\n" becomes "a", "b" and "".
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  return lines;
}

void LoadShippedBase(benchmark::State& state) {
  for (auto _ : state) {
    ColorBase* base = LoadColorBase(kBase.c_str(), 0);
    if (!base) {
      state.SkipWithError("the shipped base does not load");
      // After SkipWithError the loop must be left at once, and there is no base to free here.
      return;
    }
    benchmark::DoNotOptimize(base);
    FreeColorBase(base);
  }
}
BENCHMARK(LoadShippedBase)->Unit(benchmark::kMillisecond);

// Parses the corpus with the file type of the given name, all lines coloured.
void ColourCorpus(benchmark::State& state, const std::string& text, const char* name) {
  if (text.empty()) {
    state.SkipWithError("no corpus on this machine");
    return;
  }
  ColorBase* base = LoadColorBase(kBase.c_str(), 0);
  // The name only selects a file type; this function opens no file called that.
  FileType* type = base ? FindFileType(base, name, 0) : nullptr;
  if (!type || !type->scheme) {
    state.SkipWithError("no file type");
    if (base) FreeColorBase(base);
    return;
  }
  gLines = Split(text);
  int count = static_cast<int>(gLines.size());
  for (auto _ : state) {
    // A new context for each pass keeps parse state from carrying over, so its creation and
    // release are timed too. Loading the base and splitting the text stay outside the loop.
    ParseContext* context = CreateParseContext();
    CreateRegionList(context, count);
    SetLineSource(context, GetLine, nullptr);
    SetContextFileType(context, type, type, type->scheme);
    benchmark::DoNotOptimize(ParseLines(context, 0, count));
    FinishRegions(context);
    FreeParseContext(context);
  }
  // Counts the raw text, including the line breaks and carriage returns that Split removes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["lines"] = count;
  FreeColorBase(base);
}

void ColourCHeaders(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the disk is read once.
  static const std::string text = Corpus({"/usr/include"}, ".h");
  ColourCorpus(state, text, "corpus.h");
}
BENCHMARK(ColourCHeaders)->Unit(benchmark::kMillisecond);

void ColourPythonModules(benchmark::State& state) {
  // Without a matching directory the roots and the text are empty, and ColourCorpus skips the
  // benchmark.
  static const std::string text = Corpus(PythonRoots(), ".py");
  ColourCorpus(state, text, "corpus.py");
}
BENCHMARK(ColourPythonModules)->Unit(benchmark::kMillisecond);

}  // namespace
