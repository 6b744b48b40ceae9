// page.cpp: the HTML page: a header in the file type's colours, each line's
// text with its spans as font tags, and the footer. Entry points: see page.h.
//
// Text from the file is only ever copied, escaped, into the output; it is
// never used as a format.
#include "tools/tintweb/page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "tools/tintweb/escape.h"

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

PageOutput::PageOutput(std::FILE* stream, std::size_t capacity)
    : stream_(stream),
      capacity_(std::min(std::max(capacity, kLeastBuffer), kBufferSize)),
      buffer_(new char[capacity_]) {
  // The buffer here is the stream's: without one of its own, each piece
  // goes out in one write (a buffered stream keeps back the piece's tail
  // past its last whole block, which costs a second write for each).
  std::setvbuf(stream_, nullptr, _IONBF, 0);
}

void PageOutput::Write(const char* bytes, std::size_t size) {
  if (size > 0 && errno_ == 0 && std::fwrite(bytes, 1, size, stream_) != size)
    errno_ = errno ? errno : EIO;
}

void PageOutput::Drain() {
  if (!writer_.joinable()) {
    Write(buffer_.get(), used_);
    used_ = 0;
    return;
  }
  WaitWritten();
  std::swap(buffer_, spare_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handed_ = used_;
  }
  cv_.notify_all();
  used_ = 0;
}

// Waits until the writer thread has written the buffer handed to it.
void PageOutput::WaitWritten() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return handed_ == 0; });
}

void PageOutput::WriteOut() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || handed_ != 0; });
    if (handed_ == 0) return;  // stopped with nothing left
    lock.unlock();
    Write(spare_.get(), handed_);
    lock.lock();
    handed_ = 0;
    cv_.notify_all();
  }
}

void PageOutput::WriteBehind() {
  if (writer_.joinable() || !stream_) return;
  try {
    if (!spare_) spare_.reset(new char[capacity_]);
    stop_ = false;
    writer_ = std::thread([this] { WriteOut(); });
  } catch (const std::system_error&) {
    // No thread: the caller writes, as without.
  }
}

void PageOutput::WriteInline() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  writer_.join();
}

void PageOutput::AppendLarge(const char* bytes, std::size_t size) {
  Drain();
  if (size > capacity_) {
    if (writer_.joinable()) WaitWritten();
    Write(bytes, size);  // larger than the buffer: straight out
    return;
  }
  std::memcpy(buffer_.get(), bytes, size);
  used_ = size;
}

bool PageOutput::Finish(std::string* error) {
  WriteInline();
  Drain();
  if (errno_ == 0 && std::fflush(stream_) != 0) errno_ = errno ? errno : EIO;
  if (errno_ != 0) {
    *error = std::string("cannot write the page: ") + std::strerror(errno_);
    return false;
  }
  return true;
}

void EscapeMarkup(const char* text, int length, PageOutput* out) {
  if (length <= 0) return;
  LineEscaper<MarkupBytes> escaper(text, text + length, text + length);
  escaper.Append(text, text + length, out);
}

namespace {

// The opening tags of a span colour: only the colour tag when its background
// is the page's, else the background tag around it. Made once per colour.
class SpanTags {
 public:
  SpanTags(const Theme& theme, int pageColor) : theme_(theme), pageBackground_(pageColor >> 4) {}

  // The opening tag of a colour, and the closing one.
  TagText Open(int color) {
    if (color >= 0 && color < 256) {
      Tag& tag = cache_[color];
      if (tag.size == 0) Fill(color, &tag);
      return TagText{tag.text, tag.size};
    }
    Fill(color, &other_);
    return TagText{other_.text, other_.size};
  }
  TagText Close(int color) const {
    static const char kClose[kTagRoom] = "</font></font>";
    return TagText{kClose, SameBackground(color) ? 7u : 14u};
  }

 private:
  bool SameBackground(int color) const { return (color >> 4) == pageBackground_; }
  // A tag text of kTagRoom bytes and its size.
  struct Tag {
    char text[kTagRoom];  // the tag, then unused bytes
    std::size_t size;     // characters of the tag; 0 until first used
  };
  void Fill(int color, Tag* tag) const {
    std::string text = Make(color);
    tag->size = std::min(text.size(), sizeof tag->text);  // always the whole tag
    std::memcpy(tag->text, text.data(), tag->size);
  }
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

  const Theme& theme_;  // RGB of the console colours
  int pageBackground_;  // the file type colour's background nibble
  Tag cache_[256] = {}; // opening tags by colour
  Tag other_ = {};      // the tag of a colour past 255, made each time
};

}  // namespace

namespace {

// The old page, window by window: the header when made, each window's
// lines, the footer at Finish.
class PageWriter : public TextWriter {
 public:
  PageWriter(const toolcommon::ToolState& state, const Theme& theme, PageOutput* out)
      : state_(state), out_(out), readable_(state.textData + state.textSize), tags_(theme, state.info.color) {
    int pageColor = state.info.color;
    out->Append("<html>\n<body bgcolor=");
    AppendRgb(theme, pageColor >> 4, out);
    out->Append(" text=");
    AppendRgb(theme, pageColor, out);
    out->Append(">\n<pre>\n Created with tintrel library\n\n");
  }

  void Lines(int first, int count) override {
    for (int i = first; i < first + count; ++i) {
      const toolcommon::LineEntry& entry = state_.lines[static_cast<std::size_t>(i)];
      // Record k of the region list (k >= 1) holds line first + k - 1.
      const ColorRegion* spans = state_.regions ? state_.regions[i - first + 1].firstSpan : nullptr;
      WriteSpannedLine<MarkupBytes, false>(state_.textData + entry.offset, entry.length, spans, readable_, tags_, out_);
      out_->Append("\n", 1);
    }
  }

  void Finish() override { out_->Append("</body></html>"); }

 private:
  const toolcommon::ToolState& state_;
  PageOutput* out_;
  const char* readable_;  // the end of the text's bytes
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
