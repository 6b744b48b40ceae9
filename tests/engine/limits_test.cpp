// limits_test.cpp: the engine at its bounds: a stop from another thread,
// deep block nesting, long lines, deep includes, matches of no length.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;
using enginetest::Foregrounds;
using enginetest::Span;
using Spans = std::vector<Span>;

// ---- a stop from another thread -------------------------------------------

// A long text whose line source, when line 100 is asked for, has another
// thread call StopParse and waits until it has. The parse must finish that
// line and go no further.
constexpr int kStopAt = 100;
platform::Event* gAskStop = nullptr;
platform::Event* gStopped = nullptr;
int gHighest = -1;
bool gOpenComment = false;

const char* TINTREL_CALL LongSource(int line, int* length) {
  if (line < 0 || line >= 1000000) return nullptr;
  if (line > gHighest) gHighest = line;
  if (line == kStopAt && gAskStop) {
    platform::SignalEvent(gAskStop);
    platform::WaitEvent(gStopped, 20000);
    gAskStop = nullptr;
  }
  static const char kComment[] = "x /* y";
  static const char kPlain[] = "x y z";
  const char* text = gOpenComment && line == 50 ? kComment : kPlain;
  *length = static_cast<int>(std::char_traits<char>::length(text));
  return text;
}

class StopFromAnotherThread : public ::testing::TestWithParam<bool> {};

TEST_P(StopFromAnotherThread, EndsAfterTheCurrentLine) {
  Bench bench(R"(
    <Scheme Name="main">
      <Block Start="/\/\*/" End="/\*\//" Scheme="main" Color0="2"/>
      <KeyWords><Word Name="y"/></KeyWords>
    </Scheme>)",
              {}, 10);
  ASSERT_TRUE(bench.Ready());
  SetLineSource(bench.context, LongSource, nullptr);
  gOpenComment = GetParam();  // stop inside a block open since line 50
  for (bool range : {false, true}) {
    platform::Event* ask = platform::CreateAutoResetEvent();
    platform::Event* stopped = platform::CreateAutoResetEvent();
    gAskStop = ask;
    gStopped = stopped;
    gHighest = -1;
    ParseContext* context = bench.context;
    std::thread stopper([=] {
      if (platform::WaitEvent(ask, 20000)) StopParse(context);
      platform::SignalEvent(stopped);
    });
    int result = range ? ParseRange(context, 0, 0, 10, 1000000) : ParseLines(context, 0, 1000000);
    stopper.join();
    EXPECT_EQ(result, kStopAt) << (range ? "ParseRange" : "ParseLines");
    EXPECT_EQ(gHighest, kStopAt);
    platform::DestroyEvent(ask);
    platform::DestroyEvent(stopped);
  }
  // The flag is cleared by the next parse.
  EXPECT_EQ(ParseLines(bench.context, 0, 200), 200);
}

INSTANTIATE_TEST_SUITE_P(Places, StopFromAnotherThread, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InsideABlock" : "AtTheTop"; });

// ---- deep nesting and long lines ------------------------------------------

const char* kBrackets = R"(
    <Scheme Name="main">
      <Block Start="/\(/" End="/\)/" Scheme="main" Color0="0x0A"/>
    </Scheme>)";

TEST(Limits, TwentyThousandOpeningBracketsOnOneLine) {
  Bench bench(kBrackets, {std::string(20000, '(') + "x"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 1), 1);
  // Every column is painted in the block colour; the nesting stopped at the
  // bound and the rest of the brackets are plain text of the innermost block.
  std::vector<int> picture = bench.Picture(0, 20001);
  EXPECT_EQ(std::count(picture.begin(), picture.end(), 0x1A), 20001);
  // In a range the open blocks are recorded as lasting to where it ended.
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 1, 1), 1);
  int depth = 0;
  for (BlockNode* node = bench.context->root.firstChild; node; node = node->firstChild) {
    EXPECT_EQ(node->firstLine, 1);
    EXPECT_EQ(node->lastLine, 1);
    depth++;
  }
  EXPECT_EQ(depth, kMaxBlockDepth);
}

