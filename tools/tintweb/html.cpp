// html.cpp: the "html" format (see html.h).
//
// Text is escaped as on the old page ("<", ">", "&"; '"' too where it could
// meet an attribute), and a zero byte still ends its piece. Control bytes
// other than tab, which HTML does not allow as characters, are shown as
// their Unicode control pictures (U+2400 + byte, U+2421 for DEL).
#include "tools/tintweb/html.h"

#include <algorithm>
#include <cstdio>

namespace tintweb {

namespace {

void AppendHex(unsigned rgb, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  *out += '#';
  for (int shift = 20; shift >= 0; shift -= 4) *out += kDigits[(rgb >> shift) & 15];
}

void EscapeHtml(const char* text, long long length, PageOutput* out) {
  const char* end = text + length;
  const char* run = text;
  for (const char* p = text; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    const char* entity = nullptr;
    char picture[12];
    if (c == '<') {
      entity = "&lt;";
    } else if (c == '>') {
      entity = "&gt;";
    } else if (c == '&') {
      entity = "&amp;";
    } else if (c == '"') {
      entity = "&quot;";
    } else if (c == 0) {
      out->Append(run, static_cast<std::size_t>(p - run));
      return;
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      std::snprintf(picture, sizeof picture, "&#x%X;", c == 0x7f ? 0x2421 : 0x2400 + c);
      entity = picture;
    } else {
      continue;
    }
    out->Append(run, static_cast<std::size_t>(p - run));
    out->Append(entity);
    run = p + 1;
  }
  out->Append(run, static_cast<std::size_t>(end - run));
}

void EscapeHtml(const std::string& text, PageOutput* out) {
  EscapeHtml(text.data(), static_cast<long long>(text.size()), out);
}

// The CSS declarations of a theme's styles for colour c.
std::string StyleDeclarations(const Theme& theme, int c) {
  std::string css;
  unsigned char style = theme.Style(c);
  if (style & kBold) css += "; font-weight: bold";
  if (style & kItalic) css += "; font-style: italic";
  if (style & kUnderline) css += "; text-decoration: underline";
  return css;
}

}  // namespace

// The stylesheet: the page's colours, one class per foreground (f0..f15)
// and per background (b0..b15), and the line-number column.
std::string StyleSheet(const HtmlOptions& options, int pageColor, bool everything) {
  std::string css = "body { margin: 0; background: ";
  AppendHex(options.theme[pageColor >> 4], &css);
  css += "; color: ";
  AppendHex(options.theme[pageColor], &css);
  css += "; }\npre { margin: 0; padding: 8px; font-family: monospace; }\n";
  if (options.fragment || everything) {
    // The pre carries the page's colours where the page is another's.
    css += "pre.tintweb { background: ";
    AppendHex(options.theme[pageColor >> 4], &css);
    css += "; color: ";
    AppendHex(options.theme[pageColor], &css);
    css += "; }\n";
  }
  if (!options.inlineStyles) {
    for (int c = 0; c < 16; ++c) {
      css += ".f" + std::to_string(c) + " { color: ";
      AppendHex(options.theme[c], &css);
      css += StyleDeclarations(options.theme, c) + "; }\n";
    }
    for (int c = 0; c < 16; ++c) {
      css += ".b" + std::to_string(c) + " { background: ";
      AppendHex(options.theme[c], &css);
      css += "; }\n";
    }
  }
  if (!options.lines.marked.empty() || everything) {
    css += ".hl { background: ";
    AppendHex(MarkColor(options.theme, pageColor), &css);
    css += "; display: inline-block; width: 100%; }\n";
  }
  if (options.lineNumbers || everything) {
    // The number is generated content, which copying leaves out.
    css +=
        "pre { counter-reset: line; }\n"
        ".line { counter-increment: line; }\n"
        ".line::before { content: counter(line); display: inline-block; min-width: 5ch; "
        "margin-right: 2ch; text-align: right; opacity: 0.6; user-select: none; }\n";
  }
  return css;
}

namespace {

// The opening tag of a span colour; the background only where it is not the page's.
std::string OpenTag(const HtmlOptions& options, int color, int pageColor) {
  bool ownBackground = ((color >> 4) & 15) != ((pageColor >> 4) & 15);
  std::string tag;
  if (options.inlineStyles) {
    tag = "<span style=\"color: ";
    AppendHex(options.theme[color], &tag);
    tag += StyleDeclarations(options.theme, color & 15);
    if (ownBackground) {
      tag += "; background: ";
      AppendHex(options.theme[color >> 4], &tag);
    }
    tag += "\">";
  } else {
    tag = "<span class=\"f" + std::to_string(color & 15);
    if (ownBackground) tag += " b" + std::to_string((color >> 4) & 15);
    tag += "\">";
  }
  return tag;
}

}  // namespace

bool IsValidUtf8(const char* text, std::size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more;
    unsigned min, code;
    if ((c & 0xe0) == 0xc0) {
      more = 1, min = 0x80, code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      more = 2, min = 0x800, code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3f);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    p += more + 1;
  }
  return true;
}

