// cache_test.cpp: the cache of a base's top level. A load answers every
// query as a load from the files does, whether it took the cache, ignored a
// cache that no longer fits the files, or could not write one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cache.h"
#include "diagnostics.h"
#include "platform/stamp.h"
#include "tests/base/base_fixture.h"
#include "tests/base/describe.h"

using namespace tintrel;

using base_test::AgeFiles;
using base_test::BasePtr;
using base_test::Cat;
using base_test::Describe;
using base_test::FromCache;
using base_test::LoadEagerly;
using base_test::LoadLazily;
using base_test::ScopedEnv;
using base_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Writes a small base of three documents to a scratch directory, loads it once to get a cache,
// then changes a document, the cache or the environment and loads again. Facts turns a base into
// text, so a lazy load can be compared with an eager load of the same documents, and FromCache
// tells which way the lazy load went. The documents have to be aged and the cache variables set
// before the first load, or no cache is there to test. Text that must show an earlier state is
// taken before the change, because schemes are read on first use.
const char kMain[] =
    "<Tintrel><Define Name='ink' Value='0x0A'/><Include Name='a.hrc'/><Include Name='b.hrc'/>"
    "<Include Name='gone.hrc'/><Define Name='late' Value='0x0C'/>"
    "<Scheme Name='top' Descr='Top'><Include Scheme='bee'/><RegExp Start='/t/' Color0='late'/></Scheme>"
    "<Files Exts='/\\.b$/' Scheme='bee' Color='ink' Row='0x1F'/><Files Exts='/\\.t$/' Scheme='top'/></Tintrel>";
// The colour ink comes from the main document, which defines it ahead of the Include that reads
// this part, so the rules here depend on another file.
const char kPartA[] =
    "<Scheme Name='ay' Descr='Letters'><RegExp Start='/a+/' Color0='ink'/>"
    "<KeyWords Color='ink'><Word Name='if'/><Word Name='do'/></KeyWords></Scheme>"
    "<Files Exts='/\\.a$/' Scheme='ay' Column='0x30'/>";
// Scheme bee includes ay from the other part. The main document therefore includes a.hrc first,
// and a scheme ay that cannot be read takes bee down with it.
const char kPartB[] =
    "<Scheme Name='bee'><Include Scheme='ay'/><Block Start='/\\(/' End='/\\)/' Scheme='ay' Color0='ink'/></Scheme>";

// Everything a client reads of the base, and the lookups of a few names.
std::string Facts(ColorBase* base) {
  // A failed load becomes text of its own, so comparing it with a good base fails instead of
  // crashing. Two failed loads would compare equal, which is why the table test asserts that the
  // lazy base is not null.
  if (!base) return "no base";
  // The empty order makes Describe ask for the schemes by rising index. Asking is what makes a
  // lazy base read them, so calling Facts also completes the base.
  std::string out = Describe(base, {});
  // The first three names match file types of the three documents. The name x.g matches one just
  // when gone.hrc exists, and otherwise gives "none".
  for (const char* name : {"x.a", "x.b", "x.t", "x.g"}) {
    FileType* type = FindFileType(base, name, 0);
    out += Cat(name, " -> ", type && type->scheme ? type->scheme->name : "none", "\n");
  }
  return out;
}

// A base of three files and a cache directory of its own, all beside one
// another in a scratch directory; the files are an hour old.
class CachedBase {
 public:
  // The null value removes TINTREL_NO_CACHE for the life of the fixture, so a setting in the
  // caller's environment cannot turn the cache off under the tests.
  CachedBase() : cacheDir_(dir_.PathOf("cache")), env_("TINTREL_CACHE_DIR", cacheDir_.c_str()), off_("TINTREL_NO_CACHE", nullptr) {
    main_ = dir_.Write("base/main.hrc", kMain);
    dir_.Write("base/a.hrc", kPartA);
    dir_.Write("base/b.hrc", kPartB);
    // This has to follow the last write, since writing stamps a file with the present time and a
    // cache is not made of files that new.
    AgeFiles(dir_.Path());
  }
  const std::string& Main() const { return main_; }
  std::string Part(const std::string& name) const { return dir_.PathOf("base/" + name); }
  std::string Scratch(const std::string& name) const { return dir_.PathOf(name); }
  // The result follows the environment at the moment of the call, so a test that points the cache
  // elsewhere gets the new place from the same fixture.
  std::string CacheFile(const std::string& main) const { return BaseCachePath(platform::AbsolutePath(main.c_str())); }
  bool HasCache(const std::string& main) const { return fs::exists(CacheFile(main)); }

