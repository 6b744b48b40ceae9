// Allocation failure, SQLite style: this binary replaces the allocator with
// one that fails the Nth allocation (only that one, or that one and every
// later one), and runs one client session through the library table for
// N = 1, 2, ... until a session needs fewer than N allocations: load a base
// from memory, compile patterns, create a context and a region list, parse
// whole and in windows, finish the regions, free everything.
//
// For every N each entry answers as documented (null from a create entry, a
// failed compile leaves the expression invalid, a parse drops what it cannot
// record), nothing leaks (the live count returns to where it was; the
// sanitizer build's leak checker sees the same), and the objects stay usable:
// once memory is back, a failed pattern compiles again, a missing list is
// created, and a new parse gives the spans of a session that never failed.
//
// Counted: operator new in all forms, and natively malloc, calloc and realloc
// of the library's own code (linked with --wrap, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tintrel.h"

#ifdef TINTREL_WRAP_MALLOC
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __real_realloc(void* p, std::size_t size);
extern "C" void __real_free(void* p);
#define TINTREL_RAW_MALLOC __real_malloc
#define TINTREL_RAW_FREE __real_free
#else
#define TINTREL_RAW_MALLOC std::malloc
#define TINTREL_RAW_FREE std::free
#endif

namespace {

long gAllocations = 0;    // allocation requests so far
long gLive = 0;           // allocations not yet freed
long gFailAt = 0;         // the request that fails (0: none)
bool gPersistent = false; // every request from gFailAt on fails too
long gFailures = 0;       // requests that failed

bool FailThisOne() {
  ++gAllocations;
  bool fail = gFailAt != 0 && (gPersistent ? gAllocations >= gFailAt : gAllocations == gFailAt);
  if (fail) ++gFailures;
  return fail;
}

void* Allocate(std::size_t size) {
  if (FailThisOne()) return nullptr;
  void* p = TINTREL_RAW_MALLOC(size ? size : 1);
  if (p) ++gLive;
  return p;
}

// Kept out of line: inlined into operator delete, the compiler would see
// free() given what operator new returned and warn of a mismatch.
__attribute__((noinline)) void Release(void* p) {
  if (!p) return;
  --gLive;
  TINTREL_RAW_FREE(p);
}

}  // namespace

#include "tests/shared/replaced_new.h"

#ifdef TINTREL_WRAP_MALLOC
extern "C" void* __wrap_malloc(std::size_t size) { return Allocate(size); }
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (FailThisOne()) return nullptr;
  void* p = __real_calloc(count ? count : 1, size ? size : 1);
  if (p) ++gLive;
  return p;
}
// A failed realloc keeps the old block; a successful one moves it, so the
// live count changes only when it allocates afresh.
extern "C" void* __wrap_realloc(void* p, std::size_t size) {
  if (FailThisOne()) return nullptr;
  void* moved = __real_realloc(p, size ? size : 1);
  if (moved && !p) ++gLive;
  return moved;
}
extern "C" void __wrap_free(void* p) { Release(p); }
#endif

namespace {

const char kBase[] = R"(<Tintrel>
  <Scheme Name="main">
    <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="0x02"/>
    <Block Start="/(&quot;)/" End="/(&quot;)/" Scheme="string" Color0="0x0E" Color1="0x0C" Color2="0x0C"/>
    <RegExp Start="/\b(\d+)(\.\d*)?\b/" Color0="0x0B" Color1="0x1B"/>
    <RegExp Start="/^\s*#\w+/" Color0="0x0D"/>
    <KeyWords Color="0x0F"><Word Name="int"/><Word Name="return"/><Word Name="while"/><Symb Name="=="/></KeyWords>
    <KeyWords MatchCase="True" Color="0x0A"><Word Name="NULL"/></KeyWords>
  </Scheme>
  <Scheme Name="comment">
    <RegExp Start="/TODO|FIXME/i" Color0="0x4F"/>
  </Scheme>
  <Scheme Name="string">
    <RegExp Start="/\\./" Color0="0x0C"/>
  </Scheme>
  <Files Exts="/\.c$/i" Scheme="main" Color="0x07"/>
</Tintrel>
)";

const char* const kText[] = {
    "#include <stdio.h>",
    "int main(void) { /* start TODO",
    "   still a comment */ int n = 42;",
    "  while (n == 3.5) return NULL; \"text \\\" more",
    "  still text\" + 7;",
    "",
    "return 0; /* fixme */",
};
constexpr int kLines = static_cast<int>(sizeof kText / sizeof kText[0]);
constexpr int kMaxSpans = 48;

const char* TINTREL_CALL Lines(int line, int* length) {
  if (line < 0 || line >= kLines) return nullptr;
  *length = static_cast<int>(std::strlen(kText[line]));
  return kText[line];
}

