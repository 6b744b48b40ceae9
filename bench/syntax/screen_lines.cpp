// screen_lines.cpp: screens every scheme that a file type of a syntax base
// uses with generated hostile lines (a long run of each character, of each
// pair of characters, of each bracket kind, and unterminated strings and
// comments) and reports the lines that cost much more than a typical line of
// the same length.
//
//   screen_lines [--base FILE] [--samples DIR] [--scheme NAME] [--no-pairs] [--limit R]
//
// The typical cost of a line is that of as many bytes of the scheme's sample
// file (tests/syntax/samples), coloured whole. Every candidate is timed at 4096 bytes first; those above
// twice the typical line are timed again at 32767 bytes, where a line is
// reported when it costs more than R (default 20) times the typical line.
// The growth column is the cost at 32767 bytes over eight times the cost at
// 4096: about 1 for linear work, 8 for quadratic. Exit code 1 when some line
// is reported.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base.h"
#include "engine.h"

using namespace tintrel;

namespace {

std::string gLine;

const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line != 0) return nullptr;
  *length = static_cast<int>(gLine.size());
  return gLine.data();
}

// Seconds to colour gLine with the file type (the fastest of a few runs for
// short parses, so that noise does not rank the candidates).
double Cost(FileType* type) {
  double best = 1e30, total = 0;
  for (int run = 0; run < 5 && total < 0.05; ++run) {
    auto start = std::chrono::steady_clock::now();
    ParseContext* context = CreateParseContext();
    CreateRegionList(context, 1);
    SetLineSource(context, GetLine, nullptr);
    SetContextFileType(context, type, type, type->scheme);
    ParseLines(context, 0, 1);
    FinishRegions(context);
    FreeParseContext(context);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  return best;
}

std::string Repeat(const std::string& unit, size_t length) {
  std::string line;
  while (line.size() < length) line += unit;
  line.resize(length);
  return line;
}

struct Candidate {
  std::string label;  // how the line is made, printable
  std::string head;   // written once at the start
  std::string unit;   // repeated to the length
};

std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::vector<Candidate> Candidates(bool pairs) {
  std::vector<Candidate> all;
  std::vector<char> bytes = {'\t'};
  for (int c = 32; c < 127; ++c) bytes.push_back(static_cast<char>(c));
  for (char c : bytes) all.push_back({"run " + Printable(std::string(1, c)), "", std::string(1, c)});
  if (pairs) {
    for (char a : bytes) {
      for (char b : bytes) {
        if (a != b) all.push_back({"pair " + Printable(std::string{a, b}), "", std::string{a, b}});
      }
    }
  }
  // Bracket kinds, open and nested, with words between.
  for (const char* unit : {"(a", "[a", "{a", "<a", "(a,", "[a]", "{a:", "<a ", "([{<", "a(b[c{d<e",
                           "((", "[[", "{{", "<<", "[](", "![](", "[x][", "<a>", "</"}) {
    all.push_back({std::string("brackets ") + unit, "", unit});
  }
  // Unterminated strings and comments: an opener once, then a body that
  // never closes it.
  const char* openers[] = {"\"", "'", "`", "/*", "//", "<!--", "#", "--", "(*", "{", "\"\"\"",
                           "'''", "<?", "<%", "[[", "--[[", "${", "$(", "@\"", "r#\"", "%{",
                           "<<EOF", "=begin", "{-", ";", "%", "REM ", "#'", "# ", "```", "~~~",
                           "<![CDATA[", "<script>", "<style>", "q{", "m/", "s/", "/"};
  const char* bodies[] = {"a", "a ", " ", "\\", "\\\"", "\\'", "'", "\"", "1", "a$", "${", "*", "-", "#"};
  for (const char* opener : openers) {
    for (const char* body : bodies) {
      all.push_back({std::string("open ") + opener + " body " + body, opener, body});
    }
  }
  // Lines found hostile before: a long directive of quotes, identifiers with
  // dollars, a run of link openers.
  all.push_back({"#'''", "#", "'"});
  all.push_back({"a$", "", "a$"});
  return all;
}

// A line of ordinary code: names, calls, numbers, operators and closed
// strings, nothing that opens a comment. Used for schemes without a sample.
const char kTypical[] = "value = call(first, 2) + other[3]; name.field = 'x' + \"y\";\t";

// The typical text of each scheme: the golden sample of its language (the
// first file of the samples directory whose name selects the scheme), as
// its lines.
std::map<Scheme*, std::vector<std::string>> Samples(ColorBase* base, const std::string& directory) {
  std::map<Scheme*, std::vector<std::string>> samples;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string name = file.filename().string();
    FileType* type = FindFileType(base, name.c_str(), 0);
    if (!type || !type->scheme || samples.count(type->scheme)) continue;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines(1);
    for (char c; in.get(c);) {
      if (c == '\n') lines.emplace_back();
      else if (c != '\r') lines.back() += c;
    }
    samples[type->scheme] = lines;
  }
  return samples;
}

