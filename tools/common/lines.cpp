// lines.cpp: the line table of a text and the line source both tools hand
// to the engine. Entry points: SplitLines, SetLineTable, GetLine,
// LooksBinary.
#include <cstring>

#include "tools/common/bytescan.h"
#include "tools/common/toolcommon.h"

namespace toolcommon {

namespace {

// Most bytes are above CR, so one comparison rejects them.
bool IsBreak(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u <= '\r' && (u == '\r' || u == '\n');
}

// Length of the line break at text[i] (which is a break character): two
// when the next byte exists and is the other break character (CR LF, LF CR),
// else one. Two equal break characters are two breaks, so the blank lines of
// LF-only and CR-only texts are kept.
std::size_t BreakLength(const char* text, std::size_t size, std::size_t i) {
  return i + 1 < size && IsBreak(text[i + 1]) && text[i + 1] != text[i] ? 2 : 1;
}

// The table GetLine serves; the engine's callback carries no context, and
// the engine calls it on the thread that asked for the parse.
thread_local const char* servedText = nullptr;
thread_local const LineEntry* servedLines = nullptr;
thread_local int servedCount = 0;

}  // namespace

std::vector<LineEntry> SplitLines(const char* text, std::size_t size) {
  // One pass: each break ends the current line; the next starts after it.
  // The breaks are found 16 or 8 bytes at a time (FindFirst).
  // The table grows as it goes (a line of the text is many times its
  // entry, so the copies of growing cost less than a pass to count).
  const char* end = text + size;
  std::vector<LineEntry> lines;
  lines.reserve(size / 64 + 1);
  const char* start = text;
  for (const char* p = FindFirst<BreakBytes>(text, end); p < end; p = FindFirst<BreakBytes>(p, end)) {
    lines.push_back(LineEntry{static_cast<int>(p - start), static_cast<int>(start - text)});
    p += BreakLength(text, size, static_cast<std::size_t>(p - text));
    start = p;
  }
  lines.push_back(LineEntry{static_cast<int>(end - start), static_cast<int>(start - text)});
  return lines;
}

void SetLineTable(const char* text, const LineEntry* lines, int count) {
  servedText = text;
  SetLineTable(lines, count);
}

void SetLineTable(const LineEntry* lines, int count) {
  servedLines = lines;
  servedCount = count;
}

const char* TINTREL_CALL GetLine(int n, int* length) {
  if (n < 0 || n >= servedCount) return nullptr;
  if (length) *length = servedLines[n].length;
  return servedText + servedLines[n].offset;
}

bool LooksBinary(const char* text, std::size_t size) {
  return std::memchr(text, 0, size < kBinaryProbe ? size : kBinaryProbe) != nullptr;
}

}  // namespace toolcommon
