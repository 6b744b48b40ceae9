// latex.cpp: the "latex" format (see latex.h).
//
// The text goes into an alltt environment, where only "\", "{" and "}"
// are special: they are written as commands, every other printable ASCII
// character as it is. Tabs become spaces to the next stop of eight
// columns, characters that could join into a ligature are kept apart
// with "{}", and quotes are the straight ones of the text. Of the other characters, UTF-8 letters and signs U+00A1 to
// U+00FF (which the T1 encoding and the UTF-8 input of a base installation
// know) go out as they are; anything else that is not printable ASCII
// (control bytes, bytes of no UTF-8 character, characters past U+00FF)
// is shown as "?", so that every text compiles.
#include "tools/tintweb/latex.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tintweb/textcode.h"

namespace tintweb {

namespace {

// "r,g,b" of an RGB colour for \definecolor's rgb model.
std::string RgbModel(unsigned rgb) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f", ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                (rgb & 255) / 255.0);
  return text;
}

// The bytes that go into alltt as they are, one column each: printable
// ASCII but the commands' characters, the quotes and those of ligatures.
struct PlainBytes {
  bool table[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x7f; ++c) table[c] = true;
    for (unsigned char c : {'\\', '{', '}', '\'', '`', '<', '>', ',', '-'}) table[c] = false;
  }
};
constexpr PlainBytes kPlain;

// Escapes text for alltt (or for a heading, outside it, with inHeading).
void AppendEscaped(std::string* out, const char* text, std::size_t length, int* column, bool inHeading) {
  for (std::size_t i = 0; i < length;) {
    if (!inHeading) {
      // A run of bytes that go as they are, in one piece.
      std::size_t plain = i;
      while (plain < length && kPlain.table[static_cast<unsigned char>(text[plain])]) ++plain;
      if (plain > i) {
        out->append(text + i, plain - i);
        *column += static_cast<int>(plain - i);
        i = plain;
        continue;
      }
    }
    std::size_t size = 1;
    long c = NextCharacter(text, length, i, &size);
    i += size;
    if (c == '\t' && !inHeading) {
      do {
        out->push_back(' ');
        ++*column;
      } while (*column % kTabWidth != 0);
      continue;
    }
    ++*column;
    if (c == '\\') {
      *out += "\\textbackslash{}";
    } else if (c == '{' || c == '}') {
      *out += '\\';
      out->push_back(static_cast<char>(c));
    } else if (inHeading && (c == '$' || c == '&' || c == '#' || c == '_' || c == '%')) {
      *out += '\\';
      out->push_back(static_cast<char>(c));
    } else if (inHeading && (c == '^' || c == '~' || c == '<' || c == '>' || c == '|' || c == '"')) {
      *out += c == '^' ? "\\textasciicircum{}" : c == '~' ? "\\textasciitilde{}" : c == '<' ? "\\textless{}"
              : c == '>' ? "\\textgreater{}" : c == '|' ? "\\textbar{}" : "\\textquotedbl{}";
    } else if (c == '\'' || c == '`') {
      // Straight quotes, not the font's curly ones.
      *out += c == '\'' ? "\\textquotesingle{}" : "\\textasciigrave{}";
    } else if (c >= 0x20 && c < 0x7f) {
      out->push_back(static_cast<char>(c));
      // No ligature of the typewriter font ("<<" as a guillemet, ",," as a quote).
      if (!inHeading && (c == '<' || c == '>' || c == ',' || c == '-')) *out += "{}";
    } else if (c >= 0xa1 && c <= 0xff && c != 0xad) {
      out->append(text + i - size, size);
    } else {
      out->push_back('?');
    }
  }
}

