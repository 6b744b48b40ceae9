// The facts a compile records (GetRegExpFacts): a table of exact answers for
// small patterns, and the promises each fact makes, checked against the
// matcher over every short text of a small alphabet: a fact that claimed too
// much would let the engine skip a search that could have matched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/regexp/regexp_test_util.h"

using namespace tintrel;

namespace {

std::string Members(const ByteSet& set) { return DumpSet(set.bits); }

TEST(Facts, ExactAnswers) {
  struct Case {
    const char* pattern;
    const char* start;     // startSet members, "?" when not known
    int startByte;
    bool ownGroups;
    RegExpLead lead;
    const char* lineEnd;   // lineEndSet members, "-" when the pattern does not end at "$"
    const char* required;  // requiredSet members, "-" when none
  } cases[] = {
      {"/abc/", "61", 'a', false, RegExpLeadOther, "-", "63"},  // the last of equals
      {"/A/i", "41,61", -1, false, RegExpLeadOther, "-", "-"},
      {"/(a)\\1/", "61", 'a', true, RegExpLeadOther, "-", "-"},
      {"/^x/", "78", 'x', false, RegExpLeadLineStart, "-", "-"},
      {"/(\\bx)/", "78", 'x', false, RegExpLeadWordStart, "-", "-"},
      {"/\\d+$/", "30-39", -1, false, RegExpLeadOther, "30-39", "-"},
      {"/x|$/", "?", -1, false, RegExpLeadOther, "-", "-"},
      {"/a\\s*;$/", "61", 'a', false, RegExpLeadOther, "09,20,3B,61", "3B"},
      {"/(a)\\1$/", "61", 'a', true, RegExpLeadOther, "-", "-"},
      {"/\\w+(=|:)/", "30-39,41-5A,5F,61-7A,80-AF,E0-F1", -1, false, RegExpLeadOther, "-", "-"},
      {"/[a-c]+=/", "61-63", -1, false, RegExpLeadOther, "-", "3D"},
      {"/a?b/", "61-62", -1, false, RegExpLeadOther, "-", "62"},
      {"//", "?", -1, false, RegExpLeadOther, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegExpPtr re = Compiled(c.pattern);
    const RegExpFacts* facts = GetRegExpFacts(re.get());
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->startSetKnown ? Members(facts->startSet) : "?", c.start);
    EXPECT_EQ(facts->startByte, c.startByte);
    EXPECT_EQ(facts->refersToOwnGroups, c.ownGroups);
    EXPECT_EQ(facts->lead, c.lead);
    EXPECT_EQ(facts->endsAtLineEnd ? Members(facts->lineEndSet) : "-", c.lineEnd);
    EXPECT_EQ(facts->requiredCount < 256 ? Members(facts->requiredSet) : "-", c.required);
    if (facts->requiredCount < 256) {
      EXPECT_EQ(facts->requiredCount, facts->requiredSet.Count());
      int only = -1;
      for (int b = 0; b < 256 && facts->requiredCount == 1; ++b) {
        if (facts->requiredSet.Has(static_cast<unsigned char>(b))) only = b;
      }
      EXPECT_EQ(facts->requiredByte, only);
    }
  }
}

TEST(Facts, NoneForAnInvalidPattern) {
  EXPECT_EQ(GetRegExpFacts(nullptr), nullptr);
  RegExpPtr bad = Compiled("/a(/");
  EXPECT_EQ(GetRegExpFacts(bad.get()), nullptr);
  RegExpPtr fresh(NewRegExp());
  EXPECT_EQ(GetRegExpFacts(fresh.get()), nullptr);
  // A recompile that fails takes the facts away; one that succeeds gives new ones.
  RegExpPtr re = Compiled("/a/");
  ASSERT_NE(GetRegExpFacts(re.get()), nullptr);
  EXPECT_EQ(SetRegExpPattern(re.get(), "/[/"), 0);
  EXPECT_EQ(GetRegExpFacts(re.get()), nullptr);
  EXPECT_EQ(SetRegExpPattern(re.get(), "/b/"), 1);
  ASSERT_NE(GetRegExpFacts(re.get()), nullptr);
  EXPECT_EQ(GetRegExpFacts(re.get())->startByte, 'b');
}

// Every text up to four characters long over an alphabet that the patterns
// below care about.
std::vector<std::string> ShortTexts() {
  const std::string alphabet = "ab;= 1$";
  std::vector<std::string> texts{""};
  for (size_t from = 0, length = 1; length <= 4; ++length) {
    const size_t to = texts.size();
    for (size_t i = from; i < to; ++i) {
      for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    from = to;
  }
  return texts;
}

const char* const kPatterns[] = {
      "/abc/",      "/a+b/",      "/a*b/",        "/(a|b)+;/",    "/a\\s*;$/",   "/[ab]+$/",
      "/(a)?b=$/",  "/\\d+$/",    "/a|b$/",       "/x|$/",        "/b?;/",       "/(;)/",
      "/a{2,}b/",   "/a{0,2};/",  "/\\ma\\M=/",   "/(a)(b)?=1/",  "/.=/",        "/[^a]+$/",
      "/\\$\\d/",   "/(a|)b/",    "/a??;/",       "/(ab)|(b;)/",  "/ab|;=/",     "/\\ba=/",
      "/A;/i",      "/(a)\\1;/",  "/a+?$/",       "/=?#1;/",      "/a(;)?=/",    "/[a;]{2}$/",
};

TEST(Facts, EveryFactHoldsForEveryMatch) {
  const std::vector<std::string> texts = ShortTexts();
  for (const char* pattern : kPatterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    const RegExpFacts* facts = GetRegExpFacts(re.get());
    ASSERT_NE(facts, nullptr);
    for (const std::string& text : texts) {
      const char* b = text.data();
      const char* e = b + text.size();
      for (const char* p = b; p <= e; ++p) {
        // Unset entries before the call: a search that is refused at once
        // leaves the record as it was.
        MatchResult m;
        std::memset(&m, 0xFF, sizeof m);
        const bool matched = ParseRegExp(re.get(), p, b, e, &m, 1) == 1;
        const std::string rest(p, e);
        const bool outsideStart = p == e || !facts->startSet.Has(static_cast<unsigned char>(*p));
        if (facts->startSetKnown && outsideStart) {
          EXPECT_FALSE(matched) << "\"" << text << "\" at " << (p - b) << ": outside the start set";
          if (facts->quietFailures) {
            bool wrote = false;
            for (int i = 0; i < 16; ++i) wrote = wrote || m.starts[i] != -1 || m.ends[i] != -1;
            EXPECT_FALSE(wrote) << "\"" << text << "\" at " << (p - b) << ": a quiet failure wrote";
          }
        }
        if (!matched) continue;
        if (facts->endsAtLineEnd) {
          for (char c : rest) {
            EXPECT_TRUE(facts->lineEndSet.Has(static_cast<unsigned char>(c)))
                << "\"" << text << "\" at " << (p - b) << ": byte " << c << " not in the line-end set";
          }
        }
        if (facts->requiredCount < 256) {
          bool found = false;
          for (char c : rest) found = found || facts->requiredSet.Has(static_cast<unsigned char>(c));
          EXPECT_TRUE(found) << "\"" << text << "\" at " << (p - b) << ": no required byte";
        }
      }
    }
  }
}

// FindRegExp answers as ParseRegExp with the pattern's own no-move flag and
// fills the same entries; where it skips the matcher it writes nothing.
TEST(Facts, FindRegExpAnswersAsParseRegExp) {
  const std::vector<std::string> texts = ShortTexts();
  for (const char* pattern : kPatterns) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    for (int noMove = 0; noMove <= 1; ++noMove) {
      SetRegExpNoMove(re.get(), noMove);
      for (const std::string& text : texts) {
        const char* b = text.data();
        const char* e = b + text.size();
        for (const char* p = b; p <= e; ++p) {
          MatchResult found, parsed;
          std::memset(&found, 0x7F, sizeof found);
          const int a = FindRegExp(re.get(), p, b, e, &found);
          const int c = ParseRegExp(re.get(), p, b, e, &parsed, -1);
          ASSERT_EQ(a, c) << "\"" << text << "\" at " << (p - b) << " no-move " << noMove;
          // Unless it was refused before the search (the record untouched),
          // the record is filled as ParseRegExp filled its own.
          if (found.count != 0x7F7F7F7F) {
            EXPECT_EQ(Entries(found), Entries(parsed)) << "\"" << text << "\" at " << (p - b);
          } else {
            EXPECT_EQ(a, 0);
          }
        }
      }
    }
  }
  EXPECT_EQ(FindRegExp(nullptr, "a", "a", "a", nullptr), 0);
}

}  // namespace
