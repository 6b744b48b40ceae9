// view.cpp: the key table and the drawing of tintshow (see view.h). Nothing
// here knows what the target is: the console, a terminal, or a test grid.
#include "tools/tintshow/view.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"

namespace tintshow {

using platform::kVkDown;
using platform::kVkEnd;
using platform::kVkEscape;
using platform::kVkHome;
using platform::kVkPageDown;
using platform::kVkPageUp;
using platform::kVkUp;

const ColorRegion* LineSpans(const RegionList* regions, int line) {
  if (regions == nullptr) return nullptr;
  // Record 0 is the header; record k holds line firstLine + k - 1.
  int record = line - regions[0].firstLine + 1;
  if (record < 1 || record > regions[0].count) return nullptr;
  return regions[record].firstSpan;
}

int ScrollTop(int key, int top, int height, int count, bool* leave) {
  *leave = false;
  switch (key) {
    case kVkPageUp:
      return std::max(top - height, 0);
    case kVkPageDown:
      return std::max(std::min(top + height, count - height), 0);
    case kVkEnd:
      return std::max(count - height, 0);
    case kVkHome:
      return 0;
    case kVkUp:
      return top > 0 ? top - 1 : top;
    case kVkDown:
      return top + height < count ? top + 1 : top;
    case kVkEscape:
      *leave = true;
      return top;
    default:
      return top;
  }
}

void DrawScreen(CellTarget* target, const ShownText& text, int top, int width, int height) {
  for (int row = 0; row < height; ++row) {
    target->FillAttribute(text.color, width, 0, row);
    target->FillCharacter(' ', width, 0, row);
    int line = top + row;
    if (line < 0 || line >= text.lineCount) continue;
    for (const ColorRegion* span = LineSpans(text.regions, line); span != nullptr;
         span = span->next) {
      // The run stops at the row's end: the console would carry it on into
      // the next row.
      int start = std::max(span->start, 0);
      int end = std::min(span->end, width);
      if (end > start) {
        target->FillAttribute(static_cast<unsigned char>(span->color), end - start, start, row);
      }
    }
    int length = 0;
    const char* chars = text.lines(line, &length);
    if (chars != nullptr && length > 0) {
      target->WriteText(chars, std::min(width, length), 0, row);
    }
  }
}

void AppendAnsiLine(std::string* out, const ShownText& text, int line) {
  int length = 0;
  const char* chars = text.lines(line, &length);
  if (chars == nullptr || length <= 0) {
    out->push_back('\n');
    return;
  }
  std::vector<unsigned char> cells(static_cast<size_t>(length), text.color);
  for (const ColorRegion* span = LineSpans(text.regions, line); span != nullptr;
       span = span->next) {
    int start = std::max(span->start, 0);
    int end = std::min(span->end, length);
    for (int i = start; i < end; ++i) cells[static_cast<size_t>(i)] = static_cast<unsigned char>(span->color);
  }
  for (int i = 0; i < length; ++i) {
    if (i == 0 || cells[static_cast<size_t>(i)] != cells[static_cast<size_t>(i) - 1]) {
      platform::AppendAnsiColor(out, cells[static_cast<size_t>(i)]);
    }
    platform::AppendCellGlyph(out, static_cast<unsigned char>(chars[i]));
  }
  out->append("\x1b[0m\n");
}

}  // namespace tintshow
