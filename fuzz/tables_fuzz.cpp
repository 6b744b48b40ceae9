// tables_fuzz.cpp: both tables' entries in any order with extreme arguments:
// negative, huge and null values in every integer and handle slot. The input
// is a program: each step picks an entry and its arguments (a handle slot's
// object or null, an integer from a list of edge values or four raw bytes).
// Every answer must be one the entry may give: the null guards' values, null
// for a negative number or a count out of range, 1 where the entry has
// nothing else to say, a parse result inside the range asked for, a filled
// record that is NUL-terminated, a region list whose chains hold. The objects
// the program makes are freed at its end.
//
// The program keeps the library's own rules of use: handles come from the
// library and are used only while their object lives, a context is not parsed
// once a base it points into is freed, and buffers given to the library are as
// long as the lengths stated with them.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/client.h"

using fuzzclient::Check;

namespace {

constexpr int kLastLine = 134217727;  // the last line a parse reaches

// A small base: blocks across lines, a back-reference end, keywords, a
// scheme switch, file types with and without row and column colours.
const char kBase[] =
    "<Tintrel><Define Name='Comment' Value='3'/>"
    "<Scheme Name='comment'/>"
    "<Scheme Name='string'><RegExp Start='/\\\\./' Color0='13'/></Scheme>"
    "<Scheme Name='c' Descr='C'>"
    "<Switch Match='/^#!sh/' Scheme='sh'/>"
    "<Block Start='/\\/\\*/' End='/\\*\\//' Scheme='comment' Color0='Comment'/>"
    "<Block Start='/(&quot;)/' End='/\\y1/' Scheme='string' Color0='5'/>"
    "<Block Start='/&lt;&lt;(\\w+)/' End='/^\\y1$/' Scheme='c' Color0='0x1E'/>"
    "<RegExp Start='/(\\d+)/' Color0='12'/>"
    "<KeyWords Color='14'><Word Name='int'/><Word Name='for'/></KeyWords></Scheme>"
    "<Scheme Name='sh' Descr='Shell'><RegExp Start='/(#.*)/' Color0='10'/></Scheme>"
    "<Files Exts='/\\.c$/' Scheme='c' Color='0x17'/>"
    "<Files Exts='/\\.row$/' Scheme='c' Color='0x17' Row='0x2F' Column='0x4E' UseHt='True'/>"
    "<Files Exts='/^a/' Scheme='sh'/></Tintrel>";

const char* const kNames[] = {"a.c", "b.row", "x.txt", "", "a", "abc.c.row"};
const char* const kPatterns[] = {"/(a+)(b*)/", "/^\\w+$/i", "/\\y1/", "/(/", "//", "/x{2,}?/",
                                 "/[^/", "/(\\d)\\1/", "/.*?/", "/\\b(\\w)(\\w)?/"};
const char* const kTexts[] = {"aab", "", "hello world", "11 22", "\xff\xfe", "aaaaaaaaaaaaaaaa"};

// Integers worth trying in any slot.
const int kEdges[] = {0,         1,           -1,        2,       3,          -2,
                      INT_MIN,   INT_MAX,     INT_MIN + 1, INT_MAX - 1, kLastLine, kLastLine + 1,
                      kLastLine - 1, 32767,   32768,     -32768,  65535,      100};

std::string gBasePath;  // kBase as a file

std::vector<std::string> gLines;  // the text every context's line source serves

const char* TINTREL_CALL Lines(int line, int* length) {
  Check(line >= 0 && line <= kLastLine, "the line source is asked for a line in range");
  if (line >= static_cast<int>(gLines.size())) return nullptr;
  *length = static_cast<int>(gLines[static_cast<size_t>(line)].size());
  return gLines[static_cast<size_t>(line)].data();
}
int gSwitchAnswer = 1;
int TINTREL_CALL Switch(Scheme*) { return gSwitchAnswer; }

class Reader {
 public:
  Reader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Int() {
    unsigned pick = Byte();
    if (pick < 0xF0) return kEdges[pick % (sizeof kEdges / sizeof kEdges[0])];
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    int result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }
  template <typename T, size_t N>
  T Of(T (&list)[N]) {
    return list[Byte() % N];
  }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct Base {
  ColorBase* base = nullptr;
  std::vector<FileType*> fileTypes;  // handles the base has given out
  std::vector<Scheme*> schemes;
};

struct Context {
  ParseContext* context = nullptr;
  RegionList* regions = nullptr;  // the list the last CreateRegionList gave, or null
  unsigned bases = 0;             // bit b: points into base slot b
  int lines = 0;                  // line count of the region list
};

struct Expression {
  RegExp* re = nullptr;
  const char* backText = nullptr;  // the back-reference text it keeps, or null
};

struct State {
  Base bases[2];
  Context contexts[2];
  Expression expressions[2];
  MatchResult matches[2];  // the records the expressions match into
};

// The answer is one of the values listed.
void CheckAnswer(intptr_t got, std::initializer_list<intptr_t> allowed, const char* what) {
  for (intptr_t value : allowed)
    if (got == value) return;
  fuzzclient::Fail(what);
}

void CheckMatch(const MatchResult& match, int textLength, const char* what) {
  Check(match.count >= 0 && match.count <= 16, what);
  for (int i = 0; i < 16; ++i) {
    if (match.starts[i] == -1 || match.ends[i] == -1) continue;
    Check(match.starts[i] >= 0 && match.starts[i] <= textLength + 1, what);
    Check(match.ends[i] >= 0 && match.ends[i] <= textLength + 1, what);
  }
}

template <size_t N>
void CheckNulTerminated(const char (&text)[N], const char* what) {
  Check(std::memchr(text, '\0', N) != nullptr, what);
}

FileType* PickFileType(Reader& in, State& s, unsigned* used) {
  unsigned pick = in.Byte();
  Base& b = s.bases[pick & 1];
  if ((pick & 2) || b.fileTypes.empty()) return nullptr;
  *used |= 1u << (pick & 1);
  return b.fileTypes[(pick >> 2) % b.fileTypes.size()];
}

Scheme* PickScheme(Reader& in, State& s, unsigned* used) {
  unsigned pick = in.Byte();
  Base& b = s.bases[pick & 1];
  if ((pick & 2) || b.schemes.empty()) return nullptr;
  *used |= 1u << (pick & 1);
  return b.schemes[(pick >> 2) % b.schemes.size()];
}

void FreeContext(Context& c) {
  const TintrelTable& t = fuzzclient::Library();
  if (c.context) CheckAnswer(t.FreeParseContext(c.context), {1}, "FreeParseContext answers 1");
  c = Context{};
}

void FreeBase(State& s, int slot) {
  const TintrelTable& t = fuzzclient::Library();
  Base& b = s.bases[slot];
  if (!b.base) return;
  // Contexts that point into the base go too, before or after it.
  bool contextsFirst = (reinterpret_cast<uintptr_t>(b.base) >> 4) & 1;
  if (contextsFirst)
    for (Context& c : s.contexts)
      if (c.bases & (1u << slot)) FreeContext(c);
  CheckAnswer(t.FreeColorBase(b.base), {1}, "FreeColorBase answers 1");
  b = Base{};
  for (Context& c : s.contexts)
    if (c.bases & (1u << slot)) FreeContext(c);
}

// Reads the whole region list of a context, checking its chains.
void CheckRegions(const Context& c) {
  if (!c.regions) return;
  Check(c.regions[0].count == c.lines, "the region list keeps its count");
  for (int k = 0; k < c.lines && k < 64; ++k)
    for (const fuzzclient::Span& span : fuzzclient::LineSpans(c.regions, c.regions[0].firstLine + k))
      Check(span.start >= 0 && span.start <= span.end, "a span lies inside its line");
}

void Step(Reader& in, State& s) {
  const TintrelTable& t = fuzzclient::Library();
  const RegExpTable& x = fuzzclient::Expressions();
  const unsigned op = in.Byte() % 32;
  const unsigned slot = in.Byte() & 1;
  Base& b = s.bases[slot];
  Context& c = s.contexts[slot];
  Expression& e = s.expressions[slot];
  ColorBase* base = (in.Byte() & 3) ? b.base : nullptr;  // mostly the slot's base
  ParseContext* context = (in.Byte() & 3) ? c.context : nullptr;
  switch (op) {
    case 0: {  // load from memory: a negative length, or one inside the document
      if (b.base) FreeBase(s, static_cast<int>(slot));
      int length = in.Int();
      if (length > static_cast<int>(sizeof kBase - 1)) length = static_cast<int>(sizeof kBase - 1);
      const bool null = (in.Byte() & 7) == 0;
      b.base = t.LoadColorBaseFromMemory(null ? nullptr : kBase, length, in.Int());
      if (null || length <= 0) Check(b.base == nullptr, "no base from a null, empty or negative document");
      break;
    }
    case 1: {  // load from a file, a missing file or no path
      if (b.base) FreeBase(s, static_cast<int>(slot));
      unsigned which = in.Byte() % 3;
      const char* path = which == 0 ? gBasePath.c_str() : which == 1 ? "/nonexistent/x.hrc" : nullptr;
      b.base = t.LoadColorBase(path, in.Int());
      if (which != 0) Check(b.base == nullptr, "no base from a missing file");
      if (which == 0) Check(b.base != nullptr, "the base file loads");
      break;
    }
    case 2:
      if (!base) {
        CheckAnswer(t.FreeColorBase(nullptr), {0}, "FreeColorBase(null) answers 0");
      } else {
        FreeBase(s, static_cast<int>(slot));
      }
      break;
    case 3: {
      const char* name = (in.Byte() & 7) ? in.Of(kNames) : nullptr;
      int n = in.Int();
      FileType* found = t.FindFileType(base, name, n);
      if (!base || !name || n < 0) Check(found == nullptr, "FindFileType: null for null or negative");
      if (base && n >= t.GetFileTypeCount(base)) Check(found == nullptr, "FindFileType: n past the count");
      if (found) b.fileTypes.push_back(found);
      break;
    }
    case 4: {
      FileType* first = t.GetFirstFileType(base);
      if (!base) Check(first == nullptr, "GetFirstFileType(null)");
      if (first) b.fileTypes.push_back(first);
      break;
    }
    case 5: {
      int index = in.Int();
      Scheme* scheme = t.GetScheme(base, index);
      if (!base || index < 0 || index > t.GetSchemeCount(base))
        Check(scheme == nullptr, "GetScheme: null for null, negative or past the count");
      if (base && index >= 0 && index < t.GetSchemeCount(base))
        Check(scheme != nullptr, "GetScheme finds every counted scheme");
      if (scheme) b.schemes.push_back(scheme);
      break;
    }
    case 6: {
      const char* names[] = {"c", "sh", "C", "", "none", "comment"};
      const char* name = (in.Byte() & 7) ? in.Of(names) : nullptr;
      Scheme* scheme = t.FindScheme(base, name);
      if (!base || !name) Check(scheme == nullptr, "FindScheme: null for null");
      if (scheme) b.schemes.push_back(scheme);
      break;
    }
    case 7: {
      unsigned used = 0;
      Scheme* scheme = PickScheme(in, s, &used);
      SchemeInfo info;
      std::memset(&info, 0x5A, sizeof info);
      const bool record = in.Byte() & 3;
      int answer = t.GetSchemeInfo(base, scheme, record ? &info : nullptr);
      if (!base || !scheme || !record) {
        CheckAnswer(answer, {0}, "GetSchemeInfo answers 0 for a null argument");
      } else {
        CheckAnswer(answer, {1}, "GetSchemeInfo fills the record");
        CheckNulTerminated(info.description, "a scheme's description ends");
        CheckNulTerminated(info.name, "a scheme's name ends");
        Check(info.ruleCount >= 0, "a rule count is not negative");
      }
      break;
    }
    case 8: {
      unsigned used = 0;
      FileType* type = PickFileType(in, s, &used);
      FileTypeInfo info;
      const bool record = in.Byte() & 3;
      int answer = t.GetFileTypeInfo(base, type, record ? &info : nullptr);
      if (!base || !type || !record)
        CheckAnswer(answer, {0}, "GetFileTypeInfo answers 0 for a null argument");
      else
        CheckAnswer(answer, {1}, "GetFileTypeInfo fills the record");
      break;
    }
    case 9:
      Check(t.GetSchemeCount(base) >= 0 && (base || t.GetSchemeCount(base) == 0), "GetSchemeCount");
      Check(t.GetFileTypeCount(base) >= 0 && (base || t.GetFileTypeCount(base) == 0),
            "GetFileTypeCount");
      break;
    case 10:
      if (c.context) FreeContext(c);
      c.context = t.CreateParseContext();
      Check(c.context != nullptr, "CreateParseContext");
      break;
    case 11:
      if (!context)
        CheckAnswer(t.FreeParseContext(nullptr), {0}, "FreeParseContext(null) answers 0");
      else
        FreeContext(c);
      break;
    case 12:
      if (!context) Check(t.GetContextEvent(nullptr) == nullptr, "GetContextEvent(null)");
      else t.GetContextEvent(context);
      break;
    case 13:
      CheckAnswer(t.ClearBlockTree(context), {context ? 1 : 0}, "ClearBlockTree");
      break;
    case 14: {
      unsigned which = in.Byte();
      CheckAnswer(t.SetLineSource(context, (which & 1) ? Lines : nullptr, (which & 2) ? Switch : nullptr),
                  {context ? 1 : 0}, "SetLineSource");
      gSwitchAnswer = (which & 4) ? 1 : 0;
      break;
    }
    case 15:
      t.StopParse(context);
      break;
    case 16: {
      unsigned used = 0;
      FileType* type = PickFileType(in, s, &used);
      FileType* switchType = PickFileType(in, s, &used);
      Scheme* scheme = PickScheme(in, s, &used);
      CheckAnswer(t.SetContextFileType(context, type, switchType, scheme), {context ? 1 : 0},
                  "SetContextFileType");
      if (context) c.bases |= used;
      break;
    }
    case 17: {
      int count = in.Int();
      // Valid counts stay small: a list for every line the engine knows is
      // a valid request of gigabytes.
      if (count > 100000 && count <= kLastLine + 1) count = 100000;
      RegionList* list = t.CreateRegionList(context, count);
      if (!context || count < 0 || count > kLastLine + 1) {
        Check(list == nullptr, "CreateRegionList: null for null or a count out of range");
        break;
      }
      Check(list != nullptr, "CreateRegionList makes a list");
      Check(list[0].count == count && list[0].firstLine == 0, "a new list's header");
      c.regions = list;
      c.lines = count;
      break;
    }
    case 18: {
      int answer = t.FinishRegions(context);
      CheckAnswer(answer, {context && c.regions ? 1 : 0}, "FinishRegions");
      if (answer && c.regions)
        for (int k = 0; k < c.lines && k < 64; ++k)
          fuzzclient::CheckFinished(fuzzclient::LineSpans(c.regions, c.regions[0].firstLine + k));
      break;
    }
    case 19:
    case 20: {
      int from = in.Int(), windowFirst = in.Int(), windowCount = in.Int(), parseCount = in.Int();
      // Parses run over the short text; a start far down meets no line at once.
      int answer = t.ParseRange(context, from, windowFirst, windowCount, parseCount);
      const bool valid = context && from >= 0 && from <= kLastLine && windowFirst >= 0 &&
                         windowFirst <= kLastLine && windowCount >= 0 && parseCount >= 0;
      if (!valid) {
        CheckAnswer(answer, {0}, "ParseRange answers 0 for arguments out of range");
        break;
      }
      long long end = static_cast<long long>(from) + parseCount;
      if (end > kLastLine + 1) end = kLastLine + 1;
      Check(answer == 0 || (answer >= from && answer <= end), "ParseRange ends inside its range");
      CheckRegions(c);
      break;
    }
    case 21:
    case 22: {
      int first = in.Int(), count = in.Int();
      int answer = t.ParseLines(context, first, count);
      if (!context || first < 0 || first > kLastLine || count < 0) {
        CheckAnswer(answer, {0}, "ParseLines answers 0 for arguments out of range");
        break;
      }
      long long end = static_cast<long long>(first) + count;
      if (end > kLastLine + 1) end = kLastLine + 1;
      Check(answer == 0 || (answer >= first && answer <= end), "ParseLines ends inside its range");
      CheckRegions(c);
      break;
    }
    case 23: {  // a new text for the line sources
      gLines.clear();
      unsigned lines = in.Byte() % 12;
      for (unsigned i = 0; i < lines; ++i) gLines.push_back(in.Of(kTexts) + std::string(in.Byte() % 3, '/'));
      if (in.Byte() & 1) gLines.push_back("/* open");
      if (in.Byte() & 1) gLines.push_back("<<EOF");
      break;
    }
    // ---- the expression table ----
    case 24:
      if (e.re) CheckAnswer(x.FreeRegExp(e.re), {1}, "FreeRegExp answers 1");
      e = Expression{};
      e.re = (in.Byte() & 1) ? x.NewRegExp() : x.NewRegExpFromPattern((in.Byte() & 7) ? in.Of(kPatterns) : nullptr);
      Check(e.re != nullptr, "NewRegExp");
      break;
    case 25:
      if (!(in.Byte() & 3) || !e.re) {
        CheckAnswer(x.FreeRegExp(nullptr), {0}, "FreeRegExp(null) answers 0");
      } else {
        CheckAnswer(x.FreeRegExp(e.re), {1}, "FreeRegExp answers 1");
        e = Expression{};
      }
      break;
    case 26: {
      RegExp* re = (in.Byte() & 3) ? e.re : nullptr;
      int answer = x.SetRegExpNoMove(re, in.Int());
      if (!re) CheckAnswer(answer, {0}, "SetRegExpNoMove(null) answers 0");
      break;
    }
    case 27: {
      RegExp* re = (in.Byte() & 3) ? e.re : nullptr;
      const char* pattern = (in.Byte() & 7) ? in.Of(kPatterns) : nullptr;
      int answer = x.SetRegExpPattern(re, pattern);
      if (!re || !pattern) CheckAnswer(answer, {0}, "SetRegExpPattern answers 0 for null");
      break;
    }
    case 28: {  // back-references: a text and a record that stay alive and unchanged
      RegExp* re = (in.Byte() & 3) ? e.re : nullptr;
      const char* text = (in.Byte() & 3) ? in.Of(kTexts) : nullptr;
      MatchResult* match = (in.Byte() & 3) ? &s.matches[slot ^ 1] : nullptr;
      int answer = x.SetRegExpBackReference(re, text, match);
      if (!re) CheckAnswer(answer, {0}, "SetRegExpBackReference(null) answers 0");
      // The other slot's record now serves as a back-reference: it is not
      // matched into any more while this expression lives.
      if (re && match) s.matches[slot ^ 1] = MatchResult{};
      if (re) e.backText = text;
      break;
    }
    case 29:
    case 30: {
      RegExp* re = (in.Byte() & 3) ? e.re : nullptr;
      const char* text = (in.Byte() & 7) ? in.Of(kTexts) : nullptr;
      MatchResult* match = (in.Byte() & 3) ? &s.matches[slot] : nullptr;
      MatchResult scratch;
      if (match) {
        // A record that backs the other expression's \y stays unchanged.
        if (s.expressions[slot ^ 1].re) match = &scratch;
        std::memset(match, 0x5A, sizeof *match);
      }
      const int length = text ? static_cast<int>(std::strlen(text)) : 0;
      int answer;
      if (op == 29) {
        answer = x.MatchRegExp(re, text, match);
      } else {
        // Pointers inside the text, in any order; the start may lie past the end.
        const char* begin = text ? text + in.Byte() % (length + 1) : nullptr;
        const char* end = text ? text + in.Byte() % (length + 1) : nullptr;
        const char* start = text ? text + in.Byte() % (length + 1) : nullptr;
        if (in.Byte() % 5 == 0) start = nullptr;
        answer = x.ParseRegExp(re, start, begin, end, match, in.Int());
      }
      if (!re || !text) CheckAnswer(answer, {0}, "matching null answers 0");
      CheckAnswer(answer, {0, 1}, "a match answers 0 or 1");
      if (answer && match) CheckMatch(*match, length, "match offsets lie in the text");
      break;
    }
    default:
      Check(GetTintrelProc(nullptr) == 0 && GetRegExpProc(nullptr) == 0, "a null table answers 0");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/tintrel-tables-fuzz-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return 0;
  close(fd);
  gBasePath = name;
  std::ofstream(gBasePath, std::ios::binary) << kBase;
  std::atexit([] { std::remove(gBasePath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  State s;
  gLines = {"int a = 1; /* x", "  y */ \"s\\\"t\" 22", "<<END", "for", "END"};
  for (int steps = 0; in.More() && steps < 400; ++steps) Step(in, s);
  // Everything the program made goes, in an order the input chose.
  const RegExpTable& x = fuzzclient::Expressions();
  for (Expression& e : s.expressions)
    if (e.re) CheckAnswer(x.FreeRegExp(e.re), {1}, "FreeRegExp answers 1");
  for (int slot = 0; slot < 2; ++slot) FreeBase(s, slot);
  for (Context& c : s.contexts) FreeContext(c);
  return 0;
}