struct Span {
  int start, end, color;
};

// The spans of every line, kept without allocating (the allocator may be
// failing while they are copied).
struct Picture {
  Span spans[kLines][kMaxSpans];
  int counts[kLines];
  bool operator==(const Picture& other) const {
    for (int line = 0; line < kLines; ++line) {
      if (counts[line] != other.counts[line]) return false;
      for (int k = 0; k < counts[line]; ++k) {
        const Span &a = spans[line][k], &b = other.spans[line][k];
        if (a.start != b.start || a.end != b.end || a.color != b.color) return false;
      }
    }
    return true;
  }
};

void Copy(const RegionList* list, int firstLine, int count, Picture* picture) {
  for (int line = firstLine; line < firstLine + count; ++line) {
    int k = line - list[0].firstLine;
    int n = 0;
    for (const ColorRegion* span = list[k + 1].firstSpan; span && n < kMaxSpans; span = span->next)
      picture->spans[line][n++] = {span->start, span->end, span->color};
    picture->counts[line] = n;
  }
}

// What one session saw. Filled while the allocator may fail; read after.
struct Session {
  bool baseLoaded = false;
  long allocationsAfterLoad = 0;  // the request count when the load returned
  long armedAllocations = 0;      // the request count before memory came back
  bool expressionMade = false;
  bool expressionMatched = false;  // the compiled pattern found its match
  bool contextMade = false;
  bool listMade = false;
  int parsedLines = -1;  // ParseLines's answer
  int rangeEnd = -1;     // ParseRange's answer
  int finished = -1;     // FinishRegions's answer
  Picture whole{};       // after ParseLines and FinishRegions
  Picture window{};      // lines 2..5 after ParseRange
  // With memory back, on the same objects:
  bool recovered = false;  // the expression matches after a new compile
  Picture again{};         // a new ParseLines and FinishRegions
  Picture fresh{};         // the base's colours in a context made afterwards
  bool freedBase = false, freedContext = false, freedExpression = false;
};

// One client session; the allocator fails as set before it starts and is
// healthy again for the recovery part.
void RunSession(const TintrelTable& t, const RegExpTable& r, Session* s) {
  ColorBase* base = t.LoadColorBaseFromMemory(kBase, static_cast<int>(sizeof kBase - 1), 0x1B);
  s->baseLoaded = base != nullptr;
  s->allocationsAfterLoad = gAllocations;

  RegExp* re = r.NewRegExpFromPattern("/(\\w+)\\s*=\\s*(\\d+)/i");
  s->expressionMade = re != nullptr;
  MatchResult m;
  if (re) {
    r.SetRegExpPattern(re, "/a(b|c)*?d{2,}/");
    s->expressionMatched = r.MatchRegExp(re, "xxabcbcddd", &m) == 1 && m.starts[0] == 2 && m.ends[0] == 10;
  }

  ParseContext* context = t.CreateParseContext();
  s->contextMade = context != nullptr;
  FileType* type = base ? t.FindFileType(base, "x.c", 0) : nullptr;
  FileTypeInfo info{};
  if (type) t.GetFileTypeInfo(base, type, &info);
  RegionList* list = nullptr;
  if (context) {
    t.SetLineSource(context, Lines, nullptr);
    t.SetContextFileType(context, type, type, info.scheme);
    list = t.CreateRegionList(context, kLines);
    s->listMade = list != nullptr;
    s->parsedLines = t.ParseLines(context, 0, kLines);
    s->finished = t.FinishRegions(context);
    if (list) Copy(list, 0, kLines, &s->whole);
    s->rangeEnd = t.ParseRange(context, 0, 2, 4, 6);
    if (list) Copy(list, 2, 4, &s->window);
  }

  // Memory is back: the same objects, used again.
  s->armedAllocations = gAllocations;
  gFailAt = 0;
  if (re) {
    r.SetRegExpPattern(re, "/a(b|c)*?d{2,}/");
    s->recovered = r.MatchRegExp(re, "xxabcbcddd", &m) == 1 && m.starts[0] == 2 && m.ends[0] == 10;
  }
  if (context && type) {
    if (!list) list = t.CreateRegionList(context, kLines);
    if (list) {
      t.ClearBlockTree(context);
      t.ParseLines(context, 0, kLines);
      t.FinishRegions(context);
      Copy(list, 0, kLines, &s->again);
    }
  }

  if (type) {
    ParseContext* later = t.CreateParseContext();
    t.SetLineSource(later, Lines, nullptr);
    t.SetContextFileType(later, type, type, info.scheme);
    if (RegionList* fresh = t.CreateRegionList(later, kLines)) {
      t.ParseLines(later, 0, kLines);
      t.FinishRegions(later);
      Copy(fresh, 0, kLines, &s->fresh);
    }
    t.FreeParseContext(later);
  }

  s->freedExpression = !re || r.FreeRegExp(re) == 1;
  s->freedContext = !context || t.FreeParseContext(context) == 1;
  s->freedBase = !base || t.FreeColorBase(base) == 1;
}

