// syntax_spans.cpp: colours files with the shipped base through the library
// table, as tintweb does, and prints their spans for the syntax tools under
// scripts/ (the run-on scan and the comparison with Pygments).
//
// Reads file paths from standard input, one a line. For each file it prints
//   F<TAB>path<TAB>scheme<TAB>text colour<TAB>line count
// and then one line per text line:
//   carry<TAB>start,end,colour start,end,colour ...
// where carry is the colour the line begins in (the colour of the innermost
// block open at its start, or the text colour at the top level) and the
// spans are the flattened ones of the line, colours in hex. Lines are split
// at LF with a CR before it taken off, as the golden dumps split them. A file
// that cannot be read or has no file type prints "S<TAB>path<TAB>reason".
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "tintrel.h"

namespace {

std::vector<std::string> gLines;

const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gLines.size())) return nullptr;
  *length = static_cast<int>(gLines[line].size());
  return gLines[line].data();
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  text->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void SplitLines(const std::string& text) {
  gLines.assign(1, std::string());
  for (char c : text) {
    if (c == '\n') {
      if (!gLines.back().empty() && gLines.back().back() == '\r') gLines.back().pop_back();
      gLines.emplace_back();
    } else {
      gLines.back() += c;
    }
  }
  if (gLines.size() > 1 && gLines.back().empty()) gLines.pop_back();
}

void ColorFile(const TintrelTable& t, ColorBase* base, const std::string& path, std::string* out) {
  std::string text;
  if (!ReadWholeFile(path, &text)) {
    *out += "S\t" + path + "\tunreadable\n";
    return;
  }
  FileType* type = t.FindFileType(base, path.c_str(), 0);
  FileTypeInfo info{};
  if (!type || !t.GetFileTypeInfo(base, type, &info) || !info.scheme) {
    *out += "S\t" + path + "\tno file type\n";
    return;
  }
  SchemeInfo scheme{};
  t.GetSchemeInfo(base, info.scheme, &scheme);
  SplitLines(text);
  int count = static_cast<int>(gLines.size());
  ParseContext* context = t.CreateParseContext();
  RegionList* regions = t.CreateRegionList(context, count);
  t.SetLineSource(context, GetLine, nullptr);
  t.SetContextFileType(context, type, type, info.scheme);
  t.ParseLines(context, 0, count);
  // Before the spans are flattened, the first one of each line is the
  // background of the level the line begins in.
  std::vector<int> carry(count, info.color);
  for (int k = 0; k < count; ++k) {
    const ColorRegion* first = regions[k + 1].firstSpan;
    if (first && first->start == 0) carry[k] = first->color;
  }
  t.FinishRegions(context);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "\t%02X\t%d\n", info.color & 0xFF, count);
  *out += "F\t" + path + "\t" + scheme.name + buffer;
  for (int k = 0; k < count; ++k) {
    std::snprintf(buffer, sizeof buffer, "%02X\t", carry[k] & 0xFF);
    *out += buffer;
    for (const ColorRegion* span = regions[k + 1].firstSpan; span; span = span->next) {
      if (span->start >= span->end) continue;
      std::snprintf(buffer, sizeof buffer, "%d,%d,%02X ", span->start, span->end, span->color & 0xFF);
      *out += buffer;
    }
    *out += '\n';
  }
  t.FreeParseContext(context);
}

}  // namespace

int main() {
  std::string dir = platform::ExecutableDirectory();
  std::string error;
  platform::DynamicLibrary* library = platform::OpenDynamicLibrary((dir + platform::LibraryFileName()).c_str(), &error);
  if (!library) {
    std::fprintf(stderr, "syntax_spans: %s\n", error.c_str());
    return 1;
  }
  auto tintrel = reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(library, "GetTintrelProc"));
  TintrelTable table{};
  table.size = sizeof table;
  if (!tintrel || !tintrel(&table)) {
    std::fprintf(stderr, "syntax_spans: the library does not hand out its table\n");
    return 1;
  }
  std::string basePath = dir + "ColorSet.Hrc";
  ColorBase* base = table.LoadColorBase(basePath.c_str(), 7);
  if (!base) {
    std::fprintf(stderr, "syntax_spans: the base at %s does not load\n", basePath.c_str());
    return 1;
  }
  std::string path, out;
  while (std::getline(std::cin, path)) {
    if (path.empty()) continue;
    out.clear();
    ColorFile(table, base, path, &out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  table.FreeColorBase(base);
  platform::CloseDynamicLibrary(library);
  return 0;
}
