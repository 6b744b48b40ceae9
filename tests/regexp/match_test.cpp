// Matcher and search: a table of {pattern, text, entries} run through
// MatchRegExp, then the search rules (start positions, no-move, pre-check,
// back-references, bounds of the text) one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/regexp/regexp_test_util.h"

using namespace tintrel;

namespace {

struct Case {
  const char* pattern;
  const char* text;
  const char* entries;  // Entries() of the match, or null for no match
};

// Expected results follow the engine's own backtracking rules: greedy
// repeats step back one character at a time, a chosen alternative stays
// chosen, "?" keeps what it took, lazy forms test the rest first.
const Case kCases[] = {
    // Empty matches and anchors.
    {"/a*/", "bbb", "0-0"},
    {"//", "", "0-0"},
    {"/$/", "abc", "3-3"},
    {"/^/", "abc", "0-0"},
    {"/^b/", "ab", nullptr},
    {"/b$/", "ab", "1-2"},
    {"/./", "", nullptr},
    {"/a.c/", "xabc", "1-4"},
    // Greedy repeats.
    {"/a?ab/", "ab", nullptr},
    {"/a+ab/", "ab", "0-2"},
    {"/a+/", "baaac", "1-4"},
    {"/a*b/", "aaab", "0-4"},
    {"/(ab)*b/", "abab", "0-4 2-4"},
    {"/(ab)*/", "ababx", "0-4 2-4"},
    {"/x*/", "", "0-0"},
    {"/a**/", "aa", "0-2"},
    {"/.*c/", "abcabc", "0-6"},
    // Alternatives bind single elements and stay chosen.
    {"/((a)|(ab))c/", "abc", nullptr},
    {"/((ab)|(a))c/", "abc", "0-3 0-2 0-2 -1--1"},
    {"/ab|cd/", "acd", "0-3"},
    {"/ab|cd/", "abd", "0-3"},
    {"/a|b|c/", "c", "0-1"},
    {"/x(a|b|c)y/", "xby", "0-3 1-2"},
    {"/a+|b/", "aab", "0-2"},
    {"/(a)|b/", "b", "0-1 -1--1"},
    {"/a|/", "b", "0-0"},
    // Optional and groups that do not take part.
    {"/(a)(b)?c/", "ac", "0-2 0-1 -1--1"},
    {"/colou?r/", "color", "0-5"},
    {"/(a)(b(c))/", "abc", "0-3 0-1 1-3 2-3"},
    {"/()/", "x", "0-0 0-0"},
    // Marks win over the group bounds.
    {"/foo\\mbar\\M/", "xfoobar", "4-7"},
    {"/\\mfoo/", "afoo", "1-4"},
    {"/a\\Mb/", "ab", "0-1"},
    // Back-references.
    {"/(a)\\1/", "xaa", "1-3 1-2"},
    {"/\\1(a)/", "aa", nullptr},
    // The attempt at 0 leaves entry 1 = 0-0 behind; the one at 1 reads it.
    {"/(a*)b\\1/", "aabaa", "1-4 1-2"},
    {"/(a*)b\\1/", "baa", "0-1 0-0"},
    {"/(a*)x\\1/", "x", "0-1 0-0"},
    {"/(a)\\1/i", "aA", nullptr},
    // Case folding of the "i" flag.
    {"/abc/i", "ABC", "0-3"},
    {"/ABC/i", "abc", "0-3"},
    {"/[a-z]/i", "A", nullptr},
    {"/\\xA0/i", "\x80", "0-1"},
    {"/\\x80/i", "\xA0", "0-1"},
    {"/\\xE0/i", "\x90", nullptr},
    {"/\\xB0/i", "\x90", "0-1"},
    {"/\\x10/i", "\xF0", "0-1"},
    {"/\\u/i", "a", nullptr},
    {"/\\l/i", "A", nullptr},
    // Word tests.
    {"/x\\b/", "x", "0-1"},
    {"/a\\B/", "a b", "0-1"},
    {"/\\bif\\b/", "elif if", "5-7"},
    {"/\\B/", "ab", "2-2"},
    {"/\\B/", "a", "1-1"},
    {"/\\ca/", "ba a", "3-4"},
    {"/\\c/", "", "0-0"},
    {"/b\\c/", "ab", "1-2"},
    // Counts.
    {"/a{2,3}/", "aaaa", "0-3"},
    {"/a{2,}?/", "aaaa", "0-2"},
    {"/a{0,}?a/", "aa", "0-2"},
    {"/a{0,5}?a/", "aa", "0-1"},
    {"/a{3,1}/", "aaaa", "0-3"},
    {"/a{3}/", "aa", nullptr},
    {"/a{2}/", "aaa", "0-2"},
    {"/a{,2}b/", "aaab", "1-4"},
    {"/a{2,}/", "aaaaa", "0-5"},
    {"/a{2,}b/", "ab", nullptr},
    {"/a{0,}b/", "aac", nullptr},
    {"/a{1,3}?b/", "aab", "0-3"},
    {"/a{2,3}?/", "aaaa", "0-2"},
    {"/a{2,}?b/", "aaab", "0-4"},
    {"/(ab){1,3}c/", "ababc", "0-5 2-4"},
    {"/a{0x3}/", "aaaa", "0-3"},
    // Lazy forms.
    {"/a*?b/", "aab", "0-3"},
    {"/a*?/", "aa", "0-0"},
    {"/a+?/", "aa", "0-1"},
    {"/<.*?>/", "<a><b>", "0-3"},
    {"/<.*>/", "<a><b>", "0-6"},
    {"/a??b/", "ab", "0-2"},
    {"/a?\?/", "a", "0-0"},
    {"/x+?y/", "xxy", "0-3"},
    // Look-around.
    {"/(x)?#1y/", "xy", "1-2 0-1"},
    {"/(x)?~1y/", "xy", nullptr},
    {"/(x)?~1y/", "zy", "1-2 -1--1"},
    {"/(x)?~1y/", "y", "0-1 -1--1"},
    {"/(x)?#1y/", "y", nullptr},
    {"/(ab)?#2c/", "abc", "2-3 0-2"},
    {"/foo(bar)?=/", "foobar", "0-3 3-6"},
    {"/foo(bar)?!/", "foobar", nullptr},
    {"/foo(bar)?!/", "foobaz", "0-3 -1--1"},
    {"/(x)?#0x/", "ax", "1-2 1-2"},
    // Elements.
    {"/\\d+/", "ab123c", "2-5"},
    {"/\\D+/", "12ab3", "2-4"},
    {"/\\w+/", "  a_1\x80\xF1!", "2-7"},
    {"/\\W+/", "ab!?c", "2-4"},
    {"/\\s+/", "a \t b", "1-4"},
    {"/\\S+/", " \tab ", "2-4"},
    {"/\\u+/", "aAB\x80\x9F\xF0z", "1-6"},
    {"/\\l+/", "Aab\xA0\xE0\xF1Z", "1-6"},
    {"/\\t\\n\\r/", "\t\n\r", "0-3"},
    {"/\\x41\\x62/", "Ab", "0-2"},
    {"/\\y/", "y", "0-1"},
    {"/a\\/b/", "a/b", "0-3"},
    {"/a/b/", "a/b", "0-3"},
    {"/\\.\\*\\+\\?\\(\\)\\[\\]\\{\\}\\|\\^\\$\\\\/", ".*+?()[]{}|^$\\", "0-14"},
    // Sets.
    {"/[a-c]+/", "xabcd", "1-4"},
    {"/[^a-c]+/", "abxyc", "2-4"},
    {"/[]/", "a", nullptr},
    {"/[^]/", "\n", "0-1"},
    {"/[\\d_]+/", "x1_2", "1-4"},
    {"/[\\s]/", "\t ", "1-2"},
    {"/[ \\S]+/", "ab c", "0-2"},
    {"/[.*]+/", "a*.b", "1-3"},
    {"/[-a]+/", "-a", "1-2"},
    {"/[\\-a]+/", "-a", "0-2"},
    {"/[a-]/", "a-", nullptr},
    {"/[z-a]/", "bza", "2-3"},
    // Extended flag.
    {"/a b/x", "ab", "0-2"},
    {"/a\\ b/x", "a b", "0-3"},
    {"/a b/", "a b", "0-3"},
    {"/[a ]/x", " ", nullptr},
    {"/a{ 2 }/x", "aa", "0-2"},
    // Empty-operand repeats end.
    {"/(a?)*b/", "aab", "0-3 2-2"},
    {"/(^)+a/", "a", "0-1 0-0"},
    {"/(a*)*/", "aaa", "0-3 3-3"},
    {"/(a*)+b/", "aab", "0-3 2-2"},
    {"/(a?){3,}b/", "b", "0-1 0-0"},
    {"/(a?){3,}?b/", "b", "0-1 0-0"},
    {"/(a?)*?b/", "aab", "0-3 1-2"},
    {"/(a?)+?b/", "b", "0-1 0-0"},
    {"/(a?){2,4}b/", "ab", "0-2 1-1"},
    {"/(a?){2,4}?b/", "ab", "0-2 1-1"},
    {"/(\\b)*x/", "x", "0-1 0-0"},
    {"/(){5,}/", "", "0-0 0-0"},
    {"/(a?){2,3}c/", "b", nullptr},
};

TEST(MatchTable, EveryCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.text + "\"");
    RegExpPtr re = Compiled(c.pattern);
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(re->invalid, 0);
    MatchResult m;
    const int found = MatchRegExp(re.get(), c.text, &m);
    if (!c.entries) {
      EXPECT_EQ(found, 0);
    } else {
      ASSERT_EQ(found, 1);
      EXPECT_EQ(Entries(m), c.entries);
    }
  }
}