class LatexWriter : public LineWriter {
 public:
  LatexWriter(const toolcommon::ToolState& state, const TextOptions& options, PageOutput* out)
      : LineWriter(state, options, out) {
    const Theme& theme = options.theme;
    std::string head;
    if (!options.fragment) {
      head +=
          "\\documentclass{article}\n"
          "\\usepackage[T1]{fontenc}\n"
          // Scalable fonts where Latin Modern is installed, else the EC fonts.
          "\\IfFileExists{lmodern.sty}{\\usepackage{lmodern}}{}\n"
          "\\usepackage[utf8]{inputenc}\n"
          "\\usepackage{color}\n"
          "\\usepackage{alltt}\n";
    }
    // The fragment's colours are defined where it is put, so that it can
    // stand in any document that loads color and alltt.
    for (int c = 0; c < 16; ++c) head += "\\definecolor{tintweb" + Letter(c) + "}{rgb}{" + RgbModel(theme[c]) + "}\n";
    head += "\\definecolor{tintwebmark}{rgb}{" + RgbModel(MarkColor(theme, pageColor_)) + "}\n";
    if (!options.fragment) {
      head += "\\pagecolor{tintweb" + Letter(pageColor_ >> 4) + "}\n\\begin{document}\n";
      if (!options.title.empty()) {
        head += "\\noindent{\\color{tintweb" + Letter(pageColor_) + "}\\Large\\bfseries ";
        int column = 0;
        AppendEscaped(&head, options.title.data(), options.title.size(), &column, true);
        head += "}\\par\\bigskip\n";
      }
    }
    head += "{\\setlength{\\fboxsep}{0pt}\\color{tintweb" + Letter(pageColor_) + "}\\begin{alltt}\n";
    out->Append(head.data(), head.size());
  }

  void Line(std::string* text, const char* chars, int length, const ColorRegion* spans, int line) override {
    bool marked = options_.lines.Marks(line);
    if (options_.lineNumbers) {
      *text += "{\\color{tintweb";
      *text += Letter(8);  // grey
      *text += "}";
      *text += Number(line);
      *text += "}  ";
    }
    if (marked) *text += "\\colorbox{tintwebmark}{\\strut{}";
    int column = 0;
    ForEachRun(length, spans, static_cast<unsigned char>(pageColor_), &colors_,
               [&](int from, int to, unsigned char color) { Run(text, chars + from, to - from, color, &column); });
    if (marked) *text += "}";
    *text += "\n";
  }

  void Finish() override {
    out_->Append("\\end{alltt}}\n");
    if (!options_.fragment) out_->Append("\\end{document}\n");
  }

 private:
  // Colour names are letters: a to p for colours 0 to 15.
  static std::string Letter(int c) { return std::string(1, static_cast<char>('a' + (c & 15))); }

  void Run(std::string* out, const char* chars, int length, unsigned char color, int* column) {
    Group& group = groups_[color];
    if (!group.made) MakeGroup(color, &group);
    *out += group.open;
    AppendEscaped(out, chars, static_cast<std::size_t>(length), column, false);
    *out += group.close;
  }

  // What a run of a colour is put between (nothing for the page's own
  // colour without a style).
  struct Group {
    bool made = false;
    std::string open, close;
  };
  void MakeGroup(unsigned char color, Group* group) const {
    int fore = color & 15, back = color >> 4;
    unsigned char style = options_.theme.Style(fore);
    bool plain = color == pageColor_ && style == 0;
    bool box = back != (pageColor_ >> 4);
    group->made = true;
    if (plain) return;
    std::string& open = group->open;
    open = "{";
    if (box) open += "\\colorbox{tintweb" + Letter(back) + "}{";
    open += "\\color{tintweb" + Letter(fore) + "}";
    if (style & kBold) open += "\\bfseries{}";
    if (style & kItalic) open += "\\itshape{}";
    if (style & kUnderline) open += "\\underline{";
    if (style & kUnderline) group->close += "}";
    if (box) group->close += "}";
    group->close += "}";
  }

  Group groups_[256];  // by colour, made when first used

};

}  // namespace

std::unique_ptr<TextWriter> NewLatexWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                           PageOutput* out) {
  return std::make_unique<LatexWriter>(state, options, out);
}

}  // namespace tintweb
