// chunks_test.cpp: a text coloured on several threads (ParseLinesOnThreads)
// against the same text on one (ParseLines), on texts built so that the
// chunks' own start states are wrong: a block open across a chunk boundary,
// here-documents whose end depends on the start line's text, blocks nested
// in blocks, strings with code inside. And the state compare itself.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;

const char* const kBody =
    "<Scheme Name='comment'><KeyWords Color='0x0E'><Word Name='todo'/></KeyWords></Scheme>"
    "<Scheme Name='here'></Scheme>"
    "<Scheme Name='str'><Block Start='/\\$\\(/' End='/\\)/' Scheme='main' Color0='6'/></Scheme>"
    "<Scheme Name='main'>"
    "<Block Start='/\\/\\*/' End='/\\*\\//' Scheme='comment' Color0='2'/>"
    "<Block Start='/<<(\\w+)$/' End='/^\\y1$/' Scheme='here' Color0='3'/>"
    "<Block Start='/\\{/' End='/\\}/' Scheme='main' Color0='5'/>"
    "<Block Start='/\"/' End='/\"/' Scheme='str' Color0='4'/>"
    "<RegExp Start='/\\d+/' Color0='0x0D'/>"
    "<KeyWords Color='0x0C'><Word Name='int'/></KeyWords></Scheme>";

// The list's spans after FinishRegions, one text line a line.
std::string Dump(RegionList* list) {
  std::ostringstream out;
  for (int k = 0; k < list[0].count; ++k) {
    out << list[0].firstLine + k << ':';
    for (ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
      out << ' ' << span->start << '-' << span->end << '#' << span->color;
    }
    out << '\n';
  }
  return out.str();
}

// The spans of lines on one thread, then on each of the thread counts; the
// answers of the calls must agree too.
void ExpectSameOnThreads(const std::vector<std::string>& lines, int firstLine = 0) {
  const int count = static_cast<int>(lines.size()) - firstLine;
  Bench one(kBody, lines, count);
  ASSERT_TRUE(one.Ready());
  const int answer = ParseLines(one.context, firstLine, count);
  FinishRegions(one.context);
  const std::string expected = Dump(one.context->regions);
  for (int threads : {2, 3, 4, 8}) {
    SCOPED_TRACE(threads);
    Bench many(kBody, lines, count);
    ASSERT_TRUE(many.Ready());
    // A parse before, as a client that parses again would have.
    ParseLines(many.context, firstLine, count);
    EXPECT_EQ(ParseLinesOnThreads(many.context, firstLine, count, threads), answer);
    FinishRegions(many.context);
    const std::string got = Dump(many.context->regions);
    if (got != expected) {
      // The first line that differs, rather than two dumps of thousands.
      std::istringstream a(expected), b(got);
      std::string x, y;
      while (std::getline(a, x) && std::getline(b, y) && x == y) {
      }
      ADD_FAILURE() << "one thread: " << x << "\n" << threads << " threads: " << y;
    }
  }
}

std::vector<std::string> Filler(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(i % 3 ? "int x = " + std::to_string(i) + ";" : "plain words");
  return lines;
}

TEST(Chunks, ABlockOpenAcrossChunkBoundaries) {
  // Chunks of 1024 lines with two threads: the comment runs from before the
  // first boundary to past it, the second one over two boundaries of four
  // threads.
  std::vector<std::string> lines = Filler(4096);
  lines[1000] = "int a; /* open";
  lines[1030] = "todo */ int b;";
  lines[2040] = "/* long";
  lines[3500] = "*/ 12";
  ExpectSameOnThreads(lines);
}

TEST(Chunks, StatesThatNeverMeetAreParsedInOrder) {
  std::vector<std::string> lines = Filler(4500);
  lines[5] = "/* never closed";
  ExpectSameOnThreads(lines);
}

TEST(Chunks, HereDocumentsAreToldApartByTheirStartText) {
  // At the boundary (line 1024 of two chunks) the truth is inside the
  // document ending at EOF; the chunk's own parse opens one ending at END
  // there, with the same rule, colours and match offsets: only the start
  // text tells them apart, and "END" ends only the chunk's own.
  std::vector<std::string> lines = Filler(2048);
  lines[1000] = "cat <<EOF";
  lines[1024] = "cat <<END";
  lines[1030] = "END";
  lines[1040] = "EOF";
  ExpectSameOnThreads(lines);
}

