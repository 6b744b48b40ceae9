// vocabulary_test.cpp: the document's root, Define, Files, Scheme and rule
// elements with each attribute present and absent, and colour values.
#include <gtest/gtest.h>

#include <string>

#include "regexp.h"
#include "tests/base/base_fixture.h"

using namespace tintrel;

using base_test::Load;
using base_test::LoadBody;
using base_test::RuleAt;

namespace {

// ---- the root element -------------------------------------------------------

TEST(Root, DocumentsWithoutRootAreNotLoaded) {
  // Each rejected document fails in its own way: no text at all, blanks only, a different root,
  // and a root tag that appears only inside a comment. The last shows that finding the characters
  // of the tag is not enough, because comments are passed over first.
  EXPECT_EQ(Load(""), nullptr);
  EXPECT_EQ(Load("   \n"), nullptr);
  EXPECT_EQ(Load("<Other><Scheme Name='x'/></Other>"), nullptr);
  EXPECT_EQ(Load("<Scheme Name='x'/><!-- <Tintrel> -->"), nullptr);
  // A null pointer is refused even with a length of 10. The next call passes a valid document with
  // length 0, so the length decides how much is read, not the text's terminator.
  EXPECT_EQ(LoadColorBaseFromMemory(nullptr, 10, 7), nullptr);
  EXPECT_EQ(LoadColorBaseFromMemory("<Tintrel></Tintrel>", 0, 7), nullptr);
}

TEST(Root, EmptyRootGivesEmptyLoadedBase) {
  // The three spellings cover a closed root, a lower-case root that is never closed, and an
  // upper-case self-closing one. In the last, the Scheme stands after the root has ended, so it
  // must not be counted.
  for (const char* document : {"<Tintrel></Tintrel>", "<tintrel>", "<TINTREL/><Scheme Name='x'/>"}) {
    auto base = Load(document, 0x1F);
    ASSERT_NE(base, nullptr) << document;
    EXPECT_TRUE(IsColorBaseLoaded(base.get()));
    EXPECT_EQ(base->schemeCount, 0);
    EXPECT_EQ(base->fileTypeCount, 0);
    // One empty scheme record.
    ASSERT_NE(base->schemes, nullptr);
    EXPECT_EQ(base->schemes->name, nullptr);
    EXPECT_EQ(base->schemes->rules, nullptr);
    EXPECT_EQ(base->schemes->next, nullptr);
    // The default entry and one empty entry.
    const FileType* first = base->fileTypes;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pattern, nullptr);
    // The default entry takes the colour passed to the load. It is present although fileTypeCount
    // is 0: neither this entry nor the empty one after it is counted.
    EXPECT_EQ(first->color, 0x1F);
    EXPECT_EQ(first->rowColor, 0);
    EXPECT_EQ(first->columnColor, 0);
    EXPECT_EQ(first->useHt, 0);
    EXPECT_EQ(first->scheme, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->pattern, nullptr);
    EXPECT_EQ(first->next->schemeName, nullptr);
    EXPECT_EQ(first->next->next, nullptr);
    // Load-time state is gone.
    EXPECT_EQ(base->defines, nullptr);
    EXPECT_EQ(base->basePath, nullptr);
    EXPECT_EQ(base->defaultColor, 0x1F);
  }
}