// A row of top-level repeats skips matching the rest a second time after a
// successful continuation test. Forcing the full walk must give the same
// answers and the same entries (those left by failed attempts included), at
// every start, with and without no-move.
TEST(MatchTable, ShortcutAfterTopLevelRepeatsChangesNothing) {
  const char* extra[] = {"/\\s*(\\w+)\\s*=\\s*(\\w*);?/", "/a*b*c*d/", "/(a|b)*?c+?d?\?/",
                         "/x{0,3}y{2,}?z{1,2}?/", "/\\mfoo*\\M.*?o/", "/(o+)*o/",
                         "/[a-z]+\\B(\\d{1,3})?/", "/.*(b)?=.+/"};
  const char* texts[] = {"", "a = b;", "  key=value ", "aabbccd", "abcabd", "xxyyyz", "foooo",
                         "abc123 def", "fooob"};
  std::vector<std::string> patterns;
  for (const Case& c : kCases) patterns.push_back(c.pattern);
  for (const char* p : extra) patterns.push_back(p);
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr fast = Compiled(pattern.c_str());
    RegExpPtr full = Compiled(pattern.c_str());
    full->noBackRefs = 0;
    std::vector<std::string> subjects(std::begin(texts), std::end(texts));
    for (const Case& c : kCases) {
      if (pattern == c.pattern) subjects.push_back(c.text);
    }
    for (const std::string& text : subjects) {
      const char* b = text.data();
      const char* e = b + text.size();
      for (const char* start = b; start <= e; ++start) {
        for (int move = 0; move <= 1; ++move) {
          MatchResult m1{}, m2{};
          const int r1 = ParseRegExp(fast.get(), start, b, e, &m1, move);
          const int r2 = ParseRegExp(full.get(), start, b, e, &m2, move);
          ASSERT_EQ(r1, r2) << "\"" << text << "\" at " << (start - b);
          EXPECT_EQ(Entries(m1), Entries(m2)) << "\"" << text << "\" at " << (start - b);
        }
      }
    }
  }
}

