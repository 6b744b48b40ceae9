// The compiler: the tree built for each construct, flags, counts, sets, the
// first-element hint, compile errors, the nesting bounds and the object's
// life cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/regexp/regexp_test_util.h"

using namespace tintrel;

namespace {

struct TreeCase {
  const char* pattern;
  const char* tree;  // DumpProgram of the body
};

const TreeCase kTrees[] = {
    {"//", "empty"},
    {"/abc/", "'a' 'b' 'c'"},
    {"/a/b/", "'a' '/' 'b'"},
    {"/a b/x", "'a' 'b'"},
    {"/a\\ b/x", "'a' '20' 'b'"},
    {"/a b/", "'a' '20' 'b'"},
    // Operators bind the one element before them, left to right.
    {"/a*/", "star{'a'}"},
    {"/a**/", "star{star{'a'}}"},
    {"/ab+/", "'a' plus{'b'}"},
    {"/a?/", "opt{'a'}"},
    {"/a*?b+?c?\?/", "lstar{'a'} lplus{'b'} lopt{'c'}"},
    {"/a+|b/", "alt{plus{'a'}} 'b'"},
    {"/ab|cd/", "'a' alt{'b'} 'c' 'd'"},
    {"/a|b|c/", "alt{'a'} alt{'b'} 'c'"},
    {"/a?#3/", "behind3{'a'}"},
    {"/a?~0/", "notbehind0{'a'}"},
    {"/a?=/", "ahead{'a'}"},
    {"/a?!/", "notahead{'a'}"},
    {"/a?#/", "opt{'a'} '#'"},
    {"/a?~/", "opt{'a'} '~'"},
    // Counts.
    {"/a{3}/", "range3,3{'a'}"},
    {"/a{2,}/", "from2{'a'}"},
    {"/a{,4}/", "range0,4{'a'}"},
    {"/a{1,4}/", "range1,4{'a'}"},
    {"/a{3}?/", "lrange3,3{'a'}"},
    {"/a{2,}?/", "lfrom2{'a'}"},
    {"/a{1,4}?/", "lrange1,4{'a'}"},
    {"/a{3,1}/", "range3,1{'a'}"},
    {"/a{010}/", "range8,8{'a'}"},
    {"/a{0x10}/", "range16,16{'a'}"},
    {"/a{10h,#f}/", "range16,15{'a'}"},
    {"/a{101b}/", "range5,5{'a'}"},
    {"/a{2.9}/", "range2,2{'a'}"},
    {"/a{1e1}/", "range10,10{'a'}"},
    {"/a{x}/", "range0,0{'a'}"},
    {"/a{}/", "range0,0{'a'}"},
    {"/a{,}/", "from0{'a'}"},
    {"/a{1,2,3}/", "range0,3{'a'}"},  // the last comma splits: "1,2" is no number
    {"/a{127}/", "range127,127{'a'}"},
    {"/a{128}/", "range-128,-128{'a'}"},  // kept as a signed 8-bit value
    {"/a{300}/", "range44,44{'a'}"},
    {"/a{1e300}/", "range0,0{'a'}"},
    {"/a{00000000000000000000000000000000000000000000000000000000000000000003}/",
     "range0,0{'a'}"},  // overlong count text
    {"/a{ 1 , 2 }/x", "range1,2{'a'}"},
    // Sets.
    {"/[a-z]/", "[61-7A]"},
    {"/[z-a]/", "[61]"},
    {"/[-a]/", "[61]"},
    {"/[a-]/", "[]"},
    {"/[ab-]/", "[61]"},
    {"/[\\-a]/", "[2D,61]"},
    {"/[a-cx]/", "[61-63,78]"},
    {"/[]/", "[]"},
    {"/[^]/", "[^]"},
    {"/[^a]/", "[^61]"},
    {"/[\\d]/", "[30-39]"},
    {"/[\\D]/", "[00-2F,3A-FF]"},
    {"/[\\w]/", "[30-39,41-5A,5F,61-7A,80-AF,E0-F1]"},
    {"/[\\W]/", "[00-2F,3A-40,5B-5E,60,7B-7F,B0-DF,F2-FF]"},
    {"/[\\s]/", "[20]"},
    {"/[ \\S]/", "[00-1F,21-FF]"},
    {"/[\\S ]/", "[00-FF]"},
    {"/[\\b\\B\\c\\u\\l\\m\\M\\1\\y1]/", "[]"},
    {"/[\\t\\x41]/", "[09,41]"},
    {"/[[^.*(|]/", "[28,2A,2E,5B,5E,7C]"},
    {"/[a b]/x", "[61-62]"},
    {"/[A-Z]/i", "[41-5A]"},  // sets are never folded
    // Groups, numbered by their opening parentheses.
    {"/(a)(b(c))/", "(1 'a') (2 'b' (3 'c'))"},
    {"/()/", "(1 empty)"},
    {"/(ab)*c/", "star{(1 'a' 'b')} 'c'"},
    {"/((a)|(ab))c/", "(1 alt{(2 'a')} (3 'a' 'b')) 'c'"},
    // Escapes.
    {"/\\d\\D\\w\\W\\s\\S\\u\\l\\b\\B\\c\\m\\M/",
     "\\d \\D \\w \\W \\s \\S \\u \\l \\b \\B \\c \\m \\M"},
    {"/.^$/", ". ^ $"},
    {"/\\t\\n\\r/", "'09' '0A' '0D'"},
    {"/\\x41\\x4a\\xff/", "'A' 'J' 'FF'"},
    {"/\\y1\\y\\1\\0/", "\\y1 'y' \\1 \\0"},
    {"/\\q\\//", "'q' '/'"},
    {"/a\\/", "'a' '/'"},  // the escape at the end takes the closing slash
    {"/\\xZZ/", "'S'"},   // unchecked digits keep the low 8 bits
    {"/\\x/", "'C0'"},
};

TEST(CompileTree, EveryConstruct) {
  for (const TreeCase& c : kTrees) {
    SCOPED_TRACE(c.pattern);
    RegExpPtr re = Compiled(c.pattern);
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(re->invalid, 0);
    bool consistent = false;
    EXPECT_EQ(DumpProgram(re.get(), &consistent), c.tree);
    EXPECT_TRUE(consistent);
  }
}

TEST(CompileFlags, LettersAfterTheClosingSlash) {
  RegExpPtr re = Compiled("/a/ix");
  EXPECT_EQ(re->ignoreCase, 1);
  EXPECT_EQ(re->extended, 1);
  re = Compiled("/a/b/");
  EXPECT_EQ(re->invalid, 0);
  EXPECT_EQ(re->ignoreCase, 0);
  EXPECT_EQ(re->extended, 0);
  re = Compiled("/a/qiq");
  EXPECT_EQ(re->ignoreCase, 1);
  // Recompiling clears the flags of the previous pattern.
  ASSERT_EQ(SetRegExpPattern(re.get(), "/a/"), 1);
  EXPECT_EQ(re->ignoreCase, 0);
}

const char* const kCompileErrors[] = {
    "",         "abc",     "/",        "/abc",     "a/b/",   "/*a/",    "/a(+b)/", "/(|a)/",
    "/?=a/",    "/+/",     "/|/",      "/{2}/",    "/a)/",   "/(a/",    "/a]/",    "/a}/",
    "/a}?/",    "/a{1/",   "/[a/",     "/[^a/",    "/a{(}/", "/a{)}/",  "/a{[}/",  "/a{[^}/",
    "/a{{}}/",  "/a{]}/",  "/((a)/",   "/(a))/",   "/a{1}*{/", "/(*)/",  "/a(?!)/",
};

TEST(CompileErrors, PatternStaysInvalid) {
  for (const char* pattern : kCompileErrors) {
    SCOPED_TRACE(pattern);
    RegExpPtr re = Compiled(pattern);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->invalid, 1);
    EXPECT_EQ(SetRegExpPattern(re.get(), pattern), 0);
    MatchResult m;
    m.count = 77;
    m.starts[0] = 5;
    EXPECT_EQ(MatchRegExp(re.get(), "a", &m), 0);
    const char* text = "a";
    EXPECT_EQ(ParseRegExp(re.get(), text, text, text + 1, &m, 0), 0);
    EXPECT_EQ(m.count, 77) << "result touched";
    EXPECT_EQ(m.starts[0], 5);
  }
  // "/a\/" is not an error: the body is "a\" and the escape takes the slash.
  EXPECT_EQ(Compiled("/a\\/")->invalid, 0);
}

