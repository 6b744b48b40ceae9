// includes_test.cpp: loading from files, and root-level Include elements
// (nested, cyclic, missing, empty, wrapped in a root element, from memory).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/base/base_fixture.h"

using namespace tintrel;

using base_test::BasePtr;
using base_test::Load;
using base_test::TempDir;

namespace {

BasePtr LoadFile(const std::string& path, int defaultColor = 7) {
  return base_test::LoadFileWhole(path, defaultColor);
}

// Scheme names in list order, joined by spaces.
std::string SchemeNames(const ColorBase* base) {
  std::string names;
  // The list ends in a record without a name, so the walk stops at a null name as well as at a
  // null pointer.
  for (const Scheme* s = base->schemes; s && s->name; s = s->next) {
    if (!names.empty()) names += " ";
    names += s->name;
  }
  return names;
}

TEST(LoadFile, MissingEmptyAndRootlessFilesAreNotLoaded) {
  TempDir dir;
  EXPECT_EQ(LoadFile(dir.PathOf("missing.hrc")), nullptr);
  EXPECT_EQ(LoadFile(dir.Write("empty.hrc", "")), nullptr);
  EXPECT_EQ(LoadFile(dir.Write("other.hrc", "<Other/>")), nullptr);
  EXPECT_EQ(LoadColorBase(nullptr, 7), nullptr);
  EXPECT_EQ(LoadFile(dir.PathOf("")), nullptr);  // the directory itself
  // The worker keeps the base and reports through the loaded flag.
  ColorBase* base = NewColorBase();
  ASSERT_NE(base, nullptr);
  // A failed read returns false but does not free the base. The caller still owns it and must
  // release it, which the raw pointer and the FreeColorBase at the end of the test do. In between,
  // the queries must accept a base that holds nothing: GetScheme at index 0 gives null here, while
  // a loaded base answers the index equal to its count with an empty record.
  EXPECT_FALSE(ReadColorBaseFile(base, dir.PathOf("missing.hrc").c_str(), 7));
  EXPECT_FALSE(IsColorBaseLoaded(base));
  EXPECT_EQ(GetSchemeCount(base), 0);
  EXPECT_EQ(GetScheme(base, 0), nullptr);
  EXPECT_EQ(GetFirstFileType(base), nullptr);
  EXPECT_EQ(FindFileType(base, "a.c", 0), nullptr);
  EXPECT_EQ(FreeColorBase(base), 1);
}

TEST(LoadFile, ReadsTheDocumentAndItsIncludes) {
  TempDir dir;
  // The part has no root element around its three elements. Its file type names the scheme main,
  // which the outer document defines only after the Include, so file types must find their schemes
  // wherever these stand in the document.
  dir.Write("part.hrc",
            "<Define Name='shade' Value='0x30'/>"
            "<Scheme Name='fromPart'></Scheme>"
            "<Files Exts='/\\.p$/' Scheme='main' Color='shade'/>");
  std::string main = dir.Write("main.hrc",
                               "<Tintrel><Scheme Name='before'></Scheme>"
                               "<Include Name='part.hrc'/>"
                               "<Scheme Name='main'><Include Scheme='fromPart'/></Scheme>"
                               "<Files Exts='/x/' Scheme='main' Color='shade'/></Tintrel>");
  auto base = LoadFile(main, 0x1F);
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(IsColorBaseLoaded(base.get()));
  EXPECT_EQ(base->basePath, nullptr);  // borrowed for the call only
  EXPECT_EQ(base->defaultColor, 0x1F);
  // The included elements join at the place of the Include.
  EXPECT_EQ(SchemeNames(base.get()), "before fromPart main");
  EXPECT_EQ(base->fileTypeCount, 2);
  // The list starts with the default entry, which the count of 2 leaves out; the first file type
  // from a document is therefore the second record.
  const FileType* first = base->fileTypes->next;
  EXPECT_EQ(first->color, 0x30);
  EXPECT_EQ(first->scheme, FindScheme(base.get(), "main"));
  EXPECT_EQ(first->next->color, 0x30);  // defines of included files stay visible
  // The scheme fromPart has no rules, yet an Include that finds it holds a non-null list. Null
  // would mean that the name was not found among the earlier schemes.
  EXPECT_NE(base_test::RuleAt(FindScheme(base.get(), "main"), 0)->includedRules, nullptr);
}

// Both candidates for two.hrc exist, and the scheme names tell them apart: resolving against the
// including file would give "one wrong last".
TEST(LoadFile, NestedIncludesResolveAgainstTheMainDocument) {
  TempDir dir;
  // sub/one.hrc names "two.hrc": found next to the main document, not in sub/.
  dir.Write("sub/one.hrc", "<Scheme Name='one'></Scheme><Include Name='two.hrc'/>");
  dir.Write("sub/two.hrc", "<Scheme Name='wrong'></Scheme>");
  dir.Write("two.hrc", "<Scheme Name='two'></Scheme>");
  std::string main = dir.Write("main.hrc",
                               "<Tintrel><Include Name='sub/one.hrc'/>"
                               "<Scheme Name='last'></Scheme></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "one two last");
}

TEST(LoadFile, IncludeCyclesEnd) {
  TempDir dir;
  dir.Write("a.hrc", "<Scheme Name='a'></Scheme><Include Name='b.hrc'/><Include Name='a.hrc'/>");
  dir.Write("b.hrc", "<Scheme Name='b'></Scheme><Include Name='a.hrc'/><Include Name='main.hrc'/>");
  std::string main = dir.Write("main.hrc",
                               "<Tintrel><Include Name='a.hrc'/><Include Name='main.hrc'/>"
                               "<Scheme Name='m'></Scheme></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "a b m");
}

TEST(LoadFile, IncludeCyclesEndHoweverThePathIsSpelt) {
  // Each spelling of part.hrc is the file being read; read as different
  // files they would load ten to the sixteenth copies.
  TempDir dir;
  // The directory must exist, because a native path such as sub/../part.hrc cannot be opened
  // without it. The Include would then be dropped as missing and the test would pass without
  // trying the cycle check.
  std::filesystem::create_directory(dir.PathOf("sub"));
  std::string part;
  const char* spellings[] = {"part.hrc", "./part.hrc", "././part.hrc", ".//part.hrc",
                             "sub/../part.hrc", "sub\\..\\part.hrc", "./sub/./../part.hrc"};
  // The seven Includes stand before the scheme, so a spelling taken for another file would start a
  // further read and put more than one p in the list.
  for (const char* spelling : spellings) part += base_test::Cat("<Include Name='", spelling, "'/>");
  dir.Write("part.hrc", part + "<Scheme Name='p'></Scheme>");
  std::string main = dir.Write("main.hrc", "<Tintrel><Include Name='part.hrc'/>"
                                           "<Include Name='./main.hrc'/></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "p");
}

// Both kinds of slash become "/", and empty and "." parts vanish. A ".." removes the part before
// it: a/../../p.hrc loses "a" to the first one and keeps the second, since nothing is left to
// remove. Directly after the root there is no parent, so /../p.hrc becomes /p.hrc.
TEST(IncludePathKey, SpellingsOfOnePath) {
  const struct {
    const char* path;
    const char* key;
  } cases[] = {
      {"part.hrc", "part.hrc"},         {"./part.hrc", "part.hrc"},
      {"a//b/./c.hrc", "a/b/c.hrc"},    {"a\\b\\..\\c.hrc", "a/c.hrc"},
      {"/base/./x/../p.hrc", "/base/p.hrc"}, {"/../p.hrc", "/p.hrc"},
      {"../p.hrc", "../p.hrc"},         {"a/../../p.hrc", "../p.hrc"},
      {"C:\\syntax\\.\\p.hrc", "C:/syntax/p.hrc"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludePathKey(c.path), c.key) << c.path;
}

// Including the same file twice in a row is no cycle, as the first reading has ended when the
// second begins. The chain from f0 to f12 is 13 levels deep, below the nesting limit of sixteen,
// so only the limit on reads can stop this load.
TEST(LoadFile, IncludesPerLoadAreBounded) {
  // Two includes of the next file per level, twelve levels deep, differ in
  // spelling only by their depth: 2^13 - 2 reads without a bound. Past 4096
  // reads in one load nothing more is read.
  TempDir dir;
  constexpr int kLevels = 12;
  for (int i = 0; i < kLevels; ++i) {
    dir.Write(base_test::Cat("f", i, ".hrc"),
              base_test::Cat("<Scheme Name='s", i, "'></Scheme><Include Name='f", i + 1,
                             ".hrc'/><Include Name='f", i + 1, ".hrc'/>"));
  }
  dir.Write(base_test::Cat("f", kLevels, ".hrc"), "<Scheme Name='leaf'></Scheme>");
  std::string main = dir.Write("main.hrc", "<Tintrel><Include Name='f0.hrc'/>"
                                           "<Include Name='f0.hrc'/></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  // Every included file holds exactly one scheme and main.hrc holds none, so the number of schemes
  // equals the number of files read.
  EXPECT_EQ(GetSchemeCount(base.get()), kMaxIncludedFiles);
}

TEST(LoadFile, IncludeNestingIsBounded) {
  // f0 includes f1, which includes f2, ... Sixteen levels below the main
  // document are read, deeper ones ignored.
  TempDir dir;
  // f0 is level 1, so f15 is level 16 and the last one read. That leaves s0 to s15, sixteen
  // schemes, and the files f16 to f19 exist only to show that they are not reached.
  for (int i = 0; i < 20; ++i) {
    dir.Write(base_test::Cat("f", i, ".hrc"),
              base_test::Cat("<Scheme Name='s", i, "'></Scheme><Include Name='f", i + 1, ".hrc'/>"));
  }
  std::string main = dir.Write("main.hrc", "<Tintrel><Include Name='f0.hrc'/></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemeCount, kMaxDocumentIncludeDepth);
  EXPECT_NE(FindScheme(base.get(), "s15"), nullptr);
  EXPECT_EQ(FindScheme(base.get(), "s16"), nullptr);
}

TEST(LoadFile, UnusableIncludesAreIgnored) {
  TempDir dir;
  dir.Write("empty.hrc", "");
  dir.Write("wrapped.hrc", "<Tintrel><Scheme Name='wrapped'></Scheme></Tintrel>");
  dir.Write("text.hrc", "just text");
  std::string main = dir.Write("main.hrc",
                               "<Tintrel><Include Name='missing.hrc'/><Include Name='empty.hrc'/>"
                               "<Include Name='wrapped.hrc'/><Include Name='text.hrc'/><Include/>"
                               "<Scheme Name='kept'></Scheme></Tintrel>");
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "kept");
}

#ifndef _WIN32
// An include that names a FIFO, a device or a directory is skipped like a
// missing one: the load returns instead of waiting for a writer. The load
// runs on a thread of its own; should it block, the FIFO gets a writer that
// closes at once (an end of file) as often as needed, so a broken opener
// fails the test rather than hanging it.
TEST(LoadFile, IncludesThatAreNotRegularFilesAreSkipped) {
  TempDir dir;
  std::string fifo = dir.PathOf("pipe.hrc");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.PathOf("zero.hrc"));
  std::filesystem::create_symlink(fifo, dir.PathOf("linked.hrc"));
  dir.Write("folder.hrc/inner.hrc", "<Scheme Name='inner'></Scheme>");
  dir.Write("part.hrc", "<Scheme Name='part'></Scheme>");
  std::string main = dir.Write("main.hrc",
                               "<Tintrel><Include Name='pipe.hrc'/><Include Name='zero.hrc'/>"
                               "<Include Name='linked.hrc'/><Include Name='folder.hrc'/>"
                               "<Include Name='part.hrc'/><Scheme Name='kept'></Scheme></Tintrel>");
  std::promise<BasePtr> loaded;
  std::future<BasePtr> result = loaded.get_future();
  std::thread loader([&] { loaded.set_value(LoadFile(main)); });
  bool returned = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  loader.join();
  BasePtr base = result.get();
  EXPECT_TRUE(returned) << "the load waited on the FIFO";
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "part kept");
}

#endif

#ifndef _WIN32
// Joined paths have no length limit (Windows caps its own paths far below
// this, so the case is native only).
TEST(LoadFile, LongJoinedPathsWork) {
  TempDir dir;
  std::string deep;
  for (int i = 0; i < 6; ++i) deep += std::string(90, static_cast<char>('a' + i)) + "/";
  dir.Write(deep + "part.hrc", "<Scheme Name='far'></Scheme>");
  std::string main = dir.Write("main.hrc", "<Tintrel><Include Name='" + deep + "part.hrc'/></Tintrel>");
  ASSERT_GT(dir.PathOf(deep + "part.hrc").size(), 511u);
  auto base = LoadFile(main);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "far");
}
#endif

TEST(LoadMemory, RootLevelIncludesAreIgnoredButSchemeIncludesWork) {
  TempDir dir;
  dir.Write("part.hrc", "<Scheme Name='part'></Scheme>");
  // The file exists and is given by its full path, so a missing "part" in the list comes from
  // loading out of memory, not from a failed lookup.
  auto base = Load("<Tintrel><Include Name='" + dir.PathOf("part.hrc") +
                   "'/><Scheme Name='a'></Scheme>"
                   "<Scheme Name='b'><Include Scheme='a'/></Scheme></Tintrel>");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(SchemeNames(base.get()), "a b");
  EXPECT_EQ(FindScheme(base.get(), "b")->rules->kind, IncludeRule);
  // The same pointer, not an equal copy: an Include borrows the rule list of the scheme it names,
  // so the two schemes must live equally long.
  EXPECT_EQ(FindScheme(base.get(), "b")->rules->includedRules, FindScheme(base.get(), "a")->rules);
}

TEST(LoadMemory, BufferNeedNotEndWithNul) {
  std::string document = "<Tintrel><Scheme Name='s'></Scheme></Tintrel>";
  // std::string keeps a NUL after its text, which would hide a read past the end. The copy fills
  // its heap block exactly, so that such a read leaves the allocation and a sanitizer build can
  // report it.
  std::unique_ptr<char[]> exact(new char[document.size()]);
  std::memcpy(exact.get(), document.data(), document.size());
  BasePtr base(LoadColorBaseFromMemory(exact.get(), static_cast<int>(document.size()), 7));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->schemeCount, 1);
}

}  // namespace
