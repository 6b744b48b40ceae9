// lazy_test.cpp: a base read from files leaves its schemes' rules for their
// first use. Every query must answer as a base read whole at load time does,
// whatever order the schemes are asked for in and however many threads ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "regexp.h"
#include "tests/base/base_fixture.h"
#include "tests/base/describe.h"

using namespace tintrel;

using base_test::BasePtr;
using base_test::Cat;
using base_test::TempDir;
using base_test::Describe;
using base_test::kNames;
using base_test::kShipped;
using base_test::LoadEagerly;
using base_test::LoadLazily;
using base_test::Lookups;
using base_test::CacheSetting;
using base_test::CacheUse;
using base_test::FromCache;
using base_test::NameOf;

namespace {

TEST(LazySchemes, TheShippedBaseAnswersEveryQueryAsWhenReadWhole) {
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  ASSERT_EQ(eager->lazy, nullptr);
  const std::string lookups = Lookups(eager.get());
  const std::string whole = Describe(eager.get(), {});
  ASSERT_GT(GetSchemeCount(eager.get()), 100);

  // Asked for by file type first, then in list order, in reverse order and
  // in a scattered order: the same records each time.
  const int count = GetSchemeCount(eager.get());
  std::vector<int> reverse, scattered;
  for (int i = count; i >= 0; --i) reverse.push_back(i);
  for (int i = 0; i <= count; ++i) scattered.push_back((i * 37) % (count + 1));
  for (CacheUse use : {CacheUse::Off, CacheUse::Cold, CacheUse::Warm}) {
  SCOPED_TRACE(NameOf(use));
  const CacheSetting setting(use, kShipped);
  for (const std::vector<int>& order : {std::vector<int>{}, reverse, scattered}) {
    setting.BeforeLoad();
    BasePtr lazy = LoadLazily(kShipped);
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->lazy, nullptr) << "a file's base leaves schemes for their first use";
    EXPECT_EQ(FromCache(lazy.get()), use == CacheUse::Warm);
    EXPECT_EQ(GetSchemeCount(lazy.get()), count);
    EXPECT_EQ(GetFileTypeCount(lazy.get()), GetFileTypeCount(eager.get()));
    EXPECT_EQ(Lookups(lazy.get()), lookups);
    EXPECT_EQ(Describe(lazy.get(), order), whole);
    EXPECT_EQ(lazy->lazy->unread, 0);
  }
  }
}

TEST(LazySchemes, AFileTypeReadsOnlyWhatItsSchemeReaches) {
  BasePtr lazy = LoadLazily(kShipped);
  ASSERT_NE(lazy, nullptr);
  const int pending = lazy->lazy->unread;
  EXPECT_EQ(pending, GetSchemeCount(lazy.get()));
  FileType* c = FindFileType(lazy.get(), "main.c", 0);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->scheme, nullptr);
  EXPECT_GT(c->scheme->ruleCount, 0);
  const int left = lazy->lazy->unread;
  EXPECT_LT(left, pending);
  EXPECT_GT(left, pending / 2) << "a C file should not need most of the base";
  // Everything the C scheme leads to, but for its switches' targets, is read
  // and resolved.
  std::vector<const Scheme*> work{c->scheme};
  std::vector<const Scheme*> seen;
  while (!work.empty()) {
    const Scheme* s = work.back();
    work.pop_back();
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    EXPECT_TRUE(lazy->lazy->pending[static_cast<size_t>(s->lazySlot - 1)].resolved) << s->name;
    for (const Rule* rule = s->rules; rule; rule = rule->next) {
      if (rule->scheme && rule->kind != SwitchRule) work.push_back(rule->scheme);
      if (rule->kind == IncludeRule) {
        EXPECT_NE(rule->includedRules, nullptr) << s->name;
      }
    }
  }
  EXPECT_GT(seen.size(), 1u);
}

// The switch rules a scheme holds, its included ones too, in rule order.
std::vector<Rule*> SwitchesOf(Scheme* scheme) {
  std::vector<Rule*> switches;
  std::vector<Rule*> lists{scheme->rules};
  while (!lists.empty()) {
    Rule* rule = lists.back();
    lists.pop_back();
    for (; rule; rule = rule->next) {
      if (rule->kind == SwitchRule) switches.push_back(rule);
      if (rule->kind == IncludeRule && rule->includedRules) lists.push_back(rule->includedRules);
    }
  }
  return switches;
}

