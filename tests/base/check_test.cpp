// The check of a syntax base: a table of small broken bases, each with every
// line the check must give for it (and no other), and what the check leaves
// alone: a clean base, and the base a plain load builds from a broken one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "tests/base/base_fixture.h"

using namespace tintrel;

namespace {

using base_test::TempDir;

// Writes the small documents of a case to a temporary directory, runs the check on the first of
// them and compares its diagnostics, as lines of text, with the expected ones. CheckLines does the
// writing, the check and the formatting, and it cuts the directory out so that the expected lines
// hold on any machine. The table drives one parameterised test. Two separate tests cover a
// document that cannot be read and a load of a broken base after its check.
struct CheckCase {
  // Also serves as the name of the test instance, so it has to be unique in the table and made of
  // letters and digits.
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // the first is the document
  std::vector<const char*> lines;                          // FILE:LINE:COL: message, paths below the directory
};

// GoogleTest finds this through the namespace of CheckCase. Without it, a failure would print the
// case as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// The check's lines for the document, with the directory taken out of paths.
std::vector<std::string> CheckLines(const TempDir& dir, const CheckCase& c) {
  std::string document;
  for (const auto& [name, content] : c.files) {
    // Write creates missing subdirectories, so a name such as parts/p.hrc needs no preparation.
    std::string path = dir.Write(name, content);
    // Write returns a path that is not empty, so the first file sets document and later ones leave
    // it alone.
    if (document.empty()) document = path;
  }
  // The check is handed over to the caller, and unique_ptr deletes it on both ways out.
  std::unique_ptr<BaseCheck> check(CheckColorBaseFile(document.c_str(), 0x07));
  EXPECT_NE(check, nullptr);
  std::vector<std::string> lines;
  // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded above
  // and the empty result is returned by hand.
  if (!check) return lines;
  // Joining an empty name to the directory leaves a separator at the end. With the prefix /tmp/d/,
  // the path /tmp/d/main.hrc becomes main.hrc, with no slash left in front.
  const std::string prefix = dir.PathOf("");
  auto strip = [&](std::string text) {
    // The search starts over after each removal until no prefix is left, because one line can hold
    // several paths: its own file and another that the message points to.
    for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
    return text;
  };
  for (const BaseDiagnostic& d : check->items) {
    // The prefix is stripped from the finished line, so paths inside the message are shortened
    // along with the file at the front.
    lines.push_back(strip(d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message));
  }
  return lines;
}

const CheckCase kCases[] = {
    {"MismatchedClosingTag",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"A\" Descr=\"a\">\n<Block Start=\"/x/\" End=\"/y/\" Scheme=\"A\">\n</Scheme>\n"
       "</Tintrel>\n"}},
     {"main.hrc:3:1: <Block> has no closing tag before </Scheme> at 4:1"}},
    {"MissingClosingTag",
     {{"main.hrc", "<!-- a base -->\n<Tintrel>\n  <Define Name=\"x\" Value=\"1\"/>\n"}},
     {"main.hrc:2:1: <Tintrel> has no closing tag"}},
    {"StrayClosingTag",
     {{"main.hrc", "<Tintrel>\n  </Word>\n</Tintrel>\n"}},
     {"main.hrc:2:3: stray closing tag </Word>: no such element is open"}},
    {"StrayCharacter",
     {{"main.hrc", "<Tintrel>\n<Define Name=\"x\" Value=\"1\"/>>\n<!-- c --> tail\n</Tintrel>\n"}},
     {"main.hrc:2:29: stray text \">\" outside any tag", "main.hrc:3:12: stray text \"tail\" outside any tag"}},
    {"UnterminatedCommentAndTag",
     {{"main.hrc", "<Tintrel></Tintrel>\n<!-- open\n"}, {"other.hrc", ""}},
     {"main.hrc:2:1: comment not closed by \"-->\""}},
    {"PatternThatDoesNotCompile",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"A\" Descr=\"a\">\n  <RegExp Start=\"/(ab/\" Color0=\"1\"/>\n"
       "  <Block Start=\"/x/\" End=\"/a]/\" Scheme=\"A\"/>\n</Scheme>\n<Files Exts=\"/*c/\" Scheme=\"A\"/>\n"
       "</Tintrel>\n"}},
     {"main.hrc:3:3: Start pattern /(ab/ does not compile: a bracket that is never closed (offset 1)",
      "main.hrc:4:3: End pattern /a]/ does not compile: a closing bracket that nothing opened (offset 2)",
      "main.hrc:6:1: Exts pattern /*c/ does not compile: a repeat with nothing before it (offset 1)"}},
    {"IncludeNotFound",
     {{"main.hrc", "<Tintrel>\n  <Include Name=\"parts/missing.hrc\"/>\n  <Include/>\n</Tintrel>\n"}},
     {"main.hrc:2:3: included file parts/missing.hrc cannot be read",
      "main.hrc:3:3: <Include> has no Name; the loader skips it"}},
    {"UnresolvedNames",
     {{"main.hrc",
       "<Tintrel>\n<Define Name=\"Red\" Value=\"4\"/>\n<Scheme Name=\"A\" Descr=\"a\">\n"
       "  <Block Start=\"/x/\" End=\"/y/\" Scheme=\"Nope\" Color0=\"red\"/>\n"
       "  <RegExp Start=\"/z/\" Color0=\"Grey\"/>\n  <Include Scheme=\"Nothing\"/>\n"
       "  <Switch Match=\"/#!/\" Scheme=\"Gone\"/>\n</Scheme>\n</Tintrel>\n"}},
     {"main.hrc:5:3: Color0=\"Grey\" is neither a Define nor a number; it counts as 0",
      "main.hrc:4:3: <Block> names scheme Nope, which does not exist; the rule never matches",
      "main.hrc:6:3: <Include> names scheme Nothing, which does not exist",
      "main.hrc:7:3: <Switch> names scheme Gone, which does not exist; the rule never matches"}},
    {"IncludeCycle",
     {{"main.hrc", "<Tintrel>\n<Include Name=\"a.hrc\"/>\n</Tintrel>\n"},
      {"a.hrc", "<Include Name=\"./b.hrc\"/>\n"},
      {"b.hrc", "<!-- back -->\n<Include Name=\"a.hrc\"/>\n"}},
     {"./b.hrc:2:1: include cycle: a.hrc is already being read; the Include is cut"}},
    {"SchemeCycle",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"A\" Descr=\"a\">\n  <Include Scheme=\"B\"/>\n</Scheme>\n"
       "<Scheme Name=\"B\" Descr=\"b\">\n  <Include Scheme=\"A\"/>\n  <Include Scheme=\"b\"/>\n"
       "  <Include Scheme=\"C\"/>\n</Scheme>\n<Scheme Name=\"C\" Descr=\"c\"></Scheme>\n</Tintrel>\n"}},
     {"main.hrc:3:3: scheme include cycle A -> B -> A is cut here: an Include sees only the schemes before its own",
      "main.hrc:7:3: scheme b includes itself; the cycle is cut",
      "main.hrc:8:3: <Include> names scheme C, which comes after B (main.hrc:10); an Include sees only the "
      "schemes before its own"}},
    {"FileTypeWithoutScheme",
     {{"main.hrc", "<Tintrel>\n<Files Exts=\"/\\.x$/\" Scheme=\"Nope\"/>\n<Files Scheme=\"A\"/>\n</Tintrel>\n"}},
     {"main.hrc:3:1: <Files> has no Exts; the loader skips it",
      "main.hrc:2:1: <Files> names scheme Nope, which does not exist; its files get no colours"}},
    {"RuleThatMatchesEmpty",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"A\" Descr=\"a\">\n  <RegExp Start=\"/a*/\" Color0=\"1\"/>\n"
       "  <Block Start=\"/\\b/\" End=\"/x/\" Scheme=\"A\"/>\n  <RegExp Start=\"/a+/\"/>\n</Scheme>\n"
       "<Files Exts=\"/x?/\" Scheme=\"A\"/>\n</Tintrel>\n"}},
     {"main.hrc:3:3: <RegExp> Start can match the empty string where it starts, so it never advances",
      "main.hrc:4:3: <Block> Start can match the empty string where it starts, so it never advances",
      "main.hrc:7:1: <Files> Exts /x?/ can match the empty string, so it takes every file name"}},
    {"SchemesNothingReaches",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"Used\"></Scheme>\n<Scheme Name=\"Top\">\n  <Block Start=\"/x/\" End=\"/y/\" "
       "Scheme=\"Used\"/>\n</Scheme>\n<Scheme Name=\"Helper\"></Scheme>\n<Scheme Name=\"top\" Descr=\"t\"></Scheme>\n"
       "<Files Exts=\"/\\.t$/\" Scheme=\"Top\"/>\n</Tintrel>\n"}},
     {"main.hrc:6:1: scheme Helper is not reached: no file type, Descr, Block, Switch or Include leads to it"}},
    {"FileTypeAnEarlierOneWins",
     {{"main.hrc",
       "<Tintrel>\n<Scheme Name=\"A\" Descr=\"a\"></Scheme>\n<Files Exts=\"/\\.(c|h)$/\" Scheme=\"A\"/>\n"
       "<Files Exts=\"/\\.h$/\" Scheme=\"A\"/>\n<Files Exts=\"/\\.[hc]pp$/\" Scheme=\"A\"/>\n"
       "<Files Exts=\"/^Makefile$/i\" Scheme=\"A\"/>\n<Files Exts=\"/make/i\" Scheme=\"A\"/>\n</Tintrel>\n"}},
     {"main.hrc:4:1: <Files> Exts /\\.h$/ never wins: the <Files> at main.hrc:3 (Exts /\\.(c|h)$/) comes first and "
      "takes the names it matches"}},
    {"ElementsTheLoaderSkips",
     {{"main.hrc",
       "<Tintrel>\n<Schema Name=\"A\"/>\n<Scheme Descr=\"x\"></Scheme>\n<Scheme Name=\"A\" Descr=\"a\">\n"
       "  <Regex Start=\"/a/\"/>\n  <KeyWords>\n    <Wort Name=\"if\"/>\n    <Word/>\n  </KeyWords>\n"
       "  <Block Start=\"/a/\" Scheme=\"A\"/>\n</Scheme>\n</Tintrel>\n"}},
     {"main.hrc:2:1: <Schema> is not an element of the root level; the loader skips it",
      "main.hrc:3:1: <Scheme> has no Name; the loader skips it",
      "main.hrc:5:3: <Regex> is not an element of a scheme; the loader skips it",
      "main.hrc:7:5: <Wort> is not a Word or Symb; the loader skips it",
      "main.hrc:8:5: <Word> has no Name; the loader skips it",
      "main.hrc:10:3: <Block> has no End; the loader skips it"}},
    {"NoRootElement",
     {{"main.hrc", "<Tintrelx></Tintrelx>\n"}},
     {"main.hrc:1:1: no <Tintrel> root element; the base is not loaded"}},
    {"EmptyDocument",
     {{"main.hrc", ""}},
     {"main.hrc:1:1: the file is empty"}},
    {"CleanBase",
     {{"main.hrc",
       "<?xml version=\"1.0\"?>\n<!-- fine -->\n<Tintrel>\n<Define Name=\"Word\" Value=\"0x0F\"/>\n"
       "<Include Name=\"parts/p.hrc\"/>\n<Files Exts=\"/\\.p$/\" Scheme=\"P\"/>\n</Tintrel>\n"},
      {"parts/p.hrc",
       "<Scheme Name=\"PString\"></Scheme>\n<Scheme Name=\"P\">\n  <Block Start=\"/\\x22/\" End=\"/\\x22/\" "
       "Scheme=\"PString\" Color0=\"Word\"/>\n  <KeyWords Color=\"Word\"><Word Name=\"if\"/></KeyWords>\n"
       "</Scheme>\n"}},
     {}},
};

