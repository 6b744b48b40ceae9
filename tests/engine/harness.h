// harness.h: a small test bench for the engine: a syntax base loaded from an
// HRC text, a context over an in-memory text, and readers of the spans.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base.h"
#include "blocks.h"
#include "context.h"
#include "dispatch.h"
#include "engine.h"
#include "filters.h"
#include "keywords.h"

namespace tintrel {

namespace enginetest {

struct Span {
  int start;
  int end;
  int color;
  bool operator==(const Span& other) const {
    return start == other.start && end == other.end && color == other.color;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Span& span) {
  char color[8];
  std::snprintf(color, sizeof color, "%02X", span.color);
  return out << "[" << span.start << "," << span.end << ")#" << color;
}

// The text lives in a global, since the line callback has no user argument.
// Every line is handed out from its own heap copy.
struct Text {
  std::vector<std::string> lines;
  int requests = 0;     // calls of the line source
  int highest = -1;     // the highest line asked for
  void (*onRequest)(int line) = nullptr;  // called before a line is handed out
};
inline Text* gText = nullptr;

inline const char* TINTREL_CALL LineSource(int line, int* length) {
  Text* text = gText;
  text->requests++;
  if (line > text->highest) text->highest = line;
  if (text->onRequest) text->onRequest(line);
  if (line < 0 || line >= static_cast<int>(text->lines.size())) return nullptr;
  *length = static_cast<int>(text->lines[line].size());
  return text->lines[line].data();
}

// Default colour of the base: foreground 11 on background 1.
constexpr int kBase = 0x1B;

// A base from hrc (the body of a Tintrel element), a context that starts in
// the scheme named "main" with the default file type, and a region list.
class Bench {
 public:
  explicit Bench(const std::string& body, std::vector<std::string> lines = {}, int regionLines = 64) {
    std::string hrc = "<Tintrel>\n" + body + "\n</Tintrel>\n";
    base = LoadColorBaseFromMemory(hrc.data(), static_cast<int>(hrc.size()), kBase);
    context = CreateParseContext();
    text.lines = std::move(lines);
    gText = &text;
    if (!base || !context) return;
    scheme = FindScheme(base, "main");
    fileType = GetFirstFileType(base);
    SetLineSource(context, LineSource, nullptr);
    SetContextFileType(context, fileType, fileType, scheme);
    CreateRegionList(context, regionLines);
  }
  ~Bench() {
    if (context) FreeParseContext(context);
    if (base) FreeColorBase(base);
    gText = nullptr;
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  bool Ready() const { return base && context && scheme; }

  // The spans of a line in list order, read as a client reads them.
  std::vector<Span> Spans(int line) const {
    std::vector<Span> spans;
    RegionList* list = context->regions;
    int k = line - list[0].firstLine;
    if (k < 0 || k >= list[0].count) return spans;
    for (ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
      spans.push_back({span->start, span->end, span->color});
    }
    return spans;
  }

  // The colour of every column of a line, painting the spans in list order;
  // -1 for an unpainted column.
  std::vector<int> Picture(int line, int width) const {
    std::vector<int> colors(width, -1);
    for (const Span& span : Spans(line)) {
      for (int c = span.start; c < span.end && c < width; c++) {
        if (c >= 0) colors[c] = span.color;
      }
    }
    return colors;
  }

  ColorBase* base = nullptr;
  ParseContext* context = nullptr;
  Scheme* scheme = nullptr;
  FileType* fileType = nullptr;
  Text text;
};

// The same picture as a string, one character per column: the colour's
// foreground as a hex digit, "." where nothing is painted. Lines compare at
// a glance in test failures.
inline std::string Foregrounds(const std::vector<int>& colors) {
  std::string out;
  for (int c : colors) out += c < 0 ? '.' : "0123456789ABCDEF"[c & 15];
  return out;
}

}  // namespace enginetest

}  // namespace tintrel