TEST(CompileErrors, NotErrors) {
  for (const char* pattern : {"//", "/[]/", "/[^]/", "/()/", "/\\q/", "/a/zz", "/a{x,y}/",
                              "/[\\d-z]/", "/[a-\\d]/", "/a{999999999999}/"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(Compiled(pattern)->invalid, 0);
  }
}

TEST(CompileHint, FirstElement) {
  const struct {
    const char* pattern;
    int hint;
  } cases[] = {
      {"/abc/", 'a'},       {"/^a/", ReLineStart}, {"/(\\bx)/", ReWordStart}, {"/a+b/", 'a'},
      {"/(a)+?b/", 'a'},    {"/((x))/", 'x'},      {"/a*b/", 0},              {"/a?b/", 0},
      {"/a|b/", 0},         {"/.x/", 0},           {"/$a/", 0},               {"/\\da/", 0},
      {"/[a]/", 0},         {"/a{1}/", 0},         {"/(a)?=/", 0},            {"//", 0},
      {"/\\x00/", 0},  // a NUL hint means "no hint"
      {"/\\ma/", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Compiled(c.pattern)->firstHint, c.hint);
  }
}

TEST(CompileGroups, NumberingAndTheSixteenEntryLimit) {
  RegExpPtr re = Compiled("/(a)(b(c))/");
  EXPECT_EQ(re->subMatchCount, 4);
  EXPECT_EQ(Compiled("//")->subMatchCount, 1);

  // Seventeen groups: numbers 1-15, then 16 for the rest, which record nothing.
  std::string pattern = "/";
  for (int i = 0; i < 17; ++i) pattern += "(x)";
  pattern += "/";
  re = Compiled(pattern.c_str());
  ASSERT_EQ(re->invalid, 0);
  EXPECT_EQ(re->subMatchCount, 16);
  struct {
    MatchResult m;
    short canary[8];
  } guarded;
  for (short& c : guarded.canary) c = 0x5A5A;
  ASSERT_EQ(MatchRegExp(re.get(), "xxxxxxxxxxxxxxxxx", &guarded.m), 1);
  EXPECT_EQ(guarded.m.count, 16);
  EXPECT_EQ(guarded.m.starts[15], 14);
  EXPECT_EQ(guarded.m.ends[15], 15);
  EXPECT_EQ(guarded.m.ends[0], 17);
  for (short c : guarded.canary) EXPECT_EQ(c, 0x5A5A);
}

TEST(CompileBounds, DeepNestingFailsCleanly) {
  auto nested = [](int depth) {
    std::string pattern = "/";
    pattern.append(static_cast<size_t>(depth), '(');
    pattern += 'a';
    pattern.append(static_cast<size_t>(depth), ')');
    pattern += '/';
    return pattern;
  };
  // A group adds one level above its contents, the character is one level.
  EXPECT_EQ(Compiled(nested(kRegExpMaxNesting - 1).c_str())->invalid, 0);
  EXPECT_EQ(Compiled(nested(kRegExpMaxNesting).c_str())->invalid, 1);
  EXPECT_EQ(Compiled(nested(100000).c_str())->invalid, 1);
  EXPECT_EQ(Compiled(("/a" + std::string(kRegExpMaxNesting - 1, '?') + "/").c_str())->invalid, 0);
  EXPECT_EQ(Compiled(("/a" + std::string(100000, '?') + "/").c_str())->invalid, 1);
  EXPECT_EQ(Compiled(("/a" + std::string(100000, '|') + "/").c_str())->invalid, 1);

  // Many repeats in a row multiply with the nesting.
  std::string many = "/";
  for (int i = 0; i < 2000; ++i) many += "a*";
  EXPECT_EQ(Compiled((many + "/").c_str())->invalid, 1);
  std::string some = "/";
  for (int i = 0; i < 100; ++i) some += "(a)?";
  RegExpPtr re = Compiled((some + "b/").c_str());
  ASSERT_EQ(re->invalid, 0);
  EXPECT_EQ(MatchRegExp(re.get(), "aaab", nullptr), 1);

  // A long flat pattern has no limit.
  std::string flat = "/" + std::string(100000, 'a') + "/";
  re = Compiled(flat.c_str());
  ASSERT_EQ(re->invalid, 0);
  std::string text(100000, 'a');
  EXPECT_EQ(MatchRegExp(re.get(), text.c_str(), nullptr), 1);
}

TEST(CompileLifeCycle, NewRecompileFree) {
  RegExpPtr re(NewRegExp());
  ASSERT_NE(re, nullptr);
  EXPECT_EQ(re->program, nullptr);
  EXPECT_EQ(re->noMove, 0);
  EXPECT_EQ(re->invalid, 1);
  EXPECT_EQ(re->firstHint, 0);
  EXPECT_EQ(re->subMatchCount, 0);
  EXPECT_EQ(MatchRegExp(re.get(), "", nullptr), 0);

  RegExpPtr none(NewRegExpFromPattern(nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->program, nullptr);
  EXPECT_EQ(none->invalid, 1);

  // Recompiling keeps no-move and the back-reference; a failed compile
  // leaves the object invalid until a good one.
  MatchResult ref{};
  SetRegExpNoMove(re.get(), 1);
  SetRegExpBackReference(re.get(), "x", &ref);
  ASSERT_EQ(SetRegExpPattern(re.get(), "/b/"), 1);
  EXPECT_EQ(re->noMove, 1);
  EXPECT_EQ(re->backRefResult, &ref);
  EXPECT_EQ(MatchRegExp(re.get(), "ab", nullptr), 0);  // no-move: only offset 0
  EXPECT_EQ(SetRegExpPattern(re.get(), "/(b/"), 0);
  EXPECT_EQ(re->invalid, 1);
  EXPECT_EQ(re->noMove, 1);
  EXPECT_EQ(SetRegExpPattern(re.get(), nullptr), 0);
  EXPECT_EQ(re->invalid, 1);
  EXPECT_EQ(SetRegExpPattern(re.get(), "/a/"), 1);
  EXPECT_EQ(MatchRegExp(re.get(), "ab", nullptr), 1);

  EXPECT_EQ(FreeRegExp(nullptr), 0);
  EXPECT_EQ(FreeRegExp(re.release()), 1);
}

// A pattern made to compile on its first use holds only its text until a
// search or a query needs the program; then it answers as one compiled at
// once, whichever use comes first.
TEST(CompileOnFirstUse, AnswersAsACompiledPattern) {
  const char* patterns[] = {"/\\b(if|else)\\b/", "/(\\w+)\\s*=/i", "/\\/\\*/", "/^\\s*#\\s*(\\w+)/", "/a{2,}?b$/"};
  const char* texts[] = {"if x", "  key = 1", "a /* b", "# define X", "xaaab", "ELSE", ""};
  for (const char* pattern : patterns) {
    RegExpPtr eager = Compiled(pattern);
    ASSERT_EQ(eager->invalid, 0) << pattern;
    for (int firstUse = 0; firstUse < 3; ++firstUse) {
      RegExpPtr lazy(NewRegExpOnFirstUse(pattern));
      ASSERT_NE(lazy, nullptr);
      EXPECT_EQ(lazy->program, nullptr) << pattern;  // nothing compiled yet
      unsigned char set[32];
      if (firstUse == 0) {
        ASSERT_NE(GetRegExpFacts(lazy.get()), nullptr) << pattern;
      } else if (firstUse == 1) {
        GetRegExpStartSet(lazy.get(), set);
      }
      for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        MatchResult a{}, b{};
        const int found = FindRegExp(lazy.get(), text, text, end, &a);
        EXPECT_EQ(found, FindRegExp(eager.get(), text, text, end, &b)) << pattern << " in " << text;
        if (found) {
          EXPECT_EQ(Entries(a), Entries(b)) << pattern << " in " << text;
        }
      }
      EXPECT_EQ(lazy->pendingPattern, nullptr);
      EXPECT_EQ(lazy->subMatchCount, eager->subMatchCount);
      const RegExpFacts& x = lazy->facts;
      const RegExpFacts& y = eager->facts;
      EXPECT_EQ(x.startSetKnown, y.startSetKnown) << pattern;
      EXPECT_EQ(std::memcmp(x.startSet.bits, y.startSet.bits, sizeof x.startSet.bits), 0) << pattern;
      EXPECT_EQ(x.lead, y.lead) << pattern;
      EXPECT_EQ(x.quietFailures, y.quietFailures) << pattern;
      EXPECT_EQ(x.endsAtLineEnd, y.endsAtLineEnd) << pattern;
      EXPECT_EQ(x.requiredCount, y.requiredCount) << pattern;
      EXPECT_EQ(x.secondRequiredCount, y.secondRequiredCount) << pattern;
    }
  }
}

TEST(CompileOnFirstUse, BadTextsAndReplacedTexts) {
  // A text that does not compile is tried once and stays invalid.
  RegExpPtr bad(NewRegExpOnFirstUse("/(a/"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(MatchRegExp(bad.get(), "a", nullptr), 0);
  EXPECT_EQ(bad->invalid, 1);
  EXPECT_EQ(bad->pendingPattern, nullptr);
  EXPECT_EQ(GetRegExpFacts(bad.get()), nullptr);
  EXPECT_EQ(NewRegExpOnFirstUse(nullptr), nullptr);

  // A new pattern replaces a text not yet compiled; no-move set before the
  // first use holds after it.
  RegExpPtr re(NewRegExpOnFirstUse("/x/"));
  ASSERT_NE(re, nullptr);
  SetRegExpNoMove(re.get(), 1);
  ASSERT_EQ(SetRegExpPattern(re.get(), "/b/"), 1);
  EXPECT_EQ(re->pendingPattern, nullptr);
  EXPECT_EQ(MatchRegExp(re.get(), "x", nullptr), 0);
  EXPECT_EQ(MatchRegExp(re.get(), "ab", nullptr), 0);  // no-move: only offset 0
  EXPECT_EQ(MatchRegExp(re.get(), "b", nullptr), 1);

  // Freed before its first use: the text goes with it (the leak checker of
  // the sanitizer build watches this).
  EXPECT_EQ(FreeRegExp(NewRegExpOnFirstUse("/never used/")), 1);
}

TEST(CharacterTables, CodePage866Layout) {
  auto members = [](const unsigned char* table) { return DumpSet(table); };
  EXPECT_EQ(members(UpperSet), "41-5A,80-9F,F0");
  EXPECT_EQ(members(LowerSet), "61-7A,A0-AF,E0-EF,F1");
  EXPECT_EQ(members(WordSet), "30-39,41-5A,5F,61-7A,80-AF,E0-F1");
  EXPECT_EQ(members(DigitSet), "30-39");
  // Folding adds 0x20 to the members of UpperSet, modulo 256, and nothing else.
  for (int c = 0; c < 256; ++c) {
    const bool upper = InCharTable(UpperSet, static_cast<unsigned char>(c));
    EXPECT_EQ(ReFoldTable[c], upper ? (c + 0x20) & 0xFF : c) << c;
  }
  EXPECT_EQ(ReFoldTable[0x9F], 0xBF);
  EXPECT_EQ(ReFoldTable[0xF0], 0x10);
  EXPECT_EQ(ReFoldTable[0xF1], 0xF1);
}

}  // namespace
