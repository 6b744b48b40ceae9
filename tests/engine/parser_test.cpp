// parser_test.cpp: the line parser: the spans each rule kind paints and in
// what order, colour mixing, the signature text, low priority at a level's
// end, scheme switches, the colour window and short line sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/event.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;
using enginetest::Foregrounds;
using enginetest::Span;
using Spans = std::vector<Span>;

TEST(MixColor, Table) {
  struct Case {
    int c, current, expected;
  } cases[] = {
      {255, 0x1B, 0x1B}, {0x0E, 0x1B, 0x1E}, {0x1E, 0x1B, 0x0E}, {0x4E, 0x1B, 0x4E},
      {0x00, 0x1B, 0x10}, {0x10, 0x1B, 0x00}, {0xF0, 0x07, 0xF0}, {0x0F, 0x00, 0x0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MixColor(c.c, c.current), c.expected) << std::hex << c.c << " over " << c.current;
  }
}

TEST(RegExpRules, GroupsMatchesAndEndPatterns) {
  Bench bench(R"(
    <Scheme Name="main">
      <RegExp Start="/a(b)/" Color0="0x0E"/>
      <RegExp Start="/cd/" Color0="0x0E"/>
      <RegExp Start="/(<)/" End="/(>)/" Color0="0x0A" Color1="0x0C" Color2="0x0D"/>
      <KeyWords MatchCase="True" Color="0x0F"><Symb Name="d"/><Symb Name="<"/></KeyWords>
    </Scheme>)",
              {"xaby", "cdd", "x<ab>y", "x<ab"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 4), 4);
  // Without End: only the group is painted, in Color0 (not Color1).
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 4, 0x1B}, {2, 3, 0x1E}}));
  // A match without groups paints nothing, but nothing starts inside it.
  EXPECT_EQ(bench.Spans(1), (Spans{{0, 3, 0x1B}, {2, 3, 0x1F}}));
  // With End: the whole stretch in Color0, the Start group in Color1, the
  // End group in Color(2 + 1 - 1).
  EXPECT_EQ(bench.Spans(2), (Spans{{0, 6, 0x1B}, {1, 5, 0x1A}, {1, 2, 0x1C}, {4, 5, 0x1D}}));
  // An End that does not match: no match, the keyword at the same column wins.
  EXPECT_EQ(bench.Spans(3), (Spans{{0, 4, 0x1B}, {1, 2, 0x1F}, {3, 4, 0x1E}}));
}

TEST(RegExpRules, ColourNumbersStopAtNine) {
  const char* colors =
      R"(Color0="1" Color1="2" Color2="3" Color3="4" Color4="5" Color5="6" Color6="7" Color7="8" Color8="9" Color9="10")";
  Bench bench(std::string("<Scheme Name='main'>") +
                  "<RegExp Start='/(s)(s)(s)(s)(s)/' End='/(e)(e)(e)(e)(e)(e)/' " + colors + "/>" +
                  "<RegExp Start='/(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)/' " + colors + "/></Scheme>",
              {"ssssseeeeee", "aaaaaaaaaa"});
  ASSERT_TRUE(bench.Ready());
  ParseLines(bench.context, 0, 2);
  // Start count 6: Start group i in Color i, End group j in Color(5 + j);
  // End groups 5 and 6 would need Color10 and Color11.
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 11, 0x1B}, {0, 11, 0x11}, {0, 1, 0x12}, {1, 2, 0x13},
                                   {2, 3, 0x14}, {3, 4, 0x15}, {4, 5, 0x16}, {5, 6, 0x17},
                                   {6, 7, 0x18}, {7, 8, 0x19}, {8, 9, 0x1A}}));
  // Without End: group i in Color(i - 1) for groups 1 to 9; group 10 gets nothing.
  Spans expected = {{0, 10, 0x1B}};
  for (int i = 1; i <= 9; i++) expected.push_back({i - 1, i, 0x10 + i});
  EXPECT_EQ(bench.Spans(1), expected);
}

TEST(BlockRules, OneLineBlockWithGroups) {
  Bench bench(R"(
    <Scheme Name="main">
      <Block Start="/(\[)/" End="/(\])/" Scheme="inner" Color0="0x02" Color1="0x0C" Color2="0x0D"/>
    </Scheme>
    <Scheme Name="inner"/>)",
              {"a[bc]d"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 1, 1), 1);
  // Block colour 0x12. Order: the level's background, the Start spans, the
  // inner background, the End spans, the outer background after the block.
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 6, 0x1B}, {1, 2, 0x12}, {1, 2, 0x1C}, {2, 4, 0x12},
                                   {4, 5, 0x12}, {4, 5, 0x1D}, {5, 6, 0x1B}}));
  EXPECT_EQ(bench.context->root.firstChild, nullptr);  // no record for a one-line block
}

