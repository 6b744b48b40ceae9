// growth_test.cpp: loading costs that must grow in proportion to the
// document. Name resolution is pinned by the names it compares at two sizes
// (a count, not a clock): a list search per name would make four times the
// schemes cost sixteen times the compares.
#include <gtest/gtest.h>

#include <string>

#include "name_index.h"
#include "tests/base/base_fixture.h"

using namespace tintrel;

using base_test::BasePtr;
using base_test::Cat;
using base_test::LoadBody;

namespace {

// n schemes, each including the one before it and opening blocks of the last
// one, colours named by n defines.
std::string ManySchemes(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += Cat("<Define Name='c", i, "' Value='", i % 16, "'/>");
  for (int i = 0; i < n; ++i) {
    body += Cat("<Scheme Name='s", i, "'>");
    if (i) body += Cat("<Include Scheme='S", i - 1, "'/>");
    body += Cat("<Block Start='/q/' End='/e/' Scheme='s", n - 1, "' Color0='C", i, "'/></Scheme>");
  }
  body += Cat("<Files Exts='/x/' Scheme='s", n - 1, "' Color='c3'/>");
  return body;
}

uint64_t ComparesToLoad(int n, BasePtr* kept) {
  uint64_t before = g_nameCompares.load();
  *kept = LoadBody(ManySchemes(n));
  return g_nameCompares.load() - before;
}

TEST(Growth, NameResolutionIsLinearInTheSchemes) {
  BasePtr small, large;
  uint64_t smallCost = ComparesToLoad(2000, &small);
  uint64_t largeCost = ComparesToLoad(8000, &large);
  ASSERT_NE(large, nullptr);
  EXPECT_GT(smallCost, 0u);
  EXPECT_LT(largeCost, smallCost * 6) << smallCost << " then " << largeCost;

  // What the names resolve to: each Include finds the scheme before, each
  // Block and the file type the last scheme, each colour its define.
  const Scheme* last = nullptr;
  const Scheme* previous = nullptr;
  for (const Scheme* s = large->schemes; s && s->name; s = s->next) {
    ASSERT_NE(s->rules, nullptr);
    const Rule* block = s->rules;
    if (previous) {
      EXPECT_EQ(block->kind, IncludeRule);
      EXPECT_EQ(block->includedRules, previous->rules);
      block = block->next;
    }
    ASSERT_EQ(block->kind, BlockRule);
    EXPECT_EQ(block->colors[0], (previous ? std::stoi(previous->name + 1) + 1 : 0) % 16);
    previous = s;
    last = s;
  }
  for (const Scheme* s = large->schemes; s && s->name; s = s->next) {
    const Rule* block = s->rules->kind == BlockRule ? s->rules : s->rules->next;
    EXPECT_EQ(block->scheme, last);
  }
  EXPECT_EQ(GetFirstFileType(large.get())->next->scheme, last);
  EXPECT_EQ(GetFirstFileType(large.get())->next->color, 3);
}

TEST(Growth, FirstOfANameWinsAndIncludesSeeOnlyEarlierSchemes) {
  auto base = LoadBody(
      "<Define Name='k' Value='1'/><Define Name='K' Value='2'/>"
      "<Scheme Name='a'><Include Scheme='b'/><Include Scheme='A'/></Scheme>"
      "<Scheme Name='b'><Include Scheme='a'/><Block Start='/x/' End='/y/' Scheme='A' Color0='K'/></Scheme>"
      "<Scheme Name='A'></Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* a = base->schemes;
  const Scheme* b = a->next;
  EXPECT_EQ(a->rules->includedRules, nullptr);        // b comes later
  EXPECT_EQ(a->rules->next->includedRules, nullptr);  // the first "a" is a itself
  EXPECT_EQ(b->rules->includedRules, a->rules);
  EXPECT_EQ(b->rules->next->scheme, a);               // "A" finds the first scheme of the name
  EXPECT_EQ(b->rules->next->colors[0], 1);            // "K" the first define of the name
}

}  // namespace
