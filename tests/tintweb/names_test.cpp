// The names users give languages and files: -s with the short names of
// other tools, the nearest names offered for an unknown one, --list's file
// names, --detect's one line per file, and binary input.
#include <map>
#include <set>

#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

class TintwebNames : public RealTintwebTest {
 protected:
  // The first column of --list: the schemes it shows.
  std::set<std::string> Listed() const {
    std::set<std::string> names;
    std::istringstream in(Run({"-L"}).out);
    for (std::string line; std::getline(in, line);) names.insert(line.substr(0, line.find("  ")));
    return names;
  }
};

TEST_F(TintwebNames, SyntaxTakesTheNamesUsersType) {
  const std::string file = Write("snippet.txt", "if x: print('a') # c\nint main() { return 0; }\n");
  const std::pair<const char*, const char*> cases[] = {
      {"py", "Python"}, {"python3", "Python"}, {"bash", "Shell"},      {"sh", "Shell"},   {"zsh", "Shell"},
      {"cpp", "C++"},   {"c++", "C++"},        {"js", "JavaScript"},   {"ts", "TypeScript"}, {"yml", "YAML"},
      {"md", "Markdown"}, {"rs", "Rust"},      {"golang", "Go"},       {"GOLANG", "Go"},  {"node", "JavaScript"}};
  for (const auto& [name, scheme] : cases) {
    SCOPED_TRACE(name);
    Outcome typed = Run({"-f", "html", "-s", name, file});
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.out, Run({"-f", "html", "-s", scheme, file}).out);
  }
  // A scheme's own name still wins over a file name ("c": the C scheme).
  EXPECT_EQ(Run({"-s", "c", file}).out, Run({"-s", "C", file}).out);
}

TEST_F(TintwebNames, TheNearestNamesAreOnlyListedSchemes) {
  const std::set<std::string> listed = Listed();
  ASSERT_GT(listed.size(), 20u);
  for (const char* typo : {"pyhton", "JsRegex", "PyStrin", "javascrpt"}) {
    SCOPED_TRACE(typo);
    Outcome run = Run({"-s", typo, Write("a.c", "int a;\n")});
    EXPECT_EQ(run.status, 2);
    const std::string lead = "the nearest are ";
    std::size_t from = run.err.find(lead), to = run.err.find(" (--list");
    ASSERT_NE(from, std::string::npos) << run.err;
    std::istringstream names(run.err.substr(from + lead.size(), to - from - lead.size()));
    int offered = 0;
    for (std::string name; std::getline(names, name, ',');) {
      if (name[0] == ' ') name.erase(0, 1);
      EXPECT_TRUE(listed.count(name)) << name << " is not in --list";
      ++offered;
    }
    EXPECT_GT(offered, 0);
  }
  EXPECT_NE(Run({"-s", "pyhton", Write("a.c", "")}).err.find("nearest are Python"), std::string::npos);
}

TEST_F(TintwebNames, ListShowsFileNames) {
  std::map<std::string, std::string> rows;
  std::istringstream in(Run({"-L"}).out);
  for (std::string line; std::getline(in, line);) rows[line.substr(0, line.find("  "))] = line;
  EXPECT_NE(rows["C"].find("*.c *.h"), std::string::npos) << rows["C"];
  EXPECT_NE(rows["Go"].find("*.go"), std::string::npos) << rows["Go"];
  EXPECT_NE(rows["Ruby"].find(" Rakefile "), std::string::npos) << rows["Ruby"];
  EXPECT_NE(rows["CMake"].find("CMakeLists.txt *.cmake.in *.cmake"), std::string::npos) << rows["CMake"];
  EXPECT_EQ(rows["Rust"].find("/\\."), std::string::npos) << rows["Rust"];
}

TEST_F(TintwebNames, DetectSaysWhatEachFileGetsAndWhy) {
  Write("script", "#!/usr/bin/env python3\nprint(1)\n");
  Write("header", "// -*- C++ -*-\nint a;\n");
  Write("notes", "# vim: set ft=ruby:\nputs 1\n");
  Write("a.py", "x = 1\n");
  Write("bin.dat", std::string("ab\0cd\n", 6));
  const std::string d = dir_.string() + "/";
  Outcome run = Run({"--detect", d + "script", d + "header", d + "a.py", d + "notes", d + "bin.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            d + "script: Python, by its first line \"#!/usr/bin/env python3\"\n" +
            d + "header: ScriptByFirstLine, by its name; its mode line names C++\n" +
            d + "a.py: Python, by its name\n" +
            d + "notes: ScriptByFirstLine, by its name; its mode line names Ruby\n" +
            d + "bin.dat: AnyFile, by its name; binary data\n");
  EXPECT_EQ(Run({"--detect", "--name", "x.rb", d + "a.py"}).out, d + "a.py: Ruby, by the name x.rb\n");
  EXPECT_EQ(Run({"--detect", "-s", "golang", d + "a.py"}).out, d + "a.py: Go, by --syntax golang\n");
  // A file that cannot be read is one line; the others are still told.
  Outcome missing = Run({"--detect", d + "missing", d + "a.py"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, d + "a.py: Python, by its name\n");
  EXPECT_EQ(missing.err.rfind("tintweb: cannot open " + d + "missing: ", 0), 0u) << missing.err;
  EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1);
}

TEST_F(TintwebNames, BinaryInputMakesNoPageUnlessAskedFor) {
  std::string bytes = "int a;\n";
  bytes += std::string(100, 'x') + '\0' + "rest\n";
  const std::string file = Write("blob.c", bytes);
  for (const char* format : {"html", "ansi"}) {
    SCOPED_TRACE(format);
    ExpectFailure(Run({"-f", format, file}),
                  "tintweb: " + file + ": binary data (a zero byte near the start), no page; --binary makes one");
    Outcome forced = Run({"-f", format, "--binary", file});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("int"), std::string::npos);
  }
  // -o: no page written, the old file kept.
  const std::string target = Write("page.html", "old");
  EXPECT_EQ(Run({"-f", "html", file, "-o", target}).status, 1);
  EXPECT_EQ(ReadFile(target), "old");
  // The old page is made as of old: a zero byte ends its piece.
  Outcome page = Run({file});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("Created with tintrel library"), std::string::npos);
  // A zero byte past the first 8 KB is text with a stray byte.
  std::string late = std::string(9000, 'a') + '\0' + "\n";
  EXPECT_EQ(Run({"-f", "html", Write("late.txt", late)}).status, 0);
}

}  // namespace
}  // namespace tintweb_test
