// dispatch_test.cpp: the dispatch tables (rules tried by first byte, keyword
// byte tests) change nothing: over a varied text, every span and every block
// record equals what the plain walk over all rules and tables produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shared/c_sample.h"
#include "regexp.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Span;
using Lines = std::vector<std::vector<Span>>;

std::vector<std::string> VariedText() {
  std::vector<std::string> lines = csample::Text(3000, 777);
  // Character soup: every pairing of the bytes the rules care about, high
  // bytes, tabs, unterminated strings and comments, the signature text.
  const std::string alphabet = "abcXYZ_019 \t/*\"'\\{}()[]#<>+-=;,.:@%&|!~^?\x80\xE9xu";
  csample::Random random{99};
  for (int i = 0; i < 1500; i++) {
    std::string line;
    int length = random.Below(60);
    for (int k = 0; k < length; k++) line += alphabet[random.Below(static_cast<int>(alphabet.size()))];
    if (i % 97 == 0) line += " vondra PELL ";
    if (i % 89 == 0) line = "  # define X \"s\" /* c */ // d";
    lines.push_back(line);
  }
  return lines;
}

std::string Tree(const BlockNode* node, int depth = 0) {
  std::string out;
  for (; node; node = node->nextSibling) {
    out += std::to_string(depth) + ":" + std::to_string(node->firstLine) + "-" +
           std::to_string(node->lastLine) + " " + std::to_string(node->color) + "\n";
    out += Tree(node->firstChild, depth + 1);
  }
  return out;
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    text_.lines = VariedText();
    enginetest::gText = &text_;
    std::string hrc = csample::Hrc();
    base_ = LoadColorBaseFromMemory(hrc.data(), static_cast<int>(hrc.size()), 0x07);
    ASSERT_NE(base_, nullptr);
    scheme_ = FindScheme(base_, "c");
    ASSERT_NE(scheme_, nullptr);
    ASSERT_EQ(scheme_->ruleCount, 25);
  }
  void TearDown() override {
    if (base_) FreeColorBase(base_);
    enginetest::gText = nullptr;
  }

  ParseContext* NewContext(bool plain, int regionLines) {
    ParseContext* context = CreateParseContext();
    SetLineSource(context, enginetest::LineSource, nullptr);
    FileType* fileType = FindFileType(base_, "x.c", 0);
    SetContextFileType(context, fileType, fileType, scheme_);
    CreateRegionList(context, regionLines);
    SetPlainWalk(context, plain);
    return context;
  }

  static std::vector<Span> SpansOf(ParseContext* context, int line) {
    std::vector<Span> spans;
    RegionList* list = context->regions;
    int k = line - list[0].firstLine;
    if (k < 0 || k >= list[0].count) return spans;
    for (ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
      spans.push_back({span->start, span->end, span->color});
    }
    return spans;
  }

  int Count() const { return static_cast<int>(text_.lines.size()); }

  enginetest::Text text_;
  ColorBase* base_ = nullptr;
  Scheme* scheme_ = nullptr;
};

TEST_F(Dispatch, ParseLinesGivesTheSameSpans) {
  Lines result[2];
  size_t total = 0;
  for (int plain = 0; plain < 2; plain++) {
    ParseContext* context = NewContext(plain != 0, Count());
    EXPECT_EQ(ParseLines(context, 0, Count()), Count());
    for (int line = 0; line < Count(); line++) result[plain].push_back(SpansOf(context, line));
    FreeParseContext(context);
  }
  for (int line = 0; line < Count(); line++) {
    ASSERT_EQ(result[0][line], result[1][line]) << "line " << line << ": " << text_.lines[line];
    total += result[0][line].size();
  }
  EXPECT_GT(total, static_cast<size_t>(Count()) * 3);  // the text is really coloured
}

