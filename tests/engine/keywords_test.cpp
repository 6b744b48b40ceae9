// keywords_test.cpp: keyword lookup: longest entry per table, the word
// test, case modes, table order, line ends and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/c_sample.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;
using enginetest::Span;
using Spans = std::vector<Span>;

struct KeywordCase {
  const char* name;
  const char* keywords;  // KeyWords elements of scheme main
  const char* line;
  Spans painted;         // the spans after the line's background
};

class Keywords : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keywords, PaintsTheKeywordsThatAreThere) {
  const KeywordCase& c = GetParam();
  Bench bench(std::string("<Scheme Name='main'>") + c.keywords + "</Scheme>", {c.line});
  ASSERT_TRUE(bench.Ready());
  for (bool plain : {false, true}) {
    SetPlainWalk(bench.context, plain);
    ParseLines(bench.context, 0, 1);
    Spans expected = {{0, static_cast<int>(std::string(c.line).size()), 0x1B}};
    expected.insert(expected.end(), c.painted.begin(), c.painted.end());
    EXPECT_EQ(bench.Spans(0), expected) << (plain ? "plain" : "dispatch");
  }
}

const char* kForForm = "<KeyWords Color='0x0C'><Word Name='for'/><Word Name='form'/></KeyWords>";
const char* kIf = "<KeyWords Color='0x0C'><Word Name='if'/><Symb Name='++'/></KeyWords>";
const char* kBegin =
    "<KeyWords MatchCase='False' Color='0x0C'><Word Name='Begin'/></KeyWords>"
    "<KeyWords MatchCase='True' Color='0x0D'><Word Name='Begin'/></KeyWords>";
const char* kCaseOnly = "<KeyWords MatchCase='True' Color='0x0D'><Word Name='Begin'/></KeyWords>";
const char* kSymbols = "<KeyWords Color='0x0C'><Symb Name='a'/><Symb Name='ab'/><Symb Name='b'/></KeyWords>";
const char* kColours =
    "<KeyWords><Word Name='plain'/><Word Name='tinted' Color='0x0E'/><Word Name='odd' Color='300'/></KeyWords>";

INSTANTIATE_TEST_SUITE_P(
    Cases, Keywords,
    ::testing::Values(
        // The longer word wins, and a candidate that fails the word test does
        // not give way to a shorter one.
        KeywordCase{"formParen", kForForm, "form(", {{0, 4, 0x1C}}},
        KeywordCase{"format", kForForm, "format", {}},
        KeywordCase{"forSpace", kForForm, "for ", {{0, 3, 0x1C}}},
        KeywordCase{"afterWord", kForForm, "x for", {{2, 5, 0x1C}}},
        KeywordCase{"underscoreBefore", kIf, "_if", {}},
        KeywordCase{"digitAfter", kIf, "if2", {}},
        KeywordCase{"letterBefore", kIf, "xif", {}},
        KeywordCase{"symbolInsideWord", kIf, "a++b", {{1, 3, 0x1C}}},
        KeywordCase{"highByteJoinsWords", kIf, "if\xE9", {}},
        // Case-insensitive tables come first.
        KeywordCase{"nocaseUpper", kBegin, "BEGIN", {{0, 5, 0x1C}}},
        KeywordCase{"nocaseLower", kBegin, "begin", {{0, 5, 0x1C}}},
        KeywordCase{"nocaseWins", kBegin, "Begin", {{0, 5, 0x1C}}},
        KeywordCase{"caseExact", kCaseOnly, "Begin", {{0, 5, 0x1D}}},
        KeywordCase{"caseOther", kCaseOnly, "BEGIN", {}},
        // The end of the line: a keyword must fit, and ends a word.
        KeywordCase{"pastTheEnd", kForForm, "fo", {}},
        KeywordCase{"atTheEnd", kForForm, "x for", {{2, 5, 0x1C}}},
        // The mend: the symbol that is there is found.
        KeywordCase{"symbolA", kSymbols, "ac", {{0, 1, 0x1C}}},
        KeywordCase{"symbolAB", kSymbols, "abc", {{0, 2, 0x1C}}},
        KeywordCase{"symbolB", kSymbols, "cb", {{1, 2, 0x1C}}},
        KeywordCase{"symbolsInARow", kSymbols, "aab", {{0, 1, 0x1C}, {1, 3, 0x1C}}},
        // Colours: none is the current colour, a foreground is mixed in, and
        // only the low byte of a keyword colour is a colour.
        KeywordCase{"noColour", kColours, "plain", {{0, 5, 0x1B}}},
        KeywordCase{"foreground", kColours, "tinted", {{0, 6, 0x1E}}},
        KeywordCase{"wideColour", kColours, "odd", {{0, 3, 0x2C}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Keywords, LaterSetsOfIncludedSchemesAndLargeTables) {
  // Sets of included schemes are searched after the scheme's own, per kind.
  std::string words;
  for (int i = 0; i < 300; i++) words += "<Word Name='w" + std::to_string(i * 7) + "'/>";
  Bench bench("<Scheme Name='base'><KeyWords Color='0x0A'>" + words +
                  "</KeyWords><KeyWords MatchCase='False' Color='0x0D'><Word Name='Both'/></KeyWords></Scheme>"
                  "<Scheme Name='main'><Include Scheme='base'/>"
                  "<KeyWords Color='0x0C'><Word Name='w14'/><Word Name='Both'/></KeyWords></Scheme>",
              {"w14 w21 w2093 w2094 w20 Both both"});
  ASSERT_TRUE(bench.Ready());
  ParseLines(bench.context, 0, 1);
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 33, 0x1B}, {0, 3, 0x1C}, {4, 7, 0x1A}, {8, 13, 0x1A},
                                   {24, 28, 0x1D}, {29, 33, 0x1D}}));
}

