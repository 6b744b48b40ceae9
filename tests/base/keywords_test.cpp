// keywords_test.cpp: keyword tables (case modes, colours, limits, order) and
// the keyword table sets that Include rules merge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/base/base_fixture.h"

using namespace tintrel;

using base_test::LoadBody;

namespace {

std::vector<std::string> Texts(const KeywordEntry* table, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.emplace_back(table[i].text);
  return texts;
}

TEST(Keywords, CaseModesColoursAndKinds) {
  auto base = LoadBody(
      "<Define Name='blue' Value='1'/>"
      "<Scheme Name='s'>"
      "  <KeyWords Color='blue'><Word Name='if'/><Symb Name='+=' Color='300'/></KeyWords>"
      "  <KeyWords MatchCase='TRUE'><Word Name='else'/></KeyWords>"
      "  <KeyWords MatchCase='false' Color='5'><Word Name='Begin' Color='blue'/><Word Name='end'/></KeyWords>"
      "  <KeyWords MatchCase='yes'><Symb Name='@'/><Other Name='skip'/><Word/><Word Name=''/></KeyWords>"
      "</Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes;
  ASSERT_EQ(s->caseCounts[0], 3);
  ASSERT_EQ(s->nocaseCounts[0], 3);
  const KeywordEntry* cs = s->caseTables[0];
  EXPECT_EQ(Texts(cs, 3), (std::vector<std::string>{"+=", "else", "if"}));
  EXPECT_EQ(cs[0].kind, 1);  // Symb
  EXPECT_EQ(cs[0].color, 300);  // keyword colours keep the whole value
  EXPECT_EQ(cs[0].length, 2);
  EXPECT_EQ(cs[0].matchCase, 1);
  EXPECT_EQ(cs[1].color, -1);  // a group without Color
  EXPECT_EQ(cs[2].kind, 0);
  EXPECT_EQ(cs[2].color, 1);  // the group's, through a Define
  const KeywordEntry* ci = s->nocaseTables[0];
  EXPECT_EQ(Texts(ci, 3), (std::vector<std::string>{"@", "Begin", "end"}));
  EXPECT_EQ(ci[1].color, 1);  // the word's own colour replaces the group's
  EXPECT_EQ(ci[2].color, 5);
  EXPECT_EQ(ci[0].matchCase, 0);
  EXPECT_EQ(ci[0].kind, 1);
}

TEST(Keywords, SortOrderAndStability) {
  auto base = LoadBody(
      "<Scheme Name='s'>"
      "  <KeyWords><Word Name='b'/><Word Name='B'/><Word Name='a'/><Word Name='_'/>"
      "            <Word Name='\xE9'/><Word Name='ab'/></KeyWords>"
      "  <KeyWords MatchCase='False'><Word Name='b' Color='1'/><Word Name='B' Color='2'/>"
      "            <Word Name='a'/><Word Name='_'/><Word Name='\xE9'/><Word Name='A' Color='3'/></KeyWords>"
      "</Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes;
  // Unsigned bytes: upper case, "_", lower case, then bytes from 0x80 up.
  EXPECT_EQ(Texts(s->caseTables[0], s->caseCounts[0]),
            (std::vector<std::string>{"B", "_", "a", "ab", "b", "\xE9"}));
  // Folded: "_" (0x5F) before the letters; equal texts keep document order.
  const KeywordEntry* ci = s->nocaseTables[0];
  EXPECT_EQ(Texts(ci, s->nocaseCounts[0]),
            (std::vector<std::string>{"_", "a", "A", "b", "B", "\xE9"}));
  EXPECT_EQ(ci[2].color, 3);
  EXPECT_EQ(ci[3].color, 1);
  EXPECT_EQ(ci[4].color, 2);
}

TEST(Keywords, LongWordsAreLeftOut) {
  std::string fits(63, 'x'), tooLong(64, 'y');
  auto base = LoadBody("<Scheme Name='s'><KeyWords><Word Name='" + fits + "'/><Word Name='" +
                       tooLong + "'/><Symb Name='" + tooLong + "z'/></KeyWords></Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes;
  ASSERT_EQ(s->caseCounts[0], 1);
  EXPECT_EQ(s->caseTables[0][0].text, fits);
  EXPECT_EQ(s->caseTables[0][0].length, 63);
}

TEST(SortKeywords, MatchesTheExchangeSortOnEveryOrdering) {
  // The exchange sort the tables are specified by, as a reference.
  auto reference = [](std::vector<KeywordEntry> table, bool caseSensitive) {
    for (size_t pass = 0; pass + 1 < table.size(); ++pass) {
      bool swapped = false;
      for (size_t i = 0; i + 1 < table.size(); ++i) {
        if (CompareKeywordText(table[i].text, table[i + 1].text, caseSensitive) > 0) {
          std::swap(table[i], table[i + 1]);
          swapped = true;
        }
      }
      if (!swapped) break;
    }
    return table;
  };
  const char* words[] = {"if", "IF", "If", "else", "_x", "Else", "a", "\xC0", "if"};
  std::vector<KeywordEntry> table;
  for (size_t i = 0; i < sizeof words / sizeof *words; ++i) {
    KeywordEntry entry{};
    std::snprintf(entry.text, sizeof entry.text, "%s", words[i]);
    entry.color = static_cast<int32_t>(i);  // marks the document order
    table.push_back(entry);
  }
  for (bool caseSensitive : {true, false}) {
    std::vector<KeywordEntry> sorted = table;
    SortKeywords(sorted.data(), static_cast<int>(sorted.size()), caseSensitive);
    std::vector<KeywordEntry> expected = reference(table, caseSensitive);
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_STREQ(sorted[i].text, expected[i].text) << i;
      EXPECT_EQ(sorted[i].color, expected[i].color) << i;
    }
  }
  SortKeywords(nullptr, 5, true);  // harmless
}

// ---- keyword table sets ----------------------------------------------------

TEST(KeywordSets, IncludesAreTransitiveAndOnlySeeEarlierSchemes) {
  auto base = LoadBody(
      "<Scheme Name='a'><KeyWords><Word Name='alpha'/></KeyWords><RegExp Start='/a/'/></Scheme>"
      "<Scheme Name='b'><Include Scheme='A'/><KeyWords MatchCase='no'><Word Name='beta'/></KeyWords></Scheme>"
      "<Scheme Name='c'><Include Scheme='b'/><Include Scheme='d'/><Include Scheme='c'/></Scheme>"
      "<Scheme Name='d'><KeyWords><Word Name='delta'/></KeyWords></Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* a = FindScheme(base.get(), "a");
  const Scheme* b = FindScheme(base.get(), "b");
  const Scheme* c = FindScheme(base.get(), "c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->keywordSetCount, 1);
  ASSERT_EQ(b->keywordSetCount, 2);
  EXPECT_EQ(b->caseTables[1], a->caseTables[0]);
  EXPECT_EQ(b->caseCounts[1], 1);
  EXPECT_EQ(b->nocaseCounts[0], 1);
  // c: its own set, then b's sets (b's own and a's). d is later and c is
  // itself: neither is found.
  ASSERT_EQ(c->keywordSetCount, 3);
  EXPECT_EQ(c->nocaseTables[1], b->nocaseTables[0]);
  EXPECT_EQ(c->nocaseCounts[1], 1);
  EXPECT_EQ(c->caseTables[2], a->caseTables[0]);
  EXPECT_STREQ(c->caseTables[2][0].text, "alpha");
  EXPECT_EQ(base_test::RuleAt(c, 0)->includedRules, b->rules);
  EXPECT_EQ(base_test::RuleAt(c, 1)->includedRules, nullptr);
  EXPECT_EQ(base_test::RuleAt(c, 2)->includedRules, nullptr);
  EXPECT_EQ(base_test::RuleAt(b, 0)->includedRules, a->rules);
}

TEST(KeywordSets, NoMoreThanSixtyFourSets) {
  // Each scheme includes the one before it, so scheme k gathers k + 1 sets;
  // from the 64th on the chain is cut at the limit.
  std::string body;
  for (int k = 0; k < 70; ++k) {
    body += base_test::Cat("<Scheme Name='s", k, "'>");
    if (k) body += base_test::Cat("<Include Scheme='s", k - 1, "'/>");
    body += base_test::Cat("<KeyWords><Word Name='w", k, "'/></KeyWords></Scheme>");
  }
  auto base = LoadBody(body);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->schemeCount, 70);
  for (int k = 0; k < 70; ++k) {
    const Scheme* s = GetScheme(base.get(), k);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->keywordSetCount, k + 1 < kMaxKeywordSets ? k + 1 : kMaxKeywordSets) << k;
    // Set n of scheme k is the own set of scheme k - n.
    int last = s->keywordSetCount - 1;
    EXPECT_EQ(std::string(s->caseTables[last][0].text), base_test::Cat("w", k - last)) << k;
  }
}

}  // namespace
