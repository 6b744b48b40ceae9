// rtf.cpp: the "rtf" format (see rtf.h).
//
// One paragraph per line in a fixed-width font, colours from a table of
// the theme's 16 colours (entries 1 to 16; 17 is the marked line's), a run
// of text per colour. "\", "{" and "}" are escaped; a well-formed UTF-8
// character past ASCII is written as \uN (with "?" for readers that do not
// know it; two \u for characters past U+FFFF), any other byte as \'hh of
// code page 1252; tabs are \tab, other control bytes "?".
#include "tools/tintweb/rtf.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tintweb/textcode.h"

namespace tintweb {

namespace {

void AppendUnicode(std::string* out, long code) {
  // \uN takes a signed 16-bit number.
  *out += "\\u" + std::to_string(code >= 0x8000 ? code - 0x10000 : code) + "?";
}

// The bytes written as they are: printable ASCII but "\\", "{" and "}".
struct PlainBytes {
  bool table[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x7f; ++c) table[c] = c != '\\' && c != '{' && c != '}';
  }
};
constexpr PlainBytes kPlain;

void AppendEscaped(std::string* out, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    // A run of bytes written as they are, in one piece.
    std::size_t plain = i;
    while (plain < length && kPlain.table[static_cast<unsigned char>(text[plain])]) ++plain;
    if (plain > i) {
      out->append(text + i, plain - i);
      i = plain;
      continue;
    }
    std::size_t size = 1;
    long c = NextCharacter(text, length, i, &size);
    i += size;
    if (c == '\\' || c == '{' || c == '}') {
      *out += '\\';
      out->push_back(static_cast<char>(c));
    } else if (c == '\t') {
      *out += "\\tab ";
    } else if (c >= 0x20 && c < 0x7f) {
      out->push_back(static_cast<char>(c));
    } else if (c >= 0x80 && c <= 0xffff) {
      AppendUnicode(out, c);
    } else if (c > 0xffff) {
      long v = c - 0x10000;
      AppendUnicode(out, 0xd800 + (v >> 10));
      AppendUnicode(out, 0xdc00 + (v & 0x3ff));
    } else if (c < -0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(-1 - c));
      *out += hex;
    } else {
      out->push_back('?');
    }
  }
}

std::string ColorEntry(unsigned rgb) {
  return "\\red" + std::to_string((rgb >> 16) & 255) + "\\green" + std::to_string((rgb >> 8) & 255) + "\\blue" +
         std::to_string(rgb & 255) + ";";
}

class RtfWriter : public LineWriter {
 public:
  RtfWriter(const toolcommon::ToolState& state, const TextOptions& options, PageOutput* out)
      : LineWriter(state, options, out) {
    const Theme& theme = options.theme;
    std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\n{\\colortbl;";
    for (int c = 0; c < 16; ++c) head += ColorEntry(theme[c]);
    head += ColorEntry(MarkColor(theme, pageColor_)) + "}\n";
    if (!options.title.empty()) {
      head += "{\\info{\\title ";
      AppendEscaped(&head, options.title.data(), options.title.size());
      head += "}}\n";
    }
    // The page's background, for readers that show one.
    unsigned back = theme[pageColor_ >> 4];
    unsigned bgr = ((back & 255) << 16) | (back & 0xff00) | ((back >> 16) & 255);
    head += "\\viewbkind1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " + std::to_string(bgr) +
            "}}}}}\n\\f0\\fs20\n";
    out->Append(head.data(), head.size());
  }

  void Line(std::string* text, const char* chars, int length, const ColorRegion* spans, int line) override {
    bool marked = options_.lines.Marks(line);
    *text += "{\\pard\\plain\\f0\\fs20";
    if (marked) *text += "\\cbpat17";
    *text += " ";
    if (options_.lineNumbers) {
      *text += "{\\cf9 ";
      *text += Number(line);
      *text += "  }";
    }
    ForEachRun(length, spans, static_cast<unsigned char>(pageColor_), &colors_,
               [&](int from, int to, unsigned char color) { Run(text, chars + from, to - from, color, marked); });
    *text += "\\par}\n";
  }

  void Finish() override { out_->Append("}\n"); }

 private:
  void Run(std::string* out, const char* chars, int length, unsigned char color, bool marked) {
    std::string& open = opens_[marked ? 1 : 0][color];
    if (open.empty()) open = Open(color, marked);
    *out += open;
    AppendEscaped(out, chars, static_cast<std::size_t>(length));
    *out += "}";
  }

  // The group a run of a colour opens, up to its text.
  std::string Open(unsigned char color, bool marked) const {
    int fore = color & 15, back = color >> 4;
    unsigned char style = options_.theme.Style(fore);
    std::string open = "{\\cf" + std::to_string(fore + 1);
    if (back != (pageColor_ >> 4)) {
      open += "\\chcbpat" + std::to_string(back + 1) + "\\cb" + std::to_string(back + 1);
    } else if (marked) {
      open += "\\chcbpat17\\cb17";
    }
    if (style & kBold) open += "\\b";
    if (style & kItalic) open += "\\i";
    if (style & kUnderline) open += "\\ul";
    return open + " ";
  }

  std::string opens_[2][256];  // by colour, plain and marked; made when first used

};

}  // namespace

std::unique_ptr<TextWriter> NewRtfWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                         PageOutput* out) {
  return std::make_unique<RtfWriter>(state, options, out);
}

}  // namespace tintweb
