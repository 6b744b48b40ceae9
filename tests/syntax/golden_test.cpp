// golden_test.cpp: one sample file per language of the shipped base, parsed
// through the library table as tintweb does, and its spans compared with a
// reviewed dump in golden/. A scheme change shows up as a change of these
// dumps: run the suite with TINTREL_UPDATE_GOLDEN=1 to rewrite them, then
// review the difference like code.
//
// Dump: a legend of the palette, then every line as "N| text" followed by
// its spans "  [start,end) CC text" (CC the colour byte in hex), with spans
// of the plain text colour left out and touching spans of one colour joined.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/syntax/shipped_base.h"

namespace {

using syntaxtest::ReadWholeFile;
using syntaxtest::ShippedBase;

const std::string kDir = std::string(TINTREL_SOURCE_DIR) + "/tests/syntax/";

// The sample of every language: its file name decides the file type, and the
// scheme that must be chosen for it.
struct Sample {
  const char* file;
  const char* scheme;
};
const Sample kSamples[] = {
    {"sample.c", "C"},           {"sample.cpp", "C++"},        {"sample.cs", "C#"},
    {"Sample.java", "Java"},     {"sample.js", "JavaScript"},  {"sample.ts", "TypeScript"},
    {"sample.py", "Python"},     {"sample.rb", "Ruby"},        {"sample.pl", "Perl"},
    {"sample.php", "PHP"},       {"sample.go", "Go"},          {"sample.rs", "Rust"},
    {"sample.lua", "Lua"},       {"sample.pas", "Pascal"},     {"sample.asm", "Assembler"},
    {"sample.sh", "Shell"},      {"sample.bat", "Batch"},      {"sample.ps1", "PowerShell"},
    {"Makefile", "Makefile"},    {"CMakeLists.txt", "CMake"},  {"sample.html", "HTML"},
    {"sample.xml", "XML"},       {"sample.hrc", "HRC"},        {"sample.css", "CSS"},
    {"sample.json", "JSON"},     {"sample.yaml", "YAML"},      {"sample.toml", "TOML"},
    {"sample.ini", "INI"},       {"sample.sql", "SQL"},        {"sample.md", "Markdown"},
    {"sample.diff", "Diff"},     {"pyscript", "ScriptByFirstLine"},
};

// Names the sample in test output.
void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.file; }

// The lines of the text being parsed; the line callback has no user argument.
std::vector<std::string> gLines;

const char* TINTREL_CALL GetLine(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gLines.size())) return nullptr;
  *length = static_cast<int>(gLines[line].size());
  return gLines[line].data();
}

// Lines split at LF; a CR before it belongs to the break.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Hex(int color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", color & 0xFF);
  return buffer;
}

// The palette as ColorSet.Hrc names it, for the legend of each dump.
std::string Legend(const std::string& hrc) {
  std::string legend;
  size_t at = 0;
  while ((at = hrc.find("<Define Name=\"", at)) != std::string::npos) {
    size_t name = at + 14;
    size_t nameEnd = hrc.find('"', name);
    size_t value = hrc.find("Value=\"", nameEnd);
    if (nameEnd == std::string::npos || value == std::string::npos) break;
    size_t valueEnd = hrc.find('"', value + 7);
    legend += "# " + hrc.substr(value + 7, valueEnd - value - 7) + " " + hrc.substr(name, nameEnd - name) + "\n";
    at = valueEnd;
  }
  return legend;
}

class SyntaxGolden : public ShippedBase, public ::testing::WithParamInterface<Sample> {
 protected:
  // Parses the sample as tintweb does and dumps its spans.
  std::string Dump(const Sample& sample, const std::string& text) {
    gLines = SplitLines(text);
    int count = static_cast<int>(gLines.size());
    FileType* type = table_.FindFileType(base_, sample.file, 0);
    EXPECT_NE(type, nullptr) << sample.file;
    if (!type) return "";
    FileTypeInfo info{};
    table_.GetFileTypeInfo(base_, type, &info);
    SchemeInfo scheme{};
    table_.GetSchemeInfo(base_, info.scheme, &scheme);
    EXPECT_STREQ(scheme.name, sample.scheme) << sample.file;
    ParseContext* context = table_.CreateParseContext();
    RegionList* regions = table_.CreateRegionList(context, count);
    table_.SetLineSource(context, GetLine, nullptr);
    table_.SetContextFileType(context, type, type, info.scheme);
    EXPECT_EQ(table_.ParseLines(context, 0, count), count);
    table_.FinishRegions(context);
    std::string out = "# " + std::string(sample.file) + ": scheme " + scheme.name + ", text " + Hex(info.color) + "\n";
    std::string hrc;
    ReadWholeFile(basePath_, &hrc);
    out += Legend(hrc);
    for (int i = 0; i < count; i++) {
      const std::string& line = gLines[i];
      out += std::to_string(i + 1) + "| " + line + "\n";
      int start = -1, end = -1, color = -1;
      auto flush = [&] {
        if (start >= 0 && color != info.color) {
          out += "  [" + std::to_string(start) + "," + std::to_string(end) + ") " + Hex(color) + " " +
                 line.substr(start, end - start) + "\n";
        }
      };
      for (const ColorRegion* r = regions[i + 1].firstSpan; r; r = r->next) {
        EXPECT_LE(r->end, static_cast<int>(line.size())) << sample.file << ":" << i + 1;
        if (r->end > static_cast<int>(line.size()) || r->start >= r->end) continue;
        if (r->color == color && r->start == end) {
          end = r->end;
          continue;
        }
        flush();
        start = r->start;
        end = r->end;
        color = r->color;
      }
      flush();
    }
    table_.FreeParseContext(context);
    return out;
  }
};