// ---- search rules ------------------------------------------------------------

MatchResult Poisoned() {
  MatchResult m;
  for (int i = 0; i < 16; ++i) m.starts[i] = m.ends[i] = 99;
  m.count = 77;
  return m;
}

TEST(Search, StartPositionsAndNoMove) {
  const char* text = "ab";
  MatchResult m;
  RegExpPtr re = Compiled("/^b/");
  EXPECT_EQ(ParseRegExp(re.get(), text + 1, text, text + 2, &m, 0), 0);

  re = Compiled("/b/");
  m = Poisoned();
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, 1), 0);
  EXPECT_EQ(m.count, 77) << "a search rejected by the pre-check leaves the record alone";
  EXPECT_EQ(m.starts[0], 99);
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, 0), 1);
  EXPECT_EQ(Entries(m), "1-2");
  EXPECT_EQ(ParseRegExp(re.get(), text + 1, text, text + 2, &m, 1), 1);
  EXPECT_EQ(Entries(m), "1-2") << "offsets count from lineBegin, not from start";

  // A search that runs and fails resets the record once.
  re = Compiled("/(a)x/");
  m = Poisoned();
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, 0), 0);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.starts[2], -1);
  EXPECT_EQ(m.starts[15], -1);
  EXPECT_EQ(m.starts[1], 0) << "entries of failed attempts stay";
  EXPECT_EQ(m.ends[1], 1);

  // The end of the text is tried too; a start beyond it matches nothing.
  re = Compiled("/x*/");
  EXPECT_EQ(ParseRegExp(re.get(), text + 2, text, text + 2, &m, 0), 1);
  EXPECT_EQ(Entries(m), "2-2");
  m = Poisoned();
  EXPECT_EQ(ParseRegExp(re.get(), text + 2, text, text + 1, &m, 0), 1);
  EXPECT_EQ(m.count, 1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(m.starts[i], -1);
    EXPECT_EQ(m.ends[i], -1);
  }
  re = Compiled("/b/");
  EXPECT_EQ(ParseRegExp(re.get(), text + 2, text, text + 1, &m, 1), 0);  // pre-check

  // The pre-check only runs with no-move; it folds under "i".
  re = Compiled("/\\bb/");
  EXPECT_EQ(ParseRegExp(re.get(), text + 1, text, text + 2, &m, 1), 0);
  re = Compiled("/B/i");
  EXPECT_EQ(ParseRegExp(re.get(), text + 1, text, text + 2, &m, 1), 1);
}

TEST(Search, NoMoveArgument) {
  RegExpPtr re = Compiled("/b/");
  const char* text = "ab";
  MatchResult m;
  SetRegExpNoMove(re.get(), 1);
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, -1), 0);
  EXPECT_EQ(re->noMove, 1) << "-1 keeps the flag";
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, 0), 1);
  EXPECT_EQ(re->noMove, 0) << "0 clears it for later calls";
  EXPECT_EQ(MatchRegExp(re.get(), text, &m), 1);
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 2, &m, 5), 0);
  EXPECT_NE(re->noMove, 0);
  EXPECT_EQ(MatchRegExp(re.get(), text, &m), 0);
  EXPECT_EQ(SetRegExpNoMove(re.get(), 0), 1);
  EXPECT_EQ(MatchRegExp(re.get(), text, &m), 1);
}