const char* kComments = R"(
    <Scheme Name="main">
      <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="2"/>
      <KeyWords Color="0x0C"><Word Name="y"/><Word Name="one"/></KeyWords>
    </Scheme>
    <Scheme Name="comment"/>)";

TEST(BlockRules, BlockOverTwoLinesInSpanOrder) {
  Bench bench(kComments, {"x = 1; /* one", "two */ y;"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 2), 2);
  // The spans before the Start match stay when the inner level takes the line.
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 13, 0x1B}, {7, 9, 0x12}, {9, 13, 0x12}}));
  // The line the block ends on is not cleared when the outer level resumes it.
  EXPECT_EQ(bench.Spans(1), (Spans{{0, 4, 0x12}, {4, 6, 0x12}, {6, 9, 0x1B}, {7, 8, 0x1C}}));
  EXPECT_EQ(bench.context->root.firstChild, nullptr);  // ParseLines keeps no records
}

std::vector<std::string> CommentText() {
  return {"zero", "one", "two", "a /* open", "four", "five", "*/ b", "c /* d */ e", "eight", "nine"};
}

TEST(BlockRules, RecordsAndResumesAcrossParseRangeCalls) {
  Bench bench(kComments, CommentText());
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 10, 10), 10);
  BlockNode* node = bench.context->root.firstChild;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->firstLine, 4);
  EXPECT_EQ(node->lastLine, 6);
  EXPECT_EQ(node->color, 0x12);
  EXPECT_EQ(node->scheme, FindScheme(bench.base, "comment"));
  EXPECT_EQ(node->nextSibling, nullptr);  // the block of line 7 closes on its line
  EXPECT_EQ(Foregrounds(bench.Picture(5, 4)), "2222");

  // Start in the middle: line 5 lies inside the recorded block.
  EXPECT_EQ(ParseRange(bench.context, 5, 5, 3, 3), 8);
  EXPECT_EQ(bench.context->regions[0].firstLine, 5);
  EXPECT_EQ(bench.Spans(5), (Spans{{0, 4, 0x12}}));
  EXPECT_EQ(bench.Spans(6), (Spans{{0, 0, 0x12}, {0, 2, 0x12}, {2, 4, 0x1B}}));
  EXPECT_EQ(Foregrounds(bench.Picture(7, 11)), "BB2222222BB");
  ASSERT_EQ(bench.context->root.firstChild, node);
  EXPECT_EQ(node->lastLine, 6);

  // Once the records are gone the same range starts outside any block.
  ClearBlockTree(bench.context);
  ParseRange(bench.context, 5, 5, 3, 3);
  EXPECT_EQ(bench.Spans(5), (Spans{{0, 4, 0x1B}}));
  EXPECT_EQ(Foregrounds(bench.Picture(6, 4)), "BBBB");
  EXPECT_EQ(bench.context->root.firstChild, nullptr);
}