TEST_F(Dispatch, ParseRangeWindowsGiveTheSameSpansAndRecords) {
  // Windows of 50 lines in order, then a few jumps back into recorded blocks.
  std::vector<int> starts;
  for (int from = 0; from < Count(); from += 50) starts.push_back(from);
  for (int from : {2100, 30, 1777, 640, 3999}) starts.push_back(from);
  Lines result[2];
  std::string trees[2];
  for (int plain = 0; plain < 2; plain++) {
    ParseContext* context = NewContext(plain != 0, 50);
    for (size_t i = 0; i < starts.size(); i++) {
      int from = starts[i];
      EXPECT_EQ(ParseRange(context, from, from, 50, 50), from + 50);
      for (int line = from; line < from + 50; line++) result[plain].push_back(SpansOf(context, line));
      if (i % 16 == 15 || i + 1 == starts.size()) trees[plain] += Tree(context->root.firstChild) + "--\n";
    }
    FreeParseContext(context);
  }
  ASSERT_EQ(result[0].size(), result[1].size());
  for (size_t i = 0; i < result[0].size(); i++) ASSERT_EQ(result[0][i], result[1][i]) << i;
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_NE(trees[0].find('-'), std::string::npos);
}

// Resuming from the records is exact: windows parsed one after the other,
// each starting inside whatever the records show open, colour every line as
// one ParseLines over the whole text does, and leave the records one
// ParseRange over the whole text leaves.
TEST_F(Dispatch, WindowsResumeExactly) {
  ParseContext* whole = NewContext(false, Count());
  ASSERT_EQ(ParseLines(whole, 0, Count()), Count());
  ParseContext* single = NewContext(false, 1);
  ASSERT_EQ(ParseRange(single, 0, 0, 1, Count()), Count());
  ParseContext* windows = NewContext(false, 50);
  for (int from = 0; from < Count(); from += 50) {
    ASSERT_EQ(ParseRange(windows, from, from, 50, std::min(50, Count() - from)), std::min(from + 50, Count()));
    for (int line = from; line < std::min(from + 50, Count()); line++) {
      ASSERT_EQ(SpansOf(windows, line), SpansOf(whole, line)) << "line " << line << ": " << text_.lines[line];
    }
  }
  EXPECT_EQ(Tree(windows->root.firstChild), Tree(single->root.firstChild));
  EXPECT_NE(Tree(single->root.firstChild), "");
  FreeParseContext(whole);
  FreeParseContext(single);
  FreeParseContext(windows);
}

