// markup_fuzz.cpp: loads a fuzzed HRC document as a base from memory, then
// colours a fixed text with every scheme and with the file types that the
// text's names select, through ParseLines and through ParseRange windows, and
// finishes the regions. Checks the region list's invariants and that
// FinishRegions keeps the picture of the painted spans.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/client.h"

using fuzzclient::Check;
using fuzzclient::Span;

namespace {

const char* const kText[] = {
    "#include <stdio.h> /* a comment",
    "   that goes on */ int main(int argc, char** argv) {",
    "  printf(\"%d\\n\", 0x2a + 'c'); // done",
    "<a href=\"x\">&amp;</a> [link](url) `code` $var @{x} %%",
    "",
    "\t\tend; begin if then else fi esac \"unterminated",
    "x = [1, 2.5e3, -7] # trailing",
};
constexpr int kLines = static_cast<int>(sizeof kText / sizeof kText[0]);

// The colour of each column when the spans are painted one over another;
// -1 where nothing is painted.
std::map<int, int> Picture(const std::vector<Span>& spans) {
  std::map<int, int> colors;
  for (const Span& s : spans)
    for (int c = s.start; c < s.end && c - s.start < 70000; ++c) colors[c] = s.color;
  return colors;
}

void ColourWith(ParseContext* context, FileType* fileType, Scheme* scheme) {
  const TintrelTable& t = fuzzclient::Library();
  t.SetContextFileType(context, fileType, fileType, scheme);

  // The whole text at once, then finished.
  Check(t.CreateRegionList(context, kLines) != nullptr, "CreateRegionList");
  t.ParseLines(context, 0, kLines);
  RegionList* list = t.CreateRegionList(context, kLines);
  Check(list != nullptr, "CreateRegionList again");
  t.ParseLines(context, 0, kLines);
  std::vector<std::vector<Span>> raw;
  for (int line = 0; line < kLines; ++line) raw.push_back(fuzzclient::LineSpans(list, line));
  Check(t.FinishRegions(context) == 1, "FinishRegions on a list answers 1");
  for (int line = 0; line < kLines; ++line) {
    std::vector<Span> finished = fuzzclient::LineSpans(list, line);
    fuzzclient::CheckFinished(finished);
    Check(Picture(finished) == Picture(raw[static_cast<std::size_t>(line)]),
          "FinishRegions keeps the painted picture");
  }
  Check(t.FinishRegions(context) == 1, "FinishRegions a second time");

  // Windows as an editor asks for them, scrolling down and back up.
  t.ClearBlockTree(context);
  list = t.CreateRegionList(context, 3);
  Check(list != nullptr, "CreateRegionList for a window");
  int previousTop = 0;
  for (int top : {0, 2, 4, 1, 5}) {
    int from = top < previousTop ? top : previousTop;
    t.ParseRange(context, from, top, 3, top + 3 - from);
    for (int line = top; line < top + 3; ++line) fuzzclient::LineSpans(list, line);
    t.FinishRegions(context);
    previousTop = top;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TintrelTable& t = fuzzclient::Library();
  ColorBase* base = t.LoadColorBaseFromMemory(reinterpret_cast<const char*>(data),
                                              static_cast<int>(size), 0x1B);
  if (!base) return 0;

  static std::vector<std::string> lines(kText, kText + kLines);
  fuzzclient::gLines = &lines;
  ParseContext* context = t.CreateParseContext();
  Check(context != nullptr, "CreateParseContext");
  t.SetLineSource(context, fuzzclient::LineSource, nullptr);

  // Every scheme with the default file type (bounded, so one input cannot
  // take all the time), then the file types a few names select.
  FileType* first = t.GetFirstFileType(base);
  int schemes = t.GetSchemeCount(base);
  for (int i = 0; i <= schemes && i < 24; ++i) {
    Scheme* scheme = t.GetScheme(base, i);
    Check(scheme != nullptr, "GetScheme for an index up to the count");
    SchemeInfo info;
    Check(t.GetSchemeInfo(base, scheme, &info) == 1, "GetSchemeInfo");
    ColourWith(context, first, scheme);
  }
  Check(t.GetScheme(base, schemes + 1) == nullptr, "GetScheme past the trailing record");
  for (const char* name : {"a.c", "x.txt", "Makefile", "", "a"}) {
    for (int n = 0; n < 4; ++n) {
      FileType* type = t.FindFileType(base, name, n);
      if (!type) break;
      FileTypeInfo info;
      Check(t.GetFileTypeInfo(base, type, &info) == 1, "GetFileTypeInfo");
      ColourWith(context, type, info.scheme);
    }
  }

  // Either order of freeing is allowed; free the base first half the time.
  if (size & 1) {
    t.FreeColorBase(base);
    t.FreeParseContext(context);
  } else {
    t.FreeParseContext(context);
    t.FreeColorBase(base);
  }
  fuzzclient::gLines = nullptr;
  return 0;
}
