// The entries after the standard 22: the file types in order with their
// patterns as written (what --list shows), and the check's list of problems.
// Their guards answer 0 or null for a null first argument like the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tintrel.h"

namespace {

// Exercises the entries past the standard table, which GetTintrelProc copies only because the size
// word is set to the whole TintrelFullTable. One test passes nulls, one walks the file types of a
// base loaded from memory, and one runs the check on the same text written to disk. The text names
// an undefined scheme on purpose: loading accepts it, while the check reports it as a problem.
TintrelFullTable FullTable() {
  TintrelFullTable t{};
  t.table.size = sizeof t;
  EXPECT_EQ(GetTintrelProc(&t), 1);
  return t;
}

const char kDocument[] =
    "<Tintrel>\n"
    "<Scheme Name=\"C\" Descr=\"C\"></Scheme>\n"
    "<Files Exts=\"/\\.c$/\" Scheme=\"C\"/>\n"
    "<Files Exts=\"/\\.h$/i\" Scheme=\"NoSuch\"/>\n"
    "</Tintrel>\n";

TEST(TableExtras, NullArgumentsAnswerNothing) {
  const TintrelFullTable t = FullTable();
  FileTypeFacts facts;
  std::memset(&facts, 0x5A, sizeof facts);
  Diagnostic diagnostic;
  std::memset(&diagnostic, 0x5A, sizeof diagnostic);
  auto* fileType = reinterpret_cast<FileType*>(&facts);  // never followed
  EXPECT_EQ(t.extras.GetFileType(nullptr, 0), nullptr);
  EXPECT_EQ(t.extras.GetFileTypeFacts(nullptr, fileType, &facts), 0);
  EXPECT_EQ(t.extras.GetCheckCount(nullptr), 0);
  EXPECT_EQ(t.extras.GetCheckDiagnostic(nullptr, 0, &diagnostic), 0);
  EXPECT_EQ(t.extras.FreeCheck(nullptr), 0);
  FileTypeFacts fresh;
  std::memset(&fresh, 0x5A, sizeof fresh);
  // Both records were filled whole with 0x5A, padding included, so a byte compare shows a write to
  // any field.
  EXPECT_EQ(std::memcmp(&facts, &fresh, sizeof facts), 0);
  // A check of no path is one problem, not a crash.
  BaseCheck* check = t.extras.CheckColorBase(nullptr, 7);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(t.extras.GetCheckCount(check), 1);
  ASSERT_EQ(t.extras.GetCheckDiagnostic(check, 0, &diagnostic), 1);
  EXPECT_STREQ(diagnostic.message, "no syntax base named");
  EXPECT_EQ(t.extras.FreeCheck(check), 1);
}

TEST(TableExtras, FileTypesInOrderWithTheirPatterns) {
  const TintrelFullTable t = FullTable();
  ColorBase* base = t.table.LoadColorBaseFromMemory(kDocument, sizeof kDocument - 1, 7);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(t.table.GetFileTypeCount(base), 2);
  struct Want {
    const char* exts;
    const char* scheme;
  };
  // Same order as the Files elements in kDocument. The i after the second pattern is what lets X.H
  // match it below.
  const Want want[] = {{"/\\.c$/", "C"}, {"/\\.h$/i", "NoSuch"}};
  for (int i = 0; i < 2; ++i) {
    FileType* fileType = t.extras.GetFileType(base, i);
    ASSERT_NE(fileType, nullptr) << i;
    FileTypeFacts facts{};
    ASSERT_EQ(t.extras.GetFileTypeFacts(base, fileType, &facts), 1);
    EXPECT_STREQ(facts.exts, want[i].exts);
    // The name comes back as written, so NoSuch is expected although no such scheme exists.
    EXPECT_STREQ(facts.schemeName, want[i].scheme);
    // The same record FindFileType chooses by name.
    EXPECT_EQ(t.table.FindFileType(base, i == 0 ? "x.c" : "X.H", 0), fileType);
  }
  // With two file types the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(t.extras.GetFileType(base, 2), nullptr);
  EXPECT_EQ(t.extras.GetFileType(base, -1), nullptr);
  // The default entry holds no pattern.
  FileTypeFacts facts{};
  ASSERT_EQ(t.extras.GetFileTypeFacts(base, t.table.GetFirstFileType(base), &facts), 1);
  EXPECT_EQ(facts.exts, nullptr);
  EXPECT_EQ(t.extras.GetFileTypeFacts(base, nullptr, &facts), 0);
  EXPECT_EQ(t.table.FreeColorBase(base), 1);
}

TEST(TableExtras, CheckListsProblemsUntilFreed) {
  const TintrelFullTable t = FullTable();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tintrel-extras-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".hrc");
  {
    // The inner block closes the stream, so the text is flushed before the check opens the file;
    // binary mode keeps the newlines as they are.
    std::ofstream out(path, std::ios::binary);
    out << kDocument;
  }
  BaseCheck* check = t.extras.CheckColorBase(path.string().c_str(), 7);
  // Removed before the first assertion, so a failing ASSERT leaves no file behind. The diagnostics
  // are read after this and must not need the file.
  std::filesystem::remove(path);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(t.extras.GetCheckCount(check), 1);
  Diagnostic d{};
  ASSERT_EQ(t.extras.GetCheckDiagnostic(check, 0, &d), 1);
  EXPECT_EQ(std::string(d.file), path.string());
  EXPECT_EQ(d.line, 4);
  EXPECT_EQ(d.column, 1);
  EXPECT_STREQ(d.message, "<Files> names scheme NoSuch, which does not exist; its files get no colours");
  EXPECT_EQ(t.extras.GetCheckDiagnostic(check, 1, &d), 0);
  EXPECT_EQ(t.extras.GetCheckDiagnostic(check, -1, &d), 0);
  EXPECT_EQ(t.extras.GetCheckDiagnostic(check, 0, nullptr), 0);
  EXPECT_EQ(t.extras.FreeCheck(check), 1);
}

}  // namespace
