// queries_test.cpp: the operations behind library slots 1 to 11, with their
// null and boundary cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/base/base_fixture.h"

using namespace tintrel;

using base_test::BasePtr;
using base_test::LoadBody;

namespace {

// The first two patterns overlap on ".c", but only the first ignores case. It also names its
// scheme as "c" where the scheme is called "C", and the third names a scheme that does not exist.
const char kBody[] =
    "<Scheme Name='C' Descr='C language'><RegExp Start='/x/'/><RegExp Start='/y/'/></Scheme>"
    "<Scheme Name='text'></Scheme>"
    "<Files Exts='/\\.c$/i' Scheme='c' Color='0x1F' Row='0x0E' UseHt='True'/>"
    "<Files Exts='/\\.(c|h)$/' Scheme='text'/>"
    "<Files Exts='/\\.z$/' Scheme='gone'/>";

class Queries : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use base() without
  // a null check. Each test loads its own base, and base_ frees it with the fixture.
  void SetUp() override {
    base_ = LoadBody(kBody, 0x07);
    ASSERT_NE(base_, nullptr);
  }
  ColorBase* base() { return base_.get(); }
  BasePtr base_;
};

TEST_F(Queries, FindFileTypeListsMatchesInDocumentOrder) {
  // The head of the list is the default entry, which has no pattern from the document, so the
  // three file types start at its next.
  FileType* first = base()->fileTypes->next;
  FileType* second = first->next;
  FileType* third = second->next;
  EXPECT_EQ(FindFileType(base(), "main.c", 0), first);
  // The last argument counts matches, not list positions. "main.c" fits two patterns, so 0 and 1
  // find them and 2 finds nothing, while "x.h" below gets the second entry at index 0.
  EXPECT_EQ(FindFileType(base(), "main.c", 1), second);
  EXPECT_EQ(FindFileType(base(), "main.c", 2), nullptr);
  EXPECT_EQ(FindFileType(base(), "MAIN.C", 0), first);  // the pattern's own flag
  EXPECT_EQ(FindFileType(base(), "MAIN.C", 1), nullptr);
  EXPECT_EQ(FindFileType(base(), "x.h", 0), second);
  EXPECT_EQ(FindFileType(base(), "x.z", 0), third);  // found though its scheme is missing
  EXPECT_EQ(third->scheme, nullptr);
  EXPECT_EQ(FindFileType(base(), "x.txt", 0), nullptr);
  EXPECT_EQ(FindFileType(base(), "main.c", -1), nullptr);
  EXPECT_EQ(FindFileType(base(), "", 0), nullptr);
  EXPECT_EQ(FindFileType(base(), nullptr, 0), nullptr);
  EXPECT_EQ(FindFileType(nullptr, "main.c", 0), nullptr);
}

TEST_F(Queries, FirstFileTypeIsTheDefaultEntry) {
  FileType* first = GetFirstFileType(base());
  ASSERT_EQ(first, base()->fileTypes);
  FileTypeInfo info;
  // The filler makes each later check prove that the field was written, zeros included. Only the
  // colour is nonzero: it is the default passed to the load.
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(GetFileTypeInfo(first, &info), 1);
  EXPECT_EQ(info.color, 0x07);
  EXPECT_EQ(info.rowColor, 0);
  EXPECT_EQ(info.columnColor, 0);
  EXPECT_EQ(info.useHt, 0);
  EXPECT_EQ(info.scheme, nullptr);
  EXPECT_EQ(GetFirstFileType(nullptr), nullptr);
}

TEST_F(Queries, FileTypeInfoCopiesTheFiveWords) {
  FileTypeInfo info{};
  ASSERT_EQ(GetFileTypeInfo(FindFileType(base(), "a.c", 0), &info), 1);
  EXPECT_EQ(info.color, 0x1F);
  // Row='0x0E' reads back as 0x1E: the low digit is Row's own, and the high digit equals that of
  // the Color 0x1F. The column colour, which the element does not give, stays a plain 0.
  EXPECT_EQ(info.rowColor, 0x1E);
  EXPECT_EQ(info.columnColor, 0);
  EXPECT_EQ(info.useHt, 1);
  EXPECT_EQ(info.scheme, FindScheme(base(), "C"));
  EXPECT_EQ(GetFileTypeInfo(nullptr, &info), 0);
  EXPECT_EQ(GetFileTypeInfo(base()->fileTypes, nullptr), 0);
}

TEST_F(Queries, GetSchemeByIndex) {
  EXPECT_EQ(GetSchemeCount(base()), 2);
  EXPECT_STREQ(GetScheme(base(), 0)->name, "C");
  EXPECT_STREQ(GetScheme(base(), 1)->name, "text");
  // The index equal to the count is still valid and gives the empty record that ends the list. Its
  // info reads as empty strings and no rules, so a caller that walks by index can stop there. One
  // further, index 3, is null.
  Scheme* empty = GetScheme(base(), GetSchemeCount(base()));
  ASSERT_NE(empty, nullptr);
  SchemeInfo info;
  std::memset(&info, 'x', sizeof info);
  ASSERT_EQ(GetSchemeInfo(empty, &info), 1);
  EXPECT_STREQ(info.name, "");
  EXPECT_STREQ(info.description, "");
  EXPECT_EQ(info.ruleCount, 0);
  EXPECT_EQ(GetScheme(base(), 3), nullptr);
  EXPECT_EQ(GetScheme(base(), -1), nullptr);
  EXPECT_EQ(GetScheme(base(), 1 << 30), nullptr);
  EXPECT_EQ(GetScheme(nullptr, 0), nullptr);
}

