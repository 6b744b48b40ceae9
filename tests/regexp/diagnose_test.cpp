// Why a pattern does not compile and where (DiagnoseRegExpPattern), whether
// a compiled pattern can match the empty string (RegExpMatchesEmpty), and
// the texts the sampler builds from a pattern (SampleRegExpTexts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regexp.h"

using namespace tintrel;

namespace {

// Offsets count from the opening slash, which is 0. In "/x(a(b)/" the parenthesis at 4 is closed,
// so the fault is the outer one at 2. In "/ \\w(?=x)/x" the space still counts although the x flag
// drops it, which puts the "?" at 5.
TEST(RegExpDiagnosis, ReasonAndOffsetOfEachFault) {
  struct Case {
    const char* pattern;
    RegExpErrorCode code;
    int offset;
  };
  const Case cases[] = {
      {"/abc/", RegExpOk, 0},
      {"/a(b|c)*/i", RegExpOk, 0},
      {"abc", RegExpNotDelimited, 0},
      {"/abc", RegExpNotDelimited, 4},
      {"", RegExpNotDelimited, 0},
      {"/a]/", RegExpStrayClose, 2},
      {"/ab)/", RegExpStrayClose, 3},
      {"/a}/", RegExpStrayClose, 2},
      {"/x(a(b)/", RegExpUnclosed, 2},
      {"/x[ab/", RegExpUnclosed, 2},
      {"/x{2,/", RegExpUnclosed, 2},
      {"/x{2(}/", RegExpBadCount, 4},
      {"/x{[}/", RegExpBadCount, 3},
      {"/*a/", RegExpNothingToRepeat, 1},
      {"/a(+b)/", RegExpNothingToRepeat, 3},
      {"/{2}a/", RegExpNothingToRepeat, 1},
      {"/|a/", RegExpNothingBefore, 1},
      {"/ \\w(?=x)/x", RegExpNothingBefore, 5},
  };
  for (const Case& c : cases) {
    // Starts with a code and an offset that no case expects, so a call that left the record
    // unwritten would fail here, for good patterns too.
    RegExpError error{RegExpNoMemory, -7};
    const int compiled = DiagnoseRegExpPattern(c.pattern, &error);
    EXPECT_EQ(compiled, c.code == RegExpOk ? 1 : 0) << c.pattern;
    EXPECT_EQ(error.code, c.code) << c.pattern;
    EXPECT_EQ(error.offset, c.offset) << c.pattern;
    // The diagnosis agrees with a compile.
    RegExp* re = NewRegExp();
    EXPECT_EQ(SetRegExpPattern(re, c.pattern), compiled) << c.pattern;
    FreeRegExp(re);
  }
  // Both pointers may be null: the answer is 0 and there is nowhere to put a reason.
  EXPECT_EQ(DiagnoseRegExpPattern(nullptr, nullptr), 0);
  // The brackets balance and the group has content, so depth is the one fault left to report.
  std::string deep = "/" + std::string(60, '(') + "a" + std::string(60, ')') + "/";
  RegExpError error{};
  EXPECT_EQ(DiagnoseRegExpPattern(deep.c_str(), &error), 0);
  EXPECT_EQ(error.code, RegExpTooDeep);
  EXPECT_STREQ(DescribeRegExpError(RegExpUnclosed), "a bracket that is never closed");
}

// Zero means either that a match needs a character or that the pattern has no program, as with
// "/(/". A look-ahead takes no characters, so "/x?(y)?=/" counts as able to match nothing even
// though it needs a "y" to follow.
TEST(RegExpDiagnosis, WhichPatternsCanMatchNothing) {
  struct Case {
    const char* pattern;
    bool empty;
  };
  const Case cases[] = {
      {"/a/", false},         {"/a*/", true},          {"/\\b/", true},
      {"/(ab)|c/", false},    {"/a|b*/", true},        {"/x?(y)?=/", true},
      {"/(\\s*-)?\\w+/", false}, {"/[]/", false},      {"/a{0,3}/", true},
      {"/a{2}/", false},      {"/(a)|(b*)/", true},    {"/\\y1/", true},
      {"/^(#!.*)$/", false},  {"/\\S?~1([a-z]\\w*)/", false},
      {"/(/", false},
  };
  for (const Case& c : cases) {
    // Nothing is compiled yet, so the pointer is set even for "/(/", and the query itself has to
    // trigger the compile.
    RegExp* re = NewRegExpOnFirstUse(c.pattern);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(RegExpMatchesEmpty(re), c.empty ? 1 : 0) << c.pattern;
    FreeRegExp(re);
  }
}

// Alternatives and an optional group give one sample for each choice, while a set adds only one:
// "[ch]pp" yields ".cpp" alone. Patterns with a look-ahead or a back-reference yield none.
TEST(RegExpDiagnosis, SamplesCoverEachAlternative) {
  struct Case {
    const char* pattern;
    std::vector<std::string> samples;  // empty: none (0 answered)
  };
  const Case cases[] = {
      {"/\\.(c|h)$/", {".c", ".h"}},
      {"/\\.[ch]pp$/", {".cpp"}},
      {"/^Makefile(\\.am)?$/i", {"Makefile", "Makefile.am"}},
      {"/a{3}b+/", {"aaab"}},
      {"/x(?=y)/", {}},
      {"/(a)\\1/", {}},
      {"/(/", {}},
  };
  for (const Case& c : cases) {
    RegExp* re = NewRegExpFromPattern(c.pattern);
    ASSERT_NE(re, nullptr);
    // The old entry must be gone afterwards, also when the sampler answers 0 and the expected list
    // is empty.
    std::vector<std::string> samples{"left over"};
    EXPECT_EQ(SampleRegExpTexts(re, &samples), c.samples.empty() ? 0 : 1) << c.pattern;
    EXPECT_EQ(samples, c.samples) << c.pattern;
    // Every sample has to be found by the pattern it was built from.
    for (const std::string& s : samples) {
      MatchResult match;
      EXPECT_NE(MatchRegExp(re, s.c_str(), &match), 0) << c.pattern << " on " << s;
    }
    FreeRegExp(re);
  }
}

}  // namespace
