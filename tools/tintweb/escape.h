// escape.h: a line's text escaped into a page, piece by piece, with the
// bytes that need an escape found 16 or 8 at a time (tools/common's
// FindFirst). Entry points: EscapeTable, MarkupBytes, HtmlBytes, CopyShort,
// LineEscaper, WriteSpannedLine.
//
// A set of bytes (MarkupBytes, HtmlBytes) says what each byte becomes: its
// escape (up to eight bytes), or the end of the piece that holds it; bytes
// outside the set are copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tintrel.h"
#include "tools/common/bytescan.h"
#include "tools/tintweb/page.h"

namespace tintweb {

namespace bytes8 = toolcommon::bytes8;
using toolcommon::FindFirst;

// What each byte becomes: size 1 and the byte itself for bytes copied as
// they are, else its escape (size 2 to 8) or, with size 0, the end of the
// piece. escaped[c] tells the two kinds apart.
struct EscapeTable {
  char text[256][8] = {};
  unsigned char size[256] = {};
  bool escaped[256] = {};

  constexpr EscapeTable() {
    for (int c = 0; c < 256; ++c) {
      text[c][0] = static_cast<char>(c);
      size[c] = 1;
    }
  }
  constexpr void Set(unsigned char c, const char* escape) {
    escaped[c] = true;
    size[c] = 0;
    for (; escape[size[c]] != '\0'; ++size[c]) text[c][size[c]] = escape[size[c]];
  }
};

// The old page's escapes: "<", ">" and "&" as entities; a zero byte ends
// its piece.
constexpr EscapeTable MarkupTable() {
  EscapeTable table;
  table.Set('<', "&lt;");
  table.Set('>', "&gt;");
  table.Set('&', "&amp;");
  table.Set(0, "");
  return table;
}

struct MarkupBytes {
  static constexpr EscapeTable kTable = MarkupTable();
  static bool Has(unsigned char c) { return kTable.escaped[c]; }
  static bool Any(std::uint64_t v) {
    return (bytes8::Below(v, 1) | bytes8::IsEither(v, '<', '>') | bytes8::Is(v, '&')) != 0;
  }
#if defined(__SSE2__)
  static unsigned Mask16(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  }
#endif
};

// The html format's: those of the old page and '"', with the control
// bytes but tab (which HTML does not allow as characters) as their
// Unicode control pictures, U+2400 + byte (U+2421 for DEL).
constexpr EscapeTable HtmlTable() {
  EscapeTable table = MarkupTable();
  table.Set('"', "&quot;");
  const char kHex[] = "0123456789ABCDEF";
  for (int c = 1; c < 0x20; ++c) {
    if (c == '\t') continue;
    const char picture[9] = {'&', '#', 'x', '2', '4', kHex[c >> 4], kHex[c & 15], ';', 0};
    table.Set(static_cast<unsigned char>(c), picture);
  }
  table.Set(0x7f, "&#x2421;");
  return table;
}

struct HtmlBytes {
  static constexpr EscapeTable kTable = HtmlTable();
  static bool Has(unsigned char c) { return kTable.escaped[c]; }
  static bool Any(std::uint64_t v) {
    return (bytes8::Below(v, 0x20) | bytes8::IsEither(v, '<', '>') | bytes8::IsEither(v, '"', '&') |
            bytes8::Is(v, 0x7f)) != 0;
  }
#if defined(__SSE2__)
  static unsigned Mask16(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Below 0x20 (v is its own minimum with 0x1f) but for tab.
    __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                       _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v));
    __m128i markup = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    __m128i hits = _mm_or_si128(_mm_or_si128(control, markup), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  }
#endif
};

