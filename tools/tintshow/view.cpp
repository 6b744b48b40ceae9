// view.cpp: the keys and the drawing of tintshow (see view.h). Nothing here
// knows what the target is: the console, a terminal, or a test grid.
//
// Columns: the engine's spans count bytes; the screen counts cells. A line
// is laid out once per row drawn (LayOutLine): each glyph knows its bytes
// and its cells, and a span covers the cells of every glyph that holds one
// of its bytes. Bytes past the line's end (a span may reach beyond the text)
// are one blank cell each after the line's last cell.
//
// Rows: chopped, each line is one row and the key table of ScrollTop holds.
// Wrapped, a line takes as many rows as its cells need (a wide character
// that would be cut goes to the next row), and the view's place is a line
// and one of its rows; every move counts rows then, with the same bounds.
#include "tools/tintshow/view.h"

#include <algorithm>
#include <cstdio>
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

const char kKeyHelp[] =
    "  q Q Escape            leave\n"
    "  h                     this help (Space pages it, any other key goes back)\n"
    "  Space f Ctrl-F PgDn   forward a screen\n"
    "  b Ctrl-B PgUp         back a screen\n"
    "  d Ctrl-D / u Ctrl-U   forward / back half a screen\n"
    "  j e Ctrl-N Enter Down forward a line (N j: N lines)\n"
    "  k y Ctrl-P Up         back a line (N k: N lines)\n"
    "  g Home / G End        first / last line\n"
    "  N g, N G, N Enter     line N\n"
    "  N p, N %              N percent into the file\n"
    "  m a-z / ' a-z         set a mark / go to it\n"
    "  Left Right            sideways, half a screen (--shift N)\n"
    "  w                     wrap long lines, or cut them\n"
    "  / text, ? text        search forward, backward (no capital: any case)\n"
    "  n N                   next match, previous match\n"
    "  #                     line numbers on and off\n"
    "  :n :p                 next file, previous file\n";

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

// The text a shown glyph is drawn as: "<FF>" for a byte, "<U+0085>" for a
// character.
std::string ShownCode(const Glyph& g) {
  char text[16];
  if (g.character) {
    std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(g.code));
  } else {
    std::snprintf(text, sizeof text, "<%02X>", static_cast<unsigned>(g.code));
  }
  return text;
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

// The cells at which the rows of a wrapped line begin, for rows of area
// cells: a glyph that would pass a row's end starts the next row.
void WrapStarts(const std::vector<Glyph>& glyphs, int area, std::vector<int>* starts) {
  starts->assign(1, 0);
  area = std::max(area, 1);
  int rowStart = 0;
  for (const Glyph& g : glyphs) {
    while (g.cells > 0 && g.cell + g.cells > rowStart + area) {
      rowStart = g.cell > rowStart ? g.cell : rowStart + area;
      starts->push_back(rowStart);
    }
  }
}

// ---- Searching ----

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The matcher of a view: its own, or plain text.
LineMatcher* MatcherOf(const ViewState& view) {
  static PlainMatcher plain;
  return view.matcher != nullptr ? view.matcher : &plain;
}

// The last match in line that starts before byte before, of the matches
// one after the other (each found from the end of the one before, as n
// finds them).
bool FindLast(LineMatcher* matcher, const char* line, int length, int before, int* start, int* end) {
  bool found = false;
  int s = 0, e = 0;
  for (int from = 0; from <= length && matcher->Find(line, length, from, &s, &e) && s < before;
       from = std::max(e, s + 1)) {
    *start = s;
    *end = e;
    found = true;
  }
  return found;
}

// Searches lines [first, last] (forward) or [last, first] (backward) with
// the view's matcher; on the first line only from byte from on (forward) or
// before it (backward). True with *match set when found.
bool SearchLines(const ViewState& view, const ShownText& text, bool backward, int first, int from,
                 int last, Match* match) {
  LineMatcher* matcher = MatcherOf(view);
  int step = backward ? -1 : 1;
  for (int line = first; backward ? line >= last : line <= last; line += step) {
    int length = 0;
    const char* chars = text.lines(line, &length);
    if (chars == nullptr) continue;
    int start = 0, end = 0;
    bool found = backward ? FindLast(matcher, chars, length, line == first ? from : length + 1, &start, &end)
                          : matcher->Find(chars, length, line == first ? from : 0, &start, &end);
    if (found) {
      *match = Match{line, start, end};
      return true;
    }
  }
  return false;
}