TEST(Root, OnlyTheFirstRootIsRead) {
  // One named scheme stands before the root and one in a second root, so a count of 1 with the
  // name "one" rules out reading either.
  auto base = Load(
      "<Scheme Name='outside'/>"
      "<Tintrel><Scheme Name='one'></Scheme></Tintrel>"
      "<Tintrel><Scheme Name='two'></Scheme></Tintrel>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemeCount, 1);
  EXPECT_STREQ(base->schemes->name, "one");
}

TEST(Root, ElementsAndTextTheRootDoesNotKnowAreSkipped) {
  // Word and RegExp are known elements, but not directly under the root. The RegExp follows the
  // closed scheme "s", so if it were wrongly attached to the last scheme read, ruleCount would be
  // 1.
  auto base = LoadBody(
      "text <!-- comment --> <Unknown Name='x'/> <Word Name='w'/>"
      "<Scheme Name='s'><Scheme Name='inner'></Scheme></Scheme>"
      "<RegExp Start='/x/'/>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemeCount, 1);  // a Scheme inside a Scheme is not read
  EXPECT_EQ(base->schemes->ruleCount, 0);
  EXPECT_EQ(FindScheme(base.get(), "inner"), nullptr);
}

// ---- colour values ----------------------------------------------------------

struct ColorCase {
  const char* body;   // defines and one Files element
  int32_t color;      // its resolved colour
};

class ColorValue : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorValue, Resolves) {
  auto base = LoadBody(GetParam().body);
  ASSERT_NE(base, nullptr);
  // The entry after the default one is read below. With no counted Files element that would be the
  // trailing empty entry, so the count is checked before its colour means anything.
  ASSERT_EQ(base->fileTypeCount, 1) << GetParam().body;
  EXPECT_EQ(base->fileTypes->next->color, GetParam().color) << GetParam().body;
}

// The macro joins adjacent string literals, so its argument has to be a literal. Define elements
// are placed before or after it in the same way, which sets the order in which the loader meets
// them.
#define FILES(color) "<Files Exts='/x/' Scheme='s' Color='" color "'/>"
// Numbers are kept as 32-bit values: 300 is not cut to a byte, and 0xFFFFFFFF becomes -1. A name
// with no Define gives 0, as does the text "-1". Names are resolved while reading: "b" takes 0x30
// from the earlier "a", while "self" is not yet known when its own Value is read and gives 0. Of
// two Defines whose names differ only in case, the first wins. A Define with a Name but no Value
// yields -1, unlike one with an unreadable Value, which yields 0.
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorValue,
    ::testing::Values(
        ColorCase{FILES("7"), 7}, ColorCase{FILES("0x07"), 7}, ColorCase{FILES("#1F"), 0x1F},
        ColorCase{FILES("gray"), 0}, ColorCase{FILES("-1"), 0},
        ColorCase{FILES("0xFFFFFFFF"), -1}, ColorCase{FILES("300"), 300},
        ColorCase{"<Define Name='Gray' Value='8'/>" FILES("GRAY"), 8},
        ColorCase{FILES("gray") "<Define Name='gray' Value='8'/>", 0},  // defined too late
        ColorCase{"<Define Name='a' Value='1'/><Define Name='A' Value='2'/>" FILES("a"), 1},
        ColorCase{"<Define Name='a' Value='0x30'/><Define Name='b' Value='a'/>" FILES("b"), 0x30},
        ColorCase{"<Define Name='self' Value='self'/>" FILES("self"), 0},
        ColorCase{"<Define Name='none'/>" FILES("none"), -1},
        ColorCase{"<Define Name='bad' Value='zz'/>" FILES("bad"), 0},
        // A Define without Name stores nothing and does not disturb the next.
        ColorCase{"<Define Value='5'/><Define Name='n' Value='6'/>" FILES("n"), 6},
        ColorCase{"<Define Value='5'/>" FILES(""), 0},
        // A name that is also a number: the Define wins.
        ColorCase{"<Define Name='12' Value='3'/>" FILES("12"), 3}));
#undef FILES

TEST(ColorValue, NormalisedLineColors) {
  // With the colour 0x17 the background is 0x10. The row 0x1E shares it and drops to 0x0E, while
  // 0x0E has none and rises to 0x1E. The two results are each other's input, so normalising a
  // value twice would undo the first pass. 0x117 stays as it is although its low byte equals the
  // colour.
  struct {
    const char* row;
    int32_t expected;
  } cases[] = {
      {"0x2E", 0x2E},  // another background: unchanged
      {"0x1E", 0x0E},  // the colour's background: foreground only
      {"0x12", 0x02},
      {"0x0E", 0x1E},  // no background: the colour's is added
      {"0", 0x10},
      {"0x117", 0x117},
  };
  for (const auto& c : cases) {
    // Row and Column get the same text, so each case checks that both attributes go through the
    // same rule.
    std::string body = std::string("<Files Exts='/x/' Scheme='s' Color='0x17' Row='") + c.row +
                       "' Column='" + c.row + "'/>";
    auto base = LoadBody(body);
    ASSERT_NE(base, nullptr);
    const FileType* fileType = base->fileTypes->next;
    EXPECT_EQ(fileType->rowColor, c.expected) << c.row;
    EXPECT_EQ(fileType->columnColor, c.expected) << c.row;
  }
  // The line colour is the first argument and the file type's colour the second. These calls check
  // the function by itself, without a document.
  EXPECT_EQ(NormaliseLineColor(0x2E, 0x17), 0x2E);
  EXPECT_EQ(NormaliseLineColor(0x1E, 0x17), 0x0E);
}

