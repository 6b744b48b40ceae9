// regions_test.cpp: region lists: appending within the list's lines,
// clearing, and finishing overlapping spans into disjoint sorted ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Span;

std::vector<Span> Chain(const RegionList* list, int k) {
  std::vector<Span> spans;
  for (ColorRegion* span = list[k].firstSpan; span; span = span->next) {
    spans.push_back({span->start, span->end, span->color});
  }
  return spans;
}

TEST(RegionList, LayoutOfANewList) {
  RegionList* list = NewRegionList(3, 7);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0].reserved, 0);
  EXPECT_EQ(list[0].firstLine, 7);
  EXPECT_EQ(list[0].count, 3);
  EXPECT_EQ(list[0].firstSpan, nullptr);
  for (int k = 1; k <= 3; k++) {
    EXPECT_EQ(list[k].reserved, 0);
    EXPECT_EQ(list[k].firstLine, 0);
    EXPECT_EQ(list[k].count, 0);
    EXPECT_EQ(list[k].firstSpan, nullptr);
    EXPECT_EQ(list[k].lastSpan, nullptr);
  }
  FreeRegionList(list);

  RegionList* empty = NewRegionList(0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0].count, 0);
  EXPECT_EQ(AddRegion(empty, 0, 0, 1, 7), 0);
  EXPECT_EQ(FinishRegionList(empty), 1);
  FreeRegionList(empty);
  EXPECT_EQ(NewRegionList(-1, 0), nullptr);
  // On a 32-bit system the records of 2^31 - 1 lines do not fit: refused,
  // not a short allocation written past its end.
  if (sizeof(void*) == 4) {
    EXPECT_EQ(NewRegionList(0x7FFFFFFF, 0), nullptr);
  }
}

TEST(RegionList, AppendsOnlyToItsLinesInArrivalOrder) {
  RegionList* list = NewRegionList(2, 10);
  EXPECT_EQ(AddRegion(list, 9, 0, 1, 1), 0);
  EXPECT_EQ(AddRegion(list, 12, 0, 1, 1), 0);
  EXPECT_EQ(list[1].firstSpan, nullptr);
  EXPECT_EQ(list[2].firstSpan, nullptr);

  EXPECT_EQ(AddRegion(list, 11, 5, 9, 2), 1);
  EXPECT_EQ(AddRegion(list, 11, 0, 3, 3), 1);
  EXPECT_EQ(AddRegion(list, 11, 4, 4, 4), 1);  // empty and out of order: taken as it comes
  EXPECT_EQ(Chain(list, 2), (std::vector<Span>{{5, 9, 2}, {0, 3, 3}, {4, 4, 4}}));
  EXPECT_EQ(list[2].lastSpan->start, 4);
  EXPECT_EQ(list[2].lastSpan->next, nullptr);
  EXPECT_EQ(list[1].firstSpan, nullptr);

  EXPECT_EQ(ClearLineRegions(list, 11), 1);
  EXPECT_EQ(list[2].firstSpan, nullptr);
  EXPECT_EQ(list[2].lastSpan, nullptr);
  EXPECT_EQ(ClearLineRegions(list, 12), 0);
  // Cleared spans are reused; the chain starts afresh.
  EXPECT_EQ(AddRegion(list, 11, 1, 2, 5), 1);
  EXPECT_EQ(Chain(list, 2), (std::vector<Span>{{1, 2, 5}}));
  FreeRegionList(list);
}

struct FinishCase {
  const char* name;
  std::vector<Span> input;
  std::vector<Span> expected;
};

class Finishing : public ::testing::TestWithParam<FinishCase> {};

TEST_P(Finishing, PaintsLaterSpansOverEarlierOnes) {
  const FinishCase& c = GetParam();
  RegionList* list = NewRegionList(3, 0);
  for (const Span& span : c.input) AddRegion(list, 1, span.start, span.end, span.color);
  AddRegion(list, 0, 0, 4, 9);
  FinishRegionList(list);
  EXPECT_EQ(Chain(list, 2), c.expected);
  EXPECT_EQ(Chain(list, 1), (std::vector<Span>{{0, 4, 9}}));
  EXPECT_EQ(list[3].firstSpan, nullptr);
  if (list[2].firstSpan) {
    EXPECT_EQ(list[2].lastSpan->next, nullptr);
    EXPECT_EQ(list[2].lastSpan->end, c.expected.back().end);
  } else {
    EXPECT_EQ(list[2].lastSpan, nullptr);
  }
  // A second run changes nothing.
  FinishRegionList(list);
  EXPECT_EQ(Chain(list, 2), c.expected);
  FreeRegionList(list);
}

constexpr int A = 0xA, B = 0xB, C = 0xC;

