// ansi.cpp: the "ansi" format (see ansi.h).
//
// Every change of colour writes one SGR sequence that starts from a reset
// ("0;"), so no attribute outlives its piece; a line ends with a reset. The
// file's control bytes are written as tools/common's AppendVisibleBytes
// writes them, so no byte of a file reaches the terminal as part of a
// control sequence.
#include "tools/tintweb/ansi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/common/ansitext.h"
#include "tools/tintweb/escape.h"

namespace tintweb {

namespace {

// SGR codes of console colour c (1 blue, 2 green, 4 red, 8 bright) in the
// ANSI order (1 red, 2 green, 4 blue).
int AnsiIndex(int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

long Distance(unsigned a, unsigned b) {
  long dr = static_cast<long>((a >> 16) & 255) - static_cast<long>((b >> 16) & 255);
  long dg = static_cast<long>((a >> 8) & 255) - static_cast<long>((b >> 8) & 255);
  long db = static_cast<long>(a & 255) - static_cast<long>(b & 255);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The nearest of xterm's 256 colours: the 6x6x6 cube (16 to 231) or the
// grey ramp (232 to 255).
int Nearest256(unsigned rgb) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  int r = level((rgb >> 16) & 255), g = level((rgb >> 8) & 255), b = level(rgb & 255);
  int cube = 16 + 36 * r + 6 * g + b;
  unsigned cubeRgb = (static_cast<unsigned>(kLevels[r]) << 16) | (static_cast<unsigned>(kLevels[g]) << 8) |
                     static_cast<unsigned>(kLevels[b]);
  int average = static_cast<int>((((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255)) / 3);
  int grey = std::min(23, std::max(0, (average - 8 + 5) / 10));
  unsigned greyValue = static_cast<unsigned>(8 + 10 * grey);
  unsigned greyRgb = greyValue * 0x010101u;
  return Distance(rgb, greyRgb) < Distance(rgb, cubeRgb) ? 232 + grey : cube;
}

// ";<code>" of an RGB colour at a depth of 256 or 24, as foreground (base
// 30) or background (base 40).
void AppendRgb(std::string* out, unsigned rgb, int depth, int base) {
  if (depth == 24) {
    *out += ";" + std::to_string(base + 8) + ";2;" + std::to_string((rgb >> 16) & 255) + ";" +
            std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255);
  } else {
    *out += ";" + std::to_string(base + 8) + ";5;" + std::to_string(Nearest256(rgb));
  }
}

// ";<code>" of console colour c in the terminal's palette.
void AppendPalette(std::string* out, int c, int base) {
  *out += ";" + std::to_string((c & 8 ? base + 60 : base) + AnsiIndex(c));
}

void AppendStyle(std::string* out, unsigned char style) {
  if (style & kBold) *out += ";1";
  if (style & kItalic) *out += ";3";
  if (style & kUnderline) *out += ";4";
}

// The bytes where AppendVisibleBytes may write something else than the
// byte: the C0 controls but tab, DEL, and 0xC2, which starts the UTF-8
// form of a C1 control.
struct ControlBytes {
  static bool Has(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f || c == 0xc2; }
  static bool Any(std::uint64_t v) {
    return (bytes8::Below(v, 0x20) | bytes8::Is(v, 0x7f) | bytes8::Is(v, 0xc2)) != 0;
  }
#if defined(__SSE2__)
  static unsigned Mask16(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                       _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v));
    __m128i others = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xc2))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, others)));
  }
#endif
};

class AnsiWriter : public LineWriter {
 public:
  AnsiWriter(const toolcommon::ToolState& state, const TextOptions& options, const AnsiOptions& ansi,
             PageOutput* out)
      : LineWriter(state, options, out), ansi_(ansi) {
    // The number and its gap fill whole tab stops, so tabs line up as without numbers.
    width_ = (width_ + 2 + 7) / 8 * 8 - 2;
  }

  void Finish() override {}

