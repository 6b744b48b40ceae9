// page.h: the HTML page of a coloured text. Entry points: ColorToRgb,
// EscapeMarkup, WritePage; PageOutput collects the page in a large buffer.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/theme.h"

namespace tintweb {

// Console colour c (its low 4 bits) as 0xRRGGBB: level 0xff for bright
// colours, 0x80 for the others; bright black (8) is 0x404040.
unsigned ColorToRgb(int c);

// Writes everything it is given to a stream in large pieces. The first
// failed write is remembered; later writes are dropped.
class PageOutput {
 public:
  static constexpr std::size_t kBufferSize = 1 << 18;
  // The least buffer asked of the constructor: room for the largest piece
  // any writer reserves at once.
  static constexpr std::size_t kLeastBuffer = 1 << 14;

  // stream must not have been written to yet: it loses its own buffer.
  // capacity (clamped to kLeastBuffer .. kBufferSize) sizes the buffer to
  // the page: a small page needs no large one, which counts when many
  // pages are written side by side.
  explicit PageOutput(std::FILE* stream, std::size_t capacity = kBufferSize);
  ~PageOutput() { WriteInline(); }
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;
  // The buffer's size: the most that Reserve and Room may ask for.
  std::size_t Capacity() const { return capacity_; }
  // Most pieces are a few bytes; they only ever touch the buffer.
  void Append(const char* bytes, std::size_t size) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes, size);
      used_ += size;
    } else {
      AppendLarge(bytes, size);
    }
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }
  // Room for size bytes (size at most Capacity()) at the returned place;
  // Commit(end) then keeps the bytes written up to end.
  char* Reserve(std::size_t size) {
    if (size > capacity_ - used_) Drain();
    return buffer_.get() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Room for size bytes (at most Capacity()) at at, a place that Reserve
  // returned and the bytes before it are written up to: at itself while
  // the buffer has the room, else (after committing up to at) the place
  // Reserve gives.
  char* Room(char* at, std::size_t size) {
    if (size <= static_cast<std::size_t>(buffer_.get() + capacity_ - at)) return at;
    Commit(at);
    return Reserve(size);
  }
  // Writes what is buffered and flushes the stream; false when any write failed.
  bool Finish(std::string* error);
  // From WriteBehind on, each full buffer is written by a thread of its
  // own while the caller fills another; WriteInline waits for that thread
  // and ends it. The bytes and their order are the same either way. Only
  // the calling thread appends, as ever.
  void WriteBehind();
  void WriteInline();

 private:
  void AppendLarge(const char* bytes, std::size_t size);
  void Drain();
  void Write(const char* bytes, std::size_t size);
  void WaitWritten();
  void WriteOut();

  std::FILE* stream_;                 // where the page goes
  std::size_t capacity_;              // bytes at buffer_ (and at spare_)
  std::unique_ptr<char[]> buffer_;    // capacity_ bytes
  std::size_t used_ = 0;              // bytes of buffer_ not yet written
  int errno_ = 0;                     // errno of the first failed write, or 0
  // Writing behind: the buffer handed to the writer thread and its size
  // (0: none), the other buffer, and the writer.
  std::unique_ptr<char[]> spare_;
  std::size_t handed_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::thread writer_;
};

// Appends length characters of text with "<", ">" and "&" as entities,
// stopping at a first zero byte.
void EscapeMarkup(const char* text, int length, PageOutput* out);

// A format written window by window: made (which writes the head) once the
// text's file type is known, then Lines for each window of coloured lines
// in order, then Finish. Lines(first, count) reads line first + k - 1 from
// record k of state.regions (finished: sorted, disjoint spans).
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void Lines(int first, int count) = 0;
  virtual void Finish() = 0;
};

// The old page, window by window.
std::unique_ptr<TextWriter> NewPageWriter(const toolcommon::ToolState& state, const Theme& theme,
                                          PageOutput* out);

// Writes the whole page of a text whose lines have been coloured and
// finished (each line's spans sorted and disjoint), in the console's
// colours or in a theme's.
void WritePage(const toolcommon::ToolState& state, PageOutput* out);
void WritePage(const toolcommon::ToolState& state, const Theme& theme, PageOutput* out);

}  // namespace tintweb
