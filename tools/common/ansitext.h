// ansitext.h: a text's lines as ANSI-coloured text for a terminal or a pager
// ("tintshow FILE | less -R", tintweb's ANSI format). The file's bytes go out
// as they are (tabs stay tabs, UTF-8 stays UTF-8), except control bytes:
// no byte of a file ever reaches a terminal as part of a control sequence.
// Entry points: AppendVisibleBytes, AppendAnsiLine.
#pragma once

#include <cstddef>
#include <string>

#include "tintrel.h"

namespace toolcommon {

// Appends text[0, length) with every control byte made visible:
// C0 controls other than tab and DEL in caret notation (ESC is "^[", BEL
// "^G", CR "^M", NUL "^@", DEL "^?"), and the C1 controls written in UTF-8
// (U+0080 to U+009F, which some terminals obey like ESC sequences) as
// "<U+009B>". Every other byte, tab included, is copied. Answers the number
// of bytes of text that were shown in a visible form (0 for clean text).
std::size_t AppendVisibleBytes(std::string* out, const char* text, std::size_t length);

// True when AppendVisibleBytes would write the byte at text[i] (of a text of
// length bytes) in a visible form, and then *taken is the number of bytes
// of text that form stands for (1, or 2 for a C1 control in UTF-8).
bool IsControlAt(const char* text, std::size_t length, std::size_t i, std::size_t* taken);

// Appends line text[0, length) in colour: each byte takes the colour of the
// last span of spans (a chain in list order, which may overlap and be
// unsorted, as the engine leaves them) that covers it, else plainColor. An
// SGR sequence is written wherever the colour changes, control bytes are
// written as AppendVisibleBytes does, in plainColor, and the line ends with
// a reset and a line feed. An empty line is a line feed alone.
void AppendAnsiLine(std::string* out, const char* text, int length, const ColorRegion* spans,
                    unsigned char plainColor);

}  // namespace toolcommon
