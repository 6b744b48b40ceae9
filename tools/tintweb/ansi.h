// ansi.h: the "ansi" format: the text with ANSI colour sequences, for a
// terminal or "less -R". Entry points: AnsiOptions, DefaultColorDepth,
// ColorWanted, NewAnsiWriter, AnsiSample.
#pragma once

#include <memory>
#include <string>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/format.h"
#include "tools/tintweb/page.h"

namespace tintweb {

struct AnsiOptions {
  int depth = 16;     // 16, 256 or 24 (bits)
  bool color = true;  // false: the text alone, control bytes still made visible
};

// The colour depth a terminal takes, from the values of COLORTERM and TERM
// (null when unset): 24 for COLORTERM truecolor or 24bit, 256 for a TERM
// that names 256 colours, else 16.
int DefaultColorDepth(const char* colorTerm, const char* term);

// Whether to colour for --color when ("auto", "always" or "never") and
// the value of NO_COLOR (null when unset): auto colours unless NO_COLOR is
// set and not empty.
bool ColorWanted(const std::string& when, const char* noColor);

// The ansi text, window by window (see TextWriter). Text in the page's own
// background gets no background: the terminal's own shows. Without a theme
// or at a depth of 16 the terminal's palette is used and the page's text
// colour is the terminal's default colour; without a theme white
// (keywords) is bold in that colour; with one, its styles, and at a depth
// of 256 or 24 its colours.
std::unique_ptr<TextWriter> NewAnsiWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                          const AnsiOptions& ansi, PageOutput* out);

// A sample line in the theme's colours on its background at a depth of 256
// or 24, for --list-themes: the text, a keyword, a string, a number and a
// comment.
std::string AnsiSample(const Theme& theme, int depth);

}  // namespace tintweb
