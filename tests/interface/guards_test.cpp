// The null guards of both tables: every entry whose first argument is null
// answers its fixed value, calls nothing (no callback runs) and leaves the
// caller's records as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tintrel.h"

namespace {

int g_callbacks = 0;  // calls of the callbacks below; a guard must make none

const char* TINTREL_CALL CountingLines(int, int* length) {
  ++g_callbacks;
  if (length) *length = 0;
  return "";
}
int TINTREL_CALL CountingSwitch(Scheme*) {
  ++g_callbacks;
  return 1;
}

TintrelTable LibraryTable() {
  TintrelTable t{};
  t.size = sizeof t;
  EXPECT_EQ(GetTintrelProc(&t), 1);
  return t;
}

RegExpTable ExpressionTable() {
  RegExpTable t{};
  t.size = sizeof t;
  EXPECT_EQ(GetRegExpProc(&t), 1);
  return t;
}

struct GuardCase {
  const char* entry;                 // the entry's name
  std::function<intptr_t()> call;    // calls it with a null object argument
};

void ExpectAllAnswerZero(const std::vector<GuardCase>& cases) {
  for (const GuardCase& c : cases) {
    g_callbacks = 0;
    EXPECT_EQ(c.call(), 0) << c.entry;
    EXPECT_EQ(g_callbacks, 0) << c.entry << " ran a callback";
  }
}

// Records the guards may not write: filled with a pattern, compared after.
struct Records {
  SchemeInfo schemeInfo;
  FileTypeInfo fileTypeInfo;
  MatchResult match;
  Records() {
    std::memset(this, 0x5A, sizeof *this);
  }
  bool Untouched() const {
    Records fresh;
    return std::memcmp(this, &fresh, sizeof *this) == 0;
  }
};

TEST(NullGuards, LibraryTableEntries) {
  const TintrelTable t = LibraryTable();
  Records r;
  // Any non-null handle will do where the guard tests only the first
  // argument; it must never be followed.
  auto* scheme = reinterpret_cast<Scheme*>(&r);
  auto* fileType = reinterpret_cast<FileType*>(&r);
  auto ptr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
  ExpectAllAnswerZero({
      {"FreeColorBase", [&] { return intptr_t{t.FreeColorBase(nullptr)}; }},
      {"FindFileType", [&] { return ptr(t.FindFileType(nullptr, "a.c", 0)); }},
      {"GetFirstFileType", [&] { return ptr(t.GetFirstFileType(nullptr)); }},
      {"GetScheme", [&] { return ptr(t.GetScheme(nullptr, 0)); }},
      {"FindScheme", [&] { return ptr(t.FindScheme(nullptr, "c")); }},
      {"GetSchemeInfo", [&] { return intptr_t{t.GetSchemeInfo(nullptr, scheme, &r.schemeInfo)}; }},
      {"GetFileTypeInfo",
       [&] { return intptr_t{t.GetFileTypeInfo(nullptr, fileType, &r.fileTypeInfo)}; }},
      {"GetSchemeCount", [&] { return intptr_t{t.GetSchemeCount(nullptr)}; }},
      {"GetFileTypeCount", [&] { return intptr_t{t.GetFileTypeCount(nullptr)}; }},
      {"FreeParseContext", [&] { return intptr_t{t.FreeParseContext(nullptr)}; }},
      {"GetContextEvent", [&] { return ptr(t.GetContextEvent(nullptr)); }},
      {"ClearBlockTree", [&] { return intptr_t{t.ClearBlockTree(nullptr)}; }},
      {"SetLineSource",
       [&] { return intptr_t{t.SetLineSource(nullptr, CountingLines, CountingSwitch)}; }},
      {"StopParse", [&] { t.StopParse(nullptr); return intptr_t{0}; }},
      {"SetContextFileType",
       [&] { return intptr_t{t.SetContextFileType(nullptr, fileType, fileType, scheme)}; }},
      {"CreateRegionList", [&] { return ptr(t.CreateRegionList(nullptr, 10)); }},
      {"FinishRegions", [&] { return intptr_t{t.FinishRegions(nullptr)}; }},
      {"ParseRange", [&] { return intptr_t{t.ParseRange(nullptr, 0, 0, 10, 10)}; }},
      {"ParseLines", [&] { return intptr_t{t.ParseLines(nullptr, 0, 10)}; }},
  });
  EXPECT_TRUE(r.Untouched());
}

TEST(NullGuards, ExpressionTableEntries) {
  const RegExpTable t = ExpressionTable();
  Records r;
  const char text[] = "abc";
  ExpectAllAnswerZero({
      {"FreeRegExp", [&] { return intptr_t{t.FreeRegExp(nullptr)}; }},
      {"SetRegExpNoMove", [&] { return intptr_t{t.SetRegExpNoMove(nullptr, 1)}; }},
      {"SetRegExpBackReference",
       [&] { return intptr_t{t.SetRegExpBackReference(nullptr, text, &r.match)}; }},
      {"SetRegExpPattern", [&] { return intptr_t{t.SetRegExpPattern(nullptr, "/a/")}; }},
      {"MatchRegExp", [&] { return intptr_t{t.MatchRegExp(nullptr, text, &r.match)}; }},
      {"ParseRegExp",
       [&] { return intptr_t{t.ParseRegExp(nullptr, text, text, text + 3, &r.match, 0)}; }},
  });
  EXPECT_TRUE(r.Untouched());
}

// The guards sit in front of real operations: with a real object the same
// entries do their work (a failed guard would answer 0 here as well).
TEST(NullGuards, RealObjectsPassTheGuard) {
  const RegExpTable re = ExpressionTable();
  RegExp* e = re.NewRegExpFromPattern("/b+/");
  ASSERT_NE(e, nullptr);
  MatchResult m;
  std::memset(&m, 0x5A, sizeof m);
  EXPECT_NE(re.MatchRegExp(e, "abbc", &m), 0);
  EXPECT_EQ(m.starts[0], 1);
  EXPECT_EQ(m.ends[0], 3);
  EXPECT_EQ(re.FreeRegExp(e), 1);

  const TintrelTable lib = LibraryTable();
  ParseContext* context = lib.CreateParseContext();
  ASSERT_NE(context, nullptr);
  // A context without a region list has nothing to finish.
  EXPECT_EQ(lib.FinishRegions(context), 0);
  EXPECT_EQ(lib.ClearBlockTree(context), 1);
  lib.StopParse(context);
  EXPECT_EQ(lib.FreeParseContext(context), 1);
}

}  // namespace