// Carries nothing but the parameter; the test makes its own directory, so no case sees the files
// of another.
class BaseCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BaseCheckTable, GivesExactlyItsLines) {
  TempDir dir;
  const CheckCase& c = GetParam();
  // Turned into strings so that the comparison is by text; two const char pointers would be
  // compared by address.
  std::vector<std::string> want(c.lines.begin(), c.lines.end());
  // Compares number, order and text at once, so an extra line fails as surely as a missing one,
  // and the clean base must give none.
  EXPECT_EQ(CheckLines(dir, c), want);
}

// The function names each instance after its case. Without it, GoogleTest would number them, and
// inserting a case would shift the numbers of those behind it.
INSTANTIATE_TEST_SUITE_P(Cases, BaseCheckTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(BaseCheck, MissingDocumentIsOneLine) {
  TempDir dir;
  // PathOf just builds the path and creates nothing, so the document is missing when the check
  // opens it.
  std::string path = dir.PathOf("none.hrc");
  std::unique_ptr<BaseCheck> check(CheckColorBaseFile(path.c_str(), 0x07));
  // An unreadable document still yields a check object; the failure is reported as an item in it.
  ASSERT_NE(check, nullptr);
  // Has to stop the test on failure, since the next lines index the first item.
  ASSERT_EQ(check->items.size(), 1u);
  // The path comes back as it was passed in, directory included, because this test does not go
  // through CheckLines.
  EXPECT_EQ(check->items[0].file, path);
  EXPECT_EQ(check->items[0].message, "the file cannot be read");
}

// What the check reports does not change what a load builds: the same broken
// document loads as leniently as ever (the mismatched Block is still a rule,
// the unknown colour still 0, the missing include still skipped).
TEST(BaseCheck, LoadStaysAsLenient) {
  TempDir dir;
  std::string path = dir.Write("main.hrc",
                               "<Tintrel>\n<Include Name=\"gone.hrc\"/>\n<Scheme Name=\"A\">\n"
                               "<Block Start=\"/x/\" End=\"/y/\" Scheme=\"A\" Color0=\"Grey\">\n"
                               "<RegExp Start=\"/(/\"/>\n</Scheme>\n</Tintrel>\n");
  // The check runs before the load, so anything it left behind that changed loading would show in
  // the assertions below.
  std::unique_ptr<BaseCheck> check(CheckColorBaseFile(path.c_str(), 0x07));
  ASSERT_NE(check, nullptr);
  // Confirms that the document really is one the check complains about; otherwise the rest would
  // prove nothing about leniency.
  EXPECT_FALSE(check->items.empty());
  // A plain pointer, so it has to be released with FreeColorBase at the end.
  ColorBase* base = LoadColorBase(path.c_str(), 0x07);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(GetSchemeCount(base), 1);
  const Scheme* scheme = GetScheme(base, 0);
  // The Block without a closing tag and the RegExp written inside it count as two rules side by
  // side. The RegExp is kept although its pattern, a lone bracket, does not compile.
  ASSERT_EQ(scheme->ruleCount, 2);
  EXPECT_EQ(scheme->rules[0].kind, BlockRule);
  EXPECT_EQ(scheme->rules[0].colors[0], 0);
  EXPECT_EQ(scheme->rules[1].kind, RegExpRule);
  // A plain load collects no diagnostics, even for a document that has some.
  EXPECT_EQ(base->diagnostics, nullptr);
  FreeColorBase(base);
}

}  // namespace