// ---- Rows ----

// The text area's width: the row without the line-number column.
int TextWidth(const ViewState& view, const ShownText& text, int width) {
  return std::max(width - (view.numbers ? NumberColumnWidth(text.lineCount) : 0), 1);
}

// Where the rows of line begin (one row when not wrapping).
void RowStarts(const ViewState& view, const ShownText& text, const DrawOptions& options, int width,
               int line, std::vector<int>* starts, int maxRows = 0x7fffffff) {
  starts->assign(1, 0);
  if (!view.wrap) return;
  int length = 0;
  const char* chars = text.lines(line, &length);
  if (chars == nullptr) return;
  int area = TextWidth(view, text, width);
  std::vector<Glyph> glyphs;
  long long limit = static_cast<long long>(area) * (std::min(maxRows, 0x3fffffff / area) + 1);
  LayOutLine(chars, length, options, &glyphs, static_cast<int>(std::min<long long>(limit, 0x7fffffff)));
  WrapStarts(glyphs, area, starts);
}

int RowsOf(const ViewState& view, const ShownText& text, const DrawOptions& options, int width,
           int line) {
  if (!view.wrap) return 1;
  std::vector<int> starts;
  RowStarts(view, text, options, width, line, &starts);
  return static_cast<int>(starts.size());
}

bool Before(const Position& a, const Position& b) {
  return a.line < b.line || (a.line == b.line && a.row < b.row);
}

// The place from which the last row of the text is on the last text row.
Position EndPosition(const ViewState& view, const ShownText& text, const DrawOptions& options,
                     int width, int rows) {
  if (!view.wrap) return Position{std::max(text.lineCount - rows, 0), 0};
  for (int line = text.lineCount - 1; line >= 0; --line) {
    int lineRows = RowsOf(view, text, options, width, line);
    if (lineRows >= rows) return Position{line, lineRows - rows};
    rows -= lineRows;
  }
  return Position{};
}

Position Here(const ViewState& view) { return Position{view.top, view.topRow}; }

void MoveTo(ViewState* view, const Position& place) {
  view->top = place.line;
  view->topRow = place.row;
}

// n rows forward, no further than the end place; a place already past it
// (after going to a line near the end) stays where it is.
void Forward(ViewState* view, const ShownText& text, const DrawOptions& options, int width,
             int rows, int n) {
  Position end = EndPosition(*view, text, options, width, rows);
  Position here = Here(*view);
  if (!Before(here, end)) return;
  if (!view->wrap) {
    MoveTo(view, Position{std::min(here.line + n, end.line), 0});
    return;
  }
  Position place = here;
  int lineRows = RowsOf(*view, text, options, width, place.line);
  while (n > 0 && Before(place, end)) {
    if (place.row + 1 < lineRows) {
      ++place.row;
    } else {
      ++place.line;
      place.row = 0;
      lineRows = RowsOf(*view, text, options, width, place.line);
    }
    --n;
  }
  MoveTo(view, place);
}

// n rows back, no further than the first.
void Back(ViewState* view, const ShownText& text, const DrawOptions& options, int width, int n) {
  if (!view->wrap) {
    MoveTo(view, Position{std::max(view->top - n, 0), 0});
    return;
  }
  Position place = Here(*view);
  while (n > 0 && (place.line > 0 || place.row > 0)) {
    if (place.row > 0) {
      --place.row;
    } else {
      --place.line;
      place.row = RowsOf(*view, text, options, width, place.line) - 1;
    }
    --n;
  }
  MoveTo(view, place);
}