TEST(Search, ForeignBackReference) {
  RegExpPtr re = Compiled("/^\\y1$/");
  MatchResult m;
  EXPECT_EQ(MatchRegExp(re.get(), "EOF", &m), 0) << "no back-reference set";

  MatchResult ref;
  for (int i = 0; i < 16; ++i) ref.starts[i] = ref.ends[i] = -1;
  ref.starts[1] = 2;
  ref.ends[1] = 5;
  ref.count = 2;
  const char* opener = "<<EOF";
  EXPECT_EQ(SetRegExpBackReference(re.get(), opener, &ref), 1);
  EXPECT_EQ(MatchRegExp(re.get(), "EOF", &m), 1);
  EXPECT_EQ(MatchRegExp(re.get(), "EOFX", &m), 0);
  EXPECT_EQ(MatchRegExp(re.get(), "EO", &m), 0);
  EXPECT_EQ(MatchRegExp(re.get(), "eof", &m), 0);
  RegExpPtr folded = Compiled("/^\\y1$/i");
  SetRegExpBackReference(folded.get(), opener, &ref);
  EXPECT_EQ(MatchRegExp(folded.get(), "eof", &m), 0) << "back-references compare exactly";

  // An unset entry matches the empty string; one set on one side only, or
  // before the text, matches nothing and reads nothing.
  RegExpPtr two = Compiled("/^a\\y2b/");
  SetRegExpBackReference(two.get(), opener, &ref);
  EXPECT_EQ(MatchRegExp(two.get(), "ab", &m), 1);
  ref.starts[2] = -1;
  ref.ends[2] = 3;
  EXPECT_EQ(MatchRegExp(two.get(), "ab", &m), 0);
  ref.starts[2] = -7;
  ref.ends[2] = -2;
  EXPECT_EQ(MatchRegExp(two.get(), "ab", &m), 0);
  ref.starts[2] = 4;
  ref.ends[2] = 2;
  EXPECT_EQ(MatchRegExp(two.get(), "ab", &m), 1);
}

TEST(Search, BadArgumentsMatchNothing) {
  RegExpPtr re = Compiled("/a*/");
  const char* text = "aaa";
  MatchResult m = Poisoned();
  EXPECT_EQ(MatchRegExp(re.get(), nullptr, &m), 0);
  EXPECT_EQ(ParseRegExp(re.get(), text, text + 2, text + 1, &m, 0), 0);  // end before begin
  EXPECT_EQ(ParseRegExp(re.get(), text, text + 1, text + 3, &m, 0), 0);  // start before begin
  EXPECT_EQ(ParseRegExp(re.get(), nullptr, text, text + 3, &m, 0), 0);
  EXPECT_EQ(m.count, 77);
  // No result record: the search still answers.
  EXPECT_EQ(MatchRegExp(re.get(), text, nullptr), 1);
  EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 3, nullptr, 0), 1);
}

// ---- long subjects, deep patterns, bounds of the text ---------------------------

TEST(Search, ThirtyThousandCharacters) {
  const std::string as(30000, 'a');
  const std::string text = as + "b";
  MatchResult m;
  const struct {
    const char* pattern;
    const char* entries;
  } cases[] = {
      {"/.*/", "0-30001"},
      {"/a*b/", "0-30001"},
      {"/.*b/", "0-30001"},
      {"/.*?b/", "0-30001"},
      {"/(a)*b/", "0-30001 29999-30000"},
      {"/(a|c)*b/", "0-30001 29999-30000"},
      {"/(aa)+b/", "0-30001 29998-30000"},
      {"/a{0,}b/", "0-30001"},
      {"/a{0,}?b/", "0-30001"},
      {"/a+?b/", "0-30001"},
      {"/\\w+\\b/", "0-30001"},
      {"/(a?)*b/", "0-30001 30000-30000"},
      {"/b/", "30000-30001"},
      {"/a\\M*b/", "29999-30000"},  // every attempt moves the reported end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegExpPtr re = Compiled(c.pattern);
    ASSERT_EQ(MatchRegExp(re.get(), text.c_str(), &m), 1);
    EXPECT_EQ(Entries(m), c.entries);
  }
  // Greedy repeats that must give everything back, anchored.
  RegExpPtr re = Compiled("/.*c/");
  EXPECT_EQ(ParseRegExp(re.get(), text.data(), text.data(), text.data() + text.size(), &m, 1), 0);
  re = Compiled("/(.)*?c/");
  EXPECT_EQ(ParseRegExp(re.get(), text.data(), text.data(), text.data() + text.size(), &m, 1), 0);
}

TEST(Search, DeepPatternsMatch) {
  std::string deep = "/";
  const int levels = kRegExpMaxNesting - 2;
  for (int i = 0; i < levels; ++i) deep += "(";
  deep += "a*";
  for (int i = 0; i < levels; ++i) deep += ")";
  deep += "b/";
  RegExpPtr re = Compiled(deep.c_str());
  ASSERT_EQ(re->invalid, 0);
  MatchResult m;
  EXPECT_EQ(MatchRegExp(re.get(), "xaaab", &m), 1);
  EXPECT_EQ(m.starts[0], 1);
  EXPECT_EQ(m.ends[15], 4);

  // Repeats nested twenty deep: the continuation tests stack up through all
  // the groups.
  std::string nested = "/";
  for (int i = 0; i < 20; ++i) nested += "(a*";
  nested += std::string(20, ')') + "b/";
  re = Compiled(nested.c_str());
  ASSERT_EQ(re->invalid, 0);
  EXPECT_EQ(MatchRegExp(re.get(), "xaab", &m), 1);
  EXPECT_EQ(Entries(m).substr(0, 11), "1-4 1-3 3-3");

  // Repeats in a row at the top level: each tests the rest of the pattern,
  // and the walk must not then redo that work once per repeat.
  std::string chain = "/";
  for (int i = 0; i < 60; ++i) chain += "a*";
  chain += "b/";
  re = Compiled(chain.c_str());
  ASSERT_EQ(re->invalid, 0);
  EXPECT_EQ(MatchRegExp(re.get(), "aaaaab", &m), 1);
}