// Start patterns aimed at the line tests and masks: alternatives before "$",
// look-arounds, back-references, lazy and counted repeats, ignored case.
// Each rule paints its whole match in a colour of its own (the empty End
// matches at once), so any rule tried or skipped wrongly shows.
TEST(DispatchPatterns, SameSpansAsThePlainWalk) {
  const char* patterns[] = {
      "/x|$/", "/(a)|(b)\\s$/", "/\\s+$/i", "/[ab]+$/", "/a?#1b$/", "/b(a)?=/", "/(\\w)\\1$/",
      "/\\y1$/", "/A{2,}$/i", "/a{0,3}b$/", "/a+?:/", "/(ab)+c/", "/x{1,}?y/", "/^\\s*(\\w+):/",
      "/[^ ]:/", "/\\m(ab)\\M/", "/.$/", "/(:)?x/", "/((c)|(d))e/", "/\\bq\\w*:/", "/c|d|e$/",
      "/(\\s)*$/", "/[\\-+]+$/", "/[^a]b/", "/\\B:/", "/\\cy/", "/(e)?=e$/", "/\\u\\l+$/",
      "/d{2}$/", "/d{0,}?$/", "/(B)+?q/i", "/\\W$/", "/\\D+$/", "/\\S\\s$/",
      "/\\b[a-c][\\w$]*(\\s*\\()?=/", "/(!?\\[[^\\]]*\\])(\\([^)]*\\))/", "/\\[[^\\]]*\\]/",
  };
  std::string body = "<Scheme Name='main'>";
  int color = 1;
  for (const char* pattern : patterns) {
    body += "<RegExp Start='" + std::string(pattern) + "' End='//' Color0='" + std::to_string(color) + "'" +
            (color % 5 == 0 ? " Prior='Low'" : "") + "/>";
    color = color % 15 + 1;
  }
  body += "<KeyWords><Symb Name=':'/><Word Name='ab'/></KeyWords></Scheme>";

  const std::string letters = "abcdexyqAB:_ \t+-\\([]$!";
  csample::Random random{2024};
  std::vector<std::string> lines = {"", " ", "ab", "x", "   ", "a b  ", "qab: x", "ABAB", "aa", "c e"};
  for (int i = 0; i < 3000; i++) {
    std::string line;
    int n = random.Below(40);
    for (int k = 0; k < n; k++) line += letters[random.Below(static_cast<int>(letters.size()))];
    lines.push_back(line);
  }
  enginetest::Bench bench(body, lines, static_cast<int>(lines.size()));
  ASSERT_TRUE(bench.Ready());
  int rules = 0;
  for (Rule* rule = bench.scheme->rules; rule && rule->start; rule = rule->next, rules++) {
    EXPECT_NE(GetRegExpFacts(rule->start), nullptr) << patterns[rules];  // compiled
  }
  EXPECT_EQ(rules, static_cast<int>(std::size(patterns)));
  std::vector<std::vector<Span>> result[2];
  size_t painted = 0;
  for (int plain = 0; plain < 2; plain++) {
    SetPlainWalk(bench.context, plain != 0);
    EXPECT_EQ(ParseLines(bench.context, 0, static_cast<int>(lines.size())), static_cast<int>(lines.size()));
    for (size_t line = 0; line < lines.size(); line++) {
      result[plain].push_back(bench.Spans(static_cast<int>(line)));
      if (plain) painted += result[plain].back().size();
    }
  }
  for (size_t line = 0; line < lines.size(); line++) {
    ASSERT_EQ(result[0][line], result[1][line]) << "line " << line << ": '" << lines[line] << "'";
  }
  EXPECT_GT(painted, lines.size() * 2);  // well beyond the backgrounds
}

// The backwards search of the line tests, eight bytes at a time, against a
// plain search: the byte at every place of a word and of the tail, once, twice
// or not at all, beside bytes that differ from it in one bit; and the same
// for sets of two and three bytes, any of which may be the one found.
TEST(DispatchLineTests, LastByteAtFindsTheLastOccurrence) {
  const std::vector<std::vector<unsigned char>> sets = {
      {':'}, {0}, {0x80}, {0xFF}, {'\t', ' '}, {0, 0xFF}, {'a', 'b', 'c'}, {0x7F, 0x80, 0x01}};
  for (const std::vector<unsigned char>& values : sets) {
    const unsigned char value = values[0];
    const int count = static_cast<int>(values.size());
    for (int length = 0; length <= 40; length++) {
      for (int first = -1; first < length; first++) {
        for (int second = first; second < length; second += 7) {
          std::vector<unsigned char> text(static_cast<size_t>(length));
          for (int i = 0; i < length; i++) text[static_cast<size_t>(i)] = static_cast<unsigned char>(value ^ (1u << (i % 8)));
          for (int i = 0; i < length; i++) {  // the bit flips must not make another value of the set
            for (unsigned char v : values) {
              if (text[static_cast<size_t>(i)] == v) text[static_cast<size_t>(i)] = static_cast<unsigned char>(value ^ 0x40 ^ 0x20);
            }
          }
          if (first >= 0) text[static_cast<size_t>(first)] = values[static_cast<size_t>(first) % values.size()];
          if (second >= 0) text[static_cast<size_t>(second)] = values[static_cast<size_t>(second + 1) % values.size()];
          int expected = -1;
          for (int i = 0; i < length; i++) {
            for (unsigned char v : values) {
              if (text[static_cast<size_t>(i)] == v) expected = i;
            }
          }
          ASSERT_EQ(LastByteOfAt(text.data(), length, values.data(), count), expected)
              << "values " << count << " from " << int{value} << " length " << length << " at " << first << ", "
              << second;
          if (count == 1) {
            ASSERT_EQ(LastByteAt(text.data(), length, value), expected);
          }
          if (second < 0) break;
        }
      }
    }
  }
}

}  // namespace