INSTANTIATE_TEST_SUITE_P(
    Cases, Finishing,
    ::testing::Values(
        FinishCase{"split", {{0, 10, A}, {3, 5, B}}, {{0, 3, A}, {3, 5, B}, {5, 10, A}}},
        FinishCase{"covered", {{2, 6, A}, {0, 8, B}}, {{0, 8, B}}},
        FinishCase{"adjacent", {{0, 5, A}, {5, 9, B}, {4, 4, C}}, {{0, 5, A}, {5, 9, B}}},
        FinishCase{"sameStartShorter", {{0, 5, A}, {0, 3, B}}, {{0, 3, B}, {3, 5, A}}},
        FinishCase{"sameStartLonger", {{0, 3, A}, {0, 5, B}}, {{0, 5, B}}},
        FinishCase{"empty", {}, {}},
        FinishCase{"onlyEmptyAndInverted", {{3, 3, A}, {5, 2, B}}, {}},
        FinishCase{"outOfOrder", {{6, 9, A}, {0, 2, B}, {3, 4, C}}, {{0, 2, B}, {3, 4, C}, {6, 9, A}}},
        FinishCase{"clipsSeveral",
                   {{0, 2, A}, {3, 5, B}, {6, 8, C}, {9, 12, A}, {1, 10, B}},
                   {{0, 1, A}, {1, 10, B}, {10, 12, A}}},
        FinishCase{"background",
                   {{0, 20, A}, {2, 4, B}, {6, 8, C}, {8, 12, B}, {11, 14, C}},
                   {{0, 2, A}, {2, 4, B}, {4, 6, A}, {6, 8, C}, {8, 11, B}, {11, 14, C}, {14, 20, A}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Chains move from one list to another without a copy: the lines asked for
// get them after their own spans, the source is left empty and takes new
// spans again, and both lists free alike (ASan checks the stores).
TEST(RegionList, TakeRegionsMovesTheChainsOfTheLinesAskedFor) {
  RegionList* list = NewRegionList(4, 10);    // lines 10..13
  RegionList* source = NewRegionList(3, 11);  // lines 11..13
  ASSERT_NE(list, nullptr);
  ASSERT_NE(source, nullptr);
  AddRegion(list, 12, 0, 1, 1);
  for (int k = 0; k < 1200; ++k) AddRegion(source, 12, k, k + 1, 2);  // over two chunks of spans
  AddRegion(source, 11, 5, 6, 3);
  AddRegion(source, 13, 7, 8, 4);  // not asked for
  const ColorRegion* moved = source[2].firstSpan;
  TakeRegions(list, source, 11, 13);
  EXPECT_EQ(Chain(list, 2), (std::vector<Span>{{5, 6, 3}}));
  std::vector<Span> line12 = Chain(list, 3);
  ASSERT_EQ(line12.size(), 1201u);
  EXPECT_EQ(line12[0], (Span{0, 1, 1}));
  EXPECT_EQ(line12[1200], (Span{1199, 1200, 2}));
  EXPECT_EQ(list[3].firstSpan->next, moved);  // the same records, linked on
  EXPECT_EQ(Chain(list, 4), (std::vector<Span>{}));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(source[k].firstSpan, nullptr);
    EXPECT_EQ(source[k].lastSpan, nullptr);
  }
  // Both take spans again: the list from the freed line 13 and its chunks.
  AddRegion(source, 13, 1, 2, 5);
  EXPECT_EQ(Chain(source, 3), (std::vector<Span>{{1, 2, 5}}));
  for (int k = 0; k < 600; ++k) AddRegion(list, 13, k, k + 1, 6);
  EXPECT_EQ(Chain(list, 4).size(), 600u);
  EXPECT_EQ(Chain(list, 3).size(), 1201u);  // untouched by the new spans
  FreeRegionList(source);
  FreeRegionList(list);
}

TEST(RegionList, InsertRegionKeepsTheChainSortedAndDisjoint) {
  RegionList* list = NewRegionList(1, 0);
  ColorRegion a = {A, 0, 10, nullptr, 0};
  ColorRegion b = {B, 3, 5, nullptr, 0};
  ColorRegion* chain = InsertRegion(list, nullptr, &a);
  chain = InsertRegion(list, chain, &b);
  std::vector<Span> got;
  for (ColorRegion* s = chain; s; s = s->next) got.push_back({s->start, s->end, s->color});
  EXPECT_EQ(got, (std::vector<Span>{{0, 3, A}, {3, 5, B}, {5, 10, A}}));
  ColorRegion none = {C, 4, 4, nullptr, 0};
  EXPECT_EQ(InsertRegion(list, chain, &none), chain);
  // Copies are inserted: the originals are untouched.
  EXPECT_EQ(a.end, 10);
  EXPECT_EQ(b.next, nullptr);
  // The chain is not in any line record; the list frees it with its store.
  FreeRegionList(list);
}

// The spans inserted one by one with InsertRegion: the reference picture.
std::vector<Span> InsertedOneByOne(RegionList* list, const std::vector<Span>& input) {
  ColorRegion* chain = nullptr;
  for (const Span& span : input) {
    ColorRegion region = {span.color, span.start, span.end, nullptr, 0};
    chain = InsertRegion(list, chain, &region);
  }
  std::vector<Span> spans;
  for (ColorRegion* s = chain; s; s = s->next) spans.push_back({s->start, s->end, s->color});
  return spans;
}

// Finishing a line of input gives the chain of inserting its spans one by one.
void ExpectFinishingEqualsInserting(const std::vector<Span>& input, int round) {
  RegionList* list = NewRegionList(1, 0);
  for (const Span& span : input) AddRegion(list, 0, span.start, span.end, span.color);
  std::vector<Span> expected = InsertedOneByOne(list, input);
  FinishRegionList(list);
  ASSERT_EQ(Chain(list, 1), expected) << "round " << round;
  if (!expected.empty()) {
    EXPECT_EQ(list[1].lastSpan->end, expected.back().end);
  }
  FreeRegionList(list);
}

TEST(RegionList, FinishingEqualsInsertingOneByOne) {
  // Random lines of every shape: nested, equal starts, out of order, empty
  // and inverted spans, repeated colours (pieces of different spans in one
  // colour must stay apart). Also with the starts in order, as the parser
  // paints nearly every line, and in order but for the last span (a line
  // that leaves the way for in-order lines late).
  enum Order { kAny, kStartsInOrder, kLastOutOfOrder };
  std::mt19937 random(16);
  for (Order order : {kAny, kStartsInOrder, kLastOutOfOrder}) {
    for (int round = 0; round < 3000; ++round) {
      int width = 1 + static_cast<int>(random() % 40);
      int count = static_cast<int>(random() % 24);
      std::vector<Span> input;
      for (int i = 0; i < count; ++i) {
        int start = static_cast<int>(random() % width);
        int end = start + static_cast<int>(random() % 12) - 2;
        input.push_back({start, end, static_cast<int>(random() % 3)});
      }
      if (order != kAny) {
        std::stable_sort(input.begin(), input.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
      }
      if (order == kLastOutOfOrder && count > 1) input.push_back({0, 1 + static_cast<int>(random() % 8), 3});
      ExpectFinishingEqualsInserting(input, round);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The work of finishing one line of the spans made by shape(i, n), i < n.
template <typename Shape>
uint64_t FinishWork(int n, Shape shape) {
  RegionList* list = NewRegionList(1, 0);
  for (int i = 0; i < n; ++i) {
    Span span = shape(i, n);
    AddRegion(list, 0, span.start, span.end, span.color);
  }
  uint64_t steps = 0;
  FinishRegionListCounting(list, &steps);
  FreeRegionList(list);
  return steps;
}

TEST(RegionList, FinishingGrowsLinearlyInTheUsualCasesAndNLogNAtWorst) {
  struct Case {
    const char* name;
    Span (*shape)(int i, int n);
    double bound;  // of the cost at 4n over the cost at n: 4 linear, 4.6 n log n, 16 quadratic
  };
  const Case cases[] = {
      // A block over a run of literals, each painted at the column of the one
      // before (the engine paints a block and then its start at one column).
      {"sameColumn", [](int i, int) { return Span{i / 2, i / 2 + 1 + (i % 2 ? 0 : 3), i % 3}; }, 4.3},
      {"inOrder", [](int i, int) { return Span{2 * i, 2 * i + 1, i % 2}; }, 4.3},
      {"nested", [](int i, int n) { return Span{i, 2 * n - i, i % 2}; }, 4.3},
      {"background", [](int i, int n) { return i == 0 ? Span{0, n, 1} : Span{i, i + 1, 2}; }, 4.3},
      {"reversed", [](int i, int n) { return Span{n - i, n - i + 2, i % 2}; }, 5.5},
      {"shuffled", [](int i, int n) { return Span{(i * 7919) % n, (i * 7919) % n + 5, i % 2}; }, 5.5},
  };
  for (const Case& c : cases) {
    uint64_t small = FinishWork(8192, c.shape);
    uint64_t large = FinishWork(32768, c.shape);
    EXPECT_LT(static_cast<double>(large), c.bound * static_cast<double>(small))
        << c.name << ": " << small << " then " << large;
  }
}

}  // namespace