TEST(Search, RunawayBacktrackingGivesUp) {
  // Twelve nested choices over 40 characters would take ages; the step
  // budget ends the search with no match.
  std::string pattern = "/";
  for (int i = 0; i < 12; ++i) pattern += "(a*)?";
  pattern += "b/";
  RegExpPtr re = Compiled(pattern.c_str());
  ASSERT_EQ(re->invalid, 0);
  const std::string text(40, 'a');
  MatchResult m;
  EXPECT_EQ(MatchRegExp(re.get(), text.c_str(), &m), 0);
  // The budget is per call: a plain search afterwards works.
  EXPECT_EQ(MatchRegExp(re.get(), "aab", &m), 1);
}

// Steps taken by one search of text with the budget of ParseRegExpWithin,
// the back-reference entry 1 covering backRef.
int64_t StepsOf(RegExp* re, const std::string& text, const std::string& backRef, int* found) {
  MatchResult ref{};
  for (int i = 0; i < 16; ++i) ref.starts[i] = ref.ends[i] = -1;
  ref.starts[1] = 0;
  ref.ends[1] = static_cast<short>(backRef.size());
  SetRegExpBackReference(re, backRef.c_str(), &ref);
  int64_t budget = int64_t{1} << 40;
  MatchResult m;
  *found = ParseRegExpWithin(re, text.data(), text.data(), text.data() + text.size(), &m, 1, &budget);
  return (int64_t{1} << 40) - budget;
}

TEST(Search, StepsCountTheCharactersOfBackReferences) {
  // A back-reference compare of n characters costs in proportion to n: 4
  // times the characters, about 4 times the steps.
  const char* patterns[] = {"/(\\y1?={127})$/", "/\\y1\\y1b/", "/\\y1*b/"};
  for (const char* pattern : patterns) {
    RegExpPtr re = Compiled(pattern);
    ASSERT_EQ(re->invalid, 0) << pattern;
    int found = 0;
    int64_t small = StepsOf(re.get(), std::string(8000, 'a'), std::string(4000, 'a'), &found);
    int64_t large = StepsOf(re.get(), std::string(32000, 'a'), std::string(16000, 'a'), &found);
    EXPECT_GT(small, 4000) << pattern;
    EXPECT_GT(large, 3 * small) << pattern << ": " << small << " then " << large;
  }
  // 140 times 127 compares of 16 000 characters: the search gives up at its
  // bound instead of comparing 284 million characters.
  std::string pattern = "/";
  for (int i = 0; i < 140; ++i) pattern += "\\y1?={127}";
  pattern += "$/";
  RegExpPtr re = Compiled(pattern.c_str());
  ASSERT_EQ(re->invalid, 0);
  int found = 1;
  int64_t steps = StepsOf(re.get(), std::string(16000, 'a') + "b", std::string(16000, 'a'), &found);
  EXPECT_EQ(found, 0);
  EXPECT_LE(steps, int64_t{1} << 25);
}

TEST(Search, ABudgetSharedBySearches) {
  RegExpPtr re = Compiled("/a*b/");
  const std::string text(1000, 'a');
  MatchResult m;
  int64_t budget = 2500;
  // Anchored: the run, then a step for each of the 1000 places given back.
  EXPECT_EQ(ParseRegExpWithin(re.get(), text.data(), text.data(), text.data() + text.size(), &m, 1, &budget), 0);
  EXPECT_LT(budget, 1500);
  EXPECT_GT(budget, 0);
  // Out of budget: a search that would match fails at once and takes nothing.
  budget = 0;
  const std::string ab = "ab";
  EXPECT_EQ(ParseRegExpWithin(re.get(), ab.data(), ab.data(), ab.data() + 2, &m, 1, &budget), 0);
  EXPECT_EQ(budget, 0);
  budget = 100;
  EXPECT_EQ(ParseRegExpWithin(re.get(), ab.data(), ab.data(), ab.data() + 2, &m, 1, &budget), 1);
  EXPECT_LT(budget, 100);
  EXPECT_EQ(ParseRegExpWithin(re.get(), ab.data(), ab.data(), ab.data() + 2, &m, 1, nullptr), 1);
}

