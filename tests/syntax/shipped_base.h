// shipped_base.h: the built library loaded at run time, its two tables, and
// the shipped syntax base loaded through them; shared by the lint and the
// golden tests of the syntax base.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dynlib.h"
#include "tintrel.h"

namespace syntaxtest {

// One library and one base for a whole test program.
class ShippedBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string dir = platform::ExecutableDirectory();
    library_ = platform::OpenDynamicLibrary((dir + platform::LibraryFileName()).c_str(), &error_);
    if (!library_) return;
    auto tintrel = reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(library_, "GetTintrelProc"));
    auto regexp = reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(library_, "GetRegExpProc"));
    table_.size = sizeof table_;
    expressions_.size = sizeof expressions_;
    if (!tintrel || !regexp || !tintrel(&table_) || !regexp(&expressions_)) {
      error_ = "the library does not hand out its tables";
      return;
    }
    basePath_ = dir + "ColorSet.Hrc";
    base_ = table_.LoadColorBase(basePath_.c_str(), 0);
    if (!base_) error_ = "the base at " + basePath_ + " does not load";
  }
  static void TearDownTestSuite() {
    if (base_) table_.FreeColorBase(base_);
    base_ = nullptr;
    platform::CloseDynamicLibrary(library_);
    library_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(base_, nullptr) << error_; }

  // The name of the scheme the base chooses for a file name, "(no file
  // type)" when it chooses none.
  static std::string SchemeNameFor(const char* file) {
    FileType* type = table_.FindFileType(base_, file, 0);
    if (!type) return "(no file type)";
    FileTypeInfo info{};
    table_.GetFileTypeInfo(base_, type, &info);
    SchemeInfo scheme{};
    table_.GetSchemeInfo(base_, info.scheme, &scheme);
    return scheme.name;
  }

  static inline platform::DynamicLibrary* library_ = nullptr;
  static inline TintrelTable table_{};
  static inline RegExpTable expressions_{};
  static inline ColorBase* base_ = nullptr;
  static inline std::string basePath_;
  static inline std::string error_;
};

// The whole file, or false when it cannot be read.
inline bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  text->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace syntaxtest
