// ansitext.cpp: ANSI-coloured lines with the control bytes made visible
// (see ansitext.h). Entry points: AppendVisibleBytes, IsControlAt,
// AppendAnsiLine.
#include "tools/common/ansitext.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"

namespace toolcommon {

namespace {

void AppendCaret(std::string* out, unsigned char byte) {
  out->push_back('^');
  out->push_back(byte == 0x7f ? '?' : static_cast<char>(byte + 0x40));
}

void AppendC1(std::string* out, unsigned char second) {
  static const char digits[] = "0123456789ABCDEF";
  // second is the UTF-8 continuation byte of U+0080 to U+009F (0x80-0x9f).
  out->append("<U+00");
  out->push_back(digits[second >> 4]);
  out->push_back(digits[second & 15]);
  out->push_back('>');
}

void AppendVisibleControl(std::string* out, const char* text, std::size_t taken, std::size_t i) {
  if (taken == 2) {
    AppendC1(out, static_cast<unsigned char>(text[i + 1]));
  } else {
    AppendCaret(out, static_cast<unsigned char>(text[i]));
  }
}

}  // namespace

bool IsControlAt(const char* text, std::size_t length, std::size_t i, std::size_t* taken) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if ((c < 0x20 && c != '\t') || c == 0x7f) {
    *taken = 1;
    return true;
  }
  // 0xC2 followed by 0x80-0x9f is the UTF-8 form of a C1 control.
  if (c == 0xc2 && i + 1 < length) {
    unsigned char next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9f) {
      *taken = 2;
      return true;
    }
  }
  return false;
}

std::size_t AppendVisibleBytes(std::string* out, const char* text, std::size_t length) {
  std::size_t shown = 0;
  std::size_t plain = 0;  // start of the run of bytes copied as they are
  for (std::size_t i = 0; i < length;) {
    std::size_t taken = 0;
    if (!IsControlAt(text, length, i, &taken)) {
      ++i;
      continue;
    }
    out->append(text + plain, i - plain);
    AppendVisibleControl(out, text, taken, i);
    shown += taken;
    i += taken;
    plain = i;
  }
  out->append(text + plain, length - plain);
  return shown;
}

void AppendAnsiLine(std::string* out, const char* text, int length, const ColorRegion* spans,
                    unsigned char plainColor) {
  if (text == nullptr || length <= 0) {
    out->push_back('\n');
    return;
  }
  std::size_t size = static_cast<std::size_t>(length);
  std::vector<unsigned char> colors(size, plainColor);
  for (const ColorRegion* span = spans; span != nullptr; span = span->next) {
    int start = std::max(span->start, 0);
    int end = std::min(span->end, length);
    if (end > start) {
      std::fill(colors.begin() + start, colors.begin() + end, static_cast<unsigned char>(span->color));
    }
  }
  int current = -1;  // colour selected last; -1 before the first
  auto select = [&](unsigned char color) {
    if (color == current) return;
    platform::AppendAnsiColor(out, color);
    current = color;
  };
  std::size_t plain = 0;  // start of the run of bytes of colour current
  auto flush = [&](std::size_t to) {
    out->append(text + plain, to - plain);
    plain = to;
  };
  for (std::size_t i = 0; i < size;) {
    std::size_t taken = 0;
    if (IsControlAt(text, size, i, &taken)) {
      flush(i);
      select(plainColor);
      AppendVisibleControl(out, text, taken, i);
      i += taken;
      plain = i;
      continue;
    }
    if (colors[i] != current) {
      flush(i);
      select(colors[i]);
    }
    ++i;
  }
  flush(size);
  out->append("\x1b[0m\n");
}

}  // namespace toolcommon
