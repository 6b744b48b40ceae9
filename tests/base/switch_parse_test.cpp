// switch_parse_test.cpp: a parse that takes a first-line switch reads the
// target's rules then, on a base read from files on first use, and colours
// as on a base read whole; threads that take the same switch at once on one
// base read it once; a reading short of memory is taken up again later.
//
// This binary's operator new can be made to fail from its Nth request on
// (gFailFrom), to run a switch target's reading short of memory; not under
// ThreadSanitizer, whose runtime defines operator new itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "tests/base/base_fixture.h"
#include "tests/base/describe.h"

#if defined(__SANITIZE_THREAD__)
#define SWITCH_TEST_RUNTIME_NEW 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SWITCH_TEST_RUNTIME_NEW 1
#endif
#endif

using namespace tintrel;

using base_test::BasePtr;
using base_test::CacheSetting;
using base_test::CacheUse;
using base_test::Cat;
using base_test::Describe;
using base_test::kShipped;
using base_test::LoadEagerly;
using base_test::LoadLazily;
using base_test::NameOf;

#ifndef SWITCH_TEST_RUNTIME_NEW
namespace {

std::atomic<long> gRequests{0};
std::atomic<long> gFailFrom{0};  // 0: none fails
std::atomic<long> gFailures{0};

void* Allocate(std::size_t size) {
  const long failFrom = gFailFrom.load();
  if (failFrom > 0 && ++gRequests >= failFrom) {
    ++gFailures;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}

// Out of line: inlined into operator delete, the compiler would see free()
// given what operator new returned and warn of a mismatch.
__attribute__((noinline)) void Release(void* p) { std::free(p); }

}  // namespace

#include "tests/shared/replaced_new.h"
#endif

namespace {

// The line callback has no user argument: each thread reads its own text.
thread_local const std::vector<std::string>* tLines = nullptr;
thread_local std::vector<Scheme*> tSwitches;

const char* TINTREL_CALL Line(int line, int* length) {
  if (!tLines || line < 0 || line >= static_cast<int>(tLines->size())) return nullptr;
  *length = static_cast<int>((*tLines)[static_cast<size_t>(line)].size());
  return (*tLines)[static_cast<size_t>(line)].data();
}

int TINTREL_CALL Accept(Scheme* scheme) {
  tSwitches.push_back(scheme);
  return 1;
}

struct Colouring {
  std::string spans;              // every span of every line
  std::vector<std::string> taken; // the switches taken: scheme name and rule count as the callback saw them
};

// Parses lines as a file of the named kind, accepting every switch.
Colouring Colour(ColorBase* base, const char* fileName, const std::vector<std::string>& lines) {
  Colouring out;
  FileType* type = FindFileType(base, fileName, 0);
  FileTypeInfo info{};
  if (!type || !GetFileTypeInfo(type, &info)) return out;
  ParseContext* context = CreateParseContext();
  if (!context) return out;
  tLines = &lines;
  tSwitches.clear();
  SetLineSource(context, Line, Accept);
  SetContextFileType(context, type, type, info.scheme);
  RegionList* list = CreateRegionList(context, static_cast<int>(lines.size()));
  if (list) {
    ParseLines(context, 0, static_cast<int>(lines.size()));
    FinishRegions(context);
    for (int k = 0; k < list[0].count; ++k) {
      out.spans += Cat(k, ":");
      for (const ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
        out.spans += Cat(" ", span->start, "-", span->end, "/", span->color);
      }
      out.spans += "\n";
    }
  }
  for (Scheme* scheme : tSwitches) {
    SchemeInfo seen{};
    GetSchemeInfo(scheme, &seen);
    out.taken.push_back(Cat(seen.name, " ", seen.ruleCount));
  }
  FreeParseContext(context);
  tLines = nullptr;
  return out;
}

bool IsRead(ColorBase* base, const char* name) {
  for (Scheme* scheme = base->schemes; scheme; scheme = scheme->next) {
    if (scheme->name && std::string(scheme->name) == name) {
      return !scheme->lazySlot || base->lazy->pending[static_cast<size_t>(scheme->lazySlot - 1)].resolved;
    }
  }
  return false;
}

// Python files whose first lines switch to other languages, and one that
// does not switch.
struct Case {
  const char* target;  // the scheme switched to, or null
  std::vector<std::string> lines;
};
const Case kCases[] = {
    {"Perl", {"#!/usr/bin/perl -w", "my $x = 'text'; # note", "print \"$x\\n\" if $x =~ /t+/;"}},
    {"Shell", {"#!/bin/bash", "for f in *.c; do echo \"$f\"; done # loop"}},
    {"XML", {"<?xml version='1.0'?>", "<a b=\"c\"><!-- d --></a>"}},
    {nullptr, {"def f(x):", "    return x + 1  # plain Python"}},
};

TEST(SwitchOnFirstUse, AParseThatSwitchesColoursAsOnABaseReadWhole) {
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  const std::string whole = Describe(eager.get(), {});
  std::vector<Colouring> expected;
  for (const Case& c : kCases) {
    expected.push_back(Colour(eager.get(), "s.py", c.lines));
    ASSERT_EQ(expected.back().taken.size(), c.target ? 1u : 0u) << c.lines[0];
    ASSERT_FALSE(expected.back().spans.empty());
  }
  for (CacheUse use : {CacheUse::Off, CacheUse::Cold, CacheUse::Warm}) {
    SCOPED_TRACE(NameOf(use));
    const CacheSetting setting(use, kShipped);
    setting.BeforeLoad();
    BasePtr lazy = LoadLazily(kShipped);
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->lazy, nullptr);
    for (size_t k = 0; k < std::size(kCases); ++k) {
      const Case& c = kCases[k];
      SCOPED_TRACE(c.lines[0]);
      if (c.target) {
        EXPECT_FALSE(IsRead(lazy.get(), c.target)) << "a Python file reads no switch target";
      }
      const Colouring got = Colour(lazy.get(), "s.py", c.lines);
      EXPECT_EQ(got.taken, expected[k].taken);
      EXPECT_EQ(got.spans, expected[k].spans);
      if (c.target) {
        EXPECT_TRUE(IsRead(lazy.get(), c.target));
      }
    }
    EXPECT_FALSE(IsRead(lazy.get(), "Ruby")) << "a switch not taken reads nothing";
    EXPECT_EQ(Describe(lazy.get(), {}), whole);
  }
}

TEST(SwitchOnFirstUse, ThreadsTakingTheSameSwitchAtOnceReadItOnce) {
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  const std::vector<std::string>& lines = kCases[0].lines;
  const Colouring expected = Colour(eager.get(), "s.py", lines);
  ASSERT_EQ(expected.taken.size(), 1u);
  const std::string whole = Describe(eager.get(), {});
  for (CacheUse use : {CacheUse::Off, CacheUse::Warm}) {
    SCOPED_TRACE(NameOf(use));
    const CacheSetting setting(use, kShipped);
    BasePtr lazy = LoadLazily(kShipped);
    ASSERT_NE(lazy, nullptr);
    // The file type first, so that the threads meet at the switch.
    ASSERT_NE(FindFileType(lazy.get(), "s.py", 0), nullptr);
    ASSERT_FALSE(IsRead(lazy.get(), "Perl"));
    std::vector<Colouring> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) {
      threads.emplace_back([&, t] { got[t] = Colour(lazy.get(), "s.py", lines); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Colouring& one : got) {
      EXPECT_EQ(one.taken, expected.taken);
      EXPECT_EQ(one.spans, expected.spans);
    }
    EXPECT_EQ(Describe(lazy.get(), {}), whole);
  }
}

// For N = 1, 2, ... the Nth request of the switch target's reading and every
// later one fail: the reading answers false and the target waits, unmarked;
// once memory is back the switch reads it and the parse colours as on a
// base read whole. Until a reading needs fewer than N requests.
TEST(SwitchOnFirstUse, AReadingShortOfMemoryIsTakenUpByTheNextSwitch) {
#ifdef SWITCH_TEST_RUNTIME_NEW
  GTEST_SKIP() << "the sanitizer's runtime owns operator new";
#else
  BasePtr eager = LoadEagerly(kShipped);
  ASSERT_NE(eager, nullptr);
  const std::vector<std::string>& lines = kCases[0].lines;
  const Colouring expected = Colour(eager.get(), "s.py", lines);
  ASSERT_EQ(expected.taken.size(), 1u);
  const base_test::ScopedEnv noCache("TINTREL_NO_CACHE", "1");
  bool failed = true;
  int failedReadings = 0;
  for (long n = 1; failed && n < 100000; n += n < 64 ? 1 : n / 8) {
    SCOPED_TRACE(Cat("failing from request ", n));
    BasePtr lazy = LoadLazily(kShipped);
    ASSERT_NE(lazy, nullptr);
    FileType* python = FindFileType(lazy.get(), "s.py", 0);
    ASSERT_NE(python, nullptr);
    Scheme* perl = nullptr;
    for (Scheme* scheme = lazy->schemes; scheme; scheme = scheme->next) {
      if (scheme->name && std::string(scheme->name) == "Perl") perl = scheme;
    }
    ASSERT_NE(perl, nullptr);
    ASSERT_FALSE(IsRead(lazy.get(), "Perl"));
    gRequests = 0;
    gFailures = 0;
    gFailFrom = n;
    const bool ready = ReadySwitchTarget(perl);
    gFailFrom = 0;
    failed = gFailures > 0;
    if (failed) {
      ++failedReadings;
      EXPECT_FALSE(ready);
      EXPECT_FALSE(lazy->lazy->ready[static_cast<size_t>(perl->lazySlot - 1)].load());
    } else {
      EXPECT_TRUE(ready);
    }
    const Colouring got = Colour(lazy.get(), "s.py", lines);
    EXPECT_EQ(got.taken, expected.taken);
    EXPECT_EQ(got.spans, expected.spans);
  }
  EXPECT_FALSE(failed) << "the reading never finished without a failure";
  EXPECT_GT(failedReadings, 1) << "the reading asks for memory more than once";
#endif
}

}  // namespace
