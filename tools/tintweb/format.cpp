// format.cpp: the line-by-line writer (see format.h).
#include "tools/tintweb/format.h"

namespace tintweb {

void LineWriter::Lines(int first, int count) {
  std::string text;
  for (int line = first; line < first + count; ++line) {
    if (!options_.lines.Shows(line)) continue;
    const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(line)];
    // Record k of the region list (k >= 1) holds line first + k - 1.
    const ColorRegion* spans = state_.regions ? state_.regions[line - first + 1].firstSpan : nullptr;
    Line(&text, state_.textData + entry.offset, entry.length, spans, line);
    if (text.size() >= 1 << 16) {
      out_->Append(text.data(), text.size());
      text.clear();
    }
  }
  out_->Append(text.data(), text.size());
}

}  // namespace tintweb
