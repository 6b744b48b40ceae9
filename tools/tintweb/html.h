// html.h: the "html" format: a page a browser and an HTML checker take as
// it is (doctype, character set, title, one pre closed properly, spans as
// classes of a small stylesheet or as inline styles). Entry points:
// IsValidUtf8, WriteHtml.
#pragma once

#include <memory>
#include <string>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/page.h"
#include "tools/tintweb/theme.h"

namespace tintweb {

struct HtmlOptions {
  Theme theme;                 // RGB of the console colours
  std::string title;           // the page's title, as plain text
  bool lineNumbers = false;    // a number column (left out of copies) and an anchor L<n> per line
  bool inlineStyles = false;   // style= attributes instead of the stylesheet's classes
};

// True when size bytes of text are well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const char* text, std::size_t size);

// The html page, window by window (see TextWriter).
std::unique_ptr<TextWriter> NewHtmlWriter(const toolcommon::ToolState& state, const HtmlOptions& options,
                                          PageOutput* out);

// Writes the page of a text whose lines have been coloured and finished.
void WriteHtml(const toolcommon::ToolState& state, const HtmlOptions& options, PageOutput* out);

}  // namespace tintweb