// A record of the window that a call does not colour (past the end of the
// text, before its first parsed line, past its last) holds no spans after the
// call, whatever line the record held in an earlier call.
TEST(BlockRules, WindowLinesACallDoesNotColourAreEmpty) {
  struct Case {
    const char* what;
    int from, windowFirst, windowCount, parseCount;
    std::vector<int> coloured;  // the window's lines that hold spans
  };
  const Case cases[] = {
      {"window past the end of the text", 0, 8, 5, 13, {8, 9}},
      {"window above the first parsed line", 4, 0, 5, 1, {4}},
      {"window below the last parsed line", 0, 2, 5, 4, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench(kComments, CommentText(), 5);
    ASSERT_TRUE(bench.Ready());
    ParseRange(bench.context, 0, 2, 5, 7);  // every record holds a line 2..6
    for (int line = 2; line < 7; line++) ASSERT_FALSE(bench.Spans(line).empty()) << line;
    ParseRange(bench.context, c.from, c.windowFirst, c.windowCount, c.parseCount);
    for (int line = c.windowFirst; line < c.windowFirst + c.windowCount; line++) {
      bool expected = std::find(c.coloured.begin(), c.coloured.end(), line) != c.coloured.end();
      EXPECT_EQ(!bench.Spans(line).empty(), expected) << "line " << line;
    }
  }
}

// A here-document: the end pattern refers back to the start match. The
// second range starts inside the block after the client has dropped and
// rebuilt every line (and changed the start line), so the end can only be
// found through the text the record saved.
TEST(BlockRules, BackReferencesComeFromTheSavedStartText) {
  Bench bench(R"(
    <Scheme Name="main">
      <Block Start="/<<(\w+)/" End="/^\y1$/" Scheme="here" Color0="0x05"/>
    </Scheme>
    <Scheme Name="here"/>)",
              {"a", "x <<EOF", "body", "more", "EOF", "tail"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 6, 3), 3);
  BlockNode* node = bench.context->root.firstChild;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->firstLine, 2);
  EXPECT_EQ(node->lastLine, 3);  // still open where the parse ended

  bench.text.lines = {"a", "x <<ZZZ", "body", "more", "EOF", "tail", "ZZZ"};
  for (std::string& line : bench.text.lines) line.reserve(64);  // new storage for every line
  EXPECT_EQ(ParseRange(bench.context, 3, 3, 4, 4), 7);
  EXPECT_EQ(Foregrounds(bench.Picture(3, 4)), "5555");
  EXPECT_EQ(bench.Spans(4), (Spans{{0, 0, 0x15}, {0, 3, 0x15}, {3, 3, 0x1B}}));
  EXPECT_EQ(Foregrounds(bench.Picture(5, 4)), "BBBB");
  EXPECT_EQ(Foregrounds(bench.Picture(6, 3)), "BBB");
  ASSERT_EQ(bench.context->root.firstChild, node);
  EXPECT_EQ(node->lastLine, 4);
}

// Two block rules with the same end text share one compiled end pattern.
// Each block still ends at its own start's word: once the inner block has
// closed, its start must not stay the back-reference of the outer block's
// end, on the same line or a later one.
TEST(BlockRules, SharedEndPatternsKeepEachBlocksBackReference) {
  Bench bench(R"(
    <Scheme Name="main">
      <Block Start="/<(\w+)/" End="/\y1/" Scheme="inner" Color0="0x05"/>
    </Scheme>
    <Scheme Name="inner">
      <Block Start="/\[(\w+)/" End="/\y1/" Scheme="inner" Color0="0x06"/>
    </Scheme>)",
              {"a <foo [bar foo bar foo b", "c <foo [bar", "bar foo z"});
  ASSERT_TRUE(bench.Ready());
  ASSERT_EQ(bench.scheme->rules->end, FindScheme(bench.base, "inner")->rules->end);
  EXPECT_EQ(ParseLines(bench.context, 0, 3), 3);
  EXPECT_EQ(Foregrounds(bench.Picture(0, 25)), "BB555556666666666665555BB");
  EXPECT_EQ(Foregrounds(bench.Picture(1, 11)), "BB555556666");
  EXPECT_EQ(Foregrounds(bench.Picture(2, 9)), "6665555BB");
}

// At the column where the string's end begins, an escape of normal priority
// covers it and the end is searched again after it; a low-priority escape is
// painted and the end match drawn over it.
TEST(BlockRules, LowPriorityNeverHidesTheEnd) {
  const char* hrc = R"(
    <Scheme Name="main"><Block Start='/"/' End='/"/' Scheme="%s" Color0="0x0E"/></Scheme>
    <Scheme Name="normal"><RegExp Start="/(\\.)/" Color0="0x0C"/></Scheme>
    <Scheme Name="low"><RegExp Start="/(\\.)/" Color0="0x0C" Prior="Low"/></Scheme>)";
  struct Case {
    const char* scheme;
    const char* picture;
  } cases[] = {{"normal", "EECCEEBB"}, {"low", "EECEBEEE"}};
  for (const Case& c : cases) {
    char body[512];
    std::snprintf(body, sizeof body, hrc, c.scheme);
    Bench bench(body, {R"("a\"b" c)"});
    ASSERT_TRUE(bench.Ready());
    ParseLines(bench.context, 0, 1);
    EXPECT_EQ(Foregrounds(bench.Picture(0, 8)), c.picture) << c.scheme;
  }
}

