// format.h: what every format writer is told (TextOptions), the pieces of
// one coloured line as the text formats walk it (ForEachRun, with the
// colour runs of FillColor and RunEnd), and the writer of the formats made
// line by line (LineWriter).
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tintrel.h"
#include "tools/common/bytescan.h"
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

// The end of the run of bytes of colors[i]'s colour that starts at i:
// eight at a time where the bytes are in memory in the order of the word.
inline std::size_t RunEnd(const unsigned char* colors, std::size_t i, std::size_t size) {
  const unsigned char color = colors[i];
  std::size_t j = i + 1;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t same = toolcommon::bytes8::kOnes * color;
    for (; size - j >= 8; j += 8) {
      std::uint64_t word;
      std::memcpy(&word, colors + j, 8);
      if (std::uint64_t other = word ^ same) return j + static_cast<std::size_t>(std::countr_zero(other) / 8);
    }
  }
  while (j < size && colors[j] == color) ++j;
  return j;
}

// Gives colors[start, end) colour c, with stores of eight, four, two or
// one bytes that may overlap inside the range.
inline void FillColor(unsigned char* colors, std::size_t start, std::size_t end, unsigned char c) {
  const std::size_t size = end - start;
  unsigned char* at = colors + start;
  if (size >= 8) {
    const std::uint64_t word = toolcommon::bytes8::kOnes * c;
    for (std::size_t k = 0; k + 8 <= size; k += 8) std::memcpy(at + k, &word, 8);
    std::memcpy(at + size - 8, &word, 8);
  } else if (size >= 4) {
    const std::uint32_t word = 0x01010101u * c;
    std::memcpy(at, &word, 4);
    std::memcpy(at + size - 4, &word, 4);
  } else if (size >= 2) {
    at[0] = at[1] = at[size - 1] = c;
  } else if (size == 1) {
    at[0] = c;
  }
}

// Calls run(from, to, color) for the consecutive pieces of line text[0,
// length) that share a colour: each byte takes the colour of the last span
// of spans (in list order; overlapping or not) that covers it, else
// plainColor. scratch holds the byte colours between calls.
template <typename Run>
void ForEachRun(int length, const ColorRegion* spans, unsigned char plainColor, std::vector<unsigned char>* scratch,
                Run run) {
  if (length <= 0) return;
  std::vector<unsigned char>& colors = *scratch;
  const std::size_t size = static_cast<std::size_t>(length);
  colors.assign(size, plainColor);
  for (const ColorRegion* span = spans; span != nullptr; span = span->next) {
    int start = std::max(span->start, 0);
    int end = std::min(span->end, length);
    if (end > start)
      FillColor(colors.data(), static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                static_cast<unsigned char>(span->color));
  }
  for (std::size_t from = 0, to; from < size; from = to) {
    to = RunEnd(colors.data(), from, size);
    run(static_cast<int>(from), static_cast<int>(to), colors[from]);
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
    char text[kNumberRoom];
    return std::string(text, WriteNumber(line, text));
  }
  // The same written at to, which has room for kNumberRoom bytes; answers
  // the place after it.
  static constexpr int kNumberRoom = 32;
  char* WriteNumber(int line, char* to) const {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(line) + 1).ptr;
    int size = static_cast<int>(end - digits);
    int pad = std::min(std::max(0, width_ - size), kNumberRoom - size);
    std::memset(to, ' ', static_cast<std::size_t>(pad));
    std::memcpy(to + pad, digits, static_cast<std::size_t>(size));
    return to + pad + size;
  }

  const toolcommon::ToolState& state_;
  TextOptions options_;
  PageOutput* out_;
  int pageColor_;                      // the file type's colour
  int width_;                          // digits of a line number
  std::vector<unsigned char> colors_;  // scratch for ForEachRun
};

}  // namespace tintweb
