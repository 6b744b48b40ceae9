// describe.h: what the lazy and cache tests compare bases by: every fact a
// client or the engine reads of a base, and the file types found for a list
// of names.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lazy.h"
#include "regexp.h"
#include "tests/base/base_fixture.h"

namespace tintrel {

namespace base_test {

// Sets an environment variable (null: removes it) for the life of the
// object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    Set(name, value);
  }
  ~ScopedEnv() { Set(name_.c_str(), had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// True when the base was built from a cache of its files.
inline bool FromCache(const ColorBase* base) { return base && base->lazy && !base->lazy->cached.empty(); }

// How a test loads a base from files: with no cache, with an empty cache
// directory (the load reads the files and writes a cache), or with the cache
// an earlier load wrote.
enum class CacheUse { Off, Cold, Warm };
inline const char* NameOf(CacheUse use) {
  return use == CacheUse::Off ? "no cache" : use == CacheUse::Cold ? "cold cache" : "warm cache";
}

// Sets TINTREL_CACHE_DIR / TINTREL_NO_CACHE for one way of loading, in a
// cache directory of its own; Warm loads once first so that a cache exists.
class CacheSetting {
 public:
  CacheSetting(CacheUse use, const std::string& path)
      : directory_(std::filesystem::temp_directory_path() /
                   Cat("tintrel-cache-", std::chrono::steady_clock::now().time_since_epoch().count())),
        use_(use),
        off_("TINTREL_NO_CACHE", use == CacheUse::Off ? "1" : nullptr),
        dir_("TINTREL_CACHE_DIR", directory_.string().c_str()) {
    if (use == CacheUse::Warm) FreeColorBase(LoadColorBase(path.c_str(), 0x07));
  }
  ~CacheSetting() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  // For each later load: in Cold, the cache the last load wrote goes first.
  void BeforeLoad() const {
    std::error_code ignored;
    if (use_ == CacheUse::Cold) std::filesystem::remove_all(directory_, ignored);
  }
  const std::filesystem::path& Directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  CacheUse use_;
  ScopedEnv off_;
  ScopedEnv dir_;
};

// Sets every file below dir an hour into the past: a cache is written only
// of files that have not changed for a while.
inline void AgeFiles(const std::filesystem::path& dir) {
  const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) std::filesystem::last_write_time(entry.path(), then);
  }
}


inline const std::string kShipped = std::string(TINTREL_SOURCE_DIR) + "/syntax/ColorSet.Hrc";

inline BasePtr LoadEagerly(const std::string& path) {
  ColorBase* base = NewColorBase();
  base->readEagerly = 1;
  if (!ReadColorBaseFile(base, path.c_str(), 0x07)) {
    FreeColorBase(base);
    return nullptr;
  }
  return BasePtr(base);
}

inline BasePtr LoadLazily(const std::string& path) { return BasePtr(LoadColorBase(path.c_str(), 0x07)); }

// File names the shipped file types are looked up with.
inline const char* const kNames[] = {"main.c",   "x.h",       "a.cpp",   "A.java",     "s.py",    "Makefile",
                              "b.sh",     "p.pl",      "q.rb",    "i.html",     "c.css",   "d.json",
                              "e.yaml",   "f.toml",    "g.ini",   "h.sql",      "r.rs",    "m.go",
                              "k.lua",    "CMakeLists.txt", "x.xml", "y.php",  "z.js",    "w.bat",
                              "v.ps1",    "README.md", "t.txt",   "no-such-kind"};

// A text the patterns are tried on: what each finds shows which pattern a
// rule holds.
inline const char kProbe[] = "#include <a.h> int main(void) { return 0x1F; } // c /* d */ 'e' \"f\\n\" $g @h <i j=\"k\"> - x: 1";

inline std::string PatternFacts(const RegExp* re) {
  if (!re) return "-";
  RegExpState state{};
  RegExpMatch match;
  const char* end = kProbe + std::strlen(kProbe);
  std::string facts;
  for (const char* at = kProbe; at < end; at += 7) {
    if (SearchRegExp(re, &state, at, kProbe, end, &match, nullptr)) {
      facts += Cat(match.starts[0], ":", match.ends[0], ",");
    } else {
      facts += "x,";
    }
  }
  return facts;
}

// Every fact a client or the engine reads of a base, with records named by
// their place in the lists instead of their addresses. Asks for each scheme
// through the queries, in the order given.
inline std::string Describe(ColorBase* base, const std::vector<int>& order) {
  const int count = GetSchemeCount(base);
  std::map<const void*, std::string> place;
  for (int i = 0; i <= count; ++i) {
    Scheme* scheme = GetScheme(base, order.empty() ? i : order[static_cast<size_t>(i) % order.size()]);
    if (!scheme) return "a scheme was not handed out";
  }
  for (int i = 0; i <= count; ++i) {
    Scheme* scheme = GetScheme(base, i);
    place[scheme] = Cat("scheme ", i);
    if (scheme->rules) place[scheme->rules] = Cat("rules of ", i);
    if (scheme->caseTables[0]) place[scheme->caseTables[0]] = Cat("case table of ", i);
    if (scheme->nocaseTables[0]) place[scheme->nocaseTables[0]] = Cat("nocase table of ", i);
  }
  auto name = [&place](const void* p) { return p ? (place.count(p) ? place[p] : std::string("elsewhere")) : "null"; };
  std::string out = Cat("schemes ", count, " file types ", GetFileTypeCount(base), "\n");
  for (int i = 0; i <= count; ++i) {
    Scheme* scheme = GetScheme(base, i);
    SchemeInfo info{};
    GetSchemeInfo(scheme, &info);
    out += Cat("[", i, "] ", info.name, " / ", info.description, " rules ", info.ruleCount, " switches ",
               scheme->switchCount, " sets ", scheme->keywordSetCount, "\n");
    for (const Rule* rule = scheme->rules; rule; rule = rule->next) {
      out += Cat("  kind ", static_cast<int>(rule->kind), " low ", rule->lowPriority, " to ",
                 rule->schemeName ? rule->schemeName : "-", "=", name(rule->scheme), " included ",
                 name(rule->includedRules), " colours");
      for (uint8_t c : rule->colors) out += Cat(" ", static_cast<int>(c));
      out += Cat(" start ", PatternFacts(rule->start), " end ", PatternFacts(rule->end), "\n");
    }
    for (int set = 0; set < scheme->keywordSetCount; ++set) {
      out += Cat("  set ", set, " ", name(scheme->caseTables[set]), " ", scheme->caseCounts[set], " ",
                 name(scheme->nocaseTables[set]), " ", scheme->nocaseCounts[set], ":");
      for (int k = 0; k < scheme->caseCounts[set]; ++k) {
        const KeywordEntry& e = scheme->caseTables[set][k];
        out += Cat(" ", e.text, "/", e.kind, "/", e.color);
      }
      for (int k = 0; k < scheme->nocaseCounts[set]; ++k) {
        const KeywordEntry& e = scheme->nocaseTables[set][k];
        out += Cat(" ", e.text, "/", e.kind, "/", e.color);
      }
      out += "\n";
    }
  }
  for (int i = 0; i < GetFileTypeCount(base); ++i) {
    FileType* type = GetFileType(base, i);
    FileTypeInfo info{};
    FileTypeFacts facts{};
    GetFileTypeInfo(type, &info);
    GetFileTypeFacts(type, &facts);
    out += Cat("type ", i, " ", facts.exts, " ", facts.schemeName, " ", info.color, " ", info.rowColor, " ",
               info.columnColor, " ", info.useHt, " ", name(info.scheme), "\n");
  }
  FileTypeInfo first{};
  GetFileTypeInfo(GetFirstFileType(base), &first);
  out += Cat("default ", first.color, " ", name(first.scheme), "\n");
  return out;
}

// The file types found for each name (n = 0 and 1) and their schemes' names.
inline std::string Lookups(ColorBase* base) {
  std::string out;
  for (const char* file : kNames) {
    for (int n = 0; n < 2; ++n) {
      FileType* type = FindFileType(base, file, n);
      FileTypeInfo info{};
      SchemeInfo scheme{};
      if (type) GetFileTypeInfo(type, &info);
      if (info.scheme) GetSchemeInfo(info.scheme, &scheme);
      out += Cat(file, " ", n, ": ", type ? scheme.name : "none", " rules ", scheme.ruleCount, "\n");
    }
  }
  Scheme* byName = FindScheme(base, "c");
  SchemeInfo info{};
  if (byName) GetSchemeInfo(byName, &info);
  out += Cat("FindScheme c: ", info.name, " ", info.ruleCount, "\n");
  return out;
}

}  // namespace base_test

}  // namespace tintrel
