// hostile_test.cpp: work that must grow in proportion to hostile input. Each
// case measures the matcher steps of a parse (GetParseSteps; the rule walk
// counts its visits there too) at two sizes, 8 KB and 32 KB, so no clock is
// read: linear work grows four times, the quadratic work these cases once
// took sixteen times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;
using enginetest::Span;

const char* TINTREL_CALL OneLine(int line, int* length);
std::string gLine;
const char* TINTREL_CALL OneLine(int line, int* length) {
  if (line != 0) return nullptr;
  *length = static_cast<int>(gLine.size());
  return gLine.data();
}

// head, then as many whole units as fit in length with the tail, then the
// tail: lines of two lengths end alike, so their costs differ by the units.
std::string Line(const std::string& head, const std::string& unit, size_t length,
                 const std::string& tail = "") {
  std::string line = head;
  while (line.size() + unit.size() + tail.size() <= length) line += unit;
  return line + tail;
}

// The steps of colouring gLine as the file named name, with FinishRegions.
uint64_t ShippedSteps(ColorBase* base, const char* name) {
  FileType* type = FindFileType(base, name, 0);
  if (!type || !type->scheme) return 0;
  ParseContext* context = CreateParseContext();
  CreateRegionList(context, 1);
  SetLineSource(context, OneLine, nullptr);
  SetContextFileType(context, type, type, type->scheme);
  ParseLines(context, 0, 1);
  FinishRegions(context);
  uint64_t steps = GetParseSteps(context);
  FreeParseContext(context);
  return steps;
}

// Lines that took seconds with the shipped base: an identifier rule giving
// back at every word start, a link rule scanning to the line end at every
// "[", a directive's end searched again after every literal.
TEST(Hostile, LinesOfTheShippedBaseCostInProportionToTheirLength) {
  std::string path = platform::ExecutableDirectory() + "ColorSet.Hrc";
  ColorBase* base = LoadColorBase(path.c_str(), 7);
  ASSERT_NE(base, nullptr) << path;
  const struct {
    const char* file;
    const char* head;
    const char* unit;
    const char* tail = "";
  } cases[] = {
      {"x.ts", "", "a$"},   {"x.js", "", "a$"},   {"x.md", "", "["},   {"x.c", "#", "'"},
      {"x.cpp", "#", "\""}, {"x.c", "# ", "'"},   {"x.ts", "", "a$("}, {"x.md", "", "[]("},
      {"x.cs", "$(", "a "},   {"x.html", "", "<a>"},  {"x.xml", "", "<a>"},
      {"x.md", "", "[)"},   {"x.pl", "<!--", "${"}, {"x.yaml", "<?", " "},
      // A call at the end of the line: the identifier rule's look-ahead can
      // match, so only the pattern engine keeps each word start cheap.
      {"x.ts", "", "a$", " = x("}, {"x.md", "", "[", "]"},
  };
  for (const auto& c : cases) {
    gLine = Line(c.head, c.unit, 8192, c.tail);
    uint64_t small = ShippedSteps(base, c.file);
    gLine = Line(c.head, c.unit, 32767, c.tail);
    uint64_t large = ShippedSteps(base, c.file);
    EXPECT_LT(large, 5 * small + 1000) << c.file << " " << c.head << c.unit << ": " << small << " then " << large;
  }
  FreeColorBase(base);
}

// The steps of parsing the bench's lines.
uint64_t Steps(Bench& bench) {
  uint64_t before = GetParseSteps(bench.context);
  ParseLines(bench.context, 0, static_cast<int>(bench.text.lines.size()));
  return GetParseSteps(bench.context) - before;
}

