// page.h: the HTML page of a coloured text. Entry points: ColorToRgb,
// EscapeMarkup, WritePage; PageOutput collects the page in a large buffer.
#pragma once

#include <cstdio>
#include <string>

#include "tools/common/toolcommon.h"

namespace tintweb {

// Console colour c (its low 4 bits) as 0xRRGGBB: level 0xff for bright
// colours, 0x80 for the others; bright black (8) is 0x404040.
unsigned ColorToRgb(int c);

// Writes everything it is given to a stream in large pieces. The first
// failed write is remembered; later writes are dropped.
class PageOutput {
 public:
  explicit PageOutput(std::FILE* stream);
  void Append(const char* bytes, std::size_t size);
  void Append(const char* text) { Append(text, std::char_traits<char>::length(text)); }
  // Writes what is buffered and flushes the stream; false when any write failed.
  bool Finish(std::string* error);

 private:
  void Drain();
  std::FILE* stream_;   // where the page goes
  std::string buffer_;  // bytes not yet written
  int errno_ = 0;       // errno of the first failed write, or 0
};

// Appends length characters of text with "<", ">" and "&" as entities,
// stopping at a first zero byte.
void EscapeMarkup(const char* text, int length, PageOutput* out);

// Writes the whole page of a text whose lines have been coloured and
// finished (each line's spans sorted and disjoint).
void WritePage(const toolcommon::ToolState& state, PageOutput* out);

}  // namespace tintweb
