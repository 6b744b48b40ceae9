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
  const char* as = nullptr;  // the name the file type is chosen by, when not the file's own
};
const Sample kSamples[] = {
    {"sample.c", "C"},           {"sample.h", "C"},            {"sample.cpp", "C++"},        {"sample.cs", "C#"},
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
    // Compiled and functional languages.
    {"sample.kt", "Kotlin"},       {"sample.swift", "Swift"},    {"sample.scala", "Scala"},
    {"sample.dart", "Dart"},       {"build.gradle", "Groovy"},   {"sample.mm", "Objective-C++"},
    {"sample.d", "D"},             {"sample.zig", "Zig"},        {"sample.nim", "Nim"},
    {"sample.adb", "Ada"},         {"sample.f90", "Fortran"},    {"sample.f", "FortranFixedForm"},
    {"sample.hs", "Haskell"},      {"sample.ml", "OCaml"},       {"sample.fs", "F#"},
    {"sample.erl", "Erlang"},      {"sample.ex", "Elixir"},      {"sample.clj", "Clojure"},
    {"sample.lisp", "Common Lisp"}, {"sample.scm", "Scheme"},    {"sample.el", "Emacs Lisp"},
};

// Scientific, configuration and document languages: a block of their own.
const Sample kSamplesSetC[] = {
    {"sample.R", "R"},           {"sample.jl", "Julia"},       {"sample.m", "MATLAB"},
    {"sample.tcl", "Tcl"},       {"sample.awk", "Awk"},        {"sample.vim", "Vim"},
    {"Dockerfile", "Dockerfile"}, {"nginx.conf", "nginx"},     {"sample.service", "systemd"},
    {"sample.nix", "Nix"},       {"sample.tf", "HCL"},         {"sample.proto", "Protobuf"},
    {"sample.graphql", "GraphQL"}, {"sample.tex", "LaTeX"},    {"sample.rst", "reStructuredText"},
    {"sample.scss", "SCSS"},     {"sample.less", "Less"},      {"sample.reg", "Registry"},
    {"sample.nsi", "NSIS"},      {"sample.po", "PO"},          {"sample.1", "Troff"},
    {"objc_sample.m", "MATLAB"},  // read as Objective-C from its #import line on
};

// Settings files of the system and of tools; some are read under the name
// they have on a system (a sample named .gitignore would be git's own).
const Sample kSamplesSystem[] = {
    {"gitignore.sample", "IgnoreList", ".gitignore"}, {"ssh_config", "SSHConfig"},
    {"fstab", "fstab"},                              {"hosts.sample", "Hosts", "/etc/hosts"},
    {"fonts.conf", "INI"},  // read as XML from its XML declaration on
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

// The colour at column of line once lines are parsed whole in scheme with
// file type type, as a client reads it: the last span over the column wins;
// plain where none covers it.
int ColorAt(const TintrelTable& table, const std::vector<std::string>& lines, FileType* type, Scheme* scheme,
            int line, int column, int plain) {
  gLines = lines;
  const int count = static_cast<int>(gLines.size());
  ParseContext* context = table.CreateParseContext();
  RegionList* regions = table.CreateRegionList(context, count);
  table.SetLineSource(context, GetLine, nullptr);
  table.SetContextFileType(context, type, type, scheme);
  EXPECT_EQ(table.ParseLines(context, 0, count), count);
  table.FinishRegions(context);
  int color = plain;
  for (const ColorRegion* r = regions[line + 1].firstSpan; r; r = r->next) {
    if (r->start <= column && column < r->end) color = r->color;
  }
  table.FreeParseContext(context);
  return color;
}

// A first line of a file without extension and a second line whose word at
// column is a keyword (colour 0F) of the language the first line names only.
struct FirstLine {
  const char* first;
  const char* second;
  int column;
};

template <size_t N>
void ExpectFirstLinesChooseTheirLanguage(const TintrelTable& table, ColorBase* base, const FirstLine (&cases)[N]) {
  FileType* type = table.FindFileType(base, "/usr/local/bin/tool", 0);
  ASSERT_NE(type, nullptr);
  FileTypeInfo info{};
  table.GetFileTypeInfo(base, type, &info);
  for (const FirstLine& c : cases) {
    EXPECT_EQ(ColorAt(table, {c.first, c.second}, type, info.scheme, 1, c.column, -1), 0x0F)
        << c.first << " / " << c.second;
  }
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
    FileType* type = table_.FindFileType(base_, sample.as ? sample.as : sample.file, 0);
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
      {"docs/README.rst", "reStructuredText"},    {"LICENSE", "PlainText"},      {"COPYING.LIB", "PlainText"},
      {"data.csv", "PlainText"},           {"CMakeLists.txt", "CMake"},
      {"picture.png", "AnyFile"},          {"x.unknown-ext", "AnyFile"},  {"a.b.zzz", "AnyFile"},
  };
  for (const Sample& c : cases) EXPECT_EQ(SchemeNameFor(c.file), c.scheme) << c.file;
}