// The lookup against a brute-force reading of the rule, on random tables of
// short words over a few letters and random lines: in each table, in order,
// the candidate is the longest entry equal to the text (the last of equal
// ones); it must fit and, for a Word, stand alone; else the next table.
struct Reference {
  const Scheme* scheme;
  static bool IsWord(unsigned char c) { return IsWordByte(c); }
  static unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

  // The span painted at column, or an empty span.
  Span At(const std::string& line, int column) const {
    int length = static_cast<int>(line.size());
    bool wordBefore = column > 0 && IsWord(static_cast<unsigned char>(line[column - 1]));
    for (int pass = 0; pass < 2; pass++) {
      bool fold = pass == 0;
      for (int set = 0; set < scheme->keywordSetCount; set++) {
        const KeywordEntry* entries = fold ? scheme->nocaseTables[set] : scheme->caseTables[set];
        int count = fold ? scheme->nocaseCounts[set] : scheme->caseCounts[set];
        int best = -1;
        for (int i = 0; i < count; i++) {
          const KeywordEntry& e = entries[i];
          if (column + e.length > length) continue;
          bool equal = true;
          for (int k = 0; k < e.length && equal; k++) {
            unsigned char a = static_cast<unsigned char>(line[column + k]);
            unsigned char b = static_cast<unsigned char>(e.text[k]);
            equal = fold ? Fold(a) == Fold(b) : a == b;
          }
          if (equal && (best < 0 || e.length >= entries[best].length)) best = i;
        }
        if (best < 0) continue;
        const KeywordEntry& e = entries[best];
        if (e.kind == 0) {
          if (wordBefore) continue;
          int after = column + e.length;
          if (after < length && IsWord(static_cast<unsigned char>(line[after]))) continue;
        }
        return {column, column + e.length, e.color == -1 ? kBaseColor : MixColor(e.color & 0xFF, kBaseColor)};
      }
    }
    return {0, 0, 0};
  }
  static constexpr int kBaseColor = enginetest::kBase;

  std::vector<Span> Line(const std::string& line) const {
    std::vector<Span> spans = {{0, static_cast<int>(line.size()), kBaseColor}};
    for (int column = 0; column < static_cast<int>(line.size()); column++) {
      Span span = At(line, column);
      if (span.end > span.start) {
        spans.push_back(span);
        column = span.end - 1;
      }
    }
    return spans;
  }
};

// The lines parsed with the scheme of body, with and without the dispatch
// tables, against the reference; adds the keywords it paints to *painted.
void ExpectReference(const std::string& body, const std::vector<std::string>& lines, int round, size_t* painted) {
  Bench bench(body, lines);
  ASSERT_TRUE(bench.Ready()) << body;
  Reference reference{bench.scheme};
  for (const std::string& line : lines) *painted += reference.Line(line).size() - 1;
  for (bool plain : {false, true}) {
    SetPlainWalk(bench.context, plain);
    ParseLines(bench.context, 0, static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); i++) {
      ASSERT_EQ(bench.Spans(static_cast<int>(i)), reference.Line(lines[i]))
          << "round " << round << (plain ? " plain" : " indexed") << " line '" << lines[i] << "'\n"
          << body;
    }
  }
}