  // Each line as Line writes it; a line without control bytes in colour
  // goes straight into the output.
  void Lines(int first, int count) override {
    for (int line = first; line < first + count; ++line) {
      if (!options_.lines.Shows(line)) continue;
      const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(line)];
      // Record k of the region list (k >= 1) holds line first + k - 1.
      const ColorRegion* spans = state_.regions ? state_.regions[line - first + 1].firstSpan : nullptr;
      const char* text = state_.textData + entry.offset;
      if (!WriteColoredLine(text, entry.length, spans, line)) {
        line_.clear();
        Line(&line_, text, entry.length, spans, line);
        out_->Append(line_.data(), line_.size());
      }
    }
  }

 private:
  // A colour's sequence in a slot of kTagRoom bytes, for CopyShort.
  struct Slot {
    char text[kTagRoom];
    std::size_t size;  // 0 until first used
  };
  TagText SequenceSlot(int color, bool marked) {
    Slot& slot = slots_[marked ? 1 : 0][color & 0xff];
    if (slot.size == 0) {
      const std::string& sequence = Sequence(color, marked);
      slot.size = std::min(sequence.size(), sizeof slot.text);  // "\x1b[0;1;3;4;38;2;r;g;b;48;2;r;g;b;m" at most
      std::memcpy(slot.text, sequence.data(), slot.size);
    }
    return TagText{slot.text, slot.size};
  }

  // Writes a line in colour that holds no control byte, as Line does, and
  // answers true; false, writing nothing, for any other line.
  bool WriteColoredLine(const char* text, int length, const ColorRegion* spans, int line) {
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    constexpr std::size_t kRunRoom = kTagRoom + 64;  // a sequence and the copy of a piece past its bytes
    if (!ansi_.color || size == 0 || size > out_->Capacity() - kRunRoom ||
        FindFirst<ControlBytes>(text, text + size) != text + size)
      return false;
    const bool marked = options_.lines.Marks(line);
    if (options_.lineNumbers) {
      char* at = out_->Reserve(kNumberRoom + 16);
      std::memcpy(at, "\x1b[0;2m", 6);
      at = WriteNumber(line, at + 6);
      std::memcpy(at, "\x1b[0m  ", 6);
      out_->Commit(at + 6);
    }
    colors_.assign(size, static_cast<unsigned char>(pageColor_));
    for (const ColorRegion* span = spans; span != nullptr; span = span->next) {
      int start = std::max(span->start, 0), end = std::min(span->end, length);
      if (end > start) FillColor(colors_.data(), static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                                 static_cast<unsigned char>(span->color));
    }
    const char* readable = state_.textData + state_.textSize;
    const std::size_t room = size + kRunRoom;
    char* to = out_->Reserve(room);
    for (std::size_t i = 0, end; i < size; i = end) {
      end = RunEnd(colors_.data(), i, size);
      to = out_->Room(to, room);
      TagText sequence = SequenceSlot(colors_[i], marked);  // runs side by side differ in colour
      to = CopyShort(to, sequence.text, sequence.size, kTagRoom);
      to = CopyShort(to, text + i, end - i, static_cast<std::size_t>(readable - (text + i)));
    }
    to = out_->Room(to, 8);
    std::memcpy(to, "\x1b[0m\n", 5);
    out_->Commit(to + 5);
    return true;
  }

  const std::string& Sequence(int color, bool marked) {
    std::string& sequence = sequences_[marked ? 1 : 0][color & 0xff];
    if (!sequence.empty()) return sequence;
    int fore = color & 15, back = (color >> 4) & 15;
    sequence = "\x1b[0";
    bool sameBack = back == pageColor_ >> 4;
    if (!options_.themeGiven || ansi_.depth == 16) {
      // The terminal's palette; the page's text in the terminal's own colour.
      if (options_.themeGiven) {
        AppendStyle(&sequence, options_.theme.Style(fore));
      } else if (fore == 15 && (pageColor_ & 15) != 15) {
        sequence += ";1";  // white: bold, in the terminal's own colour
      }
      if (fore != (pageColor_ & 15) && !(fore == 15 && !options_.themeGiven)) AppendPalette(&sequence, fore, 30);
      if (!sameBack) AppendPalette(&sequence, back, 40);
      if (marked) sequence += ";7";
    } else {
      const Theme& theme = options_.theme;
      AppendStyle(&sequence, theme.Style(fore));
      AppendRgb(&sequence, theme[fore], ansi_.depth, 30);
      if (!sameBack) {
        AppendRgb(&sequence, theme[back], ansi_.depth, 40);
      } else if (marked) {
        AppendRgb(&sequence, MarkColor(theme, pageColor_), ansi_.depth, 40);
      }
    }
    sequence += "m";
    return sequence;
  }

  void Line(std::string* out, const char* text, int length, const ColorRegion* spans, int line) override {
    bool marked = options_.lines.Marks(line);
    if (options_.lineNumbers) {
      if (ansi_.color) *out += "\x1b[0;2m";
      *out += Number(line);
      if (ansi_.color) *out += "\x1b[0m";
      *out += "  ";
    }
    if (text == nullptr || length <= 0) {
      out->push_back('\n');
      return;
    }
    std::size_t size = static_cast<std::size_t>(length);
    // Most lines hold no control byte: their text is copied as it is.
    const bool clean = FindFirst<ControlBytes>(text, text + size) == text + size;
    if (!ansi_.color) {
      if (clean) {
        out->append(text, size);
      } else {
        toolcommon::AppendVisibleBytes(out, text, size);
      }
      out->push_back('\n');
      return;
    }
    colors_.assign(size, static_cast<unsigned char>(pageColor_));
    for (const ColorRegion* span = spans; span != nullptr; span = span->next) {
      int start = std::max(span->start, 0), end = std::min(span->end, length);
      if (end > start) std::fill(colors_.begin() + start, colors_.begin() + end, static_cast<unsigned char>(span->color));
    }
    int current = -1;
    std::size_t plain = 0;  // start of the bytes of colour current not yet written
    for (std::size_t i = 0; i < size;) {
      std::size_t taken = 0;
      int wanted = colors_[i];
      bool control = toolcommon::IsControlAt(text, size, i, &taken);
      if (control) wanted = pageColor_;
      if (wanted != current) {
        out->append(text + plain, i - plain);
        plain = i;
        *out += Sequence(wanted, marked);
        current = wanted;
      }
      if (control) {
        out->append(text + plain, i - plain);
        toolcommon::AppendVisibleBytes(out, text + i, taken);
        i += taken;
        plain = i;
      } else {
        ++i;
      }
    }
    out->append(text + plain, size - plain);
    *out += "\x1b[0m\n";
  }

  AnsiOptions ansi_;
  std::string sequences_[2][256];      // SGR of a colour, plain and marked; made when first used
  Slot slots_[2][256] = {};            // the same in slots
  std::string line_;                   // a line that Line writes
};

}  // namespace

