// How tintweb's pages come out across runs and formats: -d mirrors each
// input's path (so runs never overwrite each other's pages), no format but
// the old page shows an empty line after a final line break, numbered
// lines keep their tab stops (checked in Chromium where it is installed),
// and an unreadable settings store counts as one without values.
#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

class TintwebRuns : public RealTintwebTest {
 protected:
  // Runs tintweb in directory `in` (relative names as a user types them).
  Outcome RunIn(const fs::path& in, const std::vector<std::string>& args) const {
#ifdef _WIN32
    return Start(Tintweb(), args, "", "cd /d \"" + in.string() + "\" && ");
#else
    return Start(Tintweb(), args, "", "cd '" + in.string() + "' && ");
#endif
  }
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// ---------------------------------------------------------------- -d

TEST_F(TintwebRuns, EveryInputKeepsItsOwnPageAcrossRuns) {
  const fs::path work = dir_ / "work";
  // Thirty files of one name in thirty directories, given over three runs.
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    fs::create_directories(work / "src" / std::to_string(i));
    std::string name = "src/" + std::to_string(i) + "/x.c";
    std::ofstream(work / name, std::ios::binary) << "int v" << i << ";\n";
    names.push_back(name);
  }
  Write("up.c", "int up;\n");
  const std::string absolute = Write("abs.c", "int absolute;\n");
  std::ofstream(work / "x.c", std::ios::binary) << "int top;\n";
  for (int run = 0; run < 3; ++run) {
    std::vector<std::string> args = {"-d", "out"};
    args.insert(args.end(), names.begin() + run * 10, names.begin() + run * 10 + 10);
    if (run == 0) args.insert(args.end(), {"x.c", "../up.c", "./src/../x.c"});
    if (run == 2) args.push_back(absolute);
    Outcome outcome = RunIn(work, args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
  }
  const fs::path out = work / "out";
  for (const std::string& name : names) EXPECT_EQ(ReadFile(out / (name + ".html")), Run({(work / name).string()}).out) << name;
  EXPECT_EQ(ReadFile(out / "x.c.html"), Run({(work / "x.c").string()}).out);
  EXPECT_EQ(ReadFile(out / "@up" / "up.c.html"), Run({(dir_ / "up.c").string()}).out);
  EXPECT_EQ(ReadFile(MirroredPage(out, absolute)), Run({absolute}).out);
  // Nothing else: 30 + x.c + up.c + abs.c, and nothing outside DIR.
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) pages += entry.is_regular_file();
  EXPECT_EQ(pages, 33);
  EXPECT_FALSE(fs::exists(dir_ / "up.c.html"));
  // Standard input and the ansi format.
  Outcome piped = Start(Tintweb(), {"-d", out.string(), "-f", "ansi", "--name", "p.py", "-"}, Write("in.py", "x = 1\n"));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(fs::exists(out / "p.py.ansi"));
}

// Files coloured side by side (-j) get the pages that one file alone gets
// on standard output, whatever their size: the jobs' smaller windows of
// lines resume in the blocks left open (a comment and a string across the
// windows' edges) and their pages' buffers, sized to each text, carry all
// of a page past the buffer's size.
TEST_F(TintwebRuns, FilesSideBySideGetThePagesOfOneAlone) {
  auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + std::to_string(i) + ";\n";
    return text;
  };
  const std::string open = lines(1020, "int a") + "/* a comment\n" + lines(30, " open ") + "*/\n" +
                           lines(2000, "char* s = \"x\" \"<&>\" + ") + "#define M \\\n" + lines(1200, "  x");
  std::vector<std::string> files = {
      Write("tiny.c", "int x;\n"),
      Write("open.c", open),
      Write("long.c", "int v = " + std::string(300000, '1') + ";\n" + lines(3, "int b")),
      Write("wide.py", lines(5000, "x = \"\"\"<b>\" + '&' # ")),
  };
  for (int extra = 0; extra < 8; ++extra)
    files.push_back(Write("more" + std::to_string(extra) + ".c", lines(50 * extra, "long w")));
  struct Format {
    std::vector<std::string> args;
    const char* extension;
  };
  const Format formats[] = {{{}, ".html"}, {{"-f", "html", "-n"}, ".html"}, {{"-f", "ansi", "--color", "always"}, ".ansi"}};
  int run = 0;
  for (const Format& format : formats) {
    SCOPED_TRACE(testing::PrintToString(format.args));
    const fs::path out = dir_ / ("out" + std::to_string(run++));
    std::vector<std::string> args = {"-d", out.string(), "-j", "4"};
    args.insert(args.end(), format.args.begin(), format.args.end());
    args.insert(args.end(), files.begin(), files.end());
    Outcome outcome = Run(args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& file : files) {
      std::vector<std::string> alone = format.args;
      alone.push_back(file);
      const std::string page = ReadFile(MirroredPage(out, file, format.extension));
      ASSERT_FALSE(page.empty()) << file;
      EXPECT_TRUE(page == Run(alone).out) << file;
    }
  }
}

// ---------------------------------------------------------------- the last line

TEST_F(TintwebRuns, AFinalLineBreakEndsTheLastLine) {
  struct Case {
    const char* text;
    std::size_t lines;  // as html, -n and ansi show them
  };
  const Case cases[] = {{"a\nb\n", 2}, {"a\nb", 2}, {"a\r\nb\r\n", 2}, {"a\n\n", 2}, {"\n", 1}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const std::string file = Write("t.c", c.text);
    Outcome numbered = Run({"-f", "html", "-n", file});
    EXPECT_EQ(Count(numbered.out, "<span class=\"line\""), c.lines);
    Outcome html = Run({"-f", "html", file});
    std::size_t pre = html.out.find("<pre>"), end = html.out.find("</pre>");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(Count(html.out.substr(pre, end - pre), "\n"), c.lines);
    EXPECT_EQ(Count(Run({"-f", "ansi", file}).out, "\n"), c.lines);
  }
  // The old page keeps the empty last line: one "\n" per line of the split.
  std::string page = Run({Write("t.c", "a\nb\n")}).out;
  EXPECT_EQ(page.substr(page.size() - 16), "\n\n</body></html>") << page;
}

