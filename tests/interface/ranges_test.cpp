// Numbers out of range at the library table: a negative n or index, a line
// number outside 0..134217727, a negative count or length. The entry answers
// its no-result value (0 or null), calls no callback and leaves the
// context's region list as it was; numbers in range still work.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tintrel.h"

namespace {

constexpr int kLastLine = 134217727;  // the last line a parse can reach

const char kBase[] =
    "<Tintrel><Scheme Name='c'><RegExp Start='/(int)/' Color0='12'/></Scheme>"
    "<Scheme Name='other'></Scheme>"
    "<Files Exts='/\\.c$/' Scheme='c'/><Files Exts='/^a/' Scheme='other'/></Tintrel>";

int g_lineCalls = 0;
int g_lowestLine = INT_MAX;

const char* TINTREL_CALL Lines(int line, int* length) {
  ++g_lineCalls;
  if (line < g_lowestLine) g_lowestLine = line;
  if (line < 0 || line >= 3) return nullptr;
  *length = 6;
  return "int a;";
}

class Ranges : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.size = sizeof t_;
    ASSERT_EQ(GetTintrelProc(&t_), 1);
    base_ = t_.LoadColorBaseFromMemory(kBase, static_cast<int>(sizeof kBase - 1), 7);
    ASSERT_NE(base_, nullptr);
    context_ = t_.CreateParseContext();
    ASSERT_NE(context_, nullptr);
    regions_ = t_.CreateRegionList(context_, 3);
    ASSERT_NE(regions_, nullptr);
    FileType* type = t_.FindFileType(base_, "x.c", 0);
    ASSERT_NE(type, nullptr);
    t_.SetLineSource(context_, Lines, nullptr);
    t_.SetContextFileType(context_, type, type, t_.FindScheme(base_, "c"));
  }
  void TearDown() override {
    t_.FreeParseContext(context_);
    t_.FreeColorBase(base_);
  }
  // The region list as text: first line, count, and each line's spans.
  std::string Regions() const {
    std::string text = std::to_string(regions_[0].firstLine) + "/" + std::to_string(regions_[0].count);
    for (int k = 1; k <= regions_[0].count; ++k) {
      text += " |";
      for (const ColorRegion* span = regions_[k].firstSpan; span; span = span->next)
        text += " " + std::to_string(span->start) + "-" + std::to_string(span->end) + ":" +
                std::to_string(span->color);
    }
    return text;
  }

  TintrelTable t_{};
  ColorBase* base_ = nullptr;
  ParseContext* context_ = nullptr;
  RegionList* regions_ = nullptr;
};

TEST_F(Ranges, FindFileTypeAndGetSchemeAnswerNullForANegativeNumber) {
  // "a.c" matches both file types: n = 0 and 1 find them, n = 2 nothing.
  EXPECT_NE(t_.FindFileType(base_, "a.c", 0), nullptr);
  EXPECT_NE(t_.FindFileType(base_, "a.c", 1), nullptr);
  EXPECT_NE(t_.FindFileType(base_, "a.c", 0), t_.FindFileType(base_, "a.c", 1));
  for (int n : {2, INT_MAX, -1, -2, INT_MIN + 1, INT_MIN})
    EXPECT_EQ(t_.FindFileType(base_, "a.c", n), nullptr) << n;
  EXPECT_NE(t_.GetScheme(base_, 1), nullptr);
  for (int index : {INT_MAX, -1, INT_MIN}) EXPECT_EQ(t_.GetScheme(base_, index), nullptr) << index;
}

TEST_F(Ranges, ParseEntriesRejectLinesAndCountsOutOfRange) {
  ASSERT_EQ(t_.ParseLines(context_, 0, 3), 3);
  const std::string parsed = Regions();
  ASSERT_EQ(parsed, "0/3 | 0-6:7 0-3:12 | 0-6:7 0-3:12 | 0-6:7 0-3:12");
  struct Case {
    const char* what;
    int from, windowFirst, windowCount, parseCount;  // ParseLines takes from and parseCount
  };
  const std::vector<Case> cases = {
      {"negative first line", -1, 0, 3, 3},
      {"INT_MIN first line", INT_MIN, 0, 3, 3},
      {"first line past the last", kLastLine + 1, 0, 3, 3},
      {"INT_MAX first line", INT_MAX, 0, 3, 3},
      {"negative count", 0, 0, 3, -1},
      {"INT_MIN count", 0, 0, 3, INT_MIN},
  };
  for (const Case& c : cases) {
    g_lineCalls = 0;
    EXPECT_EQ(t_.ParseLines(context_, c.from, c.parseCount), 0) << c.what;
    EXPECT_EQ(t_.ParseRange(context_, c.from, c.windowFirst, c.windowCount, c.parseCount), 0) << c.what;
    EXPECT_EQ(g_lineCalls, 0) << c.what << ": the line source was asked";
    EXPECT_EQ(Regions(), parsed) << c.what;
  }
  // The colour window of ParseRange obeys the same ranges.
  const std::vector<Case> windows = {
      {"negative window line", 0, -1, 3, 3},
      {"INT_MIN window line", 0, INT_MIN, 3, 3},
      {"window line past the last", 0, kLastLine + 1, 3, 3},
      {"negative window count", 0, 0, -1, 3},
      {"INT_MIN window count", 0, 0, INT_MIN, 3},
  };
  for (const Case& c : windows) {
    g_lineCalls = 0;
    EXPECT_EQ(t_.ParseRange(context_, c.from, c.windowFirst, c.windowCount, c.parseCount), 0) << c.what;
    EXPECT_EQ(g_lineCalls, 0) << c.what << ": the line source was asked";
    EXPECT_EQ(Regions(), parsed) << c.what;
  }
}

TEST_F(Ranges, NumbersAtTheEdgesOfTheRangeStillParse) {
  // A huge count ends where the text ends; the last line is a valid start.
  g_lowestLine = INT_MAX;
  EXPECT_EQ(t_.ParseLines(context_, 0, INT_MAX), 3);
  EXPECT_EQ(Regions(), "0/3 | 0-6:7 0-3:12 | 0-6:7 0-3:12 | 0-6:7 0-3:12");
  EXPECT_EQ(t_.ParseRange(context_, 0, 1, INT_MAX, INT_MAX), kLastLine + 1);
  EXPECT_EQ(regions_[0].firstLine, 1);
  for (int k = 1; k <= 2; ++k) {  // lines 1 and 2
    ASSERT_NE(regions_[k].firstSpan, nullptr) << k;
    EXPECT_EQ(regions_[k].lastSpan->color, 12) << k;
  }
  EXPECT_EQ(t_.ParseLines(context_, kLastLine, 1), kLastLine);  // no such line in the text
  EXPECT_EQ(t_.ParseLines(context_, 0, 0), 0);
  EXPECT_EQ(g_lowestLine, 0);
}

TEST_F(Ranges, RegionListsAndMemoryLoadsRejectNegativeSizes) {
  for (int count : {-1, INT_MIN, kLastLine + 2, INT_MAX})
    EXPECT_EQ(t_.CreateRegionList(context_, count), nullptr) << count;
  RegionList* list = t_.CreateRegionList(context_, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0].count, 0);
  for (int length : {-1, INT_MIN})
    EXPECT_EQ(t_.LoadColorBaseFromMemory(kBase, length, 7), nullptr) << length;
  EXPECT_EQ(t_.LoadColorBaseFromMemory(nullptr, 10, 7), nullptr);
}

}  // namespace
