// stub_library.cpp: a stand-in Tintrel library for the tintweb suite. It
// exports GetTintrelProc with the table entries tintweb calls, and colours a
// text with exactly the spans its "base" file lists, so that pages can be
// checked byte for byte whatever the real engine does.
//
// Base file, one directive per line:
//   stubbase                first line, or the base does not load
//   color 1f                the file type's colour (hex)
//   suffix .stub            FindFileType matches names ending in it
//   span LINE START END C   a span of line LINE, colour C (hex); END -1 is
//                           the line's length as the line source gave it
// ParseLines (and ParseRange, over its window) asks the line source for
// every line and records the spans in reverse order; FinishRegions puts each line's chain in start order (the
// listed spans never overlap), so a page written without finishing shows.
// GetTintrelProc answers 0 when TINTWEB_STUB_REFUSE is set to 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tintrel.h"

namespace {

struct StubSpan {
  int line, start, end, color;
};

struct StubBase {
  int color = 0x07;
  std::string suffix;
  std::vector<StubSpan> spans;
};

struct StubContext {
  StubBase* base = nullptr;
  GetLineProc lines = nullptr;
  RegionList* regions = nullptr;  // count + 1 records
  int count = 0;
  std::vector<ColorRegion*> owned;
};

StubBase* AsBase(ColorBase* b) { return reinterpret_cast<StubBase*>(b); }
StubContext* AsContext(ParseContext* c) { return reinterpret_cast<StubContext*>(c); }

ColorBase* TINTREL_CALL StubLoadColorBase(const char* path, int) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  auto* base = new StubBase;
  char line[256];
  bool signed_ = false;
  while (std::fgets(line, sizeof line, file)) {
    char word[64] = {}, text[128] = {};
    StubSpan s{};
    if (!signed_) {
      signed_ = std::strncmp(line, "stubbase", 8) == 0;
      if (!signed_) break;
    } else if (std::sscanf(line, "color %x", &base->color) == 1) {
    } else if (std::sscanf(line, "suffix %127s", text) == 1) {
      base->suffix = text;
    } else if (std::sscanf(line, "span %d %d %d %x", &s.line, &s.start, &s.end, &s.color) == 4) {
      base->spans.push_back(s);
    } else if (std::sscanf(line, "%63s", word) == 1) {
      signed_ = false;  // an unknown directive spoils the base
      break;
    }
  }
  std::fclose(file);
  if (!signed_) {
    delete base;
    return nullptr;
  }
  return reinterpret_cast<ColorBase*>(base);
}

int TINTREL_CALL StubFreeColorBase(ColorBase* base) {
  if (!base) return 0;
  delete AsBase(base);
  return 1;
}

FileType* TINTREL_CALL StubFindFileType(ColorBase* base, const char* name, int n) {
  StubBase* b = AsBase(base);
  std::size_t length = std::strlen(name);
  if (!b || n != 0 || b->suffix.empty() || length < b->suffix.size() ||
      std::strcmp(name + length - b->suffix.size(), b->suffix.c_str()) != 0)
    return nullptr;
  return reinterpret_cast<FileType*>(b);
}

int TINTREL_CALL StubGetFileTypeInfo(ColorBase* base, FileType* type, FileTypeInfo* info) {
  if (!base || !type || !info) return 0;
  info->color = AsBase(base)->color;
  info->rowColor = -1;
  info->columnColor = -1;
  info->useHt = 0;
  info->scheme = reinterpret_cast<Scheme*>(base);
  return 1;
}

ParseContext* TINTREL_CALL StubCreateParseContext() {
  return reinterpret_cast<ParseContext*>(new StubContext);
}

int TINTREL_CALL StubFreeParseContext(ParseContext* context) {
  StubContext* c = AsContext(context);
  if (!c) return 0;
  for (ColorRegion* r : c->owned) delete r;
  delete[] c->regions;
  delete c;
  return 1;
}

RegionList* TINTREL_CALL StubCreateRegionList(ParseContext* context, int count) {
  StubContext* c = AsContext(context);
  if (!c || count < 0) return nullptr;
  delete[] c->regions;  // its spans stay in owned until the context goes
  c->regions = new RegionList[static_cast<std::size_t>(count) + 1]();
  c->regions[0].count = count;
  c->count = count;
  return c->regions;
}