bool IsRead(ColorBase* base, const Scheme* scheme) {
  return !scheme->lazySlot || base->lazy->pending[static_cast<size_t>(scheme->lazySlot - 1)].resolved;
}

// A Python file's scheme leaves the languages its first-line switches lead
// to unread; the switch reads its target alone, and whichever way a target
// is reached first (the switch or a query), the base then answers every
// query as one read whole.
TEST(LazySchemes, ASwitchTargetIsReadWhenTheSwitchIsTaken) {
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  const std::string lookups = Lookups(eager.get());
  const std::string whole = Describe(eager.get(), {});
  for (CacheUse use : {CacheUse::Off, CacheUse::Cold, CacheUse::Warm}) {
  SCOPED_TRACE(NameOf(use));
  const CacheSetting setting(use, kShipped);
  for (bool queryFirst : {false, true}) {
    SCOPED_TRACE(queryFirst ? "the query first" : "the switch first");
    setting.BeforeLoad();
    BasePtr lazy = LoadLazily(kShipped);
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->lazy, nullptr);
    FileType* python = FindFileType(lazy.get(), "s.py", 0);
    ASSERT_NE(python, nullptr);
    const std::vector<Rule*> switches = SwitchesOf(python->scheme);
    ASSERT_GE(switches.size(), 4u) << "the Python scheme switches on a script's first line";
    Scheme* perl = nullptr;
    for (Rule* rule : switches) {
      ASSERT_NE(rule->scheme, nullptr) << rule->schemeName;
      if (rule->scheme != python->scheme) {
        EXPECT_FALSE(IsRead(lazy.get(), rule->scheme)) << rule->schemeName;
      }
      if (std::strcmp(rule->schemeName, "Perl") == 0) perl = rule->scheme;
    }
    ASSERT_NE(perl, nullptr);
    const int unread = lazy->lazy->unread;
    if (queryFirst) {
      ASSERT_EQ(FindScheme(lazy.get(), "Perl"), perl);
      EXPECT_TRUE(ReadySwitchTarget(perl));
    } else {
      EXPECT_TRUE(ReadySwitchTarget(perl));
      EXPECT_TRUE(ReadySwitchTarget(perl)) << "a second switch finds it ready";
    }
    EXPECT_TRUE(IsRead(lazy.get(), perl));
    EXPECT_GT(perl->ruleCount, 0);
    EXPECT_LT(lazy->lazy->unread, unread);
    // Perl's own switches wait in turn.
    for (Rule* rule : SwitchesOf(perl)) {
      if (rule->scheme != perl && rule->scheme != python->scheme) {
        EXPECT_FALSE(IsRead(lazy.get(), rule->scheme)) << rule->schemeName;
      }
    }
    EXPECT_TRUE(ReadySwitchTarget(nullptr));
    EXPECT_EQ(Lookups(lazy.get()), lookups);
    EXPECT_EQ(Describe(lazy.get(), {}), whole);
    EXPECT_EQ(lazy->lazy->unread, 0);
  }
  }
  // A base read whole at load has nothing to wait for.
  FileType* python = FindFileType(eager.get(), "s.py", 0);
  ASSERT_NE(python, nullptr);
  for (Rule* rule : SwitchesOf(python->scheme)) EXPECT_TRUE(ReadySwitchTarget(rule->scheme));
}