// ---- Files --------------------------------------------------------------------

TEST(Files, AttributesAndDefaults) {
  // Four Files elements go in and two are kept: one of the others lacks Exts and one lacks Scheme,
  // and both attributes are required. An unknown scheme name, as in the second element, does not
  // drop the entry.
  auto base = LoadBody(
      "<Scheme Name='C'></Scheme>"
      "<Files Exts='/\\.c$/' Scheme='c' UseHt='true' Row='0x2E' Column='0x3F' Color='0x1F'/>"
      "<Files Exts='/\\.h$/' Scheme='nothing' UseHt='yes'/>"
      "<Files Scheme='c'/>"
      "<Files Exts='/\\.x$/'/>",
      0x07);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->fileTypeCount, 2);
  const FileType* c = base->fileTypes->next;
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->pattern, nullptr);
  EXPECT_STREQ(c->schemeName, "c");
  EXPECT_EQ(c->scheme, base->schemes);  // found without regard to case
  EXPECT_EQ(c->color, 0x1F);
  EXPECT_EQ(c->useHt, 1);
  // The row's background differs from that of 0x1F, so normalising leaves the value as written.
  // The same holds for the column.
  EXPECT_EQ(c->rowColor, 0x2E);
  EXPECT_EQ(c->columnColor, 0x3F);
  const FileType* h = c->next;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->scheme, nullptr);  // kept, with no scheme
  EXPECT_STREQ(h->schemeName, "nothing");
  // With no Color attribute, the entry falls back to the default colour given to the load.
  EXPECT_EQ(h->color, 0x07);
  // UseHt='yes' counts as off, while 'true' above turns it on.
  EXPECT_EQ(h->useHt, 0);
  EXPECT_EQ(h->rowColor, 0);
  EXPECT_EQ(h->columnColor, 0);
  // The trailing entry: what the next Files would fill.
  ASSERT_NE(h->next, nullptr);
  EXPECT_EQ(h->next->pattern, nullptr);
  EXPECT_EQ(h->next->schemeName, nullptr);
  EXPECT_EQ(h->next->next, nullptr);
}

// ---- Scheme and rules ---------------------------------------------------------

