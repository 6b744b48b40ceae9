// long_lines_test.cpp: lines of any length are parsed whole. A block that
// ends far into a long line ends there, so the lines after it are coloured
// as they would be after a short one, and the line's step budget still
// bounds what a hostile long line costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;
using enginetest::Foregrounds;
using enginetest::Span;
using Spans = std::vector<Span>;

// The spans of every line of lines, parsed whole with base's file type for
// name (FinishRegions applied, as a client reads them).
std::vector<Spans> ColourAll(ColorBase* base, const char* name, std::vector<std::string> lines) {
  enginetest::Text text;
  text.lines = std::move(lines);
  enginetest::gText = &text;
  std::vector<Spans> out;
  FileType* type = FindFileType(base, name, 0);
  ParseContext* context = CreateParseContext();
  const int count = static_cast<int>(text.lines.size());
  if (type && type->scheme && context) {
    SetLineSource(context, enginetest::LineSource, nullptr);
    SetContextFileType(context, type, type, type->scheme);
    CreateRegionList(context, count);
    ParseLines(context, 0, count);
    FinishRegions(context);
    RegionList* list = context->regions;
    for (int k = 0; k < count; ++k) {
      Spans spans;
      for (ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
        spans.push_back({span->start, span->end, span->color});
      }
      out.push_back(spans);
    }
  }
  if (context) FreeParseContext(context);
  enginetest::gText = nullptr;
  return out;
}

TEST(LongLines, ABlockEndingPastColumn32767EndsThere) {
  const std::string body =
      "<Scheme Name='comment'></Scheme>"
      "<Scheme Name='main'><Block Start='/\\/\\*/' End='/\\*\\//' Scheme='comment' Color0='2'/>"
      "<KeyWords Color='0x0C'><Word Name='int'/></KeyWords></Scheme>";
  for (size_t inner : {size_t{10}, size_t{35000}, size_t{70000}}) {
    SCOPED_TRACE(inner);
    const std::string comment = "/*" + std::string(inner, 'c') + "*/ int";
    Bench bench(body, {comment, "int x;"}, 2);
    ASSERT_TRUE(bench.Ready());
    EXPECT_EQ(ParseLines(bench.context, 0, 2), 2);
    const int close = static_cast<int>(inner) + 2;
    // The block's end, and the keyword after it on the same line.
    EXPECT_EQ(Foregrounds(bench.Picture(0, close + 6)).substr(close, 6), "22BCCC");
    EXPECT_EQ(Foregrounds(bench.Picture(1, 6)), "CCCBBB");
  }
}

TEST(LongLines, OffsetsOfMatchesPast32767AreWhole) {
  // A rule matching far into a line paints its group where it matched, not
  // at an offset cut to 16 bits.
  const std::string body = "<Scheme Name='main'><RegExp Start='/(z+)/' Color0='0x0C'/></Scheme>";
  const std::string line = std::string(40000, 'a') + "zz" + std::string(30000, 'a');
  Bench bench(body, {line}, 1);
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ParseLines(bench.context, 0, 1), 1);
  EXPECT_EQ(bench.Spans(0), (Spans{{0, 70002, enginetest::kBase}, {40000, 40002, 0x1C}}));
}

// With the shipped base: a 35,000-character C comment and a 60,000-character
// JavaScript template string on one line leave the lines after them as
// they are after the same construct written short.
TEST(LongLines, ShippedBaseColoursTheLinesAfterALongLineAsAfterAShortOne) {
  std::string path = platform::ExecutableDirectory() + "ColorSet.Hrc";
  ColorBase* base = LoadColorBase(path.c_str(), 7);
  ASSERT_NE(base, nullptr) << path;
  const struct {
    const char* file;
    std::string open, fill, close;
    size_t length;
    std::vector<std::string> after;
  } cases[] = {
      {"x.c", "/* ", "comment ", " */", 35000, {"int main(void) {", "  return 0; /* done */", "}"}},
      {"x.js", "const s = `", "text and more ", "`;", 60000, {"function f(a) {", "  return \"s\" + 1;", "}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string longLine = c.open;
    while (longLine.size() + c.fill.size() + c.close.size() <= c.length) longLine += c.fill;
    longLine += c.close;
    ASSERT_GT(longLine.size(), size_t{32767});
    std::vector<std::string> shortText{c.open + c.fill + c.close};
    std::vector<std::string> longText{longLine};
    shortText.insert(shortText.end(), c.after.begin(), c.after.end());
    longText.insert(longText.end(), c.after.begin(), c.after.end());
    const std::vector<Spans> shortSpans = ColourAll(base, c.file, shortText);
    const std::vector<Spans> longSpans = ColourAll(base, c.file, longText);
    ASSERT_EQ(shortSpans.size(), shortText.size());
    ASSERT_EQ(longSpans.size(), longText.size());
    for (size_t k = 1; k < shortText.size(); ++k) EXPECT_EQ(longSpans[k], shortSpans[k]) << "line " << k;
    // The construct's own colour reaches the end of the long line: its
    // last span ends at the line's end.
    ASSERT_FALSE(longSpans[0].empty());
    int reach = 0;
    for (const Span& span : longSpans[0]) reach = std::max(reach, span.end);
    EXPECT_EQ(reach, static_cast<int>(longLine.size()));
  }
  FreeColorBase(base);
}

// A long hostile line still takes at most its line's steps (and the rule
// walk's one visit a column): the pattern below can take a search's whole
// bound from every column.
TEST(LongLines, TheLineBudgetBoundsAHostileLongLine) {
  const std::string body =
      "<Scheme Name='main'><RegExp Start='/(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)xz/' Color0='12'/></Scheme>";
  const std::string line = std::string(100000, 'a') + "x z";
  Bench bench(body, {line, "xz"}, 2);
  ASSERT_TRUE(bench.Ready());
  SetPlainWalk(bench.context, true);  // no dispatch table: the rule is tried at every column
  EXPECT_EQ(ParseLines(bench.context, 0, 2), 2);
  const uint64_t steps = GetParseSteps(bench.context);
  EXPECT_LE(steps, 2 * static_cast<uint64_t>(kLineStepBudget) + 2 * line.size() + 100);
  EXPECT_GE(steps, static_cast<uint64_t>(kLineStepBudget));
  EXPECT_EQ(bench.Spans(1), (Spans{{0, 2, enginetest::kBase}, {0, 0, 0x1C}}));  // group 1 is empty
}

}  // namespace