TEST(Signature, OneSpanAndNothingInside) {
  Bench bench(R"(
    <Scheme Name="main">
      <RegExp Start="/(ndr)/" Color0="0x0C"/>
      <KeyWords MatchCase="false" Color="0x0D"><Word Name="pell"/></KeyWords>
    </Scheme>)",
              {"x vONDRA pELL y", "x vondra pel", "Vondra Pell"});
  ASSERT_TRUE(bench.Ready());
  ParseLines(bench.context, 0, 3);
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 15, 0x1B}, {2, 13, 0x14}}));
  // Cut short by the line's end: no signature, and the rule matches inside.
  EXPECT_EQ(bench.Spans(1), (Spans{{0, 12, 0x1B}, {4, 7, 0x1C}}));
  EXPECT_EQ(bench.Spans(2), (Spans{{0, 11, 0x1B}, {0, 11, 0x14}}));
}

// Outside the colour window the signature is still stepped over, so that
// blocks open and close there exactly as in coloured lines.
TEST(Signature, SteppedOverOutsideTheWindow) {
  const char* hrc = "<Scheme Name='main'><Block Start='/dra/' End='/zz/' Scheme='main' Color0='0x0C'/></Scheme>";
  struct Case {
    const char* first;
    int secondColor;
  } cases[] = {{"Vondra Pell", 0x1B}, {"Vondra Pel", 0x1C}};
  for (const Case& c : cases) {
    Bench bench(hrc, {c.first, "x"});
    ASSERT_TRUE(bench.Ready());
    EXPECT_EQ(ParseRange(bench.context, 0, 1, 1, 2), 2);
    EXPECT_EQ(bench.Spans(1), (Spans{{0, 1, c.secondColor}})) << c.first;
  }
}

// ---- scheme switches ------------------------------------------------------

int gSwitchAnswer = 0;
int gSwitchCalls = 0;
Scheme* gSwitchAsked = nullptr;

int TINTREL_CALL OnSwitch(Scheme* scheme) {
  gSwitchCalls++;
  gSwitchAsked = scheme;
  return gSwitchAnswer;
}

const char* kSwitching = R"(
    <Scheme Name="main">
      <Switch Scheme="perl" Match="/perl/"/>
      <RegExp Start="/(x)/" Color0="0x0C"/>
    </Scheme>
    <Scheme Name="perl">
      <RegExp Start="/(x)/" Color0="0x0D"/>
    </Scheme>
    <Files Exts="/\.pl$/" Scheme="perl" Color="0x2E"/>)";

struct SwitchCase {
  const char* name;
  bool callback;   // a scheme-switch callback is set
  int answer;      // what it answers
  int from;        // ParseRange from this line (-1: ParseLines from 0)
  bool switched;   // the parse ends up in the perl scheme
};