// Two patterns that match the same texts the same way, the first written so
// that the matcher's shortcuts apply (a repeat whose give-back cannot help,
// since the look-ahead after it never begins with a byte the repeat took),
// the second so that they do not (the look-ahead inside a group).
TEST(Search, GiveBackShortcutMatchesAsTheWalkDoes) {
  const char* pairs[][2] = {
      {"/[a$]*(\\s*\\()?=/", "/[a$]*((\\s*\\()?=)/"},
      {"/(a)[\\w$]*(\\s*\\()?=/", "/(a)[\\w$]*((\\s*\\()?=)/"},
      {"/b[a$]+(\\()?=/", "/b[a$]+((\\()?=)/"},
      {"/[a(]*(\\s*\\()?=/", "/[a(]*((\\s*\\()?=)/"},  // not disjoint: no shortcut
  };
  const std::string alphabet = "ab$( ";
  std::vector<std::string> texts{""};
  for (size_t from = 0, length = 1; length <= 6; ++length) {
    const size_t to = texts.size();
    for (size_t i = from; i < to; ++i) {
      for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    from = to;
  }
  for (const auto& pair : pairs) {
    RegExpPtr fast = Compiled(pair[0]);
    RegExpPtr slow = Compiled(pair[1]);
    ASSERT_EQ(fast->invalid, 0) << pair[0];
    for (const std::string& text : texts) {
      for (size_t at = 0; at <= text.size(); ++at) {
        MatchResult a, b;
        const char* p = text.data() + at;
        int x = ParseRegExp(fast.get(), p, text.data(), text.data() + text.size(), &a, 1);
        int y = ParseRegExp(slow.get(), p, text.data(), text.data() + text.size(), &b, 1);
        ASSERT_EQ(x, y) << pair[0] << " \"" << text << "\" at " << at;
        if (x) {
          ASSERT_EQ(a.starts[0], b.starts[0]);
          ASSERT_EQ(a.ends[0], b.ends[0]);
          // The groups are numbered alike only where "(a)" comes first.
          if (pair[0][1] == '(') {
            ASSERT_EQ(a.starts[1], b.starts[1]);
            ASSERT_EQ(a.ends[1], b.ends[1]);
          }
        }
      }
    }
  }
}

// A keyed text lets a pattern keep the runs it found; the answers stay those
// of searches that know nothing, and a new key (a new text at the same
// address) forgets them.
TEST(Search, KeyedTextsFindWhatOthersFind) {
  const char* patterns[] = {"/[a$]*(\\s*\\()?=/", "/\\b[A-Za-z_$][\\w$]*(\\s*\\()?=/", "/a*b/", "/(x*)a+$/",
                            "/[^\\]]*\\]/"};
  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 7 == 6 ? "]" : i % 5 == 4 ? " (" : "a$a";
  for (const char* pattern : patterns) {
    RegExpPtr keyed = Compiled(pattern);
    RegExpPtr plain = Compiled(pattern);
    for (uint64_t key : {uint64_t{101}, uint64_t{102}}) {
      if (key == 102) {
        for (char& c : text) c = c == 'a' ? 'b' : c == 'b' ? 'a' : c;  // same address, other bytes
      }
      for (size_t at = 0; at <= text.size(); ++at) {
        MatchResult a, b;
        int64_t budget = int64_t{1} << 30;
        SetRegExpTextKey(keyed.get(), key);
        const char* p = text.data() + at;
        const char* end = text.data() + text.size();
        int x = FindRegExpWithin(keyed.get(), p, text.data(), end, &a, &budget);
        int y = FindRegExp(plain.get(), p, text.data(), end, &b);
        ASSERT_EQ(x, y) << pattern << " at " << at << " key " << key;
        if (x) {
          ASSERT_EQ(a.starts[0], b.starts[0]) << pattern << " at " << at;
          ASSERT_EQ(a.ends[0], b.ends[0]) << pattern << " at " << at;
        }
      }
    }
  }
}

TEST(Search, NeverReadsOutsideTheText) {
  // The text sits in a buffer of exactly its size, with no NUL after it;
  // under AddressSanitizer any read past it or before it is reported.
  const char* patterns[] = {
      "/$/",      "/\\b/",   "/\\B/",     "/\\c/",     "/x\\b/",  "/a*/",     "/.*/",
      "/a+?$/",   "/(a)\\1/", "/(a*)\\1$/", "/a?=/",      "/(ab)?!/", "/a?#9/",   "/a?~9/",
      "/[^x]*/",  "/\\S*$/",  "/(a|b)*c/",   "/a{0,5}b/", "/a{2,}?$/", "/\\w+\\B/", "/\\y1/",
      "/(.)+?x/", "/aa?#1/",  "/.?#1./",    "/(.)?=$/",  "/(.)?~3/",
  };
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    ASSERT_EQ(re->invalid, 0);
    MatchResult ref{};
    ref.starts[1] = 0;
    ref.ends[1] = 1;
    SetRegExpBackReference(re.get(), "a", &ref);
    for (const char* s : {"", "a", "aa", "ab a", "xa"}) {
      const size_t n = std::strlen(s);
      std::vector<char> exact(s, s + n);
      const char* begin = exact.data();
      for (size_t start = 0; start <= n; ++start) {
        MatchResult m;
        for (int move = 0; move <= 1; ++move) {
          int found = ParseRegExp(re.get(), begin + start, begin, begin + n, &m, move);
          if (found) {
            EXPECT_LE(m.ends[0], static_cast<int>(n));
            EXPECT_GE(m.starts[0], 0);
          }
        }
      }
    }
  }
}


