// html.cpp: the "html" format (see html.h).
//
// Text is escaped as on the old page ("<", ">", "&"; '"' too where it could
// meet an attribute), and a zero byte still ends its piece. Control bytes
// other than tab, which HTML does not allow as characters, are shown as
// their Unicode control pictures (U+2400 + byte, U+2421 for DEL).
#include "tools/tintweb/html.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "tools/tintweb/escape.h"

namespace tintweb {

namespace {

// Writes six digits from the top nibble down, so bits above 24 are ignored and small values keep
// their zeros: 0x0080ff gives #0080ff.
void AppendHex(unsigned rgb, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  *out += '#';
  for (int shift = 20; shift >= 0; shift -= 4) *out += kDigits[(rgb >> shift) & 15];
}

void EscapeHtml(const char* text, long long length, PageOutput* out) {
  if (length <= 0) return;
  LineEscaper<HtmlBytes> escaper(text, text + length, text + length);
  escaper.Append(text, text + length, out);
}

void EscapeHtml(const std::string& text, PageOutput* out) {
  EscapeHtml(text.data(), static_cast<long long>(text.size()), out);
}

// The width of the line-number column in cells, for a text of lineCount
// lines: with its two cells of gap a whole number of tab stops (8 cells).
std::size_t NumberColumnWidth(std::size_t lineCount) {
  std::size_t digits = std::to_string(lineCount).size();
  return (digits + 2 + 7) / 8 * 8 - 2;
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
std::string StyleSheet(const HtmlOptions& options, int pageColor, bool everything, std::size_t lineCount) {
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
    // The number is generated content, which copying leaves out. Its
    // column, gap included, is a whole number of tab stops wide, so that
    // the text's tabs stop where they would without it.
    std::size_t width = NumberColumnWidth(lineCount);
    css +=
        "pre { counter-reset: line; tab-size: 8; }\n"
        ".line { counter-increment: line; }\n"
        ".line::before { content: counter(line); display: inline-block; width: " + std::to_string(width) +
        "ch; margin-right: 2ch; text-align: right; opacity: 0.6; user-select: none; }\n";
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

// The tags of the spans by colour: the opening one made when first used.
class SpanTags {
 public:
  SpanTags(const HtmlOptions& options, int pageColor) : options_(options), pageColor_(pageColor) {}
  TagText Open(int color) {
    Tag& tag = cache_[color & 0xff];
    if (tag.size == 0) {
      std::string text = OpenTag(options_, color & 0xff, pageColor_);
      tag.size = std::min(text.size(), sizeof tag.text);  // always the whole tag
      std::memcpy(tag.text, text.data(), tag.size);
    }
    return TagText{tag.text, tag.size};
  }
  TagText Close(int) const {
    static const char kClose[kTagRoom] = "</span>";
    return TagText{kClose, 7};
  }

 private:
  // The longest tag, inline styles with all three styles and a background,
  // has 117 characters.
  struct Tag {
    char text[2 * kTagRoom];  // the tag, then unused bytes
    std::size_t size;         // characters of the tag; 0 until first used
  };

  const HtmlOptions& options_;
  int pageColor_;
  Tag cache_[256] = {};
};

// Appends n in decimal.
void AppendNumber(int n, PageOutput* out) {
  char text[16];
  out->Append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, n).ptr - text));
}

}  // namespace

bool IsValidUtf8(const char* text, std::size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      // ASCII: eight bytes at a time while none of them has its top bit.
      for (++p; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & bytes8::kHigh) break;
      }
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
      : state_(state), options_(options), out_(out), pageColor_(state.info.color),
        readable_(state.textData + state.textSize), tags_(options_, pageColor_) {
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
      out->Append(StyleSheet(options, pageColor_, false, state.lines.size()).c_str());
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
    if (!marked && !gap && !options_.fragment) {
      // A numbered line, as nearly all are.
      out->Append("<span class=\"line\" id=\"L");
      AppendNumber(i + 1, out);
      out->Append("\">");
      return;
    }
    out->Append("<span class=\"");
    out->Append(options_.lineNumbers ? (marked ? "line hl" : "line") : "hl");
    out->Append("\"");
    if (options_.lineNumbers) {
      out->Append(" id=\"L");
      AppendNumber(i + 1, out);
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
      std::size_t width = NumberColumnWidth(state_.lines.size());
      number.insert(0, number.size() < width ? width - number.size() : 0, ' ');
      out->Append(("<span style=\"opacity: 0.6; user-select: none\">" + number + "  </span>").c_str());
    }
  }

  void Lines(int first, int count) override {
    PageOutput* out = out_;
    for (int i = first; i < first + count; ++i) {
      if (!options_.lines.Shows(i)) continue;
      const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(i)];
      OpenLine(i, out);
      const ColorRegion* spans = state_.regions ? state_.regions[i - first + 1].firstSpan : nullptr;
      // Spans that show nothing make no empty element.
      WriteSpannedLine<HtmlBytes, true>(state_.textData + entry.offset, entry.length, spans, readable_, tags_, out);
      // A marked line's box spans the page's width, its line break after it.
      if (options_.lines.Marks(i)) {
        out->Append("</span>\n");
      } else if (options_.lineNumbers) {
        out->Append("\n</span>");
      } else {
        out->Append("\n", 1);
      }
    }
  }

  void Finish() override { out_->Append(options_.fragment ? "</pre>\n" : "</pre>\n</body>\n</html>\n"); }

 private:
  const toolcommon::ToolState& state_;
  HtmlOptions options_;
  PageOutput* out_;
  int pageColor_;          // the file type's colour
  int lastLine_ = -1;      // the line written last
  const char* readable_;   // the end of the text's bytes
  SpanTags tags_;          // the spans' tags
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
