// format.h: what every format writer is told (TextOptions), the pieces of
// one coloured line as the text formats walk it (ForEachRun), and the
// writer of the formats made line by line (LineWriter).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tintrel.h"
#include "tools/common/toolcommon.h"
#include "tools/tintweb/page.h"
#include "tools/tintweb/select.h"
#include "tools/tintweb/theme.h"

namespace tintweb {

struct TextOptions {
  Theme theme;               // RGB and styles of the console colours
  bool themeGiven = false;   // -t was given (the ansi format keeps the terminal's colours without)
  std::string title;         // the document's title, as plain text
  bool lineNumbers = false;  // each line's number before it
  LineSelection lines;       // the lines written and the lines marked
  bool fragment = false;     // the code alone, for a page or document of one's own
};

// Calls run(from, to, color) for the consecutive pieces of line text[0,
// length) that share a colour: each byte takes the colour of the last span
// of spans (in list order; overlapping or not) that covers it, else
// plainColor. scratch holds the byte colours between calls.
template <typename Run>
void ForEachRun(int length, const ColorRegion* spans, unsigned char plainColor, std::vector<unsigned char>* scratch,
                Run run) {
  if (length <= 0) return;
  std::vector<unsigned char>& colors = *scratch;
  colors.assign(static_cast<std::size_t>(length), plainColor);
  for (const ColorRegion* span = spans; span != nullptr; span = span->next) {
    int start = std::max(span->start, 0);
    int end = std::min(span->end, length);
    if (end > start) std::fill(colors.begin() + start, colors.begin() + end, static_cast<unsigned char>(span->color));
  }
  int from = 0;
  for (int i = 1; i <= length; ++i) {
    if (i == length || colors[static_cast<std::size_t>(i)] != colors[static_cast<std::size_t>(from)]) {
      run(from, i, colors[static_cast<std::size_t>(from)]);
      from = i;
    }
  }
}

// Digits of the largest line number of a text of count lines (at least 4,
// so that short texts line up with long ones).
inline int NumberWidth(long long count) {
  int width = 1;
  for (long long n = count; n >= 10; n /= 10) ++width;
  return std::max(width, 4);
}

// A format written line by line: Lines hands each line that is shown to
// Line, and the output goes out in pieces of about 64 KB.
class LineWriter : public TextWriter {
 public:
  LineWriter(const toolcommon::ToolState& state, const TextOptions& options, PageOutput* out)
      : state_(state), options_(options), out_(out), pageColor_(state.info.color & 0xff),
        width_(NumberWidth(static_cast<long long>(state.lines.size()))) {}
  void Lines(int first, int count) override;

 protected:
  // Appends line number line (its length characters, its spans) to *out.
  virtual void Line(std::string* out, const char* chars, int length, const ColorRegion* spans, int line) = 0;
  // Line number line + 1, right-aligned to width_ columns.
  std::string Number(int line) const {
    std::string number = std::to_string(line + 1);
    return std::string(static_cast<std::size_t>(std::max<int>(0, width_ - static_cast<int>(number.size()))), ' ') +
           number;
  }

  const toolcommon::ToolState& state_;
  TextOptions options_;
  PageOutput* out_;
  int pageColor_;                      // the file type's colour
  int width_;                          // digits of a line number
  std::vector<unsigned char> colors_;  // scratch for ForEachRun
};

}  // namespace tintweb