// The specialised forms of a program (a row of one-character nodes, "$"
// after at most one look-behind, runs of alternatives that fail at their
// first character) against the walk of the same program, with the forms
// turned off: every text of up to five characters over an alphabet the
// patterns care about, every start, anchored and not, and budgets from none
// to plenty. A form costs no more steps than the walk; with the steps the
// walk takes, answers and entries agree; with fewer steps than the form's
// own, the form fails.
TEST(Search, SpecialisedFormsAnswerAsTheWalk) {
  struct Case {
    const char* pattern;
    char form;  // 'e' the line-end form, 'r' a row, 'a' runs of alternatives
  } cases[] = {
      {"/$/", 'e'},          {"/\\\\?~1$/", 'e'},  {"/a?#1$/", 'e'},   {"/[ab]?~1$/", 'e'},
      {"/A?#1$/i", 'e'},     {"/.?#1$/", 'e'},     {"/\\s?~1$/", 'e'}, {"/(;)/", 'r'},
      {"/(a)(b?)/", 'r'},    {"/([ab]\\\\?)/", 'r'}, {"/A(b)/i", 'r'}, {"/\\s\\S/", 'r'},
      {"/^\\s*\\\\\\s*((ab)|(a)|(B))b/", 'a'},      {"/((ab)|[ ]|(b\\\\))*a/", 'a'},
      {"/x?((A)|(b))+/i", 'a'},                     {"/(a|(b)|\\s)?=./", 'a'},
      {"/(a)((b)|a|(\\\\a))?$/", 'a'},
  };
  const char alphabet[] = {'a', 'b', '\\', ' ', 'B'};
  std::vector<std::string> texts = {""};
  for (size_t i = 0; i < texts.size() && texts[i].size() < 5; ++i) {
    for (char c : alphabet) texts.push_back(texts[i] + c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegExpPtr fast = Compiled(c.pattern);
    RegExpPtr walk = Compiled(c.pattern);
    ASSERT_EQ(fast->invalid, 0);
    ASSERT_EQ(fast->lineEndForm != 0, c.form == 'e');
    ASSERT_EQ(fast->rowLength > 0, c.form == 'r');
    ASSERT_EQ(fast->altRunCount > 0, c.form == 'a');
    walk->lineEndForm = 0;
    walk->rowLength = 0;
    walk->plainWalk = 1;
    for (const std::string& text : texts) {
      const char* begin = text.data();
      const char* end = begin + text.size();
      for (int from = 0; from <= static_cast<int>(text.size()); ++from) {
        for (int noMove = 0; noMove < 2; ++noMove) {
          // The answers and costs with steps to spare.
          constexpr int64_t kPlenty = int64_t{1} << 30;
          MatchResult full{};
          int64_t left = kPlenty;
          const int answer = ParseRegExpWithin(walk.get(), begin + from, begin, end, &full, noMove, &left);
          const int64_t walkCost = kPlenty - left;
          for (int64_t budget : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{5}, int64_t{8}, kPlenty}) {
            MatchResult m1{}, m2{};
            int64_t b1 = budget, b2 = budget;  // b2: the walk's, not compared
            const int r1 = ParseRegExpWithin(fast.get(), begin + from, begin, end, &m1, noMove, &b1);
            const int r2 = ParseRegExpWithin(walk.get(), begin + from, begin, end, &m2, noMove, &b2);
            const int64_t fastCost = budget - b1;
            const std::string where = "'" + text + "' from " + std::to_string(from) + " no-move " +
                                      std::to_string(noMove) + " budget " + std::to_string(budget);
            EXPECT_LE(fastCost, std::min(budget, walkCost)) << where;
            if (budget >= walkCost) {
              ASSERT_EQ(r1, r2) << where;
              if (r1) {
                EXPECT_EQ(Entries(m1), Entries(m2)) << where;
              }
            } else if (r1) {  // short of the walk's steps, the form may still answer, and rightly
              EXPECT_EQ(answer, 1) << where;
              EXPECT_EQ(Entries(m1), Entries(full)) << where;
            }
          }
          // The form's own cost: with one step less it fails.
          MatchResult mine{};
          int64_t own = kPlenty;
          ASSERT_EQ(ParseRegExpWithin(fast.get(), begin + from, begin, end, &mine, noMove, &own), answer);
          const int64_t fastCost = kPlenty - own;
          if (answer && fastCost > 0) {
            int64_t fewer = fastCost - 1;
            EXPECT_EQ(ParseRegExpWithin(fast.get(), begin + from, begin, end, &mine, noMove, &fewer), 0)
                << "'" << text << "' from " << from << " with " << fastCost - 1 << " steps";
          }
        }
      }
    }
  }
}


// The end of a directive searched from the start of a long line: the one
// attempt at the end, whatever the length, found or not.
TEST(Search, LineEndSearchCostsItsOneAttempt) {
  RegExpPtr re = Compiled("/\\\\?~1$/");
  ASSERT_NE(re->lineEndForm, 0);
  for (const char* tail : {"x", "\\"}) {
    const std::string text = std::string(5000, 'a') + tail;
    const char* begin = text.data();
    MatchResult m{};
    int64_t budget = 1000;
    const int found = ParseRegExpWithin(re.get(), begin, begin, begin + text.size(), &m, 0, &budget);
    EXPECT_EQ(found, tail[0] == 'x' ? 1 : 0) << tail;
    EXPECT_LE(1000 - budget, 3) << tail;
    if (found) {
      EXPECT_EQ(m.starts[0], static_cast<int>(text.size()));
      EXPECT_EQ(m.ends[0], static_cast<int>(text.size()));
    }
  }
}