// ---------------------------------------------------------------- tabs

// The line-number column, gap included, is whole tab stops wide, for any
// number of lines.
TEST_F(TintwebRuns, TheNumberColumnIsWholeTabStopsWide) {
  for (int lines : {1, 9999, 999999, 1000000}) {
    std::string text(static_cast<std::size_t>(lines), '\n');
    std::string page = Run({"-f", "html", "-n", Write("n.txt", text + "x")}).out;
    std::size_t rule = page.find(".line::before {");
    ASSERT_NE(rule, std::string::npos) << lines;
    std::string css = page.substr(rule, page.find('}', rule) - rule);
    std::size_t width = css.find(" width: "), margin = css.find("margin-right: ");
    ASSERT_TRUE(width != std::string::npos && margin != std::string::npos) << css;
    int number = std::stoi(css.substr(width + 8)), gap = std::stoi(css.substr(margin + 14));
    EXPECT_EQ(css.substr(width + 8 + std::to_string(number).size(), 3), "ch;") << css;
    EXPECT_EQ((number + gap) % 8, 0) << css;
    EXPECT_GE(number, static_cast<int>(std::to_string(lines + 1).size())) << css;
    EXPECT_NE(page.find("tab-size: 8"), std::string::npos);
  }
}

#ifndef _WIN32
// In Chromium: text after tabs starts where the same text after spaces to
// the same column does, with and without numbers.
TEST_F(TintwebRuns, TabsLineUpInChromiumWithAndWithoutNumbers) {
  const char* browser = nullptr;
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(candidate)) browser = candidate;
  if (!browser) GTEST_SKIP() << "no Chromium";
  // Pairs of lines whose text begins at the same column: tabs, then spaces.
  const std::string source = Write("tabs.c",
                                   "\tA\n        B\n"
                                   "ab\tC\nab      D\n"
                                   "\t\tE\n                F\n"
                                   "abcdefgh\tG\nabcdefgh        H\n");
  // Records, for each line of the text, the left edge of its last
  // character (the letter after the tabs or spaces).
  const std::string probe =
      "<script>\n"
      "const xs = [];\n"
      "let line = 0;\n"
      "const walk = document.createTreeWalker(document.querySelector('pre'), NodeFilter.SHOW_TEXT);\n"
      "for (let n; (n = walk.nextNode());) {\n"
      "  for (let i = 0; i < n.data.length; ++i) {\n"
      "    if (n.data[i] == '\\n') { ++line; continue; }\n"
      "    if (/\\s/.test(n.data[i])) continue;\n"
      "    const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + 1);\n"
      "    xs[line] = r.getBoundingClientRect().left.toFixed(1);\n"
      "  }\n"
      "}\n"
      "document.body.setAttribute('data-x', xs.join(' '));\n"
      "</script>\n";
  for (bool numbers : {false, true}) {
    SCOPED_TRACE(numbers ? "-n" : "no -n");
    std::vector<std::string> args = {"-f", "html", source};
    if (numbers) args.push_back("-n");
    std::string page = Run(args).out;
    std::size_t end = page.find("</body>");
    ASSERT_NE(end, std::string::npos);
    const std::string probed = Write("probed.html", page.insert(end, probe));
    const std::string dom = (dir_ / "dom.txt").string();
    std::string command = std::string("timeout 120 ") + browser + " --headless --no-sandbox --disable-gpu --user-data-dir='" +
                          (dir_ / "profile").string() + "' --dump-dom 'file://" + probed + "' >'" + dom + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text = ReadFile(dom);
    std::size_t at = text.find("data-x=\"");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 2000);
    at += 8;
    const std::string found = text.substr(at, text.find('"', at) - at);
    std::vector<double> xs;
    std::istringstream in(found);
    for (double x; in >> x;) xs.push_back(x);
    ASSERT_EQ(xs.size(), 8u) << found;
    for (std::size_t pair = 0; pair < 8; pair += 2) {
      EXPECT_NEAR(xs[pair], xs[pair + 1], 1.0) << "lines " << pair + 1 << " and " << pair + 2 << ": " << found;
    }
    EXPECT_GT(xs[4], xs[0] + 20.0) << "two tabs reach further than one: " << found;
  }
}
#endif

// ---------------------------------------------------------------- the settings store

#ifndef _WIN32
TEST_F(TintwebRuns, AnUnreadableStoreCountsAsOneWithoutValues) {
  const std::string source = Write("a.c", "int a;\n");
  const std::string page = Run({source}).out;
  ASSERT_FALSE(page.empty());
  // A directory where the store's file should be: it cannot be read (as a
  // directory without read permission cannot, which root reads all the same).
  fs::create_directories(dir_ / "store");
  const std::string unreadable = "TINTREL_REGISTRY='" + (dir_ / "store").string() + "' ";
  Outcome run = Start(Tintweb(), {source}, "", unreadable);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, page);  // the library and base beside the tool
  // With nothing beside the tool either, the one line says why.
  fs::create_directories(dir_ / "lone");
  fs::copy_file(Tintweb(), dir_ / "lone" / "tintweb");
  ExpectFailure(Start((dir_ / "lone" / "tintweb").string(), {source}, "", unreadable),
                "tintweb: no Tintrel library: cannot read the settings store");
}
#endif

}  // namespace
}  // namespace tintweb_test
