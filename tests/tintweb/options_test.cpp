// End-to-end tests of tintweb's command line with the real library and the
// shipped syntax base: the golden pages of the plain "tintweb FILE", every
// option, the usage errors, standard input, -o and -d (with -j), the html
// format (checked by tidy natively), the themes and the catch-all type.
//
// The golden pages (golden/NAME.html, one per sample of tests/syntax) are
// rewritten by running the suite with TINTREL_UPDATE_GOLDEN=1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

const std::string kSamples = std::string(TINTREL_SOURCE_DIR) + "/tests/syntax/samples/";
const std::string kGolden = std::string(TINTREL_SOURCE_DIR) + "/tests/tintweb/golden/";

class TintwebOptions : public TintwebTest {
 protected:
  void SetUp() override {
    TintwebTest::SetUp();
    Store("Coloring", RealLibrary());
    Store("ColorBaseHrc", bin_ + "ColorSet.Hrc");
  }
  Outcome Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return Start(Tintweb(), args, input);
  }
  static std::vector<std::string> SampleFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kSamples)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }
};

// A usage error: status 2, nothing on standard output, two lines on
// standard error: the first beginning as given, then the pointer to --help.
void ExpectUsageError(const Outcome& run, const std::string& firstLine) {
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  std::size_t end = run.err.find('\n');
  ASSERT_NE(end, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(0, firstLine.size()), firstLine) << run.err;
  EXPECT_EQ(run.err.substr(end + 1), "try 'tintweb --help'\n") << run.err;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------- the old page

TEST_F(TintwebOptions, PlainRunWritesTheGoldenPages) {
  bool update = std::getenv("TINTREL_UPDATE_GOLDEN") && std::string(std::getenv("TINTREL_UPDATE_GOLDEN")) == "1";
  std::vector<std::string> files = SampleFiles();
  ASSERT_GT(files.size(), 20u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Outcome run = Run({kSamples + file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (update) std::ofstream(kGolden + file + ".html", std::ios::binary) << run.out;
    std::string golden = ReadFile(kGolden + file + ".html");
    ASSERT_FALSE(golden.empty()) << "no golden page; run with TINTREL_UPDATE_GOLDEN=1";
    EXPECT_TRUE(run.out == golden) << "the page differs from " << kGolden << file << ".html";
  }
  // The default format named, with the default theme named, is the same page.
  Outcome named = Run({"-f", "page", "--theme", "console", kSamples + "sample.c"});
  EXPECT_EQ(named.out, ReadFile(kGolden + "sample.c.html"));
}

// ---------------------------------------------------------------- help, version, usage

TEST_F(TintwebOptions, HelpListsEveryOption) {
  for (const char* flag : {"-h", "--help"}) {
    Outcome run = Run({flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* option : {"--help", "--version", "--syntax", "--name", "--list", "--output", "--output-dir",
                               "--jobs", "--format", "--line-numbers", "--theme", "--list-themes", "--title",
                               "--inline-styles"})
      EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST_F(TintwebOptions, VersionNamesTheLibraryAndTheBase) {
  Outcome run = Run({"-V"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "tintweb 1.0\nlibrary: " + RealLibrary() + "\nsyntax base: " + bin_ + "ColorSet.Hrc\n");
  EXPECT_EQ(Run({"--version"}).out, run.out);
}

TEST_F(TintwebOptions, UsageErrorsNameTheOption) {
  std::string c = kSamples + "sample.c";
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {{"--bogus", c}, "tintweb: unknown option '--bogus'"},
      {{c, "-q"}, "tintweb: unknown option '-q'"},
      {{c, "-o"}, "tintweb: option '--output' needs a value"},
      {{c, "--syntax"}, "tintweb: option '--syntax' needs a value"},
      {{"-j", "0", "-d", "x", c}, "tintweb: --jobs"},
      {{"-j", "many", "-d", "x", c}, "tintweb: --jobs"},
      {{"-f", "pdf", c}, "tintweb: --format"},
      {{"-n", c}, "tintweb: --line-numbers needs --format html"},
      {{"--title", "T", c}, "tintweb: --title needs --format html"},
      {{"--inline-styles", c}, "tintweb: --inline-styles needs --format html"},
      {{"-j", "2", c}, "tintweb: --jobs needs --output-dir"},
      {{"-o", "x.html", "-d", "dir", c}, "tintweb: --output and --output-dir do not go together"},
      {{c, c}, "tintweb: several files need --output-dir"},
      {{"-t", "nosuchtheme", c}, "tintweb: --theme: no theme named 'nosuchtheme'"},
      {{"-s", "pyton", c}, "tintweb: --syntax: no scheme named 'pyton'; the nearest are Python"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.firstLine);
    ExpectUsageError(Run(k.args), k.firstLine);
  }
}

TEST_F(TintwebOptions, OptionsAfterFilesAndTheEndOfOptions) {
  std::string page = Run({kSamples + "sample.c"}).out;
  ASSERT_FALSE(page.empty());
  Outcome after = Run({kSamples + "sample.c", "-f", "page"});
  EXPECT_EQ(after.out, page);
  // A file whose name begins with a dash: after "--", or as ./-name
  // (else it is options: -zap.c would be -z, unknown).
  fs::path dashed = dir_ / "-zap.c";
  fs::copy_file(kSamples + "sample.c", dashed);
  EXPECT_EQ(Run({"--", dashed.string()}).out, page);
#ifndef _WIN32
  Outcome relative = Start(Tintweb(), {"--", "-zap.c"}, "", "cd \"" + dir_.string() + "\" && ");
  EXPECT_EQ(relative.out, page);
  EXPECT_EQ(Start(Tintweb(), {"./-zap.c"}, "", "cd \"" + dir_.string() + "\" && ").out, page);
  ExpectUsageError(Start(Tintweb(), {"-zap.c"}, "", "cd \"" + dir_.string() + "\" && "),
                   "tintweb: unknown option '-zap.c'");
#endif
}

// ---------------------------------------------------------------- standard input, names, schemes

TEST_F(TintwebOptions, StandardInput) {
  // With --name, the page is the file's own.
  Outcome named = Run({"--name", "x.c", "-"}, kSamples + "sample.c");
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, ReadFile(kGolden + "sample.c.html"));
  // Without, the first line decides, as for a file without extension.
  Outcome script = Run({"-"}, kSamples + "pyscript");
  EXPECT_EQ(script.out, ReadFile(kGolden + "pyscript.html"));
  // Else it is plain: the text in the text colour.
  std::string text = Write("notes", "a <b> & c\n");
  Outcome plain = Run({"-"}, text);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, Page("000000", "808080", "<font color=#808080>a &lt;b&gt; &amp; c</font>\n\n"));
  // CR LF comes through unchanged (standard input is read as bytes).
  std::string crlf = Write("crlf.c", "int a;\r\nint b;\r\n");
  EXPECT_EQ(Run({"--name", "crlf.c", "-"}, crlf).out, Run({crlf}).out);
}

TEST_F(TintwebOptions, SyntaxByNameInAnyCase) {
  std::string text = Write("code.txt", ReadFile(kSamples + "sample.py"));
  Outcome chosen = Run({"-s", "PYTHON", text});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, ReadFile(kGolden + "sample.py.html"));
  EXPECT_EQ(Run({"--syntax", "python", "--name", "x.txt", "-"}, text).out, chosen.out);
  // --name chooses the file type of another name.
  EXPECT_EQ(Run({"--name", "x.py", text}).out, chosen.out);
}

TEST_F(TintwebOptions, ListShowsSchemesDescriptionsAndPatterns) {
  Outcome run = Run({"-L"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::map<std::string, std::string> byName;
  for (const std::string& line : Lines(run.out)) byName[line.substr(0, line.find(' '))] = line;
  ASSERT_TRUE(byName.count("Python")) << run.out;
  // Patterns of fixed names as globs and names; the others as they are.
  EXPECT_NE(byName["Python"].find("*.pyw *.pyi"), std::string::npos) << byName["Python"];
  EXPECT_NE(byName["C++"].find("*.cppm *.cpp *.cxx"), std::string::npos) << byName["C++"];
  EXPECT_NE(byName["PlainText"].find("Plain text"), std::string::npos);
  EXPECT_NE(byName["PlainText"].find("(README)"), std::string::npos);
  EXPECT_EQ(byName.count("CommentBody"), 0u) << "a helper scheme, neither described nor chosen by name";
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 8), "AnyFile ");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "/./");
  EXPECT_EQ(Run({"--list"}).out, run.out);
}

TEST_F(TintwebOptions, UnknownTypesGetAPlainPage) {
  std::string file = Write("picture.xyz", "x<y\n");
  Outcome run = Run({file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Page("000000", "808080", "<font color=#808080>x&lt;y</font>\n\n"));
  for (const char* name : {"notes.txt", "build.log", "data.csv", "README.rst", "LICENSE"}) {
    Outcome text = Run({Write(name, "plain words\n")});
    EXPECT_EQ(text.out, Page("000000", "808080", "<font color=#808080>plain words</font>\n\n")) << name;
  }
}

// The escape of plain text, eight bytes at a time where no markup byte
// lies among them: markup bytes and zero bytes at every place of a word and
// of the tail, in lines of 1 to 40 bytes. A zero byte ends a line's text.
TEST_F(TintwebOptions, PlainTextEscapesEveryMarkupByte) {
  const std::string alphabet = std::string("ab <>&;=?|~\x7f\xc3") + std::string(1, '\0');
  std::string text, body;
  unsigned seed = 7;
  for (int i = 0; i < 400; i++) {
    std::string line, escaped;
    int length = 1 + i % 40;
    bool ended = false;
    for (int k = 0; k < length; k++) {
      seed = seed * 1103515245u + 12345u;
      // Every third line is mostly plain, so that whole words of it are.
      unsigned pick = seed >> 16;
      char c = alphabet[i % 3 == 0 && pick % 12 != 0 ? pick % 3 : pick % alphabet.size()];
      if (k == 0 && c == '\0') c = 'a';
      line += c;
      if (c == '\0') ended = true;
      if (ended) continue;
      escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    }
    text += line + "\n";
    body += "<font color=#808080>" + escaped + "</font>\n";
  }
  Outcome run = Run({Write("escapes.xyz", text)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Page("000000", "808080", body + "\n"));
}

// ---------------------------------------------------------------- -o

TEST_F(TintwebOptions, OutputFileReplacesOnlyAWholePage) {
  std::string target = (dir_ / "page.html").string();
  Outcome run = Run({kSamples + "sample.c", "-o", target});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(target), ReadFile(kGolden + "sample.c.html"));
  // Onto an existing file: replaced whole.
  EXPECT_EQ(Run({"-o", target, kSamples + "sample.py"}).status, 0);
  EXPECT_EQ(ReadFile(target), ReadFile(kGolden + "sample.py.html"));

  // A failure before the page: the old file stays, and nothing is left beside it.
  std::ofstream(target, std::ios::binary) << "old page";
  std::string missing = (dir_ / "missing.c").string();
  ExpectFailure(Run({"-o", target, missing}), "tintweb: cannot open " + missing);
  EXPECT_EQ(ReadFile(target), "old page");

  // A failure in the middle of writing (a file size limit): the same.
#ifndef _WIN32
  std::string big;
  while (big.size() < 400000) big += ReadFile(kSamples + "sample.c");
  std::string source = Write("big.c", big);
  Outcome cut = Start(Tintweb(), {"-o", target, source}, "", "trap '' XFSZ; ulimit -f 64; exec ");
  ExpectFailure(cut, "tintweb: " + target + ": cannot write the page: ");
  EXPECT_EQ(ReadFile(target), "old page");
#endif
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.insert(entry.path().filename().string());
  for (const std::string& name : left) EXPECT_NE(name.rfind(".tintweb-", 0), 0u) << name;
}

#ifndef _WIN32
// Under the fault shim (LD_PRELOAD): a full disk, at once or midway, and read
// errors fail with one line and leave the old page (of -o, or in -d's
// directory) as it was; short reads change nothing.
struct OutputFault {
  const char* name;
  const char* fault;  // the shim's setting
  const char* error;  // what the one line says after the path, or "" for a run that succeeds
};

class TintwebFaults : public TintwebOptions, public ::testing::WithParamInterface<OutputFault> {};

TEST_P(TintwebFaults, OldPagesStayWhole) {
  const OutputFault& c = GetParam();
  const std::string shim = bin_ + "tintrel_fault_shim.so";
  ASSERT_TRUE(fs::exists(shim)) << shim;
  const std::string prefix =
      "LD_PRELOAD='" + shim + "' ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 " + c.fault + " ";
  std::string big;
  while (big.size() < 100000) big += ReadFile(kSamples + "sample.c");
  const std::string source = Write("big.c", big);
  const std::string page = Run({source}).out;
  ASSERT_GT(page.size(), 100000u);

  const fs::path dir = dir_ / "pages";
  fs::create_directories(dir);
  const std::string target = (dir_ / "page.html").string();
  std::ofstream(target, std::ios::binary) << "old page";
  const fs::path dirPage = MirroredPage(dir, source);
  fs::create_directories(dirPage.parent_path());
  std::ofstream(dirPage, std::ios::binary) << "old page in the directory";

  Outcome single = Start(Tintweb(), {"-o", target, source}, "", prefix);
  Outcome many = Start(Tintweb(), {"-d", dir.string(), source}, "", prefix);
  if (*c.error == '\0') {
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(many.status, 0) << many.err;
    EXPECT_TRUE(ReadFile(target) == page);
    EXPECT_TRUE(ReadFile(dirPage) == page);
  } else {
    ExpectFailure(single, "tintweb: ");
    ExpectFailure(many, "tintweb: ");
    EXPECT_NE(single.err.find(c.error), std::string::npos) << single.err;
    EXPECT_NE(many.err.find(c.error), std::string::npos) << many.err;
    EXPECT_EQ(ReadFile(target), "old page");
    EXPECT_EQ(ReadFile(dirPage), "old page in the directory");
  }
  for (const fs::path& where : {fs::path(dir_), dir})
    for (const auto& entry : fs::recursive_directory_iterator(where))
      EXPECT_NE(entry.path().filename().string().rfind(".tintweb-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Shim, TintwebFaults,
    ::testing::Values(OutputFault{"diskFullAtOnce", "TINTREL_FAULT_WRITE_LIMIT=0",
                                  ".html: cannot write the page: No space left on device"},
                      OutputFault{"diskFullMidway", "TINTREL_FAULT_WRITE_LIMIT=70000",
                                  ".html: cannot write the page: No space left on device"},
                      OutputFault{"readError", "TINTREL_FAULT_READ_ERROR=1", "registry.reg"},
                      OutputFault{"shortReads", "TINTREL_FAULT_SHORT_READ=7", ""}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// ---------------------------------------------------------------- -d and -j

TEST_F(TintwebOptions, OutputDirectoryWritesEveryGoodPage) {
  fs::path out = dir_ / "pages" / "deeper";
  std::string missing = (dir_ / "missing.c").string();
  std::string other = (dir_ / "sub").string();
  fs::create_directories(other);
  fs::copy_file(kSamples + "sample.c", other + "/sample.c");
  fs::copy_file(kSamples + "sample.py", other + "/sample.c-2");
  Outcome run = Run({"-d", out.string(), kSamples + "sample.c", missing, kSamples + "sample.py",
                     other + "/sample.c-2", other + "/sample.c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.substr(0, 23 + missing.size()), "tintweb: cannot open " + missing + ": ") << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  // Each page at its file's own path: files of one name in two directories
  // have a page each, and no name is numbered.
  EXPECT_EQ(ReadFile(MirroredPage(out, kSamples + "sample.c")), ReadFile(kGolden + "sample.c.html"));
  EXPECT_EQ(ReadFile(MirroredPage(out, kSamples + "sample.py")), ReadFile(kGolden + "sample.py.html"));
  EXPECT_EQ(ReadFile(MirroredPage(out, other + "/sample.c-2")), Run({other + "/sample.c-2"}).out);
  EXPECT_EQ(ReadFile(MirroredPage(out, other + "/sample.c")), ReadFile(kGolden + "sample.c.html"));
  EXPECT_FALSE(fs::exists(MirroredPage(out, missing)));
  // All good: status 0, nothing said.
  Outcome good = Run({"-d", out.string(), kSamples + "sample.go"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
  // A directory that cannot be made is one failure.
  std::string blocked = Write("blocked", "a file") + "/dir";
  ExpectFailure(Run({"-d", blocked, kSamples + "sample.c"}), "tintweb: cannot make the directory " + blocked);
}

TEST_F(TintwebOptions, ManyJobsGiveTheSamePagesAsOne) {
  // Fifty real files: the samples and this tree's own sources.
  std::vector<std::string> files;
  for (const std::string& f : SampleFiles())
    if (files.size() < 50) files.push_back(kSamples + f);
  for (const char* dir : {"/library/regexp", "/library/engine", "/library/base", "/tools/common"}) {
    for (const auto& entry : fs::directory_iterator(std::string(TINTREL_SOURCE_DIR) + dir))
      if (files.size() < 50) files.push_back(entry.path().string());
  }
  ASSERT_EQ(files.size(), 50u);
  for (const char* format : {"page", "html"}) {
    SCOPED_TRACE(format);
    fs::path one = dir_ / (std::string("one-") + format), four = dir_ / (std::string("four-") + format);
    std::vector<std::string> args = {"-f", format, "-j", "1", "-d", one.string()};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_EQ(Run(args).status, 0);
    args[3] = "4";
    args[5] = four.string();
    Outcome run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(one)) {
      if (!entry.is_regular_file()) continue;
      fs::path name = fs::relative(entry.path(), one);
      EXPECT_EQ(ReadFile(entry.path()), ReadFile(four / name)) << name;
      ++compared;
    }
    EXPECT_EQ(compared, 50);
  }
}

// ---------------------------------------------------------------- streaming

// Over a megabyte of real C headers (this machine's /usr/include, in path
// order; this tree's own sources where there is none), whose comments and
// strings cross many window boundaries.
std::string Corpus() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/include", ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".h" && it->is_regular_file(ec)) files.push_back(it->path());
  if (files.size() < 100) {
    files.clear();
    for (const auto& entry : fs::recursive_directory_iterator(std::string(TINTREL_SOURCE_DIR) + "/library"))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::string corpus;
  while (corpus.size() < 1200000) {
    for (const fs::path& f : files) {
      corpus += ReadFile(f);
      if (corpus.size() >= 1200000) break;
    }
  }
  return corpus;
}

// The page written window by window (the default) is the page of one
// ParseLines over the whole file, for every format and for windows of odd
// sizes.
TEST_F(TintwebOptions, StreamedPagesEqualTheWholeFilePage) {
  std::string file = Write("corpus.h", Corpus());
  for (const char* format : {"page", "html", "ansi"}) {
    SCOPED_TRACE(format);
    Outcome whole = Run({"-f", format, "--window-lines", "0", file});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 1200000u);
    Outcome streamed = Run({"-f", format, file});
    EXPECT_TRUE(streamed.out == whole.out) << "the streamed page differs";
    Outcome narrow = Run({"-f", format, "--window-lines", "7", file});
    EXPECT_TRUE(narrow.out == whole.out) << "the page of 7-line windows differs";
  }
  // Standard input is read, not mapped, and streams the same.
  EXPECT_TRUE(Run({"--name", "corpus.h", "-"}, file).out == Run({"--window-lines", "0", file}).out);
}

// ---------------------------------------------------------------- html, themes, ansi

TEST_F(TintwebOptions, HtmlFormat) {
  std::string file = Write("t&x.c", "int a; /* <&> */\n\x1b[2J\ncaf\xc3\xa9\n");
  Outcome run = Run({"-f", "html", "-n", file});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& page = run.out;
  EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>t&amp;x.c</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f11\">int</span>"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;&amp;&gt;"), std::string::npos);
  EXPECT_NE(page.find(">&#x241B;<"), std::string::npos) << "ESC as its control picture";
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  for (const char* id : {"id=\"L1\"", "id=\"L2\"", "id=\"L3\""}) EXPECT_NE(page.find(id), std::string::npos) << id;
  // Three lines: no empty fourth after the final line break.
  EXPECT_EQ(page.find("id=\"L4\""), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 23), "</pre>\n</body>\n</html>\n");

  // Not UTF-8: windows-1252. A title of one's own; inline styles.
  std::string latin = Write("latin.c", "char* s = \"caf\xe9\";\n");
  Outcome styled = Run({"-f", "html", "--inline-styles", "--title", "A <title> & more", latin});
  EXPECT_NE(styled.out.find("<meta charset=\"windows-1252\">"), std::string::npos);
  EXPECT_NE(styled.out.find("<title>A &lt;title&gt; &amp; more</title>"), std::string::npos);
  EXPECT_NE(styled.out.find("<span style=\"color: #00ffff\">char</span>"), std::string::npos) << styled.out;
  EXPECT_EQ(styled.out.find("class="), std::string::npos);
}

#ifndef _WIN32
// In every html variant, a page that uses every class of the stylesheet
// (each foreground, each background but the page's, entities, control
// pictures, line numbers), in UTF-8 and in windows-1252, passes tidy
// without a warning.
TEST_F(TintwebOptions, HtmlPagesValidate) {
  ASSERT_EQ(std::system("tidy -v >/dev/null 2>&1"), 0) << "tidy (Debian package tidy) is needed";
  // Word fN in foreground N, word bN on background N (in foreground 15 - N:
  // 0xFF would be no colour); the page is 0x07.
  std::string rules, text;
  for (int c = 0; c < 16; ++c) {
    rules += "<RegExp Start=\"/\\b(f" + std::to_string(c) + ")\\B/\" Color0=\"" + std::to_string(c) + "\"/>\n";
    rules += "<RegExp Start=\"/\\b(b" + std::to_string(c) + ")\\B/\" Color0=\"" + std::to_string(c * 16 + 15 - c) + "\"/>\n";
    text += "f" + std::to_string(c) + " b" + std::to_string(c) + (c % 4 == 3 ? "\n" : " ");
  }
  Store("ColorBaseHrc", Write("every.hrc", "<Tintrel>\n<Scheme Name=\"Every\">\n" + rules +
                                               "</Scheme>\n<Files Exts=\"/\\.every$/\" Scheme=\"Every\" Color=\"7\"/>\n"
                                               "</Tintrel>\n"));
  const std::vector<std::string> files = {
      Write("classes.every", text + "<&> \"caf\xc3\xa9\" f9\tb12\n\n"),
      Write("controls.every", std::string("a\x01\x1b\x7f z f2\n\n") + "\xff\xfe b4\n")};
  const std::vector<std::vector<std::string>> variants = {
      {"-f", "html"}, {"-f", "html", "-n"}, {"-f", "html", "--inline-styles", "-t", "light"}};
  for (const auto& variant : variants) {
    for (const std::string& file : files) {
      std::vector<std::string> args = variant;
      args.push_back(file);
      Outcome run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
      if (variant.size() == 2 && file == files[0]) {
        // The sample does use every class.
        for (int c = 0; c < 16; ++c) {
          EXPECT_NE(run.out.find("\"f" + std::to_string(c)), std::string::npos) << "f" << c;
          if (c != 0) {
            EXPECT_NE(run.out.find(" b" + std::to_string(c) + "\""), std::string::npos) << "b" << c;
          }
        }
      }
      std::string page = Write("page.html", run.out);
      bool utf8 = run.out.find("charset=\"utf-8\"") != std::string::npos;
      EXPECT_EQ(utf8, file == files[0]) << file;
      Outcome tidy = Start("tidy", {"-e", "-q", utf8 ? "-utf8" : "-win1252", page});
      EXPECT_EQ(tidy.status, 0) << file << " " << variant.back() << ":\n" << tidy.err;
      EXPECT_EQ(tidy.err, "") << file;
    }
  }
}
#endif

// WCAG's contrast ratio between two colours.
double Luminance(unsigned rgb) {
  auto channel = [](unsigned v) {
    double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel((rgb >> 8) & 255) + 0.0722 * channel(rgb & 255);
}
double Contrast(unsigned a, unsigned b) {
  double x = Luminance(a) + 0.05, y = Luminance(b) + 0.05;
  return x > y ? x / y : y / x;
}

// The stylesheet's colour of class f<c> in a page.
unsigned ClassColor(const std::string& page, int c) {
  std::string key = ".f" + std::to_string(c) + " { color: #";
  std::size_t at = page.find(key);
  return at == std::string::npos ? 0x1000000 : static_cast<unsigned>(std::stoul(page.substr(at + key.size(), 6), nullptr, 16));
}

TEST_F(TintwebOptions, Themes) {
  std::string c = kSamples + "sample.c";
  Outcome console = Run({"-f", "html", c});
  Outcome light = Run({"-f", "html", "-t", "LIGHT", c});
  ASSERT_EQ(light.status, 0) << light.err;
  EXPECT_NE(console.out.find("body { margin: 0; background: #000000; color: #808080; }"), std::string::npos);
  EXPECT_NE(light.out.find("body { margin: 0; background: #ffffff;"), std::string::npos);
  // On white, every foreground reads (WCAG AA, 4.5:1), yellow and white included.
  for (int k = 1; k < 16; ++k) {
    unsigned rgb = ClassColor(light.out, k);
    EXPECT_GE(Contrast(rgb, 0xffffff), 4.5) << "colour " << k;
  }
  // So in every built-in theme but the console's own table, dark and light
  // ones, on the theme's background; and the text (7), keywords (15),
  // strings (14), comments (2) and numbers (12) differ from each other in
  // colour or in weight and style.
  std::set<std::string> kinds;
  int themes = 0;
  for (const std::string& line : Lines(Run({"--list-themes", "--color", "never"}).out)) {
    std::string name = line.substr(0, line.find(' '));
    kinds.insert(line.find(" dark, ") != std::string::npos ? "dark" : "light");
    ++themes;
    if (name == "console") continue;
    SCOPED_TRACE(name);
    std::string sheet = Run({"--print-css", name}).out;
    std::size_t body = sheet.find("body { margin: 0; background: #");
    ASSERT_NE(body, std::string::npos) << sheet;
    unsigned background = static_cast<unsigned>(std::stoul(sheet.substr(body + 31, 6), nullptr, 16));
    EXPECT_EQ(ClassColor(sheet, 0), background);
    for (int k = 1; k < 16; ++k) EXPECT_GE(Contrast(ClassColor(sheet, k), background), 4.5) << "colour " << k;
    std::set<std::string> looks;
    for (int k : {7, 15, 14, 2, 12}) {
      std::string key = ".f" + std::to_string(k) + " { ";
      std::size_t at = sheet.find(key);
      ASSERT_NE(at, std::string::npos);
      looks.insert(sheet.substr(at + key.size(), sheet.find('}', at) - at - key.size()));
    }
    EXPECT_EQ(looks.size(), 5u) << sheet;
  }
  EXPECT_GE(themes, 6);
  EXPECT_EQ(kinds, (std::set<std::string>{"dark", "light"}));
  // The console theme is the page's old table.
  EXPECT_EQ(ClassColor(console.out, 7), 0x808080u);
  EXPECT_EQ(ClassColor(console.out, 8), 0x404040u);
  // The page format takes a theme too.
  Outcome page = Run({"-t", "light", c});
  EXPECT_EQ(page.out.rfind("<html>\n<body bgcolor=#ffffff text=#333333>\n<pre>\n", 0), 0u) << page.out.substr(0, 60);

  // A theme file: 16 lines N #rrggbb.
  std::string lines;
  for (int k = 15; k >= 0; --k) lines += std::to_string(k) + " #" + (k == 11 ? "123abc" : "0000" + std::string(k < 10 ? "0" : "") + std::to_string(k)) + "\n";
  Outcome own = Run({"-f", "html", "-t", Write("my.theme", "; mine\n\n" + lines), c});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(ClassColor(own.out, 11), 0x123abcu);
  std::string broken = Write("broken.theme", "0 #000000\n1 #zzzzzz\n");
  ExpectUsageError(Run({"-t", broken, c}), "tintweb: --theme: " + broken + ":2: not a line 'N #rrggbb'");
  std::string shortTheme = Write("short.theme", "0 #000000\n");
  ExpectUsageError(Run({"-t", shortTheme, c}), "tintweb: --theme: " + shortTheme + ": colour 1 is missing");

  Outcome list = Run({"--list-themes"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.substr(0, 8), "console ");
  EXPECT_NE(list.out.find("\nlight "), std::string::npos);
}

// The ansi format shows the text as tintshow writes it to a pipe (control
// bytes made visible the same way); only the colour sequences differ.
TEST_F(TintwebOptions, AnsiHasTheTextOfTintshowsPipedText) {
  std::string c = Write("controls.c", ReadFile(kSamples + "sample.c") + "char* s = \"\x1b[2J\x07 \xc2\x9b\";\n");
  Outcome ansi = Run({"-f", "ansi", c});
  EXPECT_EQ(ansi.status, 0) << ansi.err;
  EXPECT_NE(ansi.out.find("\x1b["), std::string::npos);
  EXPECT_EQ(ansi.out.find("<font"), std::string::npos);
  Outcome shown = Start(bin_ + "tintshow" + kExe, {c});
  std::string text = shown.out;
  if (text.rfind("Tintshow program", 0) == 0) text.erase(0, text.find('\n') + 1);  // its banner
#ifdef _WIN32
  // tintshow's standard output is in text mode there.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
#endif
  auto withoutColours = [](std::string s) {
    for (std::size_t at; (at = s.find("\x1b[")) != std::string::npos;) s.erase(at, s.find('m', at) + 1 - at);
    return s;
  };
  EXPECT_NE(withoutColours(ansi.out).find("^[[2J^G <U+009B>"), std::string::npos);
  EXPECT_EQ(withoutColours(ansi.out), withoutColours(text));
}

}  // namespace
}  // namespace tintweb_test