// A repeat in the top-level list whose rest fails at every extent fails at
// once: random patterns over texts up to ten characters, against the same
// program walked in full. With steps to spare, answers and entries (failed
// attempts leave theirs in the record) agree, and the shortcuts take no more
// steps than the walk; with fewer than they take, both fail.
std::string RandomRepeats(std::mt19937& rng, int budget, int depth) {
  static const char* const kAtoms[] = {"a", "b", "[ab]", "\\w", "\\s", "$", "\\b", "\\B", "^",
                                       ".", "\\m", "\\M", "-", "\\1", "\\y1"};
  static const char* const kOps[] = {"*", "+", "*", "+", "?", "*?", "{1,2}", "{2,}", "|", "?=", "?!"};
  std::string out;
  const int count = 1 + static_cast<int>(rng() % budget);
  for (int i = 0; i < count; ++i) {
    if (depth < 3 && rng() % 3 == 0) {
      out += '(';
      out += RandomRepeats(rng, 3, depth + 1);
      out += ')';
    } else {
      out += kAtoms[rng() % (sizeof kAtoms / sizeof *kAtoms)];
    }
    if (rng() % 3) out += kOps[rng() % (sizeof kOps / sizeof *kOps)];
  }
  return out;
}

TEST(Search, FailedRestOfATopLevelRepeatCostsNoMoreThanTheWalk) {
  std::mt19937 rng(20261222);
  const char alphabet[] = "ab -";
  const std::string foreign = "ab";
  MatchResult foreignEntries{};
  for (int i = 0; i < 16; ++i) foreignEntries.starts[i] = foreignEntries.ends[i] = -1;
  foreignEntries.starts[1] = 0;
  foreignEntries.ends[1] = 1;
  int compiled = 0;
  // First a few fixed ones: a repeat whose rest begins with a look-ahead it
  // cannot give back to, and one with two repeats before alternatives.
  const char* const fixed[] = {"/[ab]*(\\s*-)?=/", "/a+(\\s*b)?=-/", "/^\\s*-\\s*((ab)|(b))a/"};
  for (int round = 0; round < 1500 + 3; ++round) {
    const std::string pattern = round < 3 ? fixed[round] : "/" + RandomRepeats(rng, 5, 0) + "/";
    RegExpPtr fast = Compiled(pattern.c_str());
    RegExpPtr walk = Compiled(pattern.c_str());
    if (fast->invalid) continue;
    ++compiled;
    SCOPED_TRACE(pattern);
    walk->plainWalk = 1;
    SetRegExpBackReference(fast.get(), foreign.c_str(), &foreignEntries);
    SetRegExpBackReference(walk.get(), foreign.c_str(), &foreignEntries);
    for (int t = 0; t < 4; ++t) {
      std::string text;
      const int length = static_cast<int>(rng() % 11);
      for (int i = 0; i < length; ++i) text += alphabet[rng() % 4];
      const char* b = text.data();
      const char* e = b + text.size();
      for (const char* start = b; start <= e; ++start) {
        for (int noMove = 0; noMove < 2; ++noMove) {
          int64_t plenty = int64_t{1} << 30;
          int64_t b1 = plenty, b2 = plenty;
          MatchResult m1{}, m2{};
          const int r1 = ParseRegExpWithin(fast.get(), start, b, e, &m1, noMove, &b1);
          const int r2 = ParseRegExpWithin(walk.get(), start, b, e, &m2, noMove, &b2);
          ASSERT_EQ(r1, r2) << "\"" << text << "\" at " << (start - b) << " no-move " << noMove;
          ASSERT_EQ(Entries(m1), Entries(m2)) << "\"" << text << "\" at " << (start - b);
          ASSERT_GE(b1, b2) << "\"" << text << "\" at " << (start - b);
          // Fewer steps than the walk takes: the shortcuts answer as with
          // steps to spare, or give up; the walk gives up where it did before.
          const int64_t taken = plenty - b2;
          const MatchResult answer = m1;
          for (int64_t budget : {taken - 1, taken / 2, int64_t{1}}) {
            if (budget < 1) continue;
            int64_t c1 = budget, c2 = budget;
            const int q1 = ParseRegExpWithin(fast.get(), start, b, e, &m1, noMove, &c1);
            const int q2 = ParseRegExpWithin(walk.get(), start, b, e, &m2, noMove, &c2);
            ASSERT_GE(c1, c2) << "\"" << text << "\" at " << (start - b) << " budget " << budget;
            if (q1) {
              ASSERT_EQ(q1, r1) << "\"" << text << "\" at " << (start - b) << " budget " << budget;
              ASSERT_EQ(Entries(m1), Entries(answer)) << "\"" << text << "\" at " << (start - b);
            } else {
              ASSERT_EQ(q2, 0) << "\"" << text << "\" at " << (start - b) << " budget " << budget;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compiled, 700);
}

}  // namespace