TEST(Scheme, NameDescrAndSkippedRecords) {
  // The nameless scheme comes first and contains a rule. If its record were not reset or passed
  // over, the rule or the description would show up in "first".
  auto base = LoadBody(
      "<Scheme Descr='no name'><RegExp Start='/x/'/></Scheme>"
      "<Scheme Name='first' Descr='First one'></Scheme>"
      "<Scheme Name='second'></Scheme>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemeCount, 2);
  const Scheme* first = base->schemes;
  EXPECT_STREQ(first->name, "first");
  EXPECT_STREQ(first->description, "First one");
  const Scheme* second = first->next;
  EXPECT_STREQ(second->name, "second");
  EXPECT_EQ(second->description, nullptr);
  // No keywords: set 0 with two empty tables.
  EXPECT_EQ(second->keywordSetCount, 1);
  EXPECT_EQ(second->caseCounts[0], 0);
  EXPECT_EQ(second->nocaseCounts[0], 0);
  EXPECT_NE(second->caseTables[0], nullptr);
  EXPECT_NE(second->nocaseTables[0], nullptr);
  // Every read scheme's rule list ends with one empty rule.
  ASSERT_NE(second->rules, nullptr);
  EXPECT_EQ(second->rules->start, nullptr);
  EXPECT_EQ(second->rules->next, nullptr);
  EXPECT_EQ(second->next->name, nullptr);  // the trailing empty record
}

TEST(Rules, EveryKindWithItsAttributes) {
  // The scheme references are spelled "Inner", "inner" and "INNER", and Prior is given as "LOW"
  // and "low", so the test also covers matching without regard to case. The Unknown element adds
  // no rule, which leaves five.
  auto base = LoadBody(
      "<Scheme Name='inner'></Scheme>"
      "<Scheme Name='s'>"
      "  <RegExp Start='/a/' End='/b/' Prior='LOW' Color0='1' Color9='0x4F' Color3='300'/>"
      "  <RegExp Start='/c/' Prior='high'/>"
      "  <Block Start='/d/' End='/e/' Scheme='Inner' Color1='2' Prior='low'/>"
      "  <Include Scheme='inner'/>"
      "  <Switch Match='/f/' Scheme='INNER'/>"
      "  <Unknown Start='/x/'/>"
      "</Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* inner = base->schemes;
  const Scheme* s = inner->next;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ruleCount, 5);
  // The Switch is counted here and in ruleCount as well.
  EXPECT_EQ(s->switchCount, 1);
  EXPECT_EQ(base_test::RuleCountOf(s), 6);  // and the trailing empty rule

  const Rule* regexp = RuleAt(s, 0);
  EXPECT_EQ(regexp->kind, RegExpRule);
  EXPECT_NE(regexp->start, nullptr);
  EXPECT_NE(regexp->end, nullptr);
  EXPECT_EQ(regexp->lowPriority, 1);
  EXPECT_EQ(regexp->schemeName, nullptr);
  // Rule colours are single bytes, unlike the colour of a Files element: 300 is stored as 300 -
  // 256 = 44. 255 fills the places with no attribute.
  const uint8_t colors[kRuleColorCount] = {1, 255, 255, 44, 255, 255, 255, 255, 255, 0x4F};
  for (int i = 0; i < kRuleColorCount; ++i) EXPECT_EQ(regexp->colors[i], colors[i]) << i;

  const Rule* plain = RuleAt(s, 1);
  EXPECT_EQ(plain->kind, RegExpRule);
  EXPECT_EQ(plain->end, nullptr);
  EXPECT_EQ(plain->lowPriority, 0);
  for (int i = 0; i < kRuleColorCount; ++i) EXPECT_EQ(plain->colors[i], 255) << i;

  const Rule* block = RuleAt(s, 2);
  EXPECT_EQ(block->kind, BlockRule);
  EXPECT_NE(block->start, nullptr);
  EXPECT_NE(block->end, nullptr);
  EXPECT_EQ(block->lowPriority, 1);
  EXPECT_EQ(block->scheme, inner);
  // The name keeps the spelling of the document even though it was resolved to a scheme spelled
  // differently.
  EXPECT_STREQ(block->schemeName, "Inner");
  EXPECT_EQ(block->colors[1], 2);
  EXPECT_EQ(block->colors[0], 255);

  const Rule* include = RuleAt(s, 3);
  EXPECT_EQ(include->kind, IncludeRule);
  EXPECT_EQ(include->start, nullptr);
  // The include points at the other scheme's own list, not at a copy. "inner" has no rules, yet
  // the pointer is not null, because its list still holds the trailing empty rule.
  EXPECT_EQ(include->includedRules, inner->rules);

  const Rule* sw = RuleAt(s, 4);
  EXPECT_EQ(sw->kind, SwitchRule);
  // A Switch has no Start attribute; its Match pattern is kept in the same field as the start of
  // other rules.
  EXPECT_NE(sw->start, nullptr);
  EXPECT_EQ(sw->end, nullptr);
  EXPECT_EQ(sw->scheme, inner);

  const Rule* empty = RuleAt(s, 5);
  EXPECT_EQ(empty->start, nullptr);
  EXPECT_EQ(empty->next, nullptr);
}

TEST(Rules, MissingRequiredAttributesSkipTheElement) {
  // "t" is defined first, so each rejected element fails for its missing attribute and not for an
  // unknown scheme. The valid RegExp comes last to show that the rejected ones leave nothing
  // behind in the next rule.
  auto base = LoadBody(
      "<Scheme Name='t'></Scheme>"
      "<Scheme Name='s'>"
      "  <Include/>"
      "  <Switch Scheme='t'/><Switch Match='/x/'/>"
      "  <RegExp End='/x/'/>"
      "  <Block End='/e/' Scheme='t'/><Block Start='/s/' Scheme='t'/><Block Start='/s/' End='/e/'/>"
      "  <RegExp Start='/ok/'/>"
      "</Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes->next;
  EXPECT_EQ(s->ruleCount, 1);
  EXPECT_EQ(s->switchCount, 0);
  EXPECT_EQ(RuleAt(s, 0)->kind, RegExpRule);
  EXPECT_NE(RuleAt(s, 0)->start, nullptr);
}

TEST(Rules, UnknownSchemeNamesLeaveRulesThatNeverMatch) {
  auto base = LoadBody(
      "<Scheme Name='s'>"
      "  <Block Start='/a/' End='/b/' Scheme='nowhere'/>"
      "  <Switch Match='/c/' Scheme='nowhere'/>"
      "  <Include Scheme='nowhere'/>"
      "  <Block Start='/a/' End='/b/' Scheme='later'/>"
      "</Scheme>"
      "<Scheme Name='later'></Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes;
  // Rules with unresolved names stay in the list and in the count; only their pointers show that
  // nothing was found.
  EXPECT_EQ(s->ruleCount, 4);
  const Rule* block = RuleAt(s, 0);
  EXPECT_EQ(block->scheme, nullptr);
  EXPECT_EQ(block->start, nullptr);  // released: the rule never matches
  EXPECT_NE(block->end, nullptr);
  const Rule* sw = RuleAt(s, 1);
  EXPECT_EQ(sw->scheme, nullptr);
  EXPECT_EQ(sw->start, nullptr);
  EXPECT_EQ(RuleAt(s, 2)->includedRules, nullptr);
  // Blocks may name a scheme defined after them.
  EXPECT_EQ(RuleAt(s, 3)->scheme, s->next);
  EXPECT_NE(RuleAt(s, 3)->start, nullptr);
}

TEST(Rules, BrokenPatternsStillMakeTheirRules) {
  // Three broken patterns: an unclosed group, an End without slashes and an unclosed bracket. Each
  // is present as an attribute, so its element is kept and counted.
  auto base = LoadBody(
      "<Scheme Name='s'><RegExp Start='/(unclosed/' End='no slashes'/></Scheme>"
      "<Files Exts='[' Scheme='s'/>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemes->ruleCount, 1);
  EXPECT_EQ(base->fileTypeCount, 1);
  // The name looked up equals the text of the broken pattern, so a fallback to comparing plain
  // text would be caught here.
  EXPECT_EQ(FindFileType(base.get(), "[", 0), nullptr);
}

// Rules of equal pattern text and anchoring share one compiled pattern (a
// start searches at its column only, an end or switch pattern from there
// on); a rule that loses its start leaves the shared pattern to the others.
TEST(Rules, EqualPatternsAreCompiledOnce) {
  auto base = LoadBody(
      "<Scheme Name='s'>"
      "  <RegExp Start='/x+/' End='/;/'/>"
      "  <Block Start='/;/' End='/x+/' Scheme='t'/>"
      "  <Block Start='/x+/' End='/;/' Scheme='nowhere'/>"
      "</Scheme>"
      "<Scheme Name='t'><RegExp Start='/x+/'/><Switch Match='/;/' Scheme='s'/></Scheme>");
  ASSERT_NE(base, nullptr);
  const Scheme* s = base->schemes;
  const Scheme* t = s->next;
  const Rule* regexp = RuleAt(s, 0);
  const Rule* block = RuleAt(s, 1);
  // Both patterns must exist before pointers are compared, since two null pointers would also be
  // equal and the sharing checks would pass for nothing.
  ASSERT_NE(regexp->start, nullptr);
  ASSERT_NE(regexp->end, nullptr);
  EXPECT_EQ(RuleAt(t, 0)->start, regexp->start);  // both starts of /x+/
  EXPECT_EQ(RuleAt(t, 1)->start, regexp->end);    // both searches of /;/
  EXPECT_EQ(RuleAt(s, 2)->end, regexp->end);
  EXPECT_EQ(RuleAt(s, 2)->start, nullptr);        // its scheme is unknown
  EXPECT_NE(block->start, regexp->end);           // /;/ anchored and not
  EXPECT_NE(block->end, regexp->start);           // /x+/ not anchored and anchored
  // 1 means that the pattern matches at the given column only, 0 that it may search onwards. The
  // same text therefore needs two compiled patterns when it serves as both a start and an end.
  EXPECT_EQ(GetRegExpNoMove(block->start), 1);
  EXPECT_EQ(GetRegExpNoMove(block->end), 0);
  EXPECT_EQ(GetRegExpNoMove(regexp->start), 1);
  EXPECT_EQ(GetRegExpNoMove(regexp->end), 0);
}

}  // namespace
