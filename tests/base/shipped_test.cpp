// shipped_test.cpp: the syntax base we ship loads from its file with all its
// parts, and every scheme name in it refers to a scheme.
#include <gtest/gtest.h>

#include <string>

#include "tests/base/base_fixture.h"

using namespace tintrel;

namespace {

TEST(ShippedBase, LoadsWithEveryReferenceResolved) {
  std::string path = std::string(TINTREL_SOURCE_DIR) + "/syntax/ColorSet.Hrc";
  base_test::BasePtr base = base_test::LoadFileWhole(path);
  ASSERT_NE(base, nullptr) << path;
  EXPECT_GT(GetSchemeCount(base.get()), 1);
  EXPECT_GT(GetFileTypeCount(base.get()), 1);
  for (const FileType* f = base->fileTypes->next; f && f->schemeName; f = f->next) {
    EXPECT_NE(f->scheme, nullptr) << "file type for scheme " << f->schemeName;
  }
  for (const Scheme* s = base->schemes; s && s->name; s = s->next) {
    for (const Rule* r = s->rules; r; r = r->next) {
      if (r->kind == BlockRule || r->kind == SwitchRule) {
        EXPECT_NE(r->scheme, nullptr) << s->name << " names " << r->schemeName;
      } else if (r->kind == IncludeRule) {
        EXPECT_NE(r->includedRules, nullptr) << s->name << " includes " << r->schemeName;
      }
    }
  }
  const FileType* c = FindFileType(base.get(), "main.c", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->scheme, nullptr);
}

}  // namespace