TEST(Chunks, NestedBlocksAreComparedToTheOutermost) {
  // Truth at line 1025: two braces open; the chunk's own parse: one. Their
  // innermost blocks are alike.
  std::vector<std::string> lines = Filler(2048);
  lines[1000] = "{";
  lines[1024] = "{";
  lines[1026] = "}";
  lines[1100] = "}";
  ExpectSameOnThreads(lines);
}

TEST(Chunks, StringsWithCodeInsideAcrossBoundaries) {
  // A string opened before the boundary holds code with a brace that closes
  // after it: three schemes deep at the boundary.
  std::vector<std::string> lines = Filler(3072);
  lines[1020] = "s = \"text $( {";
  lines[1030] = "int } )";
  lines[1031] = "more text\" 7";
  lines[2047] = "\"";
  lines[2048] = "\" int";
  ExpectSameOnThreads(lines);
}

TEST(Chunks, RandomTextsOfEveryConstruct) {
  const char* const pieces[] = {"int x = 1;", "/* a", "b */", "{", "}", "cat <<EOF", "cat <<END", "EOF",
                                "END", "s = \"a $( {", "\" int", ") \"", "todo 42", ""};
  std::mt19937 rng(20270102);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines;
    const int count = 2048 + static_cast<int>(rng() % 4096);
    for (int i = 0; i < count; ++i) {
      // Mostly plain lines, so that states meet again after a while.
      lines.push_back(rng() % 8 ? "int y = 2;" : pieces[rng() % (sizeof pieces / sizeof *pieces)]);
    }
    ExpectSameOnThreads(lines);
  }
}

TEST(Chunks, FromALaterLineAndTextsTooShortForThreads) {
  std::vector<std::string> lines = Filler(5000);
  lines[1500] = "/* from the middle";
  lines[2600] = "*/";
  ExpectSameOnThreads(lines, 700);
  ExpectSameOnThreads(Filler(100));
}

// The compare on the trees of two parses.
TEST(Chunks, SameParseStateComparesEveryOpenBlockAndItsStartText) {
  // Contexts over one base (the compare is of its rules and schemes), each
  // having parsed a text of three lines.
  Bench bench(kBody, {}, 3);
  ASSERT_TRUE(bench.Ready());
  std::vector<enginetest::Text> texts;
  texts.reserve(8);
  struct Free {
    void operator()(ParseContext* context) const { FreeParseContext(context); }
  };
  auto parsed = [&](std::vector<std::string> lines) {
    std::unique_ptr<ParseContext, Free> context(CreateParseContext());
    texts.push_back(enginetest::Text{});
    texts.back().lines = std::move(lines);
    enginetest::gText = &texts.back();
    SetLineSource(context.get(), enginetest::LineSource, nullptr);
    SetContextFileType(context.get(), bench.fileType, bench.fileType, bench.scheme);
    CreateRegionList(context.get(), 3);
    ParseRange(context.get(), 0, 0, 3, 3);
    enginetest::gText = &bench.text;
    return context;
  };
  auto eof = parsed({"cat <<EOF", "x", "x"});
  auto eof2 = parsed({"cat <<EOF", "y", "y"});
  auto end = parsed({"cat <<END", "x", "x"});
  auto braces1 = parsed({"{", "x", "x"});
  auto braces2 = parsed({"{", "{", "x"});
  auto plain = parsed({"x", "x", "x"});
  ASSERT_NE(FindBlock(eof.get(), 1).block, &eof->root);  // the document is open
  EXPECT_TRUE(SameParseState(eof.get(), eof2.get(), 2));
  EXPECT_FALSE(SameParseState(eof.get(), end.get(), 1));   // the start texts differ
  EXPECT_TRUE(SameParseState(eof.get(), end.get(), 0));    // both at the top level
  EXPECT_FALSE(SameParseState(braces1.get(), braces2.get(), 2));  // one block against two
  EXPECT_TRUE(SameParseState(braces1.get(), braces2.get(), 1));
  EXPECT_FALSE(SameParseState(plain.get(), braces1.get(), 1));
  EXPECT_FALSE(SameParseState(eof.get(), braces1.get(), 1));  // other rules
}

}  // namespace