// Moves the view to a match: its line on top (with wrap, the row that holds
// it), and sideways so far that its first cell is in view.
void ShowMatch(ViewState* view, const ShownText& text, const DrawOptions& options, int width) {
  view->top = view->match.line;
  view->topRow = 0;
  int length = 0;
  const char* chars = text.lines(view->match.line, &length);
  if (chars == nullptr) return;
  int cell = LayOutLine(chars, view->match.start, options, nullptr);
  int area = TextWidth(*view, text, width);
  if (view->wrap) {
    std::vector<int> starts;
    RowStarts(*view, text, options, width, view->match.line, &starts, cell / area + 1);
    while (view->topRow + 1 < static_cast<int>(starts.size()) && starts[size_t(view->topRow) + 1] <= cell) {
      ++view->topRow;
    }
    return;
  }
  if (cell >= view->left && cell < view->left + area) return;
  int step = view->shift > 0 ? view->shift : std::max(area / 2, 1);
  int left = cell < area ? 0 : cell - area / 2;
  view->left = left / step * step;
}

// Runs the search of view->search from the top line ('/' and '?'), or
// from the last match (n and N, which wrap at the ends).
void Search(ViewState* view, const ShownText& text, const DrawOptions& options, int width,
            bool backward, bool again) {
  int last = text.lineCount - 1;
  Match found;
  bool ok;
  if (!again) {
    ok = backward ? SearchLines(*view, text, true, view->top, 0, 0, &found)
                  : SearchLines(*view, text, false, view->top, 0, last, &found);
  } else {
    // From the match on screen, else from the top line as a new search.
    bool fromMatch = view->match.line >= 0;
    int line = fromMatch ? view->match.line : view->top;
    int at = fromMatch ? view->match.start : 0;
    ok = backward ? SearchLines(*view, text, true, line, at, 0, &found)
                  : SearchLines(*view, text, false, line,
                                fromMatch ? std::max(view->match.end, at + 1) : 0, last, &found);
    if (!ok) {
      ok = backward ? SearchLines(*view, text, true, last, 1 << 30, 0, &found)
                    : SearchLines(*view, text, false, 0, 0, last, &found);
      if (ok) view->note = backward ? "search wrapped: continued from the bottom"
                                    : "search wrapped: continued from the top";
    }
  }
  if (!ok) {
    view->note = "not found: " + view->search;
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
    if (!view->typed.empty()) {
      std::string error;
      if (!MatcherOf(*view)->SetPattern(view->typed, &error)) {
        view->note = error;
        return;
      }
      view->search = view->typed;
    }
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
// meet). The control keys of a pager stand for their letters.
constexpr int kTyped = 0x10000;
int KeyName(const Key& key) {
  unsigned char c = static_cast<unsigned char>(key.character);
  if (c > 0x20 && c < 0x7f) return kTyped | c;
  switch (c) {
    case 0x04: return kTyped | 'd';  // Ctrl-D
    case 0x15: return kTyped | 'u';  // Ctrl-U
    case 0x06: return kTyped | 'f';  // Ctrl-F
    case 0x02: return kTyped | 'b';  // Ctrl-B
    case 0x0e: case 0x05: return kTyped | 'e';  // Ctrl-N, Ctrl-E
    case 0x10: case 0x19: return kTyped | 'y';  // Ctrl-P, Ctrl-Y
    default: return key.code;
  }
}

void DigitsToLine(ViewState* view, const ShownText& text) {
  long line = std::atol(view->count.c_str());
  view->count.clear();
  view->match = Match{};
  view->top = static_cast<int>(std::clamp<long>(line - 1, 0, text.lineCount - 1));
  view->topRow = 0;
}

// The second key of m, ' and :.
bool ActOnPending(ViewState* view, char pending, const Key& key, const ShownText& text) {
  char c = key.character;
  if (pending == ':') {
    if ((c == 'n' || c == 'p') && text.fileCount > 1) {
      int next = text.fileNumber + (c == 'n' ? 1 : -1);
      if (next < 1 || next > text.fileCount) {
        view->note = c == 'n' ? "no next file" : "no previous file";
        return true;
      }
      view->switchFile = c == 'n' ? 1 : -1;
      return false;
    }
    if (c == 'n' || c == 'p') view->note = c == 'n' ? "no next file" : "no previous file";
    return true;
  }
  if (c < 'a' || c > 'z') {
    view->note = "a mark is a letter a to z";
    return true;
  }
  int index = c - 'a';
  if (pending == 'm') {
    view->marks[index] = Here(*view);
    view->marked[index] = true;
    view->note = std::string("mark ") + c + " set";
  } else if (!view->marked[index]) {
    view->note = std::string("mark ") + c + " is not set";
  } else {
    view->top = std::min(view->marks[index].line, text.lineCount - 1);
    view->topRow = view->wrap ? view->marks[index].row : 0;
  }
  return true;
}

}  // namespace

bool PlainMatcher::SetPattern(const std::string& text, std::string* error) {
  if (text.empty()) {
    *error = "nothing to search for";
    return false;
  }
  caseless_ = std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  needle_ = text;
  if (caseless_) std::transform(needle_.begin(), needle_.end(), needle_.begin(), Fold);
  return true;
}

bool PlainMatcher::Find(const char* line, int length, int from, int* start, int* end) {
  int n = static_cast<int>(needle_.size());
  if (n == 0 || from < 0) return false;
  const char* stop = line + length;
  int at = -1;
  if (!caseless_) {
    for (const char* p = line + from; stop - p >= n;) {
      const void* hit = std::memchr(p, needle_[0], static_cast<size_t>(stop - p - n + 1));
      if (hit == nullptr) break;
      p = static_cast<const char*>(hit);
      if (std::memcmp(p, needle_.data(), static_cast<size_t>(n)) == 0) {
        at = static_cast<int>(p - line);
        break;
      }
      ++p;
    }
  } else {
    for (int i = from; i + n <= length && at < 0; ++i) {
      int k = 0;
      while (k < n && Fold(line[i + k]) == needle_[size_t(k)]) ++k;
      if (k == n) at = i;
    }
  }
  if (at < 0) return false;
  *start = at;
  *end = at + n;
  return true;
}

int LayOutLine(const char* text, int length, const DrawOptions& options, std::vector<Glyph>* glyphs,
               int maxCells) {
  if (glyphs != nullptr) glyphs->clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int cell = 0;
  bool any = false;
  auto add = [&](const Glyph& g) {
    if (glyphs != nullptr) glyphs->push_back(g);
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
      if (n == 0) {
        add(Glyph{i, 1, cell, 4, c, false, false, true});  // "<FF>"
        ++i;
        continue;
      }
      bool invisible = platform::IsInvisibleCharacter(code);
      int cells = invisible ? 0 : CellsOf(options, code);
      if (cells == 0) {
        // A combining mark or an invisible character stays with the glyph
        // before; at the start of a line a mark goes on a blank.
        if (any) {
          if (glyphs != nullptr) glyphs->back().bytes += n;
        } else if (invisible) {
          add(Glyph{i, n, cell, 0, ' ', true, true});
        } else {
          add(Glyph{i, n, cell, 1, ' ', true, false});
        }
        i += n;
        continue;
      }
      if (cells == 1 || cells == 2) {
        add(Glyph{i, n, cell, cells, code, true, false});
      } else {
        add(Glyph{i, n, cell, code > 0xffff ? 9 : 8, code, true, false, true});  // "<U+0085>"
      }
      i += n;
      continue;
    }
    add(Glyph{i, 1, cell, 1, c, false, false});
    ++i;
  }
  // Marks and invisible characters right after the last glyph laid out
  // still belong to it.
  if (glyphs != nullptr && options.utf8 && any) {
    for (int i = glyphs->back().byte + glyphs->back().bytes; i < length && bytes[i] >= 0x80;) {
      char32_t code = 0;
      int n = DecodeUtf8(bytes, length, i, &code);
      if (n == 0 || (!platform::IsInvisibleCharacter(code) && CellsOf(options, code) != 0)) break;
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

int TextRows(const ViewState& view, int height) {
  return view.statusLine ? std::max(height - 1, 1) : std::max(height, 1);
}

bool ActOnKey(ViewState* view, const Key& key, const ShownText& text, const DrawOptions& options,
              int width, int height) {
  view->note.clear();
  if (view->help) {
    // The paging keys move a help longer than the screen; any other key
    // goes back to the text.
    int rows = TextRows(*view, height);
    int lines = static_cast<int>(std::count(kKeyHelp, kKeyHelp + sizeof kKeyHelp - 1, '\n')) + 1;
    int last = std::max(lines - rows, 0);
    int name = KeyName(key);
    bool line = name == kVkDown || name == kVkUp || name == (kTyped | 'j') || name == (kTyped | 'k');
    int step = line ? 1 : rows;
    switch (name) {
      case kVkSpace: case kTyped | 'f': case kVkPageDown: case kTyped | 'j': case kVkDown:
        view->helpTop = std::min(view->helpTop + step, last);
        return true;
      case kTyped | 'b': case kVkPageUp: case kTyped | 'k': case kVkUp:
        view->helpTop = std::max(view->helpTop - step, 0);
        return true;
      default:
        view->help = false;
        return true;
    }
  }
  if (view->prompt != 0) {
    ActOnPrompt(view, key, text, options, width);
    return true;
  }
  if (view->pending != 0) {
    char pending = view->pending;
    view->pending = 0;
    view->count.clear();
    return ActOnPending(view, pending, key, text);
  }
  int rows = TextRows(*view, height);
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
  long count = counted ? std::atol(view->count.c_str()) : 0;
  view->count.clear();
  int lines = counted ? static_cast<int>(std::max(count, 1L)) : 1;
  switch (name) {
    case kTyped | 'q': case kTyped | 'Q': case kVkEscape:
      return false;
    case kVkSpace: case kTyped | 'f': case kVkPageDown:
      Forward(view, text, options, width, rows, rows);
      return true;
    case kTyped | 'b': case kVkPageUp:
      Back(view, text, options, width, rows);
      return true;
    case kTyped | 'd':
      Forward(view, text, options, width, rows, std::max(rows / 2, 1));
      return true;
    case kTyped | 'u':
      Back(view, text, options, width, std::max(rows / 2, 1));
      return true;
    case kTyped | 'j': case kTyped | 'e': case kVkReturn: case kVkDown:
      Forward(view, text, options, width, rows, lines);
      return true;
    case kTyped | 'k': case kTyped | 'y': case kVkUp:
      Back(view, text, options, width, lines);
      return true;
    case kTyped | 'g': case kVkHome:
      MoveTo(view, Position{});
      return true;
    case kTyped | 'G': case kVkEnd:
      MoveTo(view, EndPosition(*view, text, options, width, rows));
      return true;
    case kTyped | 'p': case kTyped | '%':
      MoveTo(view, Position{static_cast<int>(std::min<long long>(
                                static_cast<long long>(text.lineCount) * std::min(count, 100L) / 100,
                                text.lineCount - 1)),
                            0});
      return true;
    case kTyped | 'm': case kTyped | '\'': case kTyped | ':':
      view->pending = static_cast<char>(name & 0xff);
      return true;
    case kTyped | 'h': case kTyped | 'H':
      view->help = true;
      view->helpTop = 0;
      return true;
    case kTyped | 'w':
      view->wrap = !view->wrap;
      view->left = 0;
      view->topRow = 0;
      // Cut lines take fewer rows: a top that showed the wrapped end would
      // leave the screen half empty.
      ClampToScreen(view, text, options, width, height);
      return true;
    case kVkLeft: case kVkRight: {
      if (view->wrap) return true;
      int step = view->shift > 0 ? view->shift : std::max(TextWidth(*view, text, width) / 2, 1);
      if (name == kVkLeft) {
        view->left = std::max(view->left - step, 0);
      } else if (view->left + step < WidestOnScreen(*view, text, options, rows, view->left + step + 1)) {
        view->left += step;
      }
      return true;
    }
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
      if (view->wrap) view->topRow = 0;
      return true;
    default:
      return true;  // every other key only redraws
  }
}

void ClampToScreen(ViewState* view, const ShownText& text, const DrawOptions& options, int width,
                   int height) {
  Position end = EndPosition(*view, text, options, width, TextRows(*view, height));
  view->top = std::clamp(view->top, 0, text.lineCount - 1);
  if (view->wrap) {
    view->topRow = std::clamp(view->topRow, 0, RowsOf(*view, text, options, width, view->top) - 1);
  } else {
    view->topRow = 0;
  }
  if (Before(end, Here(*view))) MoveTo(view, end);
}

bool FitsOneScreen(const ViewState& view, const ShownText& text, const DrawOptions& options,
                   int width, int height) {
  int rows = TextRows(view, height);
  if (text.lineCount > rows) return false;
  int area = TextWidth(view, text, width);
  int used = 0;
  for (int line = 0; line < text.lineCount; ++line) {
    int length = 0;
    const char* chars = text.lines(line, &length);
    if (chars == nullptr) continue;
    if (view.wrap) {
      used += RowsOf(view, text, options, width, line);
    } else {
      if (LayOutLine(chars, length, options, nullptr, area + 1) > area) return false;
      ++used;
    }
  }
  return used <= rows;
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
  std::vector<int> starts;              // where the rows of a wrapped line begin
};

// Bytes past a row's last one a match on it may reach into.
constexpr int kMatchSlack = 256;

unsigned char Reverse(unsigned char c) { return static_cast<unsigned char>((c << 4) | (c >> 4)); }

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
  target->FillAttribute(Reverse(text.color), width, 0, row);
  target->FillCharacter(' ', width, 0, row);
  DrawOptions plain = options;
  plain.tabs = 0;
  LayOutLine(line.data(), static_cast<int>(line.size()), plain, &scratch->glyphs);
  for (const Glyph& g : scratch->glyphs) {
    if (g.cell + g.cells > width) break;
    if (g.cells == 0) continue;
    if (g.character && !g.shown) {
      target->WriteCharacter(g.code, g.cells, g.cell, row);
    } else {
      target->WriteText(line.data() + g.byte, 1, g.cell, row);
    }
  }
}

// One row of line: its cells [left, limit) from the text area's first
// column on, the number in the gutter when number is set.
void DrawLineRow(CellTarget* target, const ShownText& text, const ViewState& view,
                 const DrawOptions& options, int width, int row, int line, int left, int limit,
                 bool number, RowScratch* scratch) {
  int numberWidth = view.numbers ? std::min(NumberColumnWidth(text.lineCount), width) : 0;
  std::vector<unsigned char>& colors = scratch->colors;
  colors.assign(size_t(width), text.color);
  unsigned char numberColor = static_cast<unsigned char>(text.color ^ 0x08);
  std::fill(colors.begin(), colors.begin() + numberWidth, numberColor);
  bool exists = line >= 0 && line < text.lineCount;
  int length = 0;
  const char* chars = exists ? text.lines(line, &length) : nullptr;
  if (chars == nullptr) length = 0;
  int fullLength = length;
  // Only the cells up to the row's end: the bytes after them (laid out or
  // not) map past it.
  limit = std::min(limit, left + width);
  int lineCells = LayOutLine(chars, length, options, &scratch->glyphs, limit);
  const std::vector<Glyph>& glyphs = scratch->glyphs;
  length = glyphs.empty() ? 0 : glyphs.back().byte + glyphs.back().bytes;
  scratch->glyphOf.resize(size_t(length));
  for (size_t g = 0; g < glyphs.size(); ++g) {
    for (int b = 0; b < glyphs[g].bytes; ++b) scratch->glyphOf[size_t(glyphs[g].byte + b)] = int(g);
  }
  // Cell c of the line is column numberWidth + c - left of the row.
  int shift = numberWidth - left;
  auto paint = [&](int first, int last, auto color) {
    last = std::min(last, limit);
    first = std::max(first + shift, numberWidth);
    last = std::min(last + shift, width);
    for (int col = first; col < last; ++col) colors[size_t(col)] = color(colors[size_t(col)]);
  };
  auto reverse = [](unsigned char c) { return Reverse(c); };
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
    // Every match of the last search that starts in the bytes laid out
    // (looked for a little past them, for a match across the row's end,
    // but not through the rest of a long line).
    std::vector<std::pair<int, int>> matches;
    if (!view.search.empty() && chars != nullptr) {
      LineMatcher* matcher = MatcherOf(view);
      int searched = std::min(fullLength, length + kMatchSlack);
      int start = 0, end = 0;
      for (int from = 0; from < length && matcher->Find(chars, searched, from, &start, &end) &&
                         start < length;
           from = std::max(end, start + 1)) {
        if (end > start) matches.emplace_back(start, end);
      }
    }
    if (view.match.line == line &&
        std::find(matches.begin(), matches.end(), std::make_pair(view.match.start, view.match.end)) ==
            matches.end()) {
      matches.emplace_back(view.match.start, view.match.end);
    }
    for (const auto& m : matches) {
      int first, last;
      if (SpanCells(glyphs, scratch->glyphOf, length, lineCells, m.first, m.second, &first, &last)) {
        paint(first, last, reverse);
      }
    }
    for (const Glyph& g : glyphs) {
      if (g.shown) paint(g.cell, g.cell + g.cells, reverse);
    }
  }
  FillColorRuns(target, colors, row);
  target->FillCharacter(' ', width, 0, row);
  if (!exists) return;
  if (numberWidth > 1 && number) {
    std::string digits = std::to_string(line + 1);
    int pad = numberWidth - 1 - static_cast<int>(digits.size());
    target->WriteText(digits.data(), static_cast<int>(digits.size()), std::max(pad, 0), row);
  }
  // Bytes drawn as their glyphs go out in runs, one WriteText each, so a
  // plain row is one call as on the console; characters one at a time.
  int runStart = -1, runColumn = 0, runBytes = 0;
  auto flush = [&] {
    if (runBytes > 0) target->WriteText(chars + runStart, runBytes, runColumn, row);
    runBytes = 0;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
  for (const Glyph& g : glyphs) {
    int column = g.cell + shift;
    if (column + g.cells <= numberWidth) continue;  // left of the view
    if (column >= width || g.cell >= limit) break;
    if (g.blank || g.cells == 0 || column < numberWidth || g.cell + g.cells > limit) {
      flush();  // a tab's blanks, or a glyph cut by an edge
      continue;
    }
    if (g.shown) {
      flush();
      std::string code = ShownCode(g);
      int n = std::min(static_cast<int>(code.size()), width - column);
      target->WriteText(code.data(), n, column, row);
      continue;
    }
    if (!g.character) {
      if (runBytes == 0) {
        runStart = g.byte;
        runColumn = column;
      }
      ++runBytes;
      if (g.bytes == 1) continue;
      flush();  // the bytes after it are its marks, not the next glyph
    } else {
      flush();
      target->WriteCharacter(g.code, g.cells, column, row);
    }
    // The marks the glyph holds go with it; invisible characters do not.
    // (A mark at the start of a line is a glyph of its own, on a blank.)
    for (int i = g.byte + (g.character ? 0 : 1); i < g.byte + g.bytes;) {
      char32_t code = 0;
      int n = DecodeUtf8(bytes, g.byte + g.bytes, i, &code);
      if (n == 0) break;
      bool base = i == g.byte && code == g.code;
      if (!base && !platform::IsInvisibleCharacter(code)) {
        flush();
        target->AddMark(code, column, row);
      }
      i += n;
    }
  }
  flush();
}

// The status line: the file's name, the lines on screen of all, and how
// far into the text the last of them is, or (END) when the text's end is
// on screen. A name too long for a width-cell row loses its front ("..."
// stands for it), so that where the view is stays on the row; on a row too
// narrow for even that, the row is cut at its end. Characters count one
// cell each (bytes, unless utf8).
std::string StatusText(const ShownText& text, int firstLine, int lastLine, bool atEnd, int width,
                       bool utf8) {
  std::string name = text.name.empty() ? std::string("(standard input)") : text.name;
  std::string status;
  if (text.fileCount > 1) {
    status += " (file " + std::to_string(text.fileNumber) + " of " + std::to_string(text.fileCount) + ")";
  }
  status += " lines " + std::to_string(firstLine + 1) + "-" + std::to_string(lastLine + 1) + "/" +
            std::to_string(text.lineCount);
  if (atEnd) {
    status += " (END)";
  } else {
    long long percent = static_cast<long long>(lastLine + 1) * 100 / text.lineCount;
    status += " " + std::to_string(percent) + "%";
  }
  auto isFirstByte = [utf8](char c) { return !utf8 || (static_cast<unsigned char>(c) & 0xc0) != 0x80; };
  long long cells = 0;
  for (char c : name) cells += isFirstByte(c) ? 1 : 0;
  const std::string ellipsis = "...";
  long long room = static_cast<long long>(width) - static_cast<long long>(status.size());
  if (cells > room && room > static_cast<long long>(ellipsis.size())) {
    // The last room - 3 characters of the name, after "...".
    long long keep = room - static_cast<long long>(ellipsis.size());
    size_t from = name.size();
    while (from > 0 && keep > 0) {
      --from;
      if (isFirstByte(name[from])) --keep;
    }
    while (from < name.size() && !isFirstByte(name[from])) ++from;
    name = ellipsis + name.substr(from);
  }
  return name + status;
}

}  // namespace

void DrawScreen(CellTarget* target, const ShownText& text, const ViewState& view,
                const DrawOptions& options, int width, int height) {
  RowScratch scratch;
  int rows = TextRows(view, height);
  if (text.source != nullptr) text.source->Prepare(view.top, rows);
  int line = view.top;
  int lineRow = view.topRow;
  int lastLine = view.top;
  bool atEnd = false;
  std::vector<int>& starts = scratch.starts;
  int startsLine = -1;
  // Help lines, when the help screen is up.
  std::vector<std::string> help;
  if (view.help) {
    const char* p = kKeyHelp;
    help.push_back("tintshow keys:");
    while (*p != 0) {
      const char* end = std::strchr(p, '\n');
      help.emplace_back(p, static_cast<size_t>(end - p));
      p = end + 1;
    }
  }
  for (int row = 0; row < height; ++row) {
    bool last = row == height - 1;
    bool status = last && (view.prompt != 0 || !view.note.empty() || view.statusLine);
    if (status) {
      std::string content = view.prompt != 0 ? std::string(1, view.prompt) + view.typed
                            : !view.note.empty() ? view.note
                            : view.help ? (size_t(view.helpTop) + size_t(rows) < help.size()
                                               ? "HELP: Space for more, any other key goes back"
                                               : "HELP: any key goes back to the text")
                                        : StatusText(text, view.top, lastLine, atEnd, width, options.utf8);
      DrawStatusRow(target, text, options, content, width, row, &scratch);
      continue;
    }
    if (view.help) {
      target->FillAttribute(text.color, width, 0, row);
      target->FillCharacter(' ', width, 0, row);
      if (size_t(view.helpTop + row) < help.size()) {
        const std::string& h = help[size_t(view.helpTop + row)];
        target->WriteText(h.data(), std::min(static_cast<int>(h.size()), width), 0, row);
      }
      continue;
    }
    if (!view.wrap) {
      DrawLineRow(target, text, view, options, width, row, line, view.left, 0x7fffffff, true, &scratch);
      if (line < text.lineCount) {
        lastLine = line;
        atEnd = line == text.lineCount - 1;
      }
      ++line;
      continue;
    }
    if (line >= text.lineCount) {
      DrawLineRow(target, text, view, options, width, row, line, 0, 0, false, &scratch);
      continue;
    }
    if (startsLine != line) {
      RowStarts(view, text, options, width, line, &starts, lineRow + height);
      startsLine = line;
    }
    int rowCount = static_cast<int>(starts.size());
    int from = starts[size_t(std::min(lineRow, rowCount - 1))];
    int to = lineRow + 1 < rowCount ? starts[size_t(lineRow) + 1] : 0x7fffffff;
    DrawLineRow(target, text, view, options, width, row, line, from, to, lineRow == 0, &scratch);
    lastLine = line;
    if (lineRow + 1 < rowCount) {
      ++lineRow;
    } else {
      atEnd = line == text.lineCount - 1;
      ++line;
      lineRow = 0;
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
