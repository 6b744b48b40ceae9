// page.cpp: the HTML page: a header in the file type's colours, each line's
// text with its spans as font tags, and the footer. Entry points: see page.h.
//
// Text from the file is only ever copied, escaped, into the output; it is
// never used as a format.
#include "tools/tintweb/page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tintweb {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// "#rrggbb" of a console colour (the "#%06x" of the page, without printf:
// it runs for every span).
void AppendRgb(int c, PageOutput* out) {
  static const char kDigits[] = "0123456789abcdef";
  unsigned rgb = ColorToRgb(c);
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

PageOutput::PageOutput(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBufferSize); }

void PageOutput::Append(const char* bytes, std::size_t size) {
  if (buffer_.size() + size > kBufferSize) Drain();
  if (size > kBufferSize) {
    // A piece larger than the buffer goes out directly.
    if (errno_ == 0 && std::fwrite(bytes, 1, size, stream_) != size) errno_ = errno ? errno : EIO;
    return;
  }
  buffer_.append(bytes, size);
}

void PageOutput::Drain() {
  if (!buffer_.empty() && errno_ == 0 &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
    errno_ = errno ? errno : EIO;
  buffer_.clear();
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

void EscapeMarkup(const char* text, int length, PageOutput* out) {
  const char* end = text + std::max(length, 0);
  const char* zero = static_cast<const char*>(std::memchr(text, 0, static_cast<std::size_t>(end - text)));
  if (zero) end = zero;
  // Copy runs of plain characters in one piece each.
  const char* run = text;
  for (const char* p = text; p < end; ++p) {
    const char* entity = *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '&' ? "&amp;" : nullptr;
    if (!entity) continue;
    out->Append(run, static_cast<std::size_t>(p - run));
    out->Append(entity);
    run = p + 1;
  }
  out->Append(run, static_cast<std::size_t>(end - run));
}

void WritePage(const toolcommon::ToolState& state, PageOutput* out) {
  int pageColor = state.info.color;
  out->Append("<html>\n<body bgcolor=");
  AppendRgb(pageColor >> 4, out);
  out->Append(" text=");
  AppendRgb(pageColor, out);
  out->Append(">\n<pre>\n Created with tintrel library\n\n");

  // Record k of the region list (k >= 1) holds line k - 1.
  int count = static_cast<int>(state.lines.size());
  for (int i = 0; i < count; ++i) {
    const toolcommon::LineEntry& line = state.lines[static_cast<std::size_t>(i)];
    int pos = 0;
    const ColorRegion* span = state.regions ? state.regions[i + 1].firstSpan : nullptr;
    for (; span; span = span->next) {
      if (span->start > pos) {
        int upTo = std::min(span->start, line.length);
        if (upTo > pos) EscapeMarkup(line.start + pos, upTo - pos, out);
        pos = span->start;
      }
      int width = std::max(span->end - span->start, 0);
      // Only characters of the line are read, whatever the span says.
      int from = std::min(pos, line.length);
      int to = std::min(pos + width, line.length);
      if ((span->color >> 4) == (pageColor >> 4)) {
        out->Append("<font color=");
        AppendRgb(span->color, out);
        out->Append(">");
      } else {
        out->Append("<font style='background:");
        AppendRgb(span->color >> 4, out);
        out->Append("'><font color=");
        AppendRgb(span->color, out);
        out->Append(">");
      }
      EscapeMarkup(line.start + from, to - from, out);
      out->Append((span->color >> 4) == (pageColor >> 4) ? "</font>" : "</font></font>");
      pos += width;
    }
    if (pos < line.length) EscapeMarkup(line.start + pos, line.length - pos, out);
    out->Append("\n");
  }
  out->Append("</body></html>");
}

}  // namespace tintweb