TEST(Hostile, LiteralsOfADirectiveEachAtTheColumnTheLastOneEnded) {
  const std::string body =
      "<Scheme Name='esc'></Scheme>"
      "<Scheme Name='dir'><Block Start='/\\x27/' End='/(\\x27|$)/' Scheme='esc' Color0='14'/></Scheme>"
      "<Scheme Name='main'><Block Start='/^\\s*#\\s*\\w*/' End='/\\\\?~1$/' Scheme='dir' Color0='13'/></Scheme>";
  uint64_t steps[2];
  uint64_t finish[2];
  int sizes[2] = {8192, 32767};
  for (int i = 0; i < 2; i++) {
    Bench bench(body, {Line("#", "'", static_cast<size_t>(sizes[i])), "'x'"}, 2);
    ASSERT_TRUE(bench.Ready());
    steps[i] = Steps(bench);
    finish[i] = 0;
    FinishRegionListCounting(bench.context->regions, &finish[i]);
    // The directive ends with its line: the next line is no literal.
    EXPECT_EQ(bench.Spans(1), (std::vector<Span>{{0, 3, enginetest::kBase}}));
  }
  EXPECT_LT(steps[1], 5 * steps[0]) << steps[0] << " then " << steps[1];
  EXPECT_LT(finish[1], 5 * finish[0]) << finish[0] << " then " << finish[1];
}

// Ten greedy groups before "xz": each search from a column can take its
// whole bound. The line's budget stops the line; the next line is coloured.
TEST(Hostile, ALineThatUsesUpItsStepsKeepsTheLevelColour) {
  const std::string body =
      "<Scheme Name='main'>"
      "<RegExp Start='/(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)xz/' Color0='12'/>"
      "<KeyWords Color='10'><Word Name='word'/></KeyWords></Scheme>";
  Bench bench(body, {std::string(100, 'a') + "x word z", "xz word"}, 2);
  ASSERT_TRUE(bench.Ready());
  uint64_t before = GetParseSteps(bench.context);
  ParseLines(bench.context, 0, 1);
  uint64_t steps = GetParseSteps(bench.context) - before;
  EXPECT_LE(steps, static_cast<uint64_t>(kLineStepBudget) + 1000);
  EXPECT_GE(steps, static_cast<uint64_t>(kLineStepBudget));
  // Line 0: only its background; "word" lies past the place the steps ran out.
  EXPECT_EQ(bench.Spans(0), (std::vector<Span>{{0, 108, enginetest::kBase}}));
  // Line 1 has steps of its own: the rule matches (its Color0 paints group 1,
  // empty here) and the keyword is found.
  ParseLines(bench.context, 0, 2);
  EXPECT_EQ(bench.Spans(1), (std::vector<Span>{{0, 7, enginetest::kBase}, {0, 0, 0x1C}, {3, 7, 0x1A}}));
}

// s1 includes s0 twice, s2 includes s1 twice, and so on: a walk that does
// not skip a list walked before at the column doubles with every level.
TEST(Hostile, IncludeFanOutIsWalkedOnce) {
  uint64_t steps[2][2];  // [levels 13, 26][plain walk, dispatch tables]
  const int levels[2] = {13, 26};
  for (int k = 0; k < 2; k++) {
    std::string body = "<Scheme Name='s0'><RegExp Start='/(q)/' Color0='12'/>"
                       "<RegExp Start='/(d)/' Color0='10'/></Scheme>";
    for (int i = 1; i <= levels[k]; i++) {
      body += "<Scheme Name='s" + std::to_string(i) + "'><Include Scheme='s" + std::to_string(i - 1) +
              "'/><Include Scheme='s" + std::to_string(i - 1) + "'/></Scheme>";
    }
    body += "<Scheme Name='main'><Include Scheme='s" + std::to_string(levels[k]) + "'/></Scheme>";
    for (int plain = 0; plain < 2; plain++) {
      Bench bench(body, {"abcdefghij", "abcdq"}, 2);
      ASSERT_TRUE(bench.Ready());
      SetPlainWalk(bench.context, plain == 0);
      steps[k][plain] = Steps(bench);
      EXPECT_EQ(bench.Spans(0), (std::vector<Span>{{0, 10, enginetest::kBase}, {3, 4, 0x1A}}));
      EXPECT_EQ(bench.Spans(1), (std::vector<Span>{{0, 5, enginetest::kBase}, {3, 4, 0x1A}, {4, 5, 0x1C}}));
    }
  }
  for (int plain = 0; plain < 2; plain++) {
    EXPECT_LT(steps[1][plain], 3 * steps[0][plain] + 100) << steps[0][plain] << " then " << steps[1][plain];
  }
}

}  // namespace
