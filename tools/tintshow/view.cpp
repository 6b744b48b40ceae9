// view.cpp: the keys and the drawing of tintshow (see view.h). Nothing here
// knows what the target is: the console, a terminal, or a test grid.
//
// Columns: the engine's spans count bytes; the screen counts cells. A line
// is laid out once per row drawn (LayOutLine): each glyph knows its bytes
// and its cells, and a span covers the cells of every glyph that holds one
// of its bytes. Bytes past the line's end (a span may reach beyond the text)
// are one blank cell each after the line's last cell.
#include "tools/tintshow/view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

namespace tintshow {

using platform::kVkDown;
using platform::kVkEnd;
using platform::kVkEscape;
using platform::kVkHome;
using platform::kVkLeft;
using platform::kVkPageDown;
using platform::kVkPageUp;
using platform::kVkReturn;
using platform::kVkRight;
using platform::kVkSpace;
using platform::kVkUp;

namespace {

// ---- Laying out a line ----

// Length of the valid UTF-8 sequence at text[i] and its code point, or 0
// when the bytes there are not one (a stray continuation byte, an overlong
// form, a surrogate, past U+10FFFF, cut short by the line's end).
int DecodeUtf8(const unsigned char* text, int length, int i, char32_t* code) {
  unsigned char c = text[i];
  int n;
  char32_t value;
  unsigned char low = 0x80, high = 0xbf;  // bounds of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
    value = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    value = c & 0x0f;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    value = c & 0x07;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (i + n > length) return 0;
  for (int k = 1; k < n; ++k) {
    unsigned char next = text[i + k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf)) return 0;
    value = (value << 6) | (next & 0x3f);
  }
  *code = value;
  return n;
}

int CellsOf(const DrawOptions& options, char32_t code) {
  return options.characterCells ? options.characterCells(code) : platform::CharacterCells(code);
}

// The cells [*first, *last) that bytes [start, end) of a line cover.
// glyphOf maps each byte of the line to its glyph.
bool SpanCells(const std::vector<Glyph>& glyphs, const std::vector<int>& glyphOf, int length,
               int lineCells, int start, int end, int* first, int* last) {
  start = std::max(start, 0);
  if (end <= start) return false;
  *first = start < length ? glyphs[size_t(glyphOf[size_t(start)])].cell : lineCells + (start - length);
  if (end - 1 < length) {
    const Glyph& g = glyphs[size_t(glyphOf[size_t(end - 1)])];
    *last = g.cell + g.cells;
  } else {
    *last = lineCells + (end - length);
  }
  return *last > *first;
}

// ---- Searching ----

bool HasCapital(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first match of needle in line at or after byte from, or -1.
int FindIn(const char* line, int length, const std::string& needle, bool caseless, int from) {
  int n = static_cast<int>(needle.size());
  if (n == 0 || from < 0) return -1;
  const char* end = line + length;
  if (!caseless) {
    for (const char* p = line + from; end - p >= n;) {
      const void* hit = std::memchr(p, needle[0], static_cast<size_t>(end - p - n + 1));
      if (hit == nullptr) return -1;
      p = static_cast<const char*>(hit);
      if (std::memcmp(p, needle.data(), static_cast<size_t>(n)) == 0) return static_cast<int>(p - line);
      ++p;
    }
    return -1;
  }
  for (int i = from; i + n <= length; ++i) {
    int k = 0;
    while (k < n && Fold(line[i + k]) == needle[size_t(k)]) ++k;
    if (k == n) return i;
  }
  return -1;
}

// The last match of needle in line that starts before byte before, or -1.
int FindLastIn(const char* line, int length, const std::string& needle, bool caseless, int before) {
  int found = -1;
  for (int at = FindIn(line, length, needle, caseless, 0); at >= 0 && at < before;
       at = FindIn(line, length, needle, caseless, at + 1)) {
    found = at;
  }
  return found;
}

// Searches lines [first, last] (forward) or [last, first] (backward) for
// needle; on the first line only from byte from on (forward) or before it
// (backward). True with *match set when found.
bool SearchLines(const ShownText& text, const std::string& needle, bool backward, int first,
                 int from, int last, Match* match) {
  bool caseless = !HasCapital(needle);
  std::string folded = needle;
  if (caseless) std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
  int step = backward ? -1 : 1;
  for (int line = first; backward ? line >= last : line <= last; line += step) {
    int length = 0;
    const char* chars = text.lines(line, &length);
    if (chars == nullptr) continue;
    int at;
    if (backward) {
      at = FindLastIn(chars, length, folded, caseless, line == first ? from : length + 1);
    } else {
      at = FindIn(chars, length, folded, caseless, line == first ? from : 0);
    }
    if (at >= 0) {
      *match = Match{line, at, at + static_cast<int>(needle.size())};
      return true;
    }
  }
  return false;
}

// The text area's width: the row without the line-number column.
int TextWidth(const ViewState& view, const ShownText& text, int width) {
  return std::max(width - (view.numbers ? NumberColumnWidth(text.lineCount) : 0), 0);
}

// Moves the view to a match: its line on top, and sideways so far that its
// first cell is in view.
void ShowMatch(ViewState* view, const ShownText& text, const DrawOptions& options, int width) {
  view->top = view->match.line;
  int length = 0;
  const char* chars = text.lines(view->match.line, &length);
  if (chars == nullptr) return;
  int cell = LayOutLine(chars, view->match.start, options, nullptr);
  int area = TextWidth(*view, text, width);
  if (cell >= view->left && cell < view->left + area) return;
  int left = cell < area ? 0 : cell - area / 2;
  view->left = left / kSidewaysStep * kSidewaysStep;
}

// Runs the search of view->search from the top line ('/' and '?'), or
// from the last match (n and N, which wrap at the ends).
void Search(ViewState* view, const ShownText& text, const DrawOptions& options, int width,
            bool backward, bool again) {
  const std::string& needle = view->search;
  int last = text.lineCount - 1;
  Match found;
  bool ok;
  if (!again) {
    ok = backward ? SearchLines(text, needle, true, view->top, 0, 0, &found)
                  : SearchLines(text, needle, false, view->top, 0, last, &found);
  } else {
    // From the match on screen, else from the top line as a new search.
    bool fromMatch = view->match.line >= 0;
    int line = fromMatch ? view->match.line : view->top;
    int at = fromMatch ? view->match.start : 0;
    ok = backward ? SearchLines(text, needle, true, line, at, 0, &found)
                  : SearchLines(text, needle, false, line, fromMatch ? at + 1 : 0, last, &found);
    if (!ok) {
      ok = backward ? SearchLines(text, needle, true, last, 1 << 30, 0, &found)
                    : SearchLines(text, needle, false, 0, 0, last, &found);
      if (ok) view->note = backward ? "search wrapped: continued from the bottom"
                                    : "search wrapped: continued from the top";
    }
  }
  if (!ok) {
    view->note = "not found: " + needle;
    return;
  }
  view->match = found;
  ShowMatch(view, text, options, width);
}

// The widest of the lines on screen in cells, counted up to limit.
int WidestOnScreen(const ViewState& view, const ShownText& text, const DrawOptions& options,
                   int height, int limit) {
  int widest = 0;
  for (int line = view.top; line < view.top + height && line < text.lineCount; ++line) {
    int length = 0;
    const char* chars = text.lines(line, &length);
    if (chars != nullptr) widest = std::max(widest, LayOutLine(chars, length, options, nullptr, limit));
  }
  return widest;
}

// The prompt's keys: text, Backspace, Enter to search, Escape to cancel.
void ActOnPrompt(ViewState* view, const Key& key, const ShownText& text, const DrawOptions& options,
                 int width) {
  unsigned char c = static_cast<unsigned char>(key.character);
  if (key.code == kVkEscape || c == 0x1b) {
    view->prompt = 0;
  } else if (key.code == kVkReturn || c == '\r') {
    bool backward = view->prompt == '?';
    view->prompt = 0;
    // An empty text searches again for the last one, in the new direction.
    if (!view->typed.empty()) view->search = view->typed;
    if (view->search.empty()) return;
    view->backward = backward;
    Search(view, text, options, width, backward, false);
  } else if (c == 0x08) {
    if (view->typed.empty()) {
      view->prompt = 0;
    } else {
      view->typed.pop_back();
    }
  } else if (c >= 0x20 && c != 0x7f) {
    view->typed.push_back(key.character);
  }
}

// The key as the viewer reads it: the character it types where it is
// printable, else its virtual-key code (with a tag bit so the two never
// meet).
constexpr int kTyped = 0x10000;
int KeyName(const Key& key) {
  unsigned char c = static_cast<unsigned char>(key.character);
  if (c > 0x20 && c < 0x7f) return kTyped | c;
  return key.code;
}

void DigitsToLine(ViewState* view, const ShownText& text) {
  long line = std::atol(view->count.c_str());
  view->count.clear();
  view->match = Match{};
  view->top = static_cast<int>(std::clamp<long>(line - 1, 0, text.lineCount - 1));
}

}  // namespace

int LayOutLine(const char* text, int length, const DrawOptions& options, std::vector<Glyph>* glyphs,
               int maxCells) {
  if (glyphs != nullptr) glyphs->clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int cell = 0;
  Glyph last{};  // the glyph before, for a zero-width character to join
  bool any = false;
  auto add = [&](const Glyph& g) {
    if (glyphs != nullptr) glyphs->push_back(g);
    last = g;
    any = true;
    cell += g.cells;
  };
  for (int i = 0; i < length && cell < maxCells;) {
    unsigned char c = bytes[i];
    if (c == '\t' && options.tabs > 0) {
      add(Glyph{i, 1, cell, options.tabs - cell % options.tabs, '\t', false, true});
      ++i;
      continue;
    }
    if (options.utf8 && c >= 0x80) {
      char32_t code = 0;
      int n = DecodeUtf8(bytes, length, i, &code);
      int cells = n > 0 ? CellsOf(options, code) : -1;
      if (cells == 0 && any) {
        if (glyphs != nullptr) glyphs->back().bytes += n;  // a combining mark stays with its base
        i += n;
        continue;
      }
      if (cells == 1 || cells == 2) {
        add(Glyph{i, n, cell, cells, code, true, false});
        i += n;
        continue;
      }
    }
    add(Glyph{i, 1, cell, 1, c, false, false});
    ++i;
  }
  // A combining mark right after the last glyph laid out still belongs to it.
  if (glyphs != nullptr && options.utf8 && any) {
    for (int i = glyphs->back().byte + glyphs->back().bytes; i < length && bytes[i] >= 0x80;) {
      char32_t code = 0;
      int n = DecodeUtf8(bytes, length, i, &code);
      if (n == 0 || CellsOf(options, code) != 0) break;
      glyphs->back().bytes += n;
      i += n;
    }
  }
  return cell;
}

const ColorRegion* LineSpans(const RegionList* regions, int line) {
  if (regions == nullptr) return nullptr;
  // Record 0 is the header; record k holds line firstLine + k - 1.
  int record = line - regions[0].firstLine + 1;
  if (record < 1 || record > regions[0].count) return nullptr;
  return regions[record].firstSpan;
}

int ScrollTop(int key, int top, int height, int count, bool* leave) {
  *leave = false;
  switch (key) {
    case kVkPageUp:
      return std::max(top - height, 0);
    case kVkPageDown:
      return std::max(std::max(std::min(top + height, count - height), 0), std::min(top, count - 1));
    case kVkEnd:
      return std::max(count - height, 0);
    case kVkHome:
      return 0;
    case kVkUp:
      return top > 0 ? top - 1 : top;
    case kVkDown:
      return top + height < count ? top + 1 : top;
    case kVkEscape:
      *leave = true;
      return top;
    default:
      return top;
  }
}

bool ActOnKey(ViewState* view, const Key& key, const ShownText& text, const DrawOptions& options,
              int width, int height) {
  view->note.clear();
  if (view->prompt != 0) {
    ActOnPrompt(view, key, text, options, width);
    return true;
  }
  int name = KeyName(key);
  if (name >= (kTyped | '0') && name <= (kTyped | '9')) {
    if (view->count.size() < 9) view->count.push_back(key.character);
    view->note = ":" + view->count;
    return true;
  }
  bool counted = !view->count.empty();
  if (counted && (name == (kTyped | 'g') || name == (kTyped | 'G') || name == kVkReturn)) {
    DigitsToLine(view, text);
    return true;
  }
  view->count.clear();
  int paging = 0;  // the paging key of the table this key stands for
  switch (name) {
    case kTyped | 'q': case kTyped | 'Q': case kVkEscape:
      return false;
    case kVkSpace: case kTyped | 'f': paging = kVkPageDown; break;
    case kTyped | 'b': paging = kVkPageUp; break;
    case kTyped | 'j': case kVkReturn: paging = kVkDown; break;
    case kTyped | 'k': paging = kVkUp; break;
    case kTyped | 'g': paging = kVkHome; break;
    case kTyped | 'G': paging = kVkEnd; break;
    case kVkPageUp: case kVkPageDown: case kVkEnd: case kVkHome: case kVkUp: case kVkDown:
      paging = name;
      break;
    case kVkLeft:
      view->left = std::max(view->left - kSidewaysStep, 0);
      return true;
    case kVkRight:
      if (view->left + kSidewaysStep <
          WidestOnScreen(*view, text, options, height, view->left + kSidewaysStep + 1)) {
        view->left += kSidewaysStep;
      }
      return true;
    case kTyped | '/': case kTyped | '?':
      view->prompt = static_cast<char>(name & 0xff);
      view->typed.clear();
      return true;
    case kTyped | 'n': case kTyped | 'N':
      if (view->search.empty()) {
        view->note = "no search yet: type / or ?";
      } else {
        Search(view, text, options, width, view->backward != (name == (kTyped | 'N')), true);
      }
      return true;
    case kTyped | '#':
      view->numbers = !view->numbers;
      return true;
    default:
      return true;  // every other key only redraws
  }
  bool leave = false;
  view->top = ScrollTop(paging, view->top, height, text.lineCount, &leave);
  return true;
}

void ClampToScreen(ViewState* view, const ShownText& text, int height) {
  view->top = std::clamp(view->top, 0, std::max(text.lineCount - height, 0));
}

int NumberColumnWidth(int count) {
  int digits = 1;
  for (int n = count; n >= 10; n /= 10) ++digits;
  return digits + 1;
}

namespace {

// What one row of the screen needs, kept between rows so that drawing a
// screen allocates only while lines get longer.
struct RowScratch {
  std::vector<Glyph> glyphs;
  std::vector<int> glyphOf;             // byte -> index of its glyph
  std::vector<unsigned char> colors;    // attribute of each cell of the row
};

// Gives the row's cells their attributes, one FillAttribute per run.
void FillColorRuns(CellTarget* target, const std::vector<unsigned char>& colors, int row) {
  int width = static_cast<int>(colors.size());
  for (int start = 0; start < width;) {
    int end = start + 1;
    while (end < width && colors[size_t(end)] == colors[size_t(start)]) ++end;
    target->FillAttribute(colors[size_t(start)], end - start, start, row);
    start = end;
  }
}

void DrawStatusRow(CellTarget* target, const ShownText& text, const DrawOptions& options,
                   const std::string& line, int width, int row, RowScratch* scratch) {
  // The note stands out in the reverse of the plain colour.
  unsigned char color = static_cast<unsigned char>((text.color << 4) | (text.color >> 4));
  target->FillAttribute(color, width, 0, row);
  target->FillCharacter(' ', width, 0, row);
  DrawOptions plain = options;
  plain.tabs = 0;
  LayOutLine(line.data(), static_cast<int>(line.size()), plain, &scratch->glyphs);
  for (const Glyph& g : scratch->glyphs) {
    if (g.cell + g.cells > width) break;
    if (g.character) {
      target->WriteCharacter(g.code, g.cells, g.cell, row);
    } else {
      target->WriteText(line.data() + g.byte, 1, g.cell, row);
    }
  }
}

void DrawLineRow(CellTarget* target, const ShownText& text, const ViewState& view,
                 const DrawOptions& options, int width, int row, RowScratch* scratch) {
  int line = view.top + row;
  int numberWidth = view.numbers ? std::min(NumberColumnWidth(text.lineCount), width) : 0;
  std::vector<unsigned char>& colors = scratch->colors;
  colors.assign(size_t(width), text.color);
  unsigned char numberColor = static_cast<unsigned char>(text.color ^ 0x08);
  std::fill(colors.begin(), colors.begin() + numberWidth, numberColor);
  bool exists = line >= 0 && line < text.lineCount;
  int length = 0;
  const char* chars = exists ? text.lines(line, &length) : nullptr;
  if (chars == nullptr) length = 0;
  // Only the cells up to the row's end: the bytes after them (laid out or
  // not) map past it.
  int lineCells = LayOutLine(chars, length, options, &scratch->glyphs, view.left + width);
  const std::vector<Glyph>& glyphs = scratch->glyphs;
  length = glyphs.empty() ? 0 : glyphs.back().byte + glyphs.back().bytes;
  scratch->glyphOf.resize(size_t(length));
  for (size_t g = 0; g < glyphs.size(); ++g) {
    for (int b = 0; b < glyphs[g].bytes; ++b) scratch->glyphOf[size_t(glyphs[g].byte + b)] = int(g);
  }
  // Cell c of the line is column numberWidth + c - left of the row.
  int shift = numberWidth - view.left;
  auto paint = [&](int first, int last, auto color) {
    first = std::max(first + shift, numberWidth);
    last = std::min(last + shift, width);
    for (int col = first; col < last; ++col) colors[size_t(col)] = color(colors[size_t(col)]);
  };
  if (exists) {
    const ColorRegion* span =
        text.source != nullptr ? text.source->Spans(line) : LineSpans(text.regions, line);
    for (; span != nullptr; span = span->next) {
      int first, last;
      if (SpanCells(glyphs, scratch->glyphOf, length, lineCells, span->start, span->end, &first,
                    &last)) {
        unsigned char c = static_cast<unsigned char>(span->color);
        paint(first, last, [c](unsigned char) { return c; });
      }
    }
    if (view.match.line == line) {
      int first, last;
      if (SpanCells(glyphs, scratch->glyphOf, length, lineCells, view.match.start, view.match.end,
                    &first, &last)) {
        paint(first, last, [](unsigned char c) { return static_cast<unsigned char>((c << 4) | (c >> 4)); });
      }
    }
  }
  FillColorRuns(target, colors, row);
  target->FillCharacter(' ', width, 0, row);
  if (!exists) return;
  if (numberWidth > 1) {
    std::string number = std::to_string(line + 1);
    int pad = numberWidth - 1 - static_cast<int>(number.size());
    target->WriteText(number.data(), static_cast<int>(number.size()), std::max(pad, 0), row);
  }
  // Bytes drawn as their glyphs go out in runs, one WriteText each, so a
  // plain row is one call as on the console; characters one at a time.
  int runStart = -1, runColumn = 0, runBytes = 0;
  auto flush = [&] {
    if (runBytes > 0) target->WriteText(chars + runStart, runBytes, runColumn, row);
    runBytes = 0;
  };
  for (const Glyph& g : glyphs) {
    int column = g.cell + shift;
    if (column + g.cells <= numberWidth) continue;  // left of the view
    if (column >= width) break;
    if (g.blank || column < numberWidth) {
      flush();  // a tab's blanks, or a wide character cut by the left edge
      continue;
    }
    if (!g.character) {
      if (runBytes == 0) {
        runStart = g.byte;
        runColumn = column;
      }
      ++runBytes;
      continue;
    }
    flush();
    target->WriteCharacter(g.code, g.cells, column, row);
  }
  flush();
}

}  // namespace

void DrawScreen(CellTarget* target, const ShownText& text, const ViewState& view,
                const DrawOptions& options, int width, int height) {
  RowScratch scratch;
  if (text.source != nullptr) text.source->Prepare(view.top, height);
  for (int row = 0; row < height; ++row) {
    bool status = row == height - 1 && (view.prompt != 0 || !view.note.empty());
    if (status) {
      std::string line = view.prompt != 0 ? std::string(1, view.prompt) + view.typed : view.note;
      DrawStatusRow(target, text, options, line, width, row, &scratch);
    } else {
      DrawLineRow(target, text, view, options, width, row, &scratch);
    }
  }
}

void DrawNote(CellTarget* target, const ShownText& text, const DrawOptions& options,
              const std::string& note, int width, int row) {
  RowScratch scratch;
  DrawStatusRow(target, text, options, note, width, row, &scratch);
}

void DrawScreen(CellTarget* target, const ShownText& text, int top, int width, int height) {
  ViewState view;
  view.top = top;
  DrawScreen(target, text, view, DrawOptions{}, width, height);
}

}  // namespace tintshow
