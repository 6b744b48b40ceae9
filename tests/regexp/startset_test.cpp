// GetRegExpStartSet against the matcher: for every pattern, every byte left
// out of the set must fail an anchored attempt in every context tried; and a
// few sets are checked exactly.
#include <gtest/gtest.h>

#include <string>

#include "tests/regexp/regexp_test_util.h"

using namespace tintrel;

namespace {

const char* const kPatterns[] = {
    "/abc/",        "/abc/i",       "/ABC/i",       "/\\xE0/i",     "/\\xB0/i",      "/\\x10/i",
    "/\\xF0x/i",    "/a+b/",        "/a*b/",        "/a?b/",        "/a??b/",        "/a*?b/",
    "/a+?b/",       "/a{2}b/",      "/a{0,2}b/",    "/a{0,}b/",     "/a{1,}?b/",     "/a{0,3}?b/",
    "/a{,}b/",      "/a{200}b/",    "/a|b/",        "/a|b|c/",      "/ab|cd/",       "/(ab)|(cd)e/",
    "/(a)|b/",      "/a|/",         "/(a|)b/",      "/.x/",         "/\\d+/",        "/\\D/",
    "/\\w\\W/",     "/\\W/",        "/\\s\\S/",     "/\\S/",        "/\\u\\l/",      "/\\l/",
    "/[a-f]/",      "/[^a-f]/",     "/[]/",         "/[^]/",        "/^a/",          "/^/",
    "/$/",          "/$a/",         "/\\ba/",       "/\\Ba/",       "/\\ca/",        "/\\b/",
    "/\\ma\\M/",    "/\\M\\mb/",    "/(x)?=y/",     "/(x)?!y/",     "/(x)?#1y/",     "/(x)?~1y/",
    "/x?=/",        "/(a)\\1/",     "/\\1a/",       "/\\y1a/",      "/((a)*b)+c/",   "/((a*)b)?c/",
    "/(a?)*b/",     "/(^)+a/",      "/(a*)*b/",     "/()a/",        "/(\\b)+x/",     "/(a|b)*c/",
    "/(a+|b)c/",    "/(a|b+)?c/",   "/x*?$/",       "/[a-z]+\\b/i", "/\\$\\(/",      "/\\*\\//",
    "/(\\*)+\\//",  "/a{0x2,}c/",   "/(ab)?#2c/",   "/(a)?~0b/",    "/a b/x",        "//",
    "/\\w+(\\s*\\()?=/", "/(!?\\[[^\\]]*\\])(\\([^)]*\\))/", "/a(b?c)?=/", "/a((b)|(c))?=/",
    "/(a?~1b)?=a/", "/a(x)?=\\w/",
};

// Bytes and contexts around the start position.
const char* const kBefore[] = {"", "a", " ", "x", "\x80"};
const char* const kAfter[] = {"", "a", "b", "c", "y", "abc", "aab", "xy", " b", "\x90"};

TEST(StartSet, ExcludedBytesNeverStartAMatch) {
  int known = 0;
  for (const char* pattern : kPatterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    ASSERT_EQ(re->invalid, 0);
    unsigned char set[32];
    if (!GetRegExpStartSet(re.get(), set)) continue;
    ++known;
    MatchResult ref{};
    ref.starts[1] = 0;
    ref.ends[1] = 1;
    SetRegExpBackReference(re.get(), "a", &ref);
    for (const char* before : kBefore) {
      const std::string head(before);
      // At the end of the text an attempt always fails when a set is known.
      EXPECT_EQ(ParseRegExp(re.get(), head.data() + head.size(), head.data(),
                            head.data() + head.size(), nullptr, 1),
                0);
      for (int b = 0; b < 256; ++b) {
        if (InCharTable(set, static_cast<unsigned char>(b))) continue;
        for (const char* after : kAfter) {
          const std::string text = head + static_cast<char>(b) + after;
          const char* p = text.data() + head.size();
          EXPECT_EQ(ParseRegExp(re.get(), p, text.data(), text.data() + text.size(), nullptr, 1), 0)
              << "byte " << b << " after \"" << before << "\" before \"" << after << "\"";
        }
      }
    }
  }
  EXPECT_GT(known, 40);  // the analysis says something for most patterns
}

std::string SetOf(const char* pattern) {
  RegExpPtr re = Compiled(pattern);
  unsigned char set[32];
  if (!GetRegExpStartSet(re.get(), set)) return "unknown";
  return DumpSet(set);
}

TEST(StartSet, ExactSets) {
  EXPECT_EQ(SetOf("/abc/"), "61");
  EXPECT_EQ(SetOf("/abc/i"), "41,61");
  EXPECT_EQ(SetOf("/\\xB0/i"), "90,B0");  // 0x90 folds onto 0xB0
  EXPECT_EQ(SetOf("/\\xE0/i"), "E0");     // nothing folds onto 0xE0
  EXPECT_EQ(SetOf("/\\x10/i"), "10,F0");
  EXPECT_EQ(SetOf("/a*b/"), "61-62");
  EXPECT_EQ(SetOf("/a+b/"), "61");
  EXPECT_EQ(SetOf("/a|b|c/"), "61-63");
  EXPECT_EQ(SetOf("/ab|cd/"), "61");
  EXPECT_EQ(SetOf("/a?b|cd/"), "61-63");
  EXPECT_EQ(SetOf("/\\b\\d/"), "30-39");
  EXPECT_EQ(SetOf("/\\s/"), "09,20");
  EXPECT_EQ(SetOf("/[^\\x00-\\xFE]/"), "FF");
  EXPECT_EQ(SetOf("/a{0,2}b/"), "61-62");
  EXPECT_EQ(SetOf("/a{1,2}b/"), "61");
  EXPECT_EQ(SetOf("/(x)?=y/"), "79");
  // Nothing can be said: empty matches, back-references, invalid objects.
  EXPECT_EQ(SetOf("//"), "unknown");
  EXPECT_EQ(SetOf("/a*/"), "unknown");
  EXPECT_EQ(SetOf("/$/"), "unknown");
  EXPECT_EQ(SetOf("/a|/"), "unknown");
  EXPECT_EQ(SetOf("/(a?)*b/"), "unknown");
  EXPECT_EQ(SetOf("/\\1a/"), "unknown");
  EXPECT_EQ(SetOf("/\\y1a/"), "unknown");
  EXPECT_EQ(SetOf("/(a/"), "unknown");
  unsigned char set[32];
  EXPECT_EQ(GetRegExpStartSet(nullptr, set), 0);
}

// The required set of the facts: a pattern that matches from P accepts one
// of its bytes at or after P, whatever the text.
TEST(RequiredBytes, EveryMatchAcceptsOneOfThem) {
  const char kBytes[] = "abcxy ([])!\\\x80";
  for (const char* pattern : kPatterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    const RegExpFacts* facts = GetRegExpFacts(re.get());
    ASSERT_NE(facts, nullptr);
    if (facts->requiredCount == 256) continue;
    MatchResult ref{};
    ref.starts[1] = 0;
    ref.ends[1] = 1;
    SetRegExpBackReference(re.get(), "a", &ref);
    // Every text of up to four of the bytes, from every start position.
    std::string text;
    const int n = static_cast<int>(sizeof kBytes - 1);
    for (int code = 0; code < n * n * n * n; ++code) {
      text.clear();
      for (int k = 0, c = code; k < 4; ++k, c /= n) text += kBytes[c % n];
      for (size_t at = 0; at <= text.size(); ++at) {
        const char* p = text.data() + at;
        if (!ParseRegExp(re.get(), p, text.data(), text.data() + text.size(), nullptr, 1)) continue;
        bool seen = false, second = facts->secondRequiredCount == 256;
        for (size_t i = at; i < text.size(); ++i) {
          seen = seen || facts->requiredSet.Has(static_cast<unsigned char>(text[i]));
          second = second || facts->secondRequiredSet.Has(static_cast<unsigned char>(text[i]));
        }
        ASSERT_TRUE(seen) << "\"" << text << "\" from " << at;
        ASSERT_TRUE(second) << "\"" << text << "\" from " << at << " (second set)";
      }
    }
  }
}

// Which element the line test rests on: one outside the start set when a
// small one exists, since a line of start bytes satisfies the others; and
// look-aheads count.
TEST(RequiredBytes, Chosen) {
  const struct {
    const char* pattern;
    int byte;  // facts.requiredByte
  } cases[] = {
      {"/(!?\\[[^\\]]*\\])(\\([^)]*\\))/", ')'},
      {"/[A-Za-z_$][\\w$]*(\\s*\\()?=/", '('},
      {"/\\[[^\\]]*:/", ':'},
      {"/([$@%]\\{[^}]*\\})/", '}'},  // the later of two as good
      {"/ab(c)?!/", 'b'},     // negative look-aheads require nothing
      {"/ab(c)?#1/", 'b'},    // nor do look-behinds
      {"/xy/", 'y'},
      {"/x[ab]/i", -1},       // several bytes
  };
  for (const auto& c : cases) {
    RegExpPtr re = Compiled(c.pattern);
    const RegExpFacts* facts = GetRegExpFacts(re.get());
    ASSERT_NE(facts, nullptr) << c.pattern;
    EXPECT_EQ(facts->requiredByte, c.byte) << c.pattern;
  }
  // The next best element is kept as well: ")" and "(" must both be there.
  RegExpPtr link = Compiled("/(!?\\[[^\\]]*\\])(\\([^)]*\\))/");
  const RegExpFacts* facts = GetRegExpFacts(link.get());
  ASSERT_NE(facts, nullptr);
  EXPECT_EQ(facts->secondRequiredCount, 1);
  EXPECT_TRUE(facts->secondRequiredSet.Has('('));
}

}  // namespace
