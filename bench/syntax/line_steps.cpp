// line_steps.cpp: how many matcher steps the lines of real files take with a
// syntax base, against the engine's per-line budget (kLineStepBudget). Each
// file is coloured whole with the file type its name selects; the steps
// taken between the first fetches of two lines are the first line's.
//
//   line_steps [--base FILE] FILE...
//
// Prints the files, lines and bytes read, the most steps any line took (with
// its file and line number) and that as a share of the budget.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base.h"
#include "context.h"
#include "engine.h"

using namespace tintrel;

namespace {

std::vector<std::string> gLines;
ParseContext* gContext = nullptr;
int gLast = -1;            // the highest line fetched so far
uint64_t gStepsAtLast = 0; // the context's steps when it was first fetched
uint64_t gMost = 0;        // the most steps of a line so far
int gMostLine = -1;

void CloseLine() {
  if (gLast < 0) return;
  uint64_t steps = GetParseSteps(gContext) - gStepsAtLast;
  if (steps > gMost) {
    gMost = steps;
    gMostLine = gLast;
  }
}

const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gLines.size())) return nullptr;
  if (line > gLast) {
    CloseLine();
    gLast = line;
    gStepsAtLast = GetParseSteps(gContext);
  }
  *length = static_cast<int>(gLines[line].size());
  return gLines[line].data();
}

}  // namespace

int main(int argc, char** argv) {
  std::string basePath = std::string(TINTREL_BIN_DIR) + "/ColorSet.Hrc";
  int first = 1;
  if (argc > 2 && !std::strcmp(argv[1], "--base")) {
    basePath = argv[2];
    first = 3;
  }
  ColorBase* base = LoadColorBase(basePath.c_str(), 7);
  if (!base) {
    std::fprintf(stderr, "line_steps: cannot load %s\n", basePath.c_str());
    return 2;
  }
  uint64_t most = 0, lines = 0, bytes = 0;
  int files = 0;
  std::string mostWhere;
  for (int i = first; i < argc; ++i) {
    FileType* type = FindFileType(base, argv[i], 0);
    if (!type || !type->scheme) continue;
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) continue;
    gLines.assign(1, std::string());
    for (char c; in.get(c);) {
      if (c == '\n') gLines.emplace_back();
      else if (c != '\r') gLines.back() += c;
      ++bytes;
    }
    ++files;
    lines += gLines.size();
    gContext = CreateParseContext();
    CreateRegionList(gContext, static_cast<int>(gLines.size()));
    SetLineSource(gContext, GetLine, nullptr);
    SetContextFileType(gContext, type, type, type->scheme);
    gLast = -1;
    gMost = 0;
    ParseLines(gContext, 0, static_cast<int>(gLines.size()));
    CloseLine();
    if (gMost > most) {
      most = gMost;
      mostWhere = std::string(argv[i]) + ":" + std::to_string(gMostLine + 1);
    }
    FreeParseContext(gContext);
  }
  std::printf("%d files, %llu lines, %llu bytes\n", files, static_cast<unsigned long long>(lines),
              static_cast<unsigned long long>(bytes));
  std::printf("most steps on one line: %llu (%s), %.4f%% of the budget of %lld\n",
              static_cast<unsigned long long>(most), mostWhere.c_str(),
              100.0 * static_cast<double>(most) / static_cast<double>(kLineStepBudget),
              static_cast<long long>(kLineStepBudget));
  FreeColorBase(base);
  return 0;
}
