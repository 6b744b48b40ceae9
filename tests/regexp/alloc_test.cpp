// Matching allocates nothing. This binary replaces the global allocator with
// a counting one (the engine allocates only through operator new), compiles
// patterns, then runs every kind of search and checks the count stayed put.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "regexp_internal.h"

using namespace tintrel;

namespace {
long g_allocations = 0;  // operator new calls so far
bool g_failing = false;  // every request fails while set

// Out of line: gcc otherwise warns that the replaced operators pair malloc
// with delete.
[[gnu::noinline]] void* Allocate(std::size_t size) {
  ++g_allocations;
  if (g_failing) return nullptr;
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void Release(void* p) { std::free(p); }
}  // namespace

#include "tests/shared/replaced_new.h"

namespace {

TEST(Allocation, MatchingAllocatesNothing) {
  const char* patterns[] = {
      "/\\b[A-Za-z_]\\w*\\b/", "/(a|b)*c/",   "/((ab)|(cd))+?e/i", "/a{2,5}?b\\1/",
      "/(x)?#1y(z)?=/",       "/\\y1$/",     "/.*\\*\\//",         "/[^\\s]+\\m\\d{1,}\\M/",
      "/(a?)*b/",             "/(a*)?(a?)b/", "/\\cfoo(bar)?!/",   "/a{0,}?$/",
  };
  const long beforeCompile = g_allocations;
  RegExp* res[sizeof patterns / sizeof *patterns];
  for (size_t i = 0; i < sizeof patterns / sizeof *patterns; ++i) {
    res[i] = NewRegExpFromPattern(patterns[i]);
    ASSERT_NE(res[i], nullptr);
    ASSERT_EQ(res[i]->invalid, 0) << patterns[i];
  }
  ASSERT_GT(g_allocations, beforeCompile) << "the counter must see the compiler's allocations";

  const std::string line = "  identifier_42 = abcabd ccd e xyz 12 /* done */ foobaz " + std::string(300, 'a') + "b";
  MatchResult ref{};
  ref.starts[1] = 2;
  ref.ends[1] = 5;
  const long before = g_allocations;
  int found = 0;
  for (int round = 0; round < 3; ++round) {
    for (RegExp* re : res) {
      SetRegExpBackReference(re, "<<EOF", &ref);
      SetRegExpNoMove(re, round == 2);
      MatchResult m;
      found += MatchRegExp(re, line.c_str(), &m);
      found += MatchRegExp(re, "EOF", nullptr);
      for (size_t col = 0; col < 64; ++col)
        found += ParseRegExp(re, line.data() + col, line.data(), line.data() + line.size(), &m, 1);
      found += ParseRegExp(re, line.data(), line.data(), line.data() + line.size(), &m, 0);
      unsigned char set[32];
      found += GetRegExpStartSet(re, set);
    }
  }
  const long after = g_allocations;
  EXPECT_EQ(after, before);
  EXPECT_GT(found, 0);
  for (RegExp* re : res) FreeRegExp(re);
}

// A compile allocates one block for the whole program, however many nodes
// and sets it has, and one record for each shortcut the matcher keeps (the
// row of a row pattern, the runs of alternatives that fail together); only
// a pattern too long for the token buffer on the stack takes one more, for
// its tokens.
TEST(Allocation, CompileTakesOneBlockPerProgram) {
  RegExp* re = NewRegExp();
  ASSERT_NE(re, nullptr);
  auto compileCost = [&](const std::string& body) {
    const std::string pattern = "/" + body + "/";
    const long before = g_allocations;
    EXPECT_EQ(SetRegExpPattern(re, pattern.c_str()), 1) << pattern;
    return g_allocations - before;
  };
  const std::string plain = "[xy]{2}()c\\w+";
  const std::string unit = "(a|b)" + plain;  // a run of alternatives
  std::string many;
  for (int i = 0; i < 20; ++i) many += unit;  // 320 characters, about 200 nodes
  std::string huge;
  for (int i = 0; i < 40; ++i) huge += "[a-z](a|b)()[xy]c";  // 680 characters
  EXPECT_EQ(compileCost(plain), 1);
  EXPECT_EQ(compileCost(""), 1);
  EXPECT_EQ(compileCost(unit), 2);
  EXPECT_EQ(compileCost(many), 2);
  EXPECT_EQ(compileCost(huge), 3);
  EXPECT_EQ(compileCost("(->)"), 2);  // a row
  FreeRegExp(re);
}


// A pattern to be compiled on first use whose compile finds no memory stays
// invalid for that use and keeps its text: once memory is back, its next use
// compiles it. The searches made without memory answer no match.
TEST(Allocation, FirstUseWithoutMemoryCompilesAtTheNextUse) {
  RegExp* re = NewRegExpOnFirstUse("/(\\w+)=(\\d+)/");
  ASSERT_NE(re, nullptr);
  MatchResult m{};
  const char* text = "key=42";
  const char* end = text + std::strlen(text);
  g_failing = true;
  const int withoutMemory = FindRegExp(re, text, text, end, &m);
  const RegExpFacts* facts = GetRegExpFacts(re);
  g_failing = false;
  EXPECT_EQ(withoutMemory, 0);
  EXPECT_EQ(facts, nullptr);
  EXPECT_NE(re->pendingPattern, nullptr);
  EXPECT_EQ(FindRegExp(re, text, text, end, &m), 1);
  EXPECT_EQ(m.starts[1], 0);
  EXPECT_EQ(m.ends[2], 6);
  EXPECT_EQ(re->pendingPattern, nullptr);
  FreeRegExp(re);
}

}  // namespace