class Switching : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switching, AcceptedOnlyOnTheFirstLine) {
  const SwitchCase& c = GetParam();
  Bench bench(kSwitching, {"#!/usr/bin/perl x", "x"});
  ASSERT_TRUE(bench.Ready());
  FileType* perlType = FindFileType(bench.base, "a.pl", 0);
  Scheme* perl = FindScheme(bench.base, "perl");
  ASSERT_NE(perlType, nullptr);
  SetContextFileType(bench.context, bench.fileType, perlType, bench.scheme);
  SetLineSource(bench.context, enginetest::LineSource, c.callback ? OnSwitch : nullptr);
  gSwitchAnswer = c.answer;
  gSwitchCalls = 0;
  gSwitchAsked = nullptr;
  if (c.from < 0) {
    EXPECT_EQ(ParseLines(bench.context, 0, 2), 2);
  } else {
    EXPECT_EQ(ParseRange(bench.context, c.from, 0, 2, 2 - c.from), 2);
  }
  if (c.switched) {
    EXPECT_EQ(gSwitchCalls, 1);
    EXPECT_EQ(gSwitchAsked, perl);
    EXPECT_EQ(bench.context->scheme, perl);
    EXPECT_EQ(bench.context->fileType, perlType);
    EXPECT_EQ(bench.Spans(1), (Spans{{0, 1, 0x2E}, {0, 1, 0x2D}}));
  } else {
    EXPECT_EQ(gSwitchCalls, c.callback && c.from <= 0 ? 1 : 0);
    EXPECT_EQ(bench.context->scheme, bench.scheme);
    EXPECT_EQ(bench.context->fileType, bench.fileType);
    EXPECT_EQ(bench.Spans(1), (Spans{{0, 1, 0x1B}, {0, 1, 0x1C}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Switching,
                         ::testing::Values(SwitchCase{"accepted", true, 1, -1, true},
                                           SwitchCase{"acceptedInRange", true, 1, 0, true},
                                           SwitchCase{"refused", true, 0, -1, false},
                                           SwitchCase{"noCallback", false, 0, -1, false},
                                           SwitchCase{"notFromLineZero", true, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Switching, NotToTheCurrentSchemeAndNotForever) {
  // main switches to itself: never asked.
  {
    Bench bench("<Scheme Name='main'><Switch Scheme='main' Match='/x/'/></Scheme>", {"x"});
    ASSERT_TRUE(bench.Ready());
    SetLineSource(bench.context, enginetest::LineSource, OnSwitch);
    gSwitchAnswer = 1;
    gSwitchCalls = 0;
    EXPECT_EQ(ParseLines(bench.context, 0, 1), 1);
    EXPECT_EQ(gSwitchCalls, 0);
  }
  // main and other switch to each other on the same first line.
  Bench bench(R"(
    <Scheme Name="main"><Switch Scheme="other" Match="/x/"/></Scheme>
    <Scheme Name="other"><Switch Scheme="main" Match="/x/"/></Scheme>)",
              {"x", "y"});
  ASSERT_TRUE(bench.Ready());
  SetLineSource(bench.context, enginetest::LineSource, OnSwitch);
  gSwitchAnswer = 1;
  gSwitchCalls = 0;
  EXPECT_EQ(ParseLines(bench.context, 0, 2), 2);
  EXPECT_GT(gSwitchCalls, 1);
  EXPECT_LE(gSwitchCalls, kMaxSwitchRestarts);
  gSwitchCalls = 0;
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 2, 2), 2);
  EXPECT_LE(gSwitchCalls, kMaxSwitchRestarts);
}

// ---- the colour window, the event, short sources --------------------------

platform::Event* gEvent = nullptr;
int gSignalledBefore = -1;  // the first line requested after the event was signalled

void WatchEvent(int line) {
  if (gSignalledBefore < 0 && platform::WaitEvent(gEvent, 0)) gSignalledBefore = line;
}

TEST(ColourWindow, ParsesAllButColoursOnlyTheWindow) {
  std::vector<std::string> lines(40, "x");
  Bench bench("<Scheme Name='main'><RegExp Start='/(x)/' Color0='0x0C'/></Scheme>", lines, 20);
  ASSERT_TRUE(bench.Ready());
  RegionList* list = bench.context->regions;
  list[0].firstLine = 10;
  AddRegion(list, 12, 0, 1, 0x77);  // inside the window: cleared
  AddRegion(list, 17, 0, 1, 0x77);  // outside the window: emptied all the same
  gEvent = platform::EventFromHandle(GetContextEvent(bench.context));
  gSignalledBefore = -1;
  bench.text.onRequest = WatchEvent;

  EXPECT_EQ(ParseRange(bench.context, 0, 10, 5, 15), 15);
  EXPECT_EQ(bench.text.highest, 14);
  EXPECT_EQ(list[0].firstLine, 10);
  for (int line = 10; line < 15; line++) {
    EXPECT_EQ(bench.Spans(line), (Spans{{0, 1, 0x1B}, {0, 1, 0x1C}})) << line;
  }
  EXPECT_EQ(bench.Spans(15), Spans{});
  EXPECT_EQ(bench.Spans(17), Spans{});
  EXPECT_EQ(gSignalledBefore, -1);  // signalled at the very end...
  EXPECT_TRUE(platform::WaitEvent(gEvent, 0));  // ...once
  EXPECT_FALSE(platform::WaitEvent(gEvent, 0));

  // Parsing on past the window: signalled once line 15 has been scanned.
  EXPECT_EQ(ParseRange(bench.context, 0, 10, 5, 30), 30);
  EXPECT_EQ(bench.text.highest, 29);
  EXPECT_EQ(gSignalledBefore, 16);
  EXPECT_FALSE(platform::WaitEvent(gEvent, 0));
  EXPECT_EQ(bench.Spans(17), Spans{});
  bench.text.onRequest = nullptr;
}

TEST(ShortSources, TheParseEndsAtTheFirstMissingLine) {
  Bench bench(kComments, {"a", "b /* c", "d", "e", "f", "g", "h"});
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 10), 7);
  EXPECT_EQ(ParseLines(bench.context, 3, 2), 5);
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 10, 10), 10);
  BlockNode* node = bench.context->root.firstChild;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->firstLine, 2);
  EXPECT_EQ(node->lastLine, 7);  // recorded as ending where the text ran out

  bench.text.lines.clear();
  EXPECT_EQ(ParseLines(bench.context, 0, 10), 0);
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 10, 10), 10);
}

}  // namespace