TEST_P(SyntaxGolden, SpansMatchTheReviewedDump) {
  const Sample& sample = GetParam();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(kDir + "samples/" + sample.file, &text)) << sample.file;
  std::string dump = Dump(sample, text);
  ASSERT_FALSE(dump.empty());
  std::string goldenPath = kDir + "golden/" + sample.file + ".spans";
  const char* update = std::getenv("TINTREL_UPDATE_GOLDEN");
  if (update && *update && *update != '0') {
    std::FILE* f = std::fopen(goldenPath.c_str(), "wb");
    ASSERT_NE(f, nullptr) << goldenPath;
    std::fwrite(dump.data(), 1, dump.size(), f);
    std::fclose(f);
    return;
  }
  std::string golden;
  ASSERT_TRUE(ReadWholeFile(goldenPath, &golden)) << goldenPath << " is missing; run with TINTREL_UPDATE_GOLDEN=1";
  // Compare line by line, so that a failure names the first line that moved.
  std::vector<std::string> want = SplitLines(golden), got = SplitLines(dump);
  for (size_t i = 0; i < want.size() && i < got.size(); i++) {
    ASSERT_EQ(got[i], want[i]) << sample.file << ": dump line " << i + 1 << " differs from " << goldenPath;
  }
  EXPECT_EQ(got.size(), want.size()) << sample.file;
}

// File names as users have them: without extension, in upper case, in a
// directory, with the names build tools give them.
TEST_F(ShippedBase, FileNamesChooseTheirLanguage) {
  const Sample cases[] = {
      {"src/makefile", "Makefile"},        {"GNUmakefile", "Makefile"},   {"Makefile.am", "Makefile"},
      {"rules.mk", "Makefile"},            {"C:\\x\\cmakelists.TXT", "CMake"}, {"Config.cmake.in", "CMake"},
      {"/home/u/.bashrc", "Shell"},        {".profile", "Shell"},         {"RUN.SH", "Shell"},
      {"a.hpp", "C++"},                    {"b.cc", "C++"},               {"c.H", "C"},
      {"d.pyw", "Python"},                 {"e.yml", "YAML"},             {"f.JSON", "JSON"},
      {"g.XHTML", "HTML"},                 {"h.cmd", "Batch"},            {"i.S", "Assembler"},
      {"j.dpr", "Pascal"},                 {"k.tsx", "TypeScript"},       {"l.mjs", "JavaScript"},
      {"Cargo.lock", "TOML"},              {"m.desktop", "INI"},          {"n.patch", "Diff"},
      {"o.svg", "XML"},                    {"Rakefile", "Ruby"},          {"p.pm", "Perl"},
      {"/usr/bin/tool", "ScriptByFirstLine"},
      {"notes.txt", "PlainText"},          {"build.LOG", "PlainText"},    {"README", "PlainText"},
      {"docs/README.rst", "PlainText"},    {"LICENSE", "PlainText"},      {"COPYING.LIB", "PlainText"},
      {"data.csv", "PlainText"},           {"CMakeLists.txt", "CMake"},
      {"picture.png", "AnyFile"},          {"x.unknown-ext", "AnyFile"},  {"a.b.zzz", "AnyFile"},
  };
  for (const Sample& c : cases) {
    FileType* type = table_.FindFileType(base_, c.file, 0);
    ASSERT_NE(type, nullptr) << c.file;
    FileTypeInfo info{};
    table_.GetFileTypeInfo(base_, type, &info);
    SchemeInfo scheme{};
    table_.GetSchemeInfo(base_, info.scheme, &scheme);
    EXPECT_STREQ(scheme.name, c.scheme) << c.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SyntaxGolden, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           std::string name;
                           for (const char* c = info.param.file; *c; c++) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
