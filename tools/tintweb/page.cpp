// page.cpp: the HTML page: a header in the file type's colours, each line's
// text with its spans as font tags, and the footer. Entry points: see page.h.
//
// Text from the file is only ever copied, escaped, into the output; it is
// never used as a format.
#include "tools/tintweb/page.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tintweb {

namespace {

// "#rrggbb" of a console colour in the theme (the "#%06x" of the page,
// without printf: it runs for every span).
void AppendRgb(const Theme& theme, int c, PageOutput* out) {
  static const char kDigits[] = "0123456789abcdef";
  unsigned rgb = theme[c];
  char text[7] = {'#'};
  for (int i = 6; i >= 1; --i, rgb >>= 4) text[i] = kDigits[rgb & 15];
  out->Append(text, sizeof text);
}

}  // namespace

unsigned ColorToRgb(int c) {
  unsigned level = (c & 8) ? 0xffu : 0x80u;
  unsigned rgb = ((c & 4) ? level << 16 : 0) | ((c & 2) ? level << 8 : 0) | ((c & 1) ? level : 0);
  if ((c & 8) && rgb == 0) rgb = 0x404040;
  return rgb;
}

PageOutput::PageOutput(std::FILE* stream) : stream_(stream), buffer_(new char[kBufferSize]) {}

void PageOutput::Write(const char* bytes, std::size_t size) {
  if (size > 0 && errno_ == 0 && std::fwrite(bytes, 1, size, stream_) != size)
    errno_ = errno ? errno : EIO;
}

void PageOutput::Drain() {
  Write(buffer_.get(), used_);
  used_ = 0;
}

void PageOutput::AppendLarge(const char* bytes, std::size_t size) {
  Drain();
  if (size > kBufferSize) {
    Write(bytes, size);  // larger than the buffer: straight out
    return;
  }
  std::memcpy(buffer_.get(), bytes, size);
  used_ = size;
}

bool PageOutput::Finish(std::string* error) {
  Drain();
  if (errno_ == 0 && std::fflush(stream_) != 0) errno_ = errno ? errno : EIO;
  if (errno_ != 0) {
    *error = std::string("cannot write the page: ") + std::strerror(errno_);
    return false;
  }
  return true;
}

namespace {

// Bytes EscapeMarkup copies as they are: all but the markup characters and zero.
struct PlainBytes {
  bool table[256] = {};
  constexpr PlainBytes() {
    for (int c = 0; c < 256; ++c) table[c] = c != 0 && c != '<' && c != '>' && c != '&';
  }
  bool operator[](unsigned char c) const { return table[c]; }
};
constexpr PlainBytes kPlain;

// True when one of the eight bytes of word is a markup character or zero.
// Each test flags a zero byte of word with a pattern xored out ("<" and ">"
// differ in one bit, set by the or); any true zero byte sets its flag, so a
// word without one of those bytes gives 0.
inline bool HasMarkupByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  auto zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return (zero(word) | zero((word | kOnes * 0x02) ^ (kOnes * '>')) | zero(word ^ (kOnes * '&'))) != 0;
}

// Writes the escape of one byte at *to; false for a zero byte.
inline bool EscapeByte(char c, char** to) {
  if (kPlain[static_cast<unsigned char>(c)]) {
    *(*to)++ = c;
  } else if (c == '<') {
    std::memcpy(*to, "&lt;", 4);
    *to += 4;
  } else if (c == '>') {
    std::memcpy(*to, "&gt;", 4);
    *to += 4;
  } else if (c == '&') {
    std::memcpy(*to, "&amp;", 5);
    *to += 5;
  } else {
    return false;  // a zero byte ends the text
  }
  return true;
}

// Escapes a piece that fits the buffer five times over (nearly all do)
// straight into it, with room for every byte becoming "&amp;"; false,
// writing nothing, for a larger piece. Stops at a first zero byte. Eight
// plain bytes at a time where it can: while eight or more bytes remain, at
// most five for each byte before them has been written, so the room for
// the rest takes the eight.
inline bool EscapeInBuffer(const char* text, int length, PageOutput* out) {
  if (length <= 0) return true;
  if (static_cast<std::size_t>(length) > PageOutput::kBufferSize / 5) return false;
  const char* end = text + length;
  char* to = out->Reserve(static_cast<std::size_t>(length) * 5);
  const char* p = text;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (!HasMarkupByte(word)) {
      std::memcpy(to, p, 8);
      to += 8;
      p += 8;
      continue;
    }
    for (const char* stop = p + 8; p < stop; ++p) {
      if (!EscapeByte(*p, &to)) {
        out->Commit(to);
        return true;
      }
    }
  }
  for (; p < end; ++p) {
    if (!EscapeByte(*p, &to)) break;
  }
  out->Commit(to);
  return true;
}

// EscapeMarkup with the common case inline.
inline void EscapePiece(const char* text, int length, PageOutput* out) {
  if (!EscapeInBuffer(text, length, out)) EscapeMarkup(text, length, out);
}

}  // namespace

