// Matcher and search: a table of {pattern, text, entries} run through
// MatchRegExp, then the search rules (start positions, no-move, pre-check,
// back-references, bounds of the text) one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/regexp/regexp_test_util.h"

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

}  // namespace