int TINTREL_CALL StubSetLineSource(ParseContext* context, GetLineProc lines, SwitchSchemeProc) {
  if (!context) return 0;
  AsContext(context)->lines = lines;
  return 1;
}

int TINTREL_CALL StubSetContextFileType(ParseContext* context, FileType* type, FileType*, Scheme*) {
  if (!context) return 0;
  AsContext(context)->base = reinterpret_cast<StubBase*>(type);
  return 1;
}

// Asks for lines first to end - 1 and records the spans of those in the
// window [windowFirst, windowFirst + count of the list), which record 1
// stands for.
int ColourLines(StubContext* c, int first, int end, int windowFirst) {
  c->regions[0].firstLine = windowFirst;
  int line = first;
  for (; line < end; ++line) {
    int length = -1;
    if (!c->lines(line, &length)) break;
    if (line < windowFirst || line >= windowFirst + c->count) continue;
    // Prepend, so the chain comes out in reverse until finished.
    for (const StubSpan& s : c->base->spans) {
      if (s.line != line) continue;
      auto* r = new ColorRegion{s.color, s.start, s.end < 0 ? length : s.end, nullptr, 0};
      c->owned.push_back(r);
      RegionList& record = c->regions[line - windowFirst + 1];
      r->next = record.firstSpan;
      record.firstSpan = r;
      if (!record.lastSpan) record.lastSpan = r;
    }
  }
  return line;
}

int TINTREL_CALL StubParseLines(ParseContext* context, int first, int count) {
  StubContext* c = AsContext(context);
  if (!c || !c->lines || !c->base || !c->regions) return 0;
  return ColourLines(c, first, first + count, first);
}

// The stub has no blocks, so a range starts anywhere as a whole parse would.
int TINTREL_CALL StubParseRange(ParseContext* context, int from, int windowFirst, int windowCount,
                                int parseCount) {
  StubContext* c = AsContext(context);
  if (!c || !c->lines || !c->base || !c->regions) return 0;
  int end = std::min(from + parseCount, windowFirst + windowCount);
  ColourLines(c, windowFirst, end, windowFirst);
  return from + parseCount;
}

int TINTREL_CALL StubFinishRegions(ParseContext* context) {
  StubContext* c = AsContext(context);
  if (!c || !c->regions) return 0;
  for (int k = 1; k <= c->count; ++k) {
    std::vector<ColorRegion*> chain;
    for (ColorRegion* r = c->regions[k].firstSpan; r; r = r->next) chain.push_back(r);
    if (chain.empty()) continue;
    std::stable_sort(chain.begin(), chain.end(),
                     [](ColorRegion* a, ColorRegion* b) { return a->start < b->start; });
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->next = chain[i + 1];
    chain.back()->next = nullptr;
    c->regions[k].firstSpan = chain.front();
    c->regions[k].lastSpan = chain.back();
  }
  return 1;
}

}  // namespace

extern "C" TINTREL_EXPORT int TINTREL_CALL GetTintrelProc(void* table) {
  if (!table) return 0;
  const char* refuse = std::getenv("TINTWEB_STUB_REFUSE");
  if (refuse && std::strcmp(refuse, "1") == 0) return 0;
  TintrelTable ours{};
  ours.LoadColorBase = StubLoadColorBase;
  ours.FreeColorBase = StubFreeColorBase;
  ours.FindFileType = StubFindFileType;
  ours.GetFileTypeInfo = StubGetFileTypeInfo;
  ours.CreateParseContext = StubCreateParseContext;
  ours.FreeParseContext = StubFreeParseContext;
  ours.SetLineSource = StubSetLineSource;
  ours.SetContextFileType = StubSetContextFileType;
  ours.CreateRegionList = StubCreateRegionList;
  ours.FinishRegions = StubFinishRegions;
  ours.ParseLines = StubParseLines;
  ours.ParseRange = StubParseRange;
  int want = 0;
  std::memcpy(&want, table, sizeof want);
  std::size_t bytes = std::min<std::size_t>(want < 0 ? 0 : static_cast<std::size_t>(want), sizeof ours);
  if (bytes > sizeof(int))
    std::memcpy(static_cast<char*>(table) + sizeof(int), reinterpret_cast<char*>(&ours) + sizeof(int),
                bytes - sizeof(int));
  return 1;
}