// Random tables and lines of each kind against the reference: letters and
// signs, bytes above 0x7F (word bytes), Words holding bytes that are not
// word bytes, Symbs that share first bytes with Words and with each other,
// long entries, and many equal entries (a table's last equal one is painted).
struct RandomTables {
  const char* name;
  const char* entryBytes;  // the bytes of the entries
  const char* lineBytes;   // the bytes of the lines
  int longest;             // the longest entry
  uint32_t seed;
  int groups;              // KeyWords elements, alternately case-insensitive
  int entries;             // entries per group: fewer than this
  int lineLength;          // line lengths: fewer than this
  int rounds;              // bases made
  size_t leastPainted;     // keywords the reference paints at least, over all rounds
};

class KeywordTables : public ::testing::TestWithParam<RandomTables> {};

TEST_P(KeywordTables, AgreeWithTheReference) {
  const RandomTables& c = GetParam();
  csample::Random random{c.seed};
  const std::string entryBytes = c.entryBytes;
  const std::string lineBytes = c.lineBytes;
  size_t painted = 0;
  for (int round = 0; round < c.rounds; round++) {
    std::string body = "<Scheme Name='main'>";
    for (int group = 0; group < c.groups; group++) {
      body += std::string("<KeyWords MatchCase='") + (group % 2 ? "True" : "False") + "' Color='" +
              std::to_string(2 + group) + "'>";
      int words = random.Below(c.entries);
      for (int i = 0; i < words; i++) {
        std::string w;
        int n = 1 + random.Below(c.longest);
        for (int k = 0; k < n; k++) w += entryBytes[random.Below(static_cast<int>(entryBytes.size()))];
        body += std::string(random.Below(2) ? "<Word" : "<Symb") + " Name='" + w + "'";
        if (random.Below(3) == 0) body += " Color='" + std::to_string(8 + random.Below(8)) + "'";
        body += "/>";
      }
      body += "</KeyWords>";
    }
    body += "</Scheme>";
    std::vector<std::string> lines;
    for (int i = 0; i < 30; i++) {
      std::string line;
      int n = random.Below(c.lineLength);
      for (int k = 0; k < n; k++) line += lineBytes[random.Below(static_cast<int>(lineBytes.size()))];
      lines.push_back(line);
    }
    ExpectReference(body, lines, round, &painted);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(painted, c.leastPainted);  // the tables really are hit
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KeywordTables,
    ::testing::Values(RandomTables{"lettersAndSigns", "abAB_+", "abAB_+1 ", 4, 4242, 4, 12, 24, 40, 500},
                      RandomTables{"highBytes", "aB\xE9\xC4_", "aAbB\xE9\xC4_ .", 4, 11, 5, 16, 20, 30, 300},
                      RandomTables{"otherBytesInWords", "ab-:", "abAB-: ", 4, 12, 5, 16, 20, 30, 300},
                      RandomTables{"symbolsAndWordsShareBytes", "a-+", "aA-+ ", 3, 13, 5, 16, 17, 30, 300},
                      RandomTables{"longEntries", "ab", "ab ", 14, 14, 5, 16, 50, 30, 300},
                      RandomTables{"manyEqualEntries", "aA", "aA ", 2, 15, 5, 16, 14, 30, 300}),
    [](const ::testing::TestParamInfo<RandomTables>& info) { return std::string(info.param.name); });

TEST(Keywords, CompareKeyword) {
  EXPECT_EQ(CompareKeyword("abc", 3, "abd", 3, 1), -1);
  EXPECT_EQ(CompareKeyword("abd", 3, "abc", 3, 1), 1);
  EXPECT_EQ(CompareKeyword("ABC", 3, "abc", 3, 0), 0);
  EXPECT_EQ(CompareKeyword("ABC", 3, "abc", 3, 1), -1);
  EXPECT_EQ(CompareKeyword("[", 1, "{", 1, 0), -1);  // only A..Z fold
  EXPECT_EQ(CompareKeyword("ab", 2, "abc", 3, 1), -1);  // the line's end reads as 0
  EXPECT_EQ(CompareKeyword("\xE9", 1, "a", 1, 1), 1);  // unsigned bytes
}

}  // namespace