TEST_F(Queries, FindSchemeIgnoresCase) {
  EXPECT_EQ(FindScheme(base(), "c"), base()->schemes);
  EXPECT_EQ(FindScheme(base(), "TEXT"), base()->schemes->next);
  // Case is ignored but length is not: a mere prefix of a name does not match.
  EXPECT_EQ(FindScheme(base(), "tex"), nullptr);
  EXPECT_EQ(FindScheme(base(), ""), nullptr);  // the trailing record never matches
  EXPECT_EQ(FindScheme(base(), nullptr), nullptr);
  EXPECT_EQ(FindScheme(nullptr, "c"), nullptr);
}

TEST_F(Queries, SchemeInfo) {
  SchemeInfo info;
  ASSERT_EQ(GetSchemeInfo(FindScheme(base(), "c"), &info), 1);
  EXPECT_STREQ(info.description, "C language");
  EXPECT_STREQ(info.name, "C");
  EXPECT_EQ(info.ruleCount, 2);
  ASSERT_EQ(GetSchemeInfo(FindScheme(base(), "text"), &info), 1);
  EXPECT_STREQ(info.description, "");  // no Descr
  EXPECT_EQ(info.ruleCount, 0);
  EXPECT_EQ(GetSchemeInfo(nullptr, &info), 0);
  EXPECT_EQ(GetSchemeInfo(base()->schemes, nullptr), 0);
}

TEST(SchemeInfo, LongTextsAreCutToTheFields) {
  // Each field holds 63 characters and a NUL, so 64 is the shortest text that has to be cut.
  std::string name(100, 'n'), description(64, 'd');
  auto base = LoadBody("<Scheme Name='" + name + "' Descr='" + description + "'></Scheme>");
  ASSERT_NE(base, nullptr);
  SchemeInfo info;
  // With the structure full of 'x', a missing NUL would make the string run on past 63 characters
  // and fail the comparison.
  std::memset(&info, 'x', sizeof info);
  ASSERT_EQ(GetSchemeInfo(base->schemes, &info), 1);
  EXPECT_EQ(std::string(info.name), name.substr(0, 63));
  EXPECT_EQ(std::string(info.description), description.substr(0, 63));
  EXPECT_EQ(info.ruleCount, 0);
}

TEST(Counts, NullAndEmptyBases) {
  EXPECT_EQ(GetSchemeCount(nullptr), 0);
  EXPECT_EQ(GetFileTypeCount(nullptr), 0);
  EXPECT_EQ(FreeColorBase(nullptr), 0);
  EXPECT_FALSE(IsColorBaseLoaded(nullptr));
  // Both file types name a scheme that is not there, and the document still loads. The count
  // leaves out the default entry.
  auto base = LoadBody("<Files Exts='/a/' Scheme='s'/><Files Exts='/b/' Scheme='s'/>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(GetFileTypeCount(base.get()), 2);
  EXPECT_EQ(GetSchemeCount(base.get()), 0);
}

TEST(Free, ReturnsOneAndReleasesSharedSetsOnce) {
  // Sets copied into including schemes belong to the included scheme; the
  // sanitizer build catches a double release here.
  ColorBase* base = LoadColorBaseFromMemory(
      "<Tintrel><Scheme Name='a'><KeyWords><Word Name='x'/></KeyWords></Scheme>"
      "<Scheme Name='b'><Include Scheme='a'/></Scheme>"
      "<Scheme Name='c'><Include Scheme='b'/><Include Scheme='a'/></Scheme></Tintrel>",
      -1, 7);
  ASSERT_EQ(base, nullptr);  // a negative length reads nothing
  std::string document =
      "<Tintrel><Scheme Name='a'><KeyWords><Word Name='x'/></KeyWords></Scheme>"
      "<Scheme Name='b'><Include Scheme='a'/></Scheme>"
      "<Scheme Name='c'><Include Scheme='b'/><Include Scheme='a'/></Scheme></Tintrel>";
  base = LoadColorBaseFromMemory(document.data(), static_cast<int>(document.size()), 7);
  ASSERT_NE(base, nullptr);
  // c gathers its own empty set, the two that b holds (its own and a's), and a's once more through
  // the second Include: 1 + 2 + 1 = 4. Repeats are kept, so a's table is reachable twice from c
  // and once from b, and freeing whatever a scheme lists would release it several times.
  EXPECT_EQ(FindScheme(base, "c")->keywordSetCount, 4);
  // The base is held by a raw pointer because BasePtr would discard this return value.
  EXPECT_EQ(FreeColorBase(base), 1);
}

}  // namespace
