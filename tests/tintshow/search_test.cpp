// search_test.cpp: tintshow's pattern searches (RegExpMatcher) through the
// real library's regular-expression table: the pattern syntax of the
// syntax base, any case without a capital, a pattern that does not compile
// keeping the last one, and matches past the table's 16-bit offsets in a
// long line; and PlainMatcher, the text as it is.
#include "tools/tintshow/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dynlib.h"

namespace {

namespace tp = platform;

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string library = tp::ExecutableDirectory() + tp::LibraryFileName();
    std::string why;
    library_ = tp::OpenDynamicLibrary(library.c_str(), &why);
    ASSERT_NE(library_, nullptr) << library << ": " << why;
    using GetTableProc = int(TINTREL_CALL*)(void*);
    auto getTable = reinterpret_cast<GetTableProc>(tp::FindDynamicSymbol(library_, "GetRegExpProc"));
    ASSERT_NE(getTable, nullptr);
    table_.size = static_cast<int>(sizeof(RegExpTable));
    ASSERT_NE(getTable(&table_), 0);
  }
  void TearDown() override {
    if (library_ != nullptr) tp::CloseDynamicLibrary(library_);
  }

  // Every match of the matcher's pattern in text, as "start-end" pieces.
  static std::string All(tintshow::LineMatcher* matcher, const std::string& text) {
    std::string out;
    int length = static_cast<int>(text.size());
    int start = 0, end = 0;
    for (int from = 0; from <= length && matcher->Find(text.data(), length, from, &start, &end);
         from = std::max(end, start + 1)) {
      out += std::to_string(start) + "-" + std::to_string(end) + " ";
    }
    return out;
  }

  tp::DynamicLibrary* library_ = nullptr;
  RegExpTable table_{};
};

TEST_F(SearchTest, PatternsOfTheSyntaxBaseKind) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* matches;
  } cases[] = {
      {"L[34]9", "L39 L49 L59", "0-3 4-7 "},
      {"if", "IF if If", "0-2 3-5 6-8 "},        // no capital: any case
      {"If", "IF if If", "6-8 "},                // a capital: that case
      {"\\bif\\B", "if gif if", "0-2 7-9 "},     // word start and end, no capitals
      {"a/b", "x a/b", "2-5 "},                  // a slash is part of the body
      {"x\\my", "axyxy", "2-3 4-5 "},            // \m moves the start
      {"\\d+", "a12b345", "1-3 4-7 "},
  };
  for (const Case& c : cases) {
    tintshow::RegExpMatcher matcher(table_);
    std::string error;
    ASSERT_TRUE(matcher.SetPattern(c.pattern, &error)) << c.pattern << ": " << error;
    EXPECT_EQ(All(&matcher, c.text), c.matches) << c.pattern;
  }
}

TEST_F(SearchTest, APatternThatDoesNotCompileKeepsTheLastOne) {
  tintshow::RegExpMatcher matcher(table_);
  std::string error;
  ASSERT_TRUE(matcher.SetPattern("b+", &error));
  for (const char* bad : {"(a", "*a", "a{2", "[ab"}) {
    error.clear();
    EXPECT_FALSE(matcher.SetPattern(bad, &error)) << bad;
    EXPECT_EQ(error.rfind(std::string("not a pattern: ") + bad, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(All(&matcher, "abba b"), "1-3 5-6 ") << bad;
  }
  EXPECT_FALSE(matcher.SetPattern("", &error));
}

// Offsets of the table are 16-bit: a line longer than that is searched a
// window at a time from the start byte, so a match far out is found at its
// true place.
TEST_F(SearchTest, MatchesFarOutInALongLine) {
  std::string line(100000, 'x');
  line.replace(40000, 6, "needle");
  line.replace(99990, 6, "needle");
  tintshow::RegExpMatcher matcher(table_);
  std::string error;
  ASSERT_TRUE(matcher.SetPattern("ne+dle", &error));
  int start = 0, end = 0;
  ASSERT_TRUE(matcher.Find(line.data(), int(line.size()), 39000, &start, &end));
  EXPECT_EQ(start, 40000);
  EXPECT_EQ(end, 40006);
  ASSERT_TRUE(matcher.Find(line.data(), int(line.size()), 40001, &start, &end));
  EXPECT_EQ(start, 99990);
  // Across the edge of the first window from byte 40001 on.
  line.replace(40001 + tintshow::RegExpMatcher::kWindowBytes - 3, 6, "needle");
  ASSERT_TRUE(matcher.Find(line.data(), int(line.size()), 40001, &start, &end));
  EXPECT_EQ(start, 40001 + tintshow::RegExpMatcher::kWindowBytes - 3);
  EXPECT_EQ(end, start + 6);
  EXPECT_FALSE(matcher.Find(line.data(), int(line.size()), 99991, &start, &end));
}

TEST(PlainMatcher, TextAsItIs) {
  tintshow::PlainMatcher matcher;
  std::string error;
  ASSERT_TRUE(matcher.SetPattern("a(b", &error));
  int start = 0, end = 0;
  ASSERT_TRUE(matcher.Find("xA(Ba(b", 7, 0, &start, &end));
  EXPECT_EQ(start, 1);  // no capital: any case
  ASSERT_TRUE(matcher.SetPattern("A(b", &error));
  ASSERT_TRUE(matcher.Find("xa(bA(b", 7, 0, &start, &end));
  EXPECT_EQ(start, 4);
  EXPECT_FALSE(matcher.Find("xa(bA(b", 7, 5, &start, &end));
}

}  // namespace