std::vector<std::string>* gLines = nullptr;

const char* TINTREL_CALL GetSampleLine(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gLines->size())) return nullptr;
  *length = static_cast<int>((*gLines)[line].size());
  return (*gLines)[line].data();
}

// Seconds per byte of colouring the sample whole (the fastest of a few runs).
double CostPerByte(FileType* type, std::vector<std::string>& lines) {
  gLines = &lines;
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 1;
  double best = 1e30;
  for (int run = 0; run < 20; ++run) {
    auto start = std::chrono::steady_clock::now();
    ParseContext* context = CreateParseContext();
    CreateRegionList(context, static_cast<int>(lines.size()));
    SetLineSource(context, GetSampleLine, nullptr);
    SetContextFileType(context, type, type, type->scheme);
    ParseLines(context, 0, static_cast<int>(lines.size()));
    FinishRegions(context);
    FreeParseContext(context);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string basePath = std::string(TINTREL_BIN_DIR) + "/ColorSet.Hrc";
  std::string sampleDir = TINTREL_SAMPLE_DIR;
  std::string only;
  bool pairs = true;
  double limit = 20;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--base") && i + 1 < argc) basePath = argv[++i];
    else if (!std::strcmp(argv[i], "--scheme") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--no-pairs")) pairs = false;
    else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) sampleDir = argv[++i];
    else {
      std::fprintf(stderr, "usage: screen_lines [--base FILE] [--samples DIR] [--scheme NAME] [--no-pairs] [--limit R]\n");
      return 2;
    }
  }
  ColorBase* base = LoadColorBase(basePath.c_str(), 7);
  if (!base) {
    std::fprintf(stderr, "screen_lines: cannot load %s\n", basePath.c_str());
    return 2;
  }
  const std::vector<Candidate> candidates = Candidates(pairs);
  std::map<Scheme*, std::vector<std::string>> samples = Samples(base, sampleDir);
  std::vector<Scheme*> seen;
  int reported = 0;
  std::printf("%-18s %10s %10s %8s %6s  %s\n", "scheme", "typical", "worst", "ratio", "growth",
              "worst line (32767 bytes)");
  for (FileType* type = base->fileTypes; type; type = type->next) {
    Scheme* scheme = type->scheme;
    if (!scheme || std::find(seen.begin(), seen.end(), scheme) != seen.end()) continue;
    seen.push_back(scheme);
    if (!only.empty() && only != scheme->name) continue;
    // The typical cost of n bytes: n bytes of the sample, or of the line of
    // ordinary code for a scheme without one.
    double typicalSmall, typicalLarge;
    auto sample = samples.find(scheme);
    if (sample != samples.end()) {
      double perByte = CostPerByte(type, sample->second);
      typicalSmall = perByte * 4096;
      typicalLarge = perByte * 32767;
    } else {
      gLine = Repeat(kTypical, 4096);
      typicalSmall = Cost(type);
      gLine = Repeat(kTypical, 32767);
      typicalLarge = Cost(type);
    }
    double worst = 0, worstGrowth = 0;
    std::string worstLabel;
    for (const Candidate& c : candidates) {
      gLine = c.head + Repeat(c.unit, 4096 - c.head.size());
      double small = Cost(type);
      if (small < 2 * typicalSmall) continue;
      gLine = c.head + Repeat(c.unit, 32767 - c.head.size());
      double large = Cost(type);
      double ratio = large / typicalLarge;
      // Eight times the length: 1 for linear work, 8 for quadratic.
      double growth = large / small / 8;
      if (ratio > worst) {
        worst = ratio;
        worstGrowth = growth;
        worstLabel = c.label;
      }
      if (ratio > limit) {
        std::printf("  %s: %s costs %.1f times a typical line (growth %.1f)\n", scheme->name, c.label.c_str(),
                    ratio, growth);
        ++reported;
      }
    }
    std::printf("%-18s %8.2fms %8.2fms %8.1f %6.1f  %s\n", scheme->name, typicalLarge * 1e3,
                worst * typicalLarge * 1e3, worst, worstGrowth, worstLabel.c_str());
    std::fflush(stdout);
  }
  FreeColorBase(base);
  return reported ? 1 : 0;
}
