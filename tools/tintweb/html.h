// html.h: the "html" format: a page a browser and an HTML checker take as
// it is (doctype, character set, title, one pre closed properly, spans as
// classes of a small stylesheet or as inline styles). Entry points:
// IsValidUtf8, WriteHtml.
#pragma once

#include <memory>
#include <string>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/format.h"
#include "tools/tintweb/page.h"
#include "tools/tintweb/theme.h"

namespace tintweb {

// lineNumbers: a number column (left out of copies) and an anchor L<n> per
// line; fragment: the pre element alone.
struct HtmlOptions : TextOptions {
  bool inlineStyles = false;   // style= attributes instead of the stylesheet's classes
  std::string cssLink;         // a style sheet linked instead of the page's own ("": its own)
};

// The page's style sheet for a text whose file type has colour pageColor:
// the body's colours, a class per foreground and background colour, marked
// lines and the number column; everything: all of them, whatever the
// options use (what --print-css writes for pages that link it).
std::string StyleSheet(const HtmlOptions& options, int pageColor, bool everything = false);

// True when size bytes of text are well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const char* text, std::size_t size);

// The html page, window by window (see TextWriter).
std::unique_ptr<TextWriter> NewHtmlWriter(const toolcommon::ToolState& state, const HtmlOptions& options,
                                          PageOutput* out);

// Writes the page of a text whose lines have been coloured and finished.
void WriteHtml(const toolcommon::ToolState& state, const HtmlOptions& options, PageOutput* out);

}  // namespace tintweb