// A script without extension takes R, Julia, Tcl or awk from its #! line:
// the word at the column of the second line is a keyword of that language
// only, plain where no language is chosen.
TEST_F(ShippedBase, FirstLinesChooseTheirLanguageSetC) {
  const FirstLine cases[] = {
      {"#!/usr/bin/env Rscript", "repeat break", 7},
      {"#!/usr/bin/env -S julia --startup-file=no", "module M end", 0},
      {"#!/usr/bin/tclsh8.6", "proc f {} { lappend x 1 }", 12},
      {"#!/usr/bin/wish", "lassign $argv a", 0},
      {"#!/usr/bin/gawk -f", "BEGIN { getline }", 8},
      {"#!/usr/bin/awk -f", "END { nextfile }", 6},
  };
  ExpectFirstLinesChooseTheirLanguage(table_, base_, cases);
}

// The sample's file name, as a test name.
std::string SampleName(const ::testing::TestParamInfo<Sample>& info) {
  std::string name;
  for (const char* c = info.param.file; *c; c++) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

// The same for the scientific, configuration and document languages: special
// names (Dockerfile, nginx.conf, units), what must stay with an older part
// (.conf files of other programs), and what must not be taken (logs, libraries).
TEST_F(ShippedBase, FileNamesChooseTheirLanguageSetC) {
  const Sample cases[] = {
      {"analysis.r", "R"},                      {"/home/u/.Rprofile", "R"},
      {"src/Solver.jl", "Julia"},               {"plot_data.m", "MATLAB"},
      {"/usr/share/tcltk/tk8.6/listbox.tcl", "Tcl"}, {"pkgIndex.tcl", "Tcl"}, {"app.TK", "Tcl"},
      {"fields.awk", "Awk"},                    {"x.gawk", "Awk"},
      {"/home/u/.vimrc", "Vim"},                {"_vimrc", "Vim"},           {"plugin/x.vim", "Vim"},
      {"Dockerfile", "Dockerfile"},             {"docker/Dockerfile.dev", "Dockerfile"},
      {"Containerfile", "Dockerfile"},          {"api.dockerfile", "Dockerfile"},
      {"/etc/nginx/nginx.conf", "nginx"},       {"/etc/nginx/conf.d/site.conf", "nginx"},
      {"/etc/nginx/sites-available/default", "nginx"}, {"/etc/nginx/mime.types", "nginx"},
      {"deploy/nginx-proxy.conf", "nginx"},     {"site.nginx", "nginx"},
      {"/lib/systemd/system/cron.service", "systemd"}, {"app.socket", "systemd"},
      {"backup.timer", "systemd"},              {"/etc/systemd/journald.conf", "systemd"},
      {"/etc/systemd/system/ssh.service.d/override.conf", "systemd"}, {"10-eth.network", "systemd"},
      {"/etc/host.conf", "INI"},                {"C:\\app\\app.conf", "INI"},
      {"/etc/ld.so.conf.d/libc.conf", "INI"},   {"/etc/X11/xorg.conf.d/10-x.conf", "INI"},
      {"default.nix", "Nix"},                   {"main.tf", "HCL"},          {"prod.tfvars", "HCL"},
      {"config.hcl", "HCL"},                    {"api.proto", "Protobuf"},
      {"schema.graphql", "GraphQL"},            {"q.gql", "GraphQL"},
      {"paper.tex", "LaTeX"},                   {"mystyle.sty", "LaTeX"},    {"thesis.cls", "LaTeX"},
      {"README.rst", "reStructuredText"},       {"styles.scss", "SCSS"},     {"old.sass", "SCSS"},
      {"theme.less", "Less"},                   {"export.reg", "Registry"},
      {"/home/u/.config/tintrel/registry.reg", "Registry"},
      {"setup.nsi", "NSIS"},                    {"lib.nsh", "NSIS"},
      {"po/de.po", "PO"},                       {"messages.pot", "PO"},
      {"ls.1", "Troff"},                        {"printf.3", "Troff"},       {"ssl.3ssl", "Troff"},
      {"groff.7", "Troff"},                     {"an.tmac", "Troff"},        {"page.man", "Troff"},
  };
  for (const Sample& c : cases) EXPECT_EQ(SchemeNameFor(c.file), c.scheme) << c.file;
  // Numbered names that are not man pages, and a read-me, get no troff
  // colouring; Visual Basic modules are not Vim's.
  for (const char* file : {"/var/log/syslog.1", "kern.log.2", "libz.so.1", "libXft.so.2.3.6", "tool-24.2.2",
                           "READ.ME", "Module1.vba"}) {
    FileType* type = table_.FindFileType(base_, file, 0);
    if (!type) continue;
    FileTypeInfo info{};
    table_.GetFileTypeInfo(base_, type, &info);
    SchemeInfo scheme{};
    table_.GetSchemeInfo(base_, info.scheme, &scheme);
    EXPECT_STRNE(scheme.name, "Troff") << file;
    EXPECT_STRNE(scheme.name, "Vim") << file;
  }
}

// Settings files of the system and of tools, by the names they have there,
// and the names that must stay with the part they had (a project's config
// is INI, a program named hosts is a script).
TEST_F(ShippedBase, SystemFileNamesChooseTheirScheme) {
  const Sample cases[] = {
      {"/etc/bash.bashrc", "Shell"},                {"/etc/skel/dot.bashrc", "Shell"},
      {"/home/u/old.bash_profile", "Shell"},        {"/home/u/.bash_profile", "Shell"},
      {"/home/u/.bash_aliases", "Shell"},           {"conf/site.bash_logout", "Shell"},
      {".gitignore", "IgnoreList"},                 {"web/.dockerignore", "IgnoreList"},
      {"pkg/.npmignore", "IgnoreList"},             {".eslintignore", "IgnoreList"},
      {"C:\\src\\.gitignore", "IgnoreList"},       {"repo/.git/info/exclude", "IgnoreList"},
      {"/etc/ssh/ssh_config", "SSHConfig"},         {"/etc/ssh/sshd_config", "SSHConfig"},
      {"/etc/ssh/sshd_config.d/50-cloud.conf", "SSHConfig"}, {"/etc/ssh/ssh_config.d/lab.conf", "SSHConfig"},
      {"/home/u/.ssh/config", "SSHConfig"},         {"/etc/fstab", "fstab"},
      {"/etc/fstab.d/data.fstab", "fstab"},         {"/etc/hosts", "Hosts"},
      {"C:\\Windows\\System32\\drivers\\etc\\hosts", "Hosts"},
      // Names that keep their part.
      {"/home/u/project/config", "INI"},            {"/etc/host.conf", "INI"},
      {"/etc/fonts/fonts.conf", "INI"},             {"/usr/local/bin/hosts", "ScriptByFirstLine"},
      {"ignore", "ScriptByFirstLine"},              {"notes.gitignore.txt", "PlainText"},
  };
  for (const Sample& c : cases) EXPECT_EQ(SchemeNameFor(c.file), c.scheme) << c.file;
}

// A .conf file whose head is XML is read as XML from there on; an INI .conf
// and the lines before the XML declaration stay INI. The colour at a column
// is compared with what the XML and INI file types give the same lines.
TEST_F(ShippedBase, ConfFileWithAnXmlHeadIsReadAsXml) {
  auto color = [&](const char* name, const std::vector<std::string>& lines, int line, int column) {
    FileType* type = table_.FindFileType(base_, name, 0);
    EXPECT_NE(type, nullptr) << name;
    if (!type) return -2;
    FileTypeInfo info{};
    table_.GetFileTypeInfo(base_, type, &info);
    return ColorAt(table_, lines, type, info.scheme, line, column, info.color);
  };
  const std::vector<std::string> xml = {"<?xml version=\"1.0\"?>", "<fontconfig>", "  <dir>fonts</dir>",
                                        "</fontconfig>"};
  for (int line = 0; line < 4; line++) {
    const int column = line == 2 ? 3 : 1;  // a tag name on each line
    EXPECT_EQ(color("/etc/fonts/fonts.conf", xml, line, column), color("fonts.xml", xml, line, column))
        << "line " << line;
  }
  const std::vector<std::string> doctype = {"<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">", "<fontconfig>"};
  EXPECT_EQ(color("local.conf", doctype, 1, 1), color("fonts.xml", doctype, 1, 1));
  // An INI .conf: its key is no tag, and the XML tag colour differs from the key's.
  const std::vector<std::string> ini = {"[main]", "fontconfig = on", "<?xml version=\"1.0\"?>", "<fontconfig>"};
  EXPECT_NE(color("app.conf", ini, 1, 1), color("fonts.xml", {"<fontconfig>"}, 0, 1));
  EXPECT_EQ(color("app.conf", ini, 1, 1), color("app.ini", ini, 1, 1));
  EXPECT_EQ(color("app.conf", ini, 3, 1), color("fonts.xml", {"<fontconfig>"}, 0, 1));
}

// The names of the compiled and functional languages: extensions in any
// case, the special names of their build tools, and names another language
// must keep (a dependency file x.o.d is make's, not D's).
TEST_F(ShippedBase, CompiledAndFunctionalFileNamesChooseTheirLanguage) {
  const Sample cases[] = {
      {"Main.KT", "Kotlin"},              {"build.gradle.kts", "Kotlin"},  {"app.ktm", "Kotlin"},
      {"src/App.swift", "Swift"},         {"Build.scala", "Scala"},        {"build.sbt", "Scala"},
      {"worksheet.sc", "Scala"},          {"lib/main.dart", "Dart"},       {"settings.gradle", "Groovy"},
      {"Tool.groovy", "Groovy"},          {"/ci/Jenkinsfile", "Groovy"},   {"deploy.jenkinsfile", "Groovy"},
      {"View.mm", "Objective-C++"},       {"app.d", "D"},                  {"core.di", "D"},
      {"obj/main.o.d", "Makefile"},       {"build.zig", "Zig"},            {"build.zig.zon", "Zig"},
      {"tool.nim", "Nim"},                {"config.nims", "Nim"},          {"pkg.nimble", "Nim"},
      {"main.adb", "Ada"},                {"unit.ads", "Ada"},             {"default.gpr", "Ada"},
      {"solver.F90", "Fortran"},          {"mod.f08", "Fortran"},          {"old.f", "FortranFixedForm"},
      {"legacy.FOR", "FortranFixedForm"}, {"x.f77", "FortranFixedForm"},   {"Main.hs", "Haskell"},
      {"Boot.hs-boot", "Haskell"},        {"bind.hsc", "Haskell"},         {"lexer.ml", "OCaml"},
      {"lexer.mli", "OCaml"},             {"lexer.mll", "OCaml"},          {"parse.mly", "OCaml"},
      {"Program.fs", "F#"},               {"Lib.fsi", "F#"},               {"script.fsx", "F#"},
      {"server.erl", "Erlang"},           {"records.hrl", "Erlang"},       {"app/rebar.config", "Erlang"},
      {"x.app.src", "Erlang"},            {"Emakefile", "Erlang"},         {"lib/app.ex", "Elixir"},
      {"mix.exs", "Elixir"},              {"mix.lock", "Elixir"},          {"core.clj", "Clojure"},
      {"ui.cljs", "Clojure"},             {"shared.cljc", "Clojure"},      {"deps.edn", "Clojure"},
      {"tool.lisp", "Common Lisp"},       {"sys.asd", "Common Lisp"},      {"/home/u/.sbclrc", "Common Lisp"},
      {"lib.scm", "Scheme"},              {"main.rkt", "Scheme"},          {"lib.sld", "Scheme"},
      {"init.el", "Emacs Lisp"},          {"/home/u/.emacs", "Emacs Lisp"}, {"Cask", "Emacs Lisp"},
      // Names other languages keep, or no language takes.
      {"notes.m4", "AnyFile"},              {"x.mk", "Makefile"},            {"y.dpr", "Pascal"},
      {"z.fsh", "AnyFile"},                 {"w.elm", "AnyFile"},              {"vim/tutor/tutor.el", "AnyFile"},
  };
  for (const Sample& c : cases) EXPECT_EQ(SchemeNameFor(c.file), c.scheme) << c.file;
}

// A file without extension takes its language from its first line; each
// case gives that line and a second line whose word at the column is a
// keyword of the language only (it stays plain when no language is chosen).
TEST_F(ShippedBase, CompiledAndFunctionalFirstLinesChooseTheirLanguage) {
  const FirstLine cases[] = {
      {"#!/usr/bin/env kotlin", "fun main() {}", 0},
      {"#!/usr/bin/env -S scala-cli shebang", "object Main", 0},
      {"#!/usr/bin/env groovy", "def x = 1", 0},
      {"#!/usr/bin/env dart", "void main() async {}", 12},
      {"#!/usr/bin/swift", "guard let x else {}", 0},
      {"#!/usr/bin/env rdmd", "foreach (x; y) {}", 0},
      {"#!/usr/bin/env -S nim r", "proc f() = discard", 11},
      {"#!/usr/bin/env runhaskell", "main = do", 7},
      {"#!/usr/bin/env ocaml", "let () = match x with", 9},
      {"#!/usr/bin/env -S dotnet fsi", "let inline f x = x", 4},
      {"#!/usr/bin/env escript", "main(_) -> receive", 11},
      {"#!/usr/bin/env elixir", "defmodule M do", 0},
      {"#!/usr/bin/env bb", "(defn f [x] x)", 1},
      {"#!/usr/bin/sbcl --script", "(defun f (x) x)", 1},
      {"#!/usr/bin/guile -s", "(define (f x) x)", 1},
      {"#!/usr/bin/emacs --script", "(defun f (x) x)", 1},
      {";;; init --- setup  -*- lexical-binding: t -*-", "(setq x 1)", 1},
      {";;; -*- Mode: Lisp; Syntax: ANSI-Common-Lisp -*-", "(defpackage :x)", 1},
      {";; -*- scheme -*-", "(define x 1)", 1},
  };
  ExpectFirstLinesChooseTheirLanguage(table_, base_, cases);
}

// The blocks a .m reader includes to tell Objective-C from MATLAB: a line
// of the preprocessor or an @ declaration switches to Objective-C for the
// rest of the file, from the start of that line; comments and other lines
// before it change nothing.
TEST_F(ShippedBase, ObjectiveCSignsSwitchFromTheirLine) {
  Scheme* signs = table_.FindScheme(base_, "ObjectiveCSigns");
  ASSERT_NE(signs, nullptr);
  FileType* type = table_.FindFileType(base_, "x.mm", 0);  // for its plain colour, 0x07
  ASSERT_NE(type, nullptr);
  struct Case {
    std::vector<std::string> lines;
    int line, column, color;  // the colour expected there
  };
  const Case cases[] = {
      {{"% a MATLAB comment", "x = 1;", "function y = f(x)"}, 2, 0, 0x07},
      {{"/* header */", "#import <Foundation/Foundation.h>"}, 1, 9, 0x0E},
      {{"", "#include \"x.h\"", "@interface A : NSObject"}, 2, 0, 0x0F},
      {{"@implementation A", "- (void)run {}", "@end"}, 1, 8, 0x0A},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorAt(table_, c.lines, type, signs, c.line, c.column, 0x07), c.color) << c.lines[c.line];
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SyntaxGolden, ::testing::ValuesIn(kSamples), SampleName);
INSTANTIATE_TEST_SUITE_P(LanguagesSetC, SyntaxGolden, ::testing::ValuesIn(kSamplesSetC), SampleName);
INSTANTIATE_TEST_SUITE_P(SystemFiles, SyntaxGolden, ::testing::ValuesIn(kSamplesSystem), SampleName);

}  // namespace