TEST(LazySchemes, ThreadsAskingAtOnceSeeOneBase) {
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  const std::string whole = Describe(eager.get(), {});
  for (CacheUse use : {CacheUse::Off, CacheUse::Warm}) {
  SCOPED_TRACE(NameOf(use));
  const CacheSetting setting(use, kShipped);
  BasePtr lazy = LoadLazily(kShipped);
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(FromCache(lazy.get()), use == CacheUse::Warm);
  const int count = GetSchemeCount(lazy.get());
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread asks in its own order; the answers are kept by place so
      // that the threads can be compared.
      std::vector<int> types(std::size(kNames), -2);
      for (size_t k = 0; k < std::size(kNames); ++k) {
        const size_t which = (k + static_cast<size_t>(t) * 5) % std::size(kNames);
        FileType* type = FindFileType(lazy.get(), kNames[which], 0);
        FileTypeInfo info{};
        if (type) GetFileTypeInfo(type, &info);
        types[which] = info.scheme ? info.scheme->ruleCount : -1;
      }
      std::vector<int> rules(static_cast<size_t>(count) + 1, -2);
      for (int i = 0; i <= count; ++i) {
        const int index = (i + t * 57) % (count + 1);
        Scheme* scheme = GetScheme(lazy.get(), index);
        rules[static_cast<size_t>(index)] = scheme ? scheme->ruleCount : -1;
      }
      std::string sorted;
      for (int n : types) sorted += Cat(n, ",");
      sorted += "|";
      for (int n : rules) sorted += Cat(n, ",");
      seen[static_cast<size_t>(t)] = sorted;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]);
  EXPECT_EQ(Describe(lazy.get(), {}), whole);
  }
}

// A part with defines on both sides of its scheme, one name given twice, a
// scheme that includes one of another file and a part whose markup is
// broken: read late, every colour and rule is what the load would have read.
TEST(LazySchemes, LateReadingSeesTheDefinesOfItsPlace) {
  TempDir dir;
  dir.Write("early.hrc",
            "<Define Name='shade' Value='0x31'/>"
            "<Scheme Name='base'><KeyWords Color='shade'><Word Name='if'/></KeyWords>"
            "<RegExp Start='/a/' Color0='later'/></Scheme>");
  dir.Write("broken.hrc",
            "<Scheme Name='torn'><RegExp Start='/t/' Color0='shade'></Block></Scheme>"
            "<Scheme Name='open'><RegExp Start='/o/' Color0='later'/>");
  std::string main = dir.Write(
      "main.hrc",
      "<Tintrel><Include Name='early.hrc'/>"
      "<Define Name='later' Value='0x22'/><Define Name='SHADE' Value='0x55'/>"
      "<Include Name='broken.hrc'/>"
      "<Scheme Name='main'><Include Scheme='base'/><RegExp Start='/m/' Color0='later' Color1='shade'/>"
      "<Block Start='/b/' End='/e/' Scheme='open'/></Scheme>"
      "<Files Exts='/\\.m$/' Scheme='main'/></Tintrel>");
  base_test::AgeFiles(dir.Path());
  for (CacheUse use : {CacheUse::Off, CacheUse::Warm}) {
  SCOPED_TRACE(NameOf(use));
  const CacheSetting setting(use, main);
  BasePtr eager = LoadEagerly(main);
  BasePtr lazy = LoadLazily(main);
  ASSERT_NE(eager, nullptr);
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(FromCache(lazy.get()), use == CacheUse::Warm);
  EXPECT_EQ(Lookups(lazy.get()), Lookups(eager.get()));
  EXPECT_EQ(Describe(lazy.get(), {3, 2, 1, 0}), Describe(eager.get(), {}));

  BasePtr fresh = LoadLazily(main);
  FileType* type = FindFileType(fresh.get(), "x.m", 0);
  ASSERT_NE(type, nullptr);
  const Scheme* scheme = type->scheme;
  ASSERT_NE(scheme, nullptr);
  ASSERT_EQ(scheme->ruleCount, 3);
  EXPECT_EQ(scheme->rules[1].colors[0], 0x22);
  EXPECT_EQ(scheme->rules[1].colors[1], 0x31);  // the first define of a name wins
  ASSERT_EQ(scheme->keywordSetCount, 2);
  EXPECT_EQ(scheme->caseTables[1][0].color, 0x31);
  const Scheme* base = FindScheme(fresh.get(), "base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->rules[0].colors[0], 0) << "a define after the scheme is not one it can name";
  const Scheme* open = scheme->rules[2].scheme;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->ruleCount, 0) << "an unclosed Scheme element has no content";
  const Scheme* torn = FindScheme(fresh.get(), "torn");
  ASSERT_NE(torn, nullptr);
  EXPECT_EQ(torn->ruleCount, 1);
  EXPECT_EQ(torn->rules[0].colors[0], 0x31);
  }
}

}  // namespace