int DefaultColorDepth(const char* colorTerm, const char* term) {
  std::string color = colorTerm ? colorTerm : "";
  if (color == "truecolor" || color == "24bit") return 24;
  std::string name = term ? term : "";
  // Terminals of today take 256 colours whatever TERM says ("xterm" is the
  // most common value); only the consoles and terminals that say they have
  // 16 colours, or nothing, get the palette.
  auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (name.empty() || name == "dumb" || name == "linux" || starts("vt") || starts("ansi") || starts("cons") ||
      starts("cygwin") || name.find("16color") != std::string::npos || name.find("-mono") != std::string::npos)
    return 16;
  return 256;
}

bool ColorWanted(const std::string& when, const char* noColor) {
  if (when == "always") return true;
  if (when == "never") return false;
  return noColor == nullptr || *noColor == '\0';
}

std::unique_ptr<TextWriter> NewAnsiWriter(const toolcommon::ToolState& state, const TextOptions& options,
                                          const AnsiOptions& ansi, PageOutput* out) {
  return std::make_unique<AnsiWriter>(state, options, ansi, out);
}

std::string AnsiSample(const Theme& theme, int depth) {
  // The colours the shipped base gives the text, a keyword, a string, a
  // number and a comment.
  struct Piece {
    int color;
    const char* text;
  };
  static const Piece kPieces[] = {{7, " int "}, {15, "return"}, {7, " "}, {14, "\"text\""},
                                  {7, " + "},   {12, "42"},     {7, "; "}, {2, "/* comment */ "}};
  std::string line;
  for (const Piece& piece : kPieces) {
    line += "\x1b[0";
    AppendStyle(&line, theme.Style(piece.color));
    AppendRgb(&line, theme[piece.color], depth, 30);
    AppendRgb(&line, theme[0], depth, 40);
    line += "m";
    line += piece.text;
  }
  return line + "\x1b[0m";
}

}  // namespace tintweb