void EscapeMarkup(const char* text, int length, PageOutput* out) {
  if (EscapeInBuffer(text, length, out)) return;
  const char* end = text + length;
  // Larger ones go out in runs of plain characters.
  const char* run = text;
  for (const char* p = text; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c > '>' || (c != '<' && c != '>' && c != '&' && c != 0)) continue;
    out->Append(run, static_cast<std::size_t>(p - run));
    if (c == 0) return;
    out->Append(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;", c == '&' ? 5 : 4);
    run = p + 1;
  }
  out->Append(run, static_cast<std::size_t>(end - run));
}

namespace {

// The opening tags of a span colour: only the colour tag when its background
// is the page's, else the background tag around it. Made once per colour.
class SpanTags {
 public:
  SpanTags(const Theme& theme, int pageColor) : theme_(theme), pageBackground_(pageColor >> 4) {}

  void Open(int color, PageOutput* out) {
    if (color >= 0 && color < 256) {
      Tag& tag = cache_[color];
      if (tag.size == 0) {
        std::string text = Make(color);
        tag.size = std::min(text.size(), sizeof tag.text);  // always the whole tag
        std::memcpy(tag.text, text.data(), tag.size);
      }
      // A copy of fixed size, which the compiler does without a call.
      char* to = out->Reserve(sizeof tag.text);
      std::memcpy(to, tag.text, sizeof tag.text);
      out->Commit(to + tag.size);
    } else {
      std::string tag = Make(color);
      out->Append(tag.data(), tag.size());
    }
  }
  void Close(int color, PageOutput* out) {
    static const char kClose[16] = "</font></font>";
    char* to = out->Reserve(sizeof kClose);
    std::memcpy(to, kClose, sizeof kClose);
    out->Commit(to + (SameBackground(color) ? 7 : 14));
  }

 private:
  bool SameBackground(int color) const { return (color >> 4) == pageBackground_; }
  std::string Make(int color) const {
    std::string tag;
    auto rgb = [this, &tag](int c) {
      static const char kDigits[] = "0123456789abcdef";
      unsigned value = theme_[c];
      tag += '#';
      for (int shift = 20; shift >= 0; shift -= 4) tag += kDigits[(value >> shift) & 15];
    };
    if (SameBackground(color)) {
      tag = "<font color=";
    } else {
      tag = "<font style='background:";
      rgb(color >> 4);
      tag += "'><font color=";
    }
    rgb(color);
    tag += ">";
    return tag;
  }

  // The longest tag, "<font style='background:#rrggbb'><font color=#rrggbb>",
  // has 53 characters.
  struct Tag {
    char text[64];     // the tag, then unused bytes
    std::size_t size;  // characters of the tag; 0 until first used
  };

  const Theme& theme_;  // RGB of the console colours
  int pageBackground_;  // the file type colour's background nibble
  Tag cache_[256] = {}; // opening tags by colour
};

}  // namespace

namespace {

// The old page, window by window: the header when made, each window's
// lines, the footer at Finish.
class PageWriter : public TextWriter {
 public:
  PageWriter(const toolcommon::ToolState& state, const Theme& theme, PageOutput* out)
      : state_(state), out_(out), tags_(theme, state.info.color) {
    int pageColor = state.info.color;
    out->Append("<html>\n<body bgcolor=");
    AppendRgb(theme, pageColor >> 4, out);
    out->Append(" text=");
    AppendRgb(theme, pageColor, out);
    out->Append(">\n<pre>\n Created with tintrel library\n\n");
  }

  // Columns are kept in 64 bits: a span's numbers come from the library and
  // are only trusted as far as the line's own characters go.
  void Lines(int first, int count) override {
    PageOutput* out = out_;
    for (int i = first; i < first + count; ++i) {
      const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(i)];
      const char* line = state_.textData + entry.offset;
      const long long length = entry.length;
      long long pos = 0;
      // Record k of the region list (k >= 1) holds line first + k - 1.
      const ColorRegion* span = state_.regions ? state_.regions[i - first + 1].firstSpan : nullptr;
      for (; span; span = span->next) {
        if (span->start > pos) {
          long long upTo = std::min<long long>(span->start, length);
          if (upTo > pos) EscapePiece(line + pos, static_cast<int>(upTo - pos), out);
          pos = span->start;
        }
        long long width = std::max<long long>(static_cast<long long>(span->end) - span->start, 0);
        long long from = std::min(pos, length), to = std::min(pos + width, length);
        tags_.Open(span->color, out);
        if (to > from) EscapePiece(line + from, static_cast<int>(to - from), out);
        tags_.Close(span->color, out);
        pos += width;
      }
      if (pos < length) EscapePiece(line + pos, static_cast<int>(length - pos), out);
      out->Append("\n", 1);
    }
  }

  void Finish() override { out_->Append("</body></html>"); }

 private:
  const toolcommon::ToolState& state_;
  PageOutput* out_;
  SpanTags tags_;
};

}  // namespace

std::unique_ptr<TextWriter> NewPageWriter(const toolcommon::ToolState& state, const Theme& theme,
                                          PageOutput* out) {
  return std::make_unique<PageWriter>(state, theme, out);
}

void WritePage(const toolcommon::ToolState& state, PageOutput* out) {
  WritePage(state, ConsoleTheme(), out);
}

void WritePage(const toolcommon::ToolState& state, const Theme& theme, PageOutput* out) {
  PageWriter writer(state, theme, out);
  writer.Lines(0, static_cast<int>(state.lines.size()));
  writer.Finish();
}

}  // namespace tintweb
