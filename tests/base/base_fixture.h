// base_fixture.h: helpers of the colour base tests: loading a document from
// memory into an owned base, and a private temporary directory of files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <type_traits>

#include "base.h"
#include "lazy.h"
#include "loader.h"

namespace tintrel {

namespace base_test {

// Concatenates its arguments (strings, literals, numbers) into one string.
// Built by appending: g++ 12 warns falsely about "literal" + std::string.
template <typename... Parts>
std::string Cat(const Parts&... parts) {
  std::string out;
  auto add = [&out](const auto& part) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(part)>>) {
      out += std::to_string(part);
    } else {
      out += part;
    }
  };
  (add(parts), ...);
  return out;
}

struct BaseDeleter {
  void operator()(ColorBase* base) const { FreeColorBase(base); }
};
using BasePtr = std::unique_ptr<ColorBase, BaseDeleter>;

inline BasePtr Load(const std::string& document, int defaultColor = 0x07) {
  return BasePtr(LoadColorBaseFromMemory(document.data(), static_cast<int>(document.size()),
                                         defaultColor));
}

// The base of a file with every scheme read, so that its records can be
// walked as a list (a load leaves schemes for their first use).
inline BasePtr LoadFileWhole(const std::string& path, int defaultColor = 0x07) {
  BasePtr base(LoadColorBase(path.c_str(), defaultColor));
  RealiseAllSchemes(base.get());
  return base;
}

// A document whose root element holds body.
inline BasePtr LoadBody(const std::string& body, int defaultColor = 0x07) {
  return Load("<Tintrel>" + body + "</Tintrel>", defaultColor);
}

inline int RuleCountOf(const Scheme* scheme) {
  int n = 0;
  for (const Rule* rule = scheme ? scheme->rules : nullptr; rule; rule = rule->next) ++n;
  return n;
}

// The n-th rule of a scheme, or null.
inline const Rule* RuleAt(const Scheme* scheme, int n) {
  const Rule* rule = scheme ? scheme->rules : nullptr;
  while (rule && n-- > 0) rule = rule->next;
  return rule;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::mt19937_64 random(static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    path_ = std::filesystem::temp_directory_path() /
            Cat("tintrel-base-", random() % 1000000000ull);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes a file below the directory (creating subdirectories) and returns
  // its full path as the system spells it.
  std::string Write(const std::string& name, const std::string& content) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file.string();
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace base_test

}  // namespace tintrel
