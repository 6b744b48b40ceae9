// lines.cpp: the line table of a text and the line source both tools hand
// to the engine. Entry points: SplitLines, SetLineTable, GetLine.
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

// The table GetLine serves; the engine's callback carries no context.
const LineEntry* servedLines = nullptr;
int servedCount = 0;

}  // namespace

std::vector<LineEntry> SplitLines(const char* text, std::size_t size) {
  // First pass: count the breaks, so the table is allocated once.
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < size;) {
    if (IsBreak(text[i])) {
      i += BreakLength(text, size, i);
      ++breaks;
    } else {
      ++i;
    }
  }
  std::vector<LineEntry> lines;
  lines.reserve(breaks + 1);
  // Second pass: each break ends the current line; the next starts after it.
  std::size_t start = 0;
  for (std::size_t i = 0; i < size;) {
    if (IsBreak(text[i])) {
      lines.push_back(LineEntry{static_cast<int>(i - start), text + start});
      i += BreakLength(text, size, i);
      start = i;
    } else {
      ++i;
    }
  }
  lines.push_back(LineEntry{static_cast<int>(size - start), text + start});
  return lines;
}

void SetLineTable(const LineEntry* lines, int count) {
  servedLines = lines;
  servedCount = count;
}

const char* TINTREL_CALL GetLine(int n, int* length) {
  if (n < 0 || n >= servedCount) return nullptr;
  if (length) *length = servedLines[n].length;
  return servedLines[n].start;
}

}  // namespace toolcommon