namespace {

class HtmlWriter : public TextWriter {
 public:
  HtmlWriter(const toolcommon::ToolState& state, const HtmlOptions& options, PageOutput* out)
      : state_(state), options_(options), out_(out), pageColor_(state.info.color) {
    if (options.fragment) {
      // The code alone: its colours in a style attribute, or in the
      // classes of a style sheet of the page's own (--print-css).
      out->Append("<pre class=\"tintweb\"");
      if (options.inlineStyles) {
        std::string style = " style=\"background: ";
        AppendHex(options.theme[pageColor_ >> 4], &style);
        style += "; color: ";
        AppendHex(options.theme[pageColor_], &style);
        out->Append((style + "\"").c_str());
      }
      out->Append(">");
      return;
    }
    out->Append("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"");
    out->Append(IsValidUtf8(state.textData, state.textSize) ? "utf-8" : "windows-1252");
    out->Append("\">\n<title>");
    EscapeHtml(options.title, out);
    if (options.cssLink.empty()) {
      out->Append("</title>\n<style>\n");
      out->Append(StyleSheet(options, pageColor_).c_str());
      out->Append("</style>\n</head>\n<body>\n<pre>");
    } else {
      out->Append("</title>\n<link rel=\"stylesheet\" href=\"");
      EscapeHtml(options.cssLink, out);
      out->Append("\">\n</head>\n<body>\n<pre class=\"tintweb\">");
    }
  }

  // The opening of line i: the number's span, a marked line's span.
  void OpenLine(int i, PageOutput* out) {
    bool marked = options_.lines.Marks(i);
    bool gap = !options_.lines.shown.empty() && i != lastLine_ + 1;  // the numbers go on from i
    lastLine_ = i;
    if (!options_.lineNumbers && !marked) return;
    out->Append("<span class=\"");
    out->Append(options_.lineNumbers ? (marked ? "line hl" : "line") : "hl");
    out->Append("\"");
    if (options_.lineNumbers) {
      out->Append(" id=\"L");
      out->Append(std::to_string(i + 1).c_str());
      out->Append("\"");
    }
    std::string style;
    if (options_.lineNumbers && gap) style = "counter-set: line " + std::to_string(i);
    if (marked && options_.inlineStyles) {
      if (!style.empty()) style += "; ";
      style += "background: ";
      AppendHex(MarkColor(options_.theme, pageColor_), &style);
      style += "; display: inline-block; width: 100%";
    }
    if (!style.empty()) out->Append((" style=\"" + style + "\"").c_str());
    out->Append(">");
    if (options_.lineNumbers && options_.fragment && options_.inlineStyles) {
      // No style sheet draws the number: it is text, which copying takes along.
      std::string number = std::to_string(i + 1);
      number.insert(0, number.size() < 5 ? 5 - number.size() : 0, ' ');
      out->Append(("<span style=\"opacity: 0.6; user-select: none\">" + number + "  </span>").c_str());
    }
  }

  void Lines(int first, int count) override {
    PageOutput* out = out_;
    for (int i = first; i < first + count; ++i) {
      if (!options_.lines.Shows(i)) continue;
      const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(i)];
      const char* line = state_.textData + entry.offset;
      const long long length = entry.length;
      OpenLine(i, out);
      // As on the old page: columns in 64 bits, trusted only within the line.
      long long pos = 0;
      const ColorRegion* span = state_.regions ? state_.regions[i - first + 1].firstSpan : nullptr;
      for (; span; span = span->next) {
        if (span->start > pos) {
          long long upTo = std::min<long long>(span->start, length);
          if (upTo > pos) EscapeHtml(line + pos, upTo - pos, out);
          pos = span->start;
        }
        long long width = std::max<long long>(static_cast<long long>(span->end) - span->start, 0);
        long long from = std::min(pos, length), to = std::min(pos + width, length);
        pos += width;
        if (to <= from) continue;  // nothing to show: no empty element
        int color = span->color & 0xff;
        if (tags_[color].empty()) tags_[color] = OpenTag(options_, color, pageColor_);
        out->Append(tags_[color].data(), tags_[color].size());
        EscapeHtml(line + from, to - from, out);
        out->Append("</span>");
      }
      if (pos < length) EscapeHtml(line + pos, length - pos, out);
      // A marked line's box spans the page's width, its line break after it.
      out->Append(options_.lines.Marks(i) ? "</span>\n" : options_.lineNumbers ? "\n</span>" : "\n");
    }
  }

  void Finish() override { out_->Append(options_.fragment ? "</pre>\n" : "</pre>\n</body>\n</html>\n"); }

 private:
  const toolcommon::ToolState& state_;
  HtmlOptions options_;
  PageOutput* out_;
  int pageColor_;          // the file type's colour
  int lastLine_ = -1;      // the line written last
  std::string tags_[256];  // opening tags by colour, made when first used
};

}  // namespace

std::unique_ptr<TextWriter> NewHtmlWriter(const toolcommon::ToolState& state, const HtmlOptions& options,
                                          PageOutput* out) {
  return std::make_unique<HtmlWriter>(state, options, out);
}

void WriteHtml(const toolcommon::ToolState& state, const HtmlOptions& options, PageOutput* out) {
  HtmlWriter writer(state, options, out);
  writer.Lines(0, static_cast<int>(state.lines.size()));
  writer.Finish();
}

}  // namespace tintweb