// Copies size bytes from from to to and answers to + size. Sizes up to 64
// are copied 16, 32 or 64 bytes at a time where that many may be read at
// from (readable of them), so up to 64 bytes at to may be written.
inline char* CopyShort(char* to, const char* from, std::size_t size, std::size_t readable) {
  if (size <= 16 && readable >= 16) {
    std::memcpy(to, from, 16);
  } else if (size <= 32 && readable >= 32) {
    std::memcpy(to, from, 32);
  } else if (size <= 64 && readable >= 64) {
    std::memcpy(to, from, 64);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

// Escapes the pieces of one line of text (line to end) in order. It
// remembers where the next byte of the set lies, so each byte of the line
// is looked at once however many pieces the line is cut into. readable is
// where the bytes that may be read end (at or after end), for CopyShort.
template <class Bytes>
class LineEscaper {
 public:
  LineEscaper(const char* line, const char* end, const char* readable)
      : end_(end), readable_(readable), from_(line), next_(FindFirst<Bytes>(line, end)) {}

  // True when the line holds no byte of the set (asked before the first
  // piece): every piece can be copied.
  bool Plain() const { return next_ == end_; }

  // True when text[from, to) (a piece of the line, the pieces asked about
  // in order as for Append) holds no byte of the set: it can be copied.
  bool Clean(const char* from, const char* to) {
    if (from < from_ || next_ < from) {
      from_ = from;
      next_ = FindFirst<Bytes>(from, end_);
    }
    return next_ >= to;
  }

  // Appends text[from, to) (a piece of the line) escaped; the bytes after
  // a byte that ends its piece are left out.
  void Append(const char* from, const char* to, PageOutput* out) {
    while (from < to) {
      if (from < from_ || next_ < from) {
        from_ = from;
        next_ = FindFirst<Bytes>(from, end_);
      }
      const char* stop = next_ < to ? next_ : to;
      Copy(from, static_cast<std::size_t>(stop - from), out);
      if (stop == to) return;
      const unsigned char c = static_cast<unsigned char>(*stop);
      if (Bytes::kTable.size[c] == 0) return;
      char* at = out->Reserve(8);
      std::memcpy(at, Bytes::kTable.text[c], 8);
      out->Commit(at + Bytes::kTable.size[c]);
      from = stop + 1;
    }
  }

 private:
  void Copy(const char* from, std::size_t size, PageOutput* out) {
    if (size <= 64) {
      out->Commit(CopyShort(out->Reserve(64), from, size, static_cast<std::size_t>(readable_ - from)));
    } else {
      out->Append(from, size);
    }
  }

  const char* end_;       // the line's end
  const char* readable_;  // the end of the bytes that may be read
  const char* from_;      // next_ is the first byte of the set at or after from_
  const char* next_;
};

// A tag as the writers keep it: kTagRoom bytes may be read at text, so
// CopyShort copies it in one piece.
inline constexpr std::size_t kTagRoom = 64;
struct TagText {
  const char* text;
  std::size_t size;
};

namespace escape_detail {

// The most one span writes at the buffer's place besides what goes through
// Append: each piece of up to 64 bytes may be copied 64 long, and its two
// tags.
inline constexpr std::size_t kSpanRoom = 64 + 2 * kTagRoom + 64 + kTagRoom;

// WriteSpannedLine, straight into the buffer while it has kSpanRoom at each
// span. A piece with nothing to escape is copied (one of more than 64
// bytes appended); with kMayEscape (the line holds a byte to escape) one
// that has one goes through the escaper; after an append the room is taken
// anew.
template <bool kMayEscape, bool kSkipEmpty, class Bytes, class Tags>
void WriteLineInBuffer(const char* line, long long length, const ColorRegion* span, const char* readable, Tags& tags,
                       LineEscaper<Bytes>& escaper, PageOutput* out) {
  auto piece = [&](char* to, const char* from, const char* end) {
    const std::size_t size = static_cast<std::size_t>(end - from);
    if (kMayEscape && !escaper.Clean(from, end)) {
      out->Commit(to);
      escaper.Append(from, end, out);
    } else if (size <= 64) {
      return CopyShort(to, from, size, static_cast<std::size_t>(readable - from));
    } else {
      out->Commit(to);
      out->Append(from, size);
    }
    return out->Reserve(kSpanRoom);
  };
  long long pos = 0;
  char* to = out->Reserve(kSpanRoom);
  for (; span; span = span->next) {
    to = out->Room(to, kSpanRoom);
    if (span->start > pos) {
      long long upTo = std::min<long long>(span->start, length);
      if (upTo > pos) to = piece(to, line + pos, line + upTo);
      pos = span->start;
    }
    long long width = std::max<long long>(static_cast<long long>(span->end) - span->start, 0);
    long long from = std::min(pos, length), end = std::min(pos + width, length);
    pos += width;
    if (kSkipEmpty && end <= from) continue;
    TagText open = tags.Open(span->color);
    to = CopyShort(to, open.text, open.size, kTagRoom);
    if (end > from) to = piece(to, line + from, line + end);
    TagText close = tags.Close(span->color);
    to = CopyShort(to, close.text, close.size, kTagRoom);
  }
  if (pos < length) {
    to = out->Room(to, kSpanRoom);
    to = piece(to, line + pos, line + length);
  }
  out->Commit(to);
}

}  // namespace escape_detail

// Writes one line, line[0, length), with its spans (finished: sorted and
// disjoint) between their tags, tags.Open(color) and tags.Close(color)
// (TagText each, the opening one at most 2 * kTagRoom bytes). Without
// kSkipEmpty, a span that shows nothing of the line still gets its tags.
// Columns are kept in 64 bits: a span's numbers come from the library and
// are only trusted as far as the line's own characters go. The text's
// bytes may be read up to readable.
template <class Bytes, bool kSkipEmpty, class Tags>
void WriteSpannedLine(const char* line, long long length, const ColorRegion* span, const char* readable, Tags& tags,
                      PageOutput* out) {
  LineEscaper<Bytes> escaper(line, line + length, readable);
  if (escaper.Plain()) {
    escape_detail::WriteLineInBuffer<false, kSkipEmpty>(line, length, span, readable, tags, escaper, out);
  } else {
    escape_detail::WriteLineInBuffer<true, kSkipEmpty>(line, length, span, readable, tags, escaper, out);
  }
}

}  // namespace tintweb