TEST(Limits, TwentyThousandOpeningBracketsOnLinesOfTheirOwn) {
  std::vector<std::string> lines(20000, "(");
  Bench bench(kBrackets, lines, 10);
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 20000), 20000);
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 10, 20000), 20000);
  int depth = 0;
  for (BlockNode* node = bench.context->root.firstChild; node; node = node->firstChild) {
    EXPECT_EQ(node->firstLine, depth + 1);
    EXPECT_EQ(node->lastLine, 20000);
    depth++;
  }
  EXPECT_EQ(depth, kMaxBlockDepth);
  // Resuming deep inside, and closing one level on the last line.
  bench.text.lines[19999] = ")";
  EXPECT_EQ(ParseRange(bench.context, 19990, 19990, 10, 10), 20000);
  EXPECT_EQ(Foregrounds(bench.Picture(19999, 1)), "A");
  EXPECT_EQ(ClearBlockTree(bench.context), 1);
}

TEST(Limits, LinesPast32767CharactersAreParsedWhole) {
  std::string line = std::string(32760, ' ') + "for  for" + std::string(7000, 'x') + " for";
  Bench bench("<Scheme Name='main'><KeyWords Color='0x0C'><Word Name='for'/></KeyWords></Scheme>",
              {line});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 1), 1);
  // The second "for" runs on into "xxx": no word.
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 39772, 0x1B}, {32760, 32763, 0x1C}, {39769, 39772, 0x1C}}));
}

// ---- includes and empty matches -------------------------------------------

std::string IncludeChain(int links) {
  std::string hrc = "<Scheme Name='s0'><RegExp Start='/(x)/' Color0='0x0C'/></Scheme>";
  for (int k = 1; k < links; k++) {
    hrc += "<Scheme Name='s" + std::to_string(k) + "'><Include Scheme='s" + std::to_string(k - 1) +
           "'/></Scheme>";
  }
  return hrc + "<Scheme Name='main'><Include Scheme='s" + std::to_string(links - 1) + "'/></Scheme>";
}

TEST(Limits, IncludedListsNestAtMost64Deep) {
  for (int links : {64, 65}) {
    Bench bench(IncludeChain(links), {"x"});
    ASSERT_TRUE(bench.Ready());
    for (bool plain : {false, true}) {
      SetPlainWalk(bench.context, plain);
      ParseLines(bench.context, 0, 1);
      Spans expected = {{0, 1, 0x1B}};
      if (links <= kMaxRuleIncludeDepth) expected.push_back({0, 1, 0x1C});
      EXPECT_EQ(bench.Spans(0), expected) << links << (plain ? " plain" : " dispatch");
    }
  }
}

TEST(Limits, MatchesOfNoLengthMoveOn) {
  const char* schemes[] = {
      "<Scheme Name='main'><RegExp Start='/(y?)/' Color0='0x0C'/></Scheme>",
      "<Scheme Name='main'><RegExp Start='//' End='//' Color0='0x0C'/></Scheme>",
      "<Scheme Name='main'><Block Start='//' End='//' Scheme='main' Color0='0x0C'/></Scheme>",
      "<Scheme Name='main'><Block Start='//' End='/q/' Scheme='main' Color0='0x0C'/></Scheme>",
      "<Scheme Name='main'><Block Start='/a/' End='/\\M/' Scheme='main' Color0='0x0C'/></Scheme>",
  };
  for (const char* scheme : schemes) {
    Bench bench(scheme, {"ayb", "", "q a"});
    ASSERT_TRUE(bench.Ready()) << scheme;
    EXPECT_EQ(ParseLines(bench.context, 0, 3), 3) << scheme;
    EXPECT_EQ(ParseRange(bench.context, 0, 0, 3, 3), 3) << scheme;
    for (int line = 0; line < 3; line++) {
      for (const Span& span : bench.Spans(line)) {
        EXPECT_GE(span.start, 0) << scheme;
        EXPECT_LE(span.end, static_cast<int>(bench.text.lines[line].size())) << scheme;
      }
    }
  }
}

}  // namespace