 private:
  // The order of these members matters: cacheDir_ is built from dir_, and env_ from cacheDir_.
  // Destruction runs backwards, so the environment is restored before the directory is removed.
  TempDir dir_;
  std::string cacheDir_;
  ScopedEnv env_;
  ScopedEnv off_;
  std::string main_;
};

// Rewrites a file and gives it the modification time it had, moved by shift.
void Rewrite(const std::string& path, const std::string& content, std::chrono::nanoseconds shift) {
  // The time is read before the write, which would replace it with the present.
  const fs::file_time_type then = fs::last_write_time(path);
  // The unnamed stream is closed at the end of this statement. A stream still open could flush
  // later and overwrite the time set below.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  // The cast cuts the shift to whole ticks of the file clock. With ticks of 100 ns, a shift of
  // 1000 ns is 10 ticks, while anything below 100 ns would vanish.
  fs::last_write_time(path, then + std::chrono::duration_cast<fs::file_time_type::duration>(shift));
}

// Overwrites bytes of a file in place.
void Patch(const std::string& path, std::streamoff at, const std::string& bytes) {
  // Opening for both input and output keeps the existing content; output alone would empty the
  // file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // A negative position counts back from the end: -12 in a file of 500 bytes writes from byte 488.
  file.seekp(at < 0 ? static_cast<std::streamoff>(fs::file_size(path)) + at : at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What is done between the load that writes the cache and the next load,
// which must take the cache or not, as said, and answer as the files do.
// The change answers the main document the next load reads.
struct CacheCase {
  const char* name;
  // Returns b.Main() except in the last case, where the next load reads a copy of the base at
  // another path.
  std::function<std::string(const CachedBase&)> change;
  bool fromCache;
};

const CacheCase kCases[] = {
    {"nothing changed", [](const CachedBase& b) { return b.Main(); }, true},
    {"a part of another size, same time",
     [](const CachedBase& b) {
       // The extra word adds 20 bytes and the time is put back unchanged, so the size alone gives
       // the change away.
       std::string text = kPartA;
       text.replace(text.find("<Word Name='do'/>"), 0, "<Word Name='while'/>");
       Rewrite(b.Part("a.hrc"), text, {});
       return b.Main();
     },
     false},
    {"a part of the same size, a time 300 ms later",
     [](const CachedBase& b) {
       // Both quoted words are four characters long, so the size stays and the time alone differs.
       std::string text = kPartA;
       text.replace(text.find("'if'"), 4, "'of'");
       Rewrite(b.Part("a.hrc"), text, std::chrono::milliseconds(300));
       return b.Main();
     },
     false},
    {"the main document of the same size, 1 ns later",
     [](const CachedBase& b) {
       std::string text = kMain;
       text.replace(text.find("0x0A"), 4, "0x0B");
       Rewrite(b.Main(), text, std::chrono::nanoseconds(1000));
       return b.Main();
     },
     false},
    {"a part removed",
     [](const CachedBase& b) {
       // The main document still names scheme bee after this, so both loads must agree on a base
       // with an unresolved name.
       fs::remove(b.Part("b.hrc"));
       return b.Main();
     },
     false},
    {"a missing include appears",
     [](const CachedBase& b) {
       // The file did not exist when the cache was written, so checking the files that were read
       // is not enough: the cache must also notice that a missing one has appeared.
       std::ofstream(b.Part("gone.hrc")) << "<Scheme Name='gone'><RegExp Start='/g/' Color0='ink'/></Scheme>"
                                         << "<Files Exts='/\\.g$/' Scheme='gone'/>";
       return b.Main();
     },
     false},
    {"index damaged",
     [](const CachedBase& b) {
       // Offset 60 is 12 bytes past the 48-byte header, which puts the damage in the index.
       Patch(b.CacheFile(b.Main()), 60, "\x7F\x7F");
       return b.Main();
     },
     false},
    {"a scheme record damaged: the unchanged part serves",
     [](const CachedBase& b) {
       // Four of the last twelve bytes are overwritten. They lie in the scheme records behind the
       // index, so the cache is still taken and the damage matters when that scheme is read.
       Patch(b.CacheFile(b.Main()), -12, "<<<<");
       return b.Main();
     },
     true},
    {"truncated",
     [](const CachedBase& b) {
       fs::resize_file(b.CacheFile(b.Main()), fs::file_size(b.CacheFile(b.Main())) / 2);
       return b.Main();
     },
     false},
    {"empty",
     [](const CachedBase& b) {
       fs::resize_file(b.CacheFile(b.Main()), 0);
       return b.Main();
     },
     false},
    {"another version",
     [](const CachedBase& b) {
       Patch(b.CacheFile(b.Main()), 8, "\x63");
       return b.Main();
     },
     false},
    {"the other byte order",
     [](const CachedBase& b) {
       // The four bytes are read from the file and reversed, not written as a constant, so the
       // case works on machines of either byte order.
       std::string order = ReadAll(b.CacheFile(b.Main())).substr(12, 4);
       Patch(b.CacheFile(b.Main()), 12, std::string(order.rbegin(), order.rend()));
       return b.Main();
     },
     false},
    {"another base's cache under this base's name",
     [](const CachedBase& b) {
       // The same documents elsewhere: same content, another path.
       const std::string other = b.Scratch("other/main.hrc");
       fs::create_directories(b.Scratch("other"));
       for (const char* name : {"main.hrc", "a.hrc", "b.hrc"}) fs::copy_file(b.Part(name), b.Scratch(Cat("other/", name)));
       // The copy gets the file name that a load of the other document looks for, so the name fits
       // and the content has to reveal that it belongs to another path.
       fs::copy_file(b.CacheFile(b.Main()), b.CacheFile(other));
       return other;
     },
     false},
};

TEST(BaseCache, ALoadTakesTheCacheOnlyWhileItFitsTheFiles) {
  for (const CacheCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fixture for each case keeps the damage of one from reaching the next.
    CachedBase fixture;
    BasePtr first = LoadLazily(fixture.Main());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(FromCache(first.get()));
    ASSERT_TRUE(fixture.HasCache(fixture.Main())) << "files an hour old are cached";
    // Taken before the change, while the documents and the cache still hold what the first load
    // saw.
    const std::string before = Facts(first.get());

    const std::string main = c.change(fixture);
    // Loaded after the change, so it shows what the files say now, whatever the cache holds.
    BasePtr eager = LoadEagerly(main);
    BasePtr next = LoadLazily(main);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(FromCache(next.get()), c.fromCache);
    EXPECT_EQ(Facts(next.get()), Facts(eager.get()));
    if (c.fromCache) {
      EXPECT_EQ(Facts(next.get()), before);
    }
  }
}

TEST(BaseCache, TheSameFactsAsTheFilesGiveWithEveryDefaultColour) {
  CachedBase fixture;
  // This load is made to write the cache, and its base is dropped at once.
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  // The first colour is the one the cache was written with. The other two would expose a default
  // colour stored in the cache instead of being applied at load.
  for (int color : {0x07, 0x1E, 0x4F}) {
    BasePtr cached(LoadColorBase(fixture.Main().c_str(), color));
    ColorBase* eager = NewColorBase();
    // The flag must be set before the read. LoadEagerly is not used here because it fixes the
    // default colour at 0x07.
    eager->readEagerly = 1;
    ASSERT_TRUE(ReadColorBaseFile(eager, fixture.Main().c_str(), color));
    BasePtr owner(eager);
    ASSERT_TRUE(FromCache(cached.get()));
    EXPECT_EQ(Facts(cached.get()), Facts(eager)) << color;
  }
}

TEST(BaseCache, APartChangedAfterTheLoadIsReadAsTheLoadSawIt) {
  CachedBase fixture;
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  const std::string then = Facts(LoadEagerly(fixture.Main()).get());
  BasePtr base = LoadLazily(fixture.Main());
  ASSERT_TRUE(FromCache(base.get()));
  // Nothing of the part is read yet when it changes.
  std::ofstream(fixture.Part("a.hrc"), std::ios::trunc) << "<Scheme Name='ay'><RegExp Start='/z/'/></Scheme>";
  // The schemes are asked for here for the first time. The rewritten ay has one rule and no
  // keywords, so reading the part now would give another text.
  EXPECT_EQ(Facts(base.get()), then);
}

TEST(BaseCache, ADamagedCacheAndAChangedPartHandOutNoMix) {
  CachedBase fixture;
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  BasePtr base = LoadLazily(fixture.Main());
  ASSERT_TRUE(FromCache(base.get()));
  // The scheme records of the open cache (all that follows the 48-byte
  // header and the index) overwritten in place, and the part changed:
  // neither holds what the load saw.
  const std::string cache = fixture.CacheFile(fixture.Main());
  const std::string bytes = ReadAll(cache);
  uint64_t indexLength = 0;
  // Copying the bytes avoids an unaligned read. The length takes eight bytes at offset 16, so an
  // index of 200 bytes would put the first record at 248.
  std::memcpy(&indexLength, bytes.data() + 16, sizeof indexLength);
  const size_t records = 48 + static_cast<size_t>(indexLength);
  // Without this, the subtraction below could wrap around to a huge length.
  ASSERT_LT(records, bytes.size());
  // The filler is as long as what it replaces, so the size of the cache stays the same and its
  // content alone is wrong.
  Patch(cache, static_cast<std::streamoff>(records), std::string(bytes.size() - records, '#'));
  std::ofstream(fixture.Part("a.hrc"), std::ios::trunc) << "<Scheme Name='ay'><RegExp Start='/z/'/></Scheme>";
  EXPECT_EQ(FindScheme(base.get(), "ay"), nullptr);
  EXPECT_EQ(FindScheme(base.get(), "bee"), nullptr) << "it includes the scheme that cannot be read";
  // The pattern for x.a still matches, but a file type whose scheme cannot be read is not handed
  // out.
  EXPECT_EQ(FindFileType(base.get(), "x.a", 0), nullptr);
  // A fresh load reads the files as they are now.
  BasePtr fresh = LoadLazily(fixture.Main());
  const Scheme* ay = FindScheme(fresh.get(), "ay");
  ASSERT_NE(ay, nullptr);
  EXPECT_EQ(ay->ruleCount, 1);
  EXPECT_EQ(ay->caseCounts[0], 0);
}

TEST(BaseCache, AReloadSeesAPartRewrittenMomentsAgo) {
  // Files written just now may change again within their time stamp's step:
  // they are not cached, and a reload after a same-size change (an editor's
  // save, the plug-in's reload) sees it.
  TempDir dir;
  ScopedEnv cache("TINTREL_CACHE_DIR", dir.PathOf("cache").c_str());
  ScopedEnv on("TINTREL_NO_CACHE", nullptr);
  // CachedBase would age these files, so the documents are written by hand and keep their fresh
  // times.
  const std::string main = dir.Write("main.hrc", kMain);
  dir.Write("a.hrc", kPartA);
  dir.Write("b.hrc", kPartB);
  BasePtr first = LoadLazily(main);
  ASSERT_NE(FindScheme(first.get(), "ay"), nullptr);
  EXPECT_FALSE(fs::exists(dir.PathOf("cache"))) << "nothing of files this new is cached";
  std::string text = kPartA;
  text.replace(text.find("'if'"), 4, "'of'");
  dir.Write("a.hrc", text);
  BasePtr again = LoadLazily(main);
  const Scheme* ay = FindScheme(again.get(), "ay");
  ASSERT_NE(ay, nullptr);
  ASSERT_EQ(ay->caseCounts[0], 2);
  // The part names this word first, yet it stands at index 1: the table holds "do" before "of"
  // instead of keeping the document's order.
  EXPECT_STREQ(ay->caseTables[0][1].text, "of");
}

TEST(BaseCache, NoCacheWithoutADirectoryForItOrWhenTurnedOff) {
  struct Setting {
    const char* name;
    const char* noCache;  // TINTREL_NO_CACHE, or null
    bool directoryIsAFile;
    bool written;
  };
  const Setting settings[] = {
      {"a cache directory under a file", nullptr, true, false},
      {"TINTREL_NO_CACHE=1", "1", false, false},
      {"TINTREL_NO_CACHE=0 keeps it", "0", false, true},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    CachedBase fixture;
    const std::string blocker = fixture.Scratch("blocker");
    std::ofstream(blocker) << "a file";
    // A regular file stands where a parent directory would be needed, so the cache directory
    // cannot be created.
    const std::string dir = s.directoryIsAFile ? blocker + "/cache" : fixture.Scratch("elsewhere");
    // These two sit on top of the fixture's own settings. Locals are destroyed in reverse order,
    // so the fixture's values come back before the fixture restores the caller's.
    ScopedEnv where("TINTREL_CACHE_DIR", dir.c_str());
    ScopedEnv off("TINTREL_NO_CACHE", s.noCache);
    // The eager load runs first, yet load 0 below must still find no cache, so eager reading may
    // not leave one behind.
    const std::string whole = Facts(LoadEagerly(fixture.Main()).get());
    for (int load = 0; load < 2; ++load) {
      BasePtr base = LoadLazily(fixture.Main());
      ASSERT_NE(base, nullptr);
      // Load 0 can at best write the cache; load 1 is the first that can take it.
      EXPECT_EQ(FromCache(base.get()), s.written && load == 1);
      EXPECT_EQ(Facts(base.get()), whole);
    }
    // For a path below a regular file, exists answers false and does not throw.
    EXPECT_EQ(fs::exists(dir), s.written);
  }
}

TEST(BaseCache, WithoutTintrelCacheDirItLivesInTheUsersCacheDirectory) {
  CachedBase fixture;
  ScopedEnv where("TINTREL_CACHE_DIR", nullptr);
  // Nothing has created this directory, so the load has to make the missing levels itself.
  const std::string home = fixture.Scratch("home");
#ifdef _WIN32
  ScopedEnv local("LOCALAPPDATA", home.c_str());
  const std::string expected = home + "\\Tintrel";
#else
  ScopedEnv xdg("XDG_CACHE_HOME", home.c_str());
  const std::string expected = home + "/tintrel";
#endif
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  const std::string cache = fixture.CacheFile(fixture.Main());
  EXPECT_EQ(fs::path(cache).parent_path(), fs::path(expected));
  EXPECT_TRUE(fs::exists(cache));
  BasePtr warm = LoadLazily(fixture.Main());
  EXPECT_TRUE(FromCache(warm.get()));
#ifndef _WIN32
  // Without XDG_CACHE_HOME: below HOME.
  ScopedEnv noXdg("XDG_CACHE_HOME", nullptr);
  ScopedEnv otherHome("HOME", fixture.Scratch("other").c_str());
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  // The file name is taken from the earlier cache, so it must depend on the document and not on
  // the cache directory.
  EXPECT_TRUE(fs::exists(fs::path(fixture.Scratch("other")) / ".cache" / "tintrel" / fs::path(cache).filename()));
#endif
}

TEST(BaseCache, ChecksAndDocumentsInMemoryNeitherReadNorWriteIt) {
  CachedBase fixture;
  const std::string text = ReadAll(fixture.Main());
  BasePtr memory(LoadColorBaseFromMemory(text.data(), static_cast<int>(text.size()), 0x07));
  ASSERT_NE(memory, nullptr);
  EXPECT_FALSE(fixture.HasCache(fixture.Main()));
  BaseCheck* check = CheckColorBaseFile(fixture.Main().c_str(), 0x07);
  ASSERT_NE(check, nullptr);
  delete check;
  EXPECT_FALSE(fixture.HasCache(fixture.Main()));
  // With a cache there, a check still reads the files: a broken part
  // written after the cache is reported.
  FreeColorBase(LoadColorBase(fixture.Main().c_str(), 0x07));
  ASSERT_TRUE(fixture.HasCache(fixture.Main()));
  // The broken scheme is appended and the old time kept, so the part still looks an hour old when
  // the check reads it.
  Rewrite(fixture.Part("b.hrc"), std::string(kPartB) + "<Scheme Name='bad'><RegExp Start='/(/'/></Scheme>", {});
  check = CheckColorBaseFile(fixture.Main().c_str(), 0x07);
  ASSERT_NE(check, nullptr);
  bool reported = false;
  // The message for a pattern that does not compile quotes it, so the bracket of the bad pattern
  // turns up in the text.
  for (const BaseDiagnostic& item : check->items) reported = reported || item.message.find("(") != std::string::npos;
  EXPECT_TRUE(reported) << "the check reads the part as it is";
  delete check;
}

}  // namespace