class AllocationFailure : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    tintrel_.size = sizeof tintrel_;
    expressions_.size = sizeof expressions_;
    ASSERT_EQ(GetTintrelProc(&tintrel_), 1);
    ASSERT_EQ(GetRegExpProc(&expressions_), 1);
  }
  TintrelTable tintrel_{};
  RegExpTable expressions_{};
};

TEST_P(AllocationFailure, EveryEntryAnswersLeaksNothingAndRecovers) {
  const bool persistent = GetParam();

  // A session that never fails: the reference, and the number of requests
  // it makes. Run twice, so that anything made once per process is made.
  // Sessions are large and live outside the counted allocations.
  static Session referenceSession, failingSession;
  Session* reference = &referenceSession;
  RunSession(tintrel_, expressions_, reference);
  *reference = Session{};
  gAllocations = 0;
  RunSession(tintrel_, expressions_, reference);
  const long needed = reference->armedAllocations;
  const long loadNeeds = reference->allocationsAfterLoad;
  ASSERT_TRUE(reference->baseLoaded && reference->expressionMatched && reference->listMade);
  ASSERT_EQ(reference->parsedLines, kLines);
  ASSERT_GT(reference->whole.counts[1], 1) << "the reference colours the text";
  ASSERT_TRUE(reference->again == reference->whole);
  // A session makes a few dozen requests even where only operator new is
  // counted (the pattern compiler takes one block per pattern); fewer would
  // mean the counter misses the library's.
  ASSERT_GT(needed, 20) << "the counter must see the library's allocations";

  Session* s = &failingSession;
  long failedSessions = 0;
  for (long n = 1;; ++n) {
    *s = Session{};
    const long liveBefore = gLive;
    gAllocations = 0;
    gFailures = 0;
    gPersistent = persistent;
    gFailAt = n;
    RunSession(tintrel_, expressions_, s);
    gFailAt = 0;
    const long live = gLive;
    if (gFailures == 0) {
      // The session needed fewer than n requests: every point has failed once.
      EXPECT_GT(n, needed);
      break;
    }
    ++failedSessions;
    SCOPED_TRACE("allocation " + std::to_string(n) + (persistent ? " and later" : "") + " failed");
    EXPECT_EQ(live, liveBefore) << "leaked";
    EXPECT_TRUE(s->freedBase && s->freedContext && s->freedExpression);

#ifdef TINTREL_WRAP_MALLOC
    // With memory gone for the rest of the load, a base that stops short of
    // its document is not handed out: the load fails, or it went without
    // what it can do without (a name index: names are then searched one by
    // one) and the base colours as a base loaded in full. (Only where the
    // loader's own malloc fails too: the markup reader absorbs a failure of
    // its own without a word, and the loader learns of it no other way.)
    if (persistent && n <= loadNeeds && s->baseLoaded) {
      EXPECT_TRUE(s->fresh == reference->fresh) << "a base loaded short of memory colours otherwise";
    }
#endif
    // A failure after the load leaves the base whole.
    if (n > loadNeeds) {
      EXPECT_TRUE(s->baseLoaded);
    }
    // Each entry that answers without failing answers right. A failure
    // inside the load either fails it or, where the markup reader or the
    // pattern compiler absorbs it (they report nothing), leaves a base with
    // less in it: its file type may then be missing, and a parse answers 0.
    if (s->contextMade && s->listMade && s->baseLoaded) {
      if (n > loadNeeds || s->parsedLines != 0) {
        EXPECT_EQ(s->parsedLines, kLines);
        EXPECT_EQ(s->rangeEnd, 6);
      } else {
        EXPECT_EQ(s->rangeEnd, 0);
      }
      EXPECT_EQ(s->finished, 1);
    }
    if (!s->contextMade) {
      EXPECT_FALSE(s->listMade);
    }
    // Recovery: with memory back the expression compiles and matches, and
    // a new parse on the same context colours as if nothing had failed
    // (when the failure did not touch the base).
    if (s->expressionMade) {
      EXPECT_TRUE(s->recovered);
    }
    if (s->contextMade && n > loadNeeds) {
      EXPECT_TRUE(s->again == reference->whole);
    }
    if (testing::Test::HasFailure()) break;  // one N's report is enough
  }
  EXPECT_GE(failedSessions, needed);
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "FromNthOn" : "OnlyNth"); });

}  // namespace
