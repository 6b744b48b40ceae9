// chunks_test.cpp: a text coloured on several threads (ParseLinesOnThreads)
// against the same text on one (ParseLines), on texts built so that the
// chunks' own start states are wrong: a block open across a chunk boundary,
// here-documents whose end depends on the start line's text, blocks nested
// in blocks, strings with code inside. And the state compare itself.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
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

// The spans of lines first .. first + count - 1 of a list, as Dump writes them.
std::string DumpLines(RegionList* list, int first, int count) {
  std::ostringstream out;
  for (int line = first; line < first + count; ++line) {
    out << line << ':';
    const int k = line - list[0].firstLine;
    if (k >= 0 && k < list[0].count) {
      for (ColorRegion* span = list[k + 1].firstSpan; span; span = span->next) {
        out << ' ' << span->start << '-' << span->end << '#' << span->color;
      }
    }
    out << '\n';
  }
  return out.str();
}

// What the sink of StreamLinesOnThreads was handed: the chunks' spans in
// the order given, and whether each began where the one before ended.
struct Streamed {
  std::string spans;
  int next = 0;           // the line the next chunk must begin at
  int calls = 0;
  bool inOrder = true;
  bool listsAsSaid = true;  // each list's header names the chunk's first line
};

void TINTREL_CALL Collect(void* data, RegionList* list, int first, int count) {
  auto* streamed = static_cast<Streamed*>(data);
  streamed->inOrder = streamed->inOrder && first == streamed->next && count > 0;
  streamed->listsAsSaid = streamed->listsAsSaid && list[0].firstLine == first && list[0].count >= count;
  streamed->spans += DumpLines(list, first, count);
  streamed->next = first + count;
  streamed->calls++;
}

// The first line where two dumps differ, rather than two dumps of thousands.
void ExpectSameDump(const std::string& expected, const std::string& got, const std::string& what) {
  if (got == expected) return;
  std::istringstream a(expected), b(got);
  std::string x, y;
  while (std::getline(a, x) && std::getline(b, y) && x == y) {
  }
  ADD_FAILURE() << "one thread: " << x << "\n" << what << ": " << y;
}

// The spans of lines on one thread, then on each of the thread counts, both
// into the context's list and handed over a chunk at a time (chunks of a
// few lines, of fewer than a boundary's distance, and of the tool's size);
// the answers of the calls must agree too.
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
    ExpectSameDump(expected, Dump(many.context->regions), std::to_string(threads) + " threads");
    for (int chunkLines : {7, 300, kStreamChunkLines}) {
      SCOPED_TRACE(chunkLines);
      Bench streamed(kBody, lines, 1);
      ASSERT_TRUE(streamed.Ready());
      Streamed got;
      got.next = firstLine;
      EXPECT_EQ(StreamLinesOnThreads(streamed.context, firstLine, count, threads, true, Collect, &got, chunkLines),
                answer);
      EXPECT_TRUE(got.inOrder);
      EXPECT_TRUE(got.listsAsSaid);
      EXPECT_EQ(got.calls, (count + chunkLines - 1) / chunkLines);
      ExpectSameDump(expected, got.spans, std::to_string(threads) + " threads, chunks of " + std::to_string(chunkLines));
    }
  }
}

// A viewer's jumps, parsed as ParseRange parses them and with the lines
// before a far window on threads: the first screen, a jump far down, the
// screen after it, a screen back up between the two (parsed from where the
// first screen ended, as the tree has no records between), and the far
// window again from there. Every screen's spans must agree.
void ExpectSameJumps(const std::vector<std::string>& lines) {
  const int count = static_cast<int>(lines.size());
  const int height = 50;
  const int far = count - 2 * height;
  const int middle = (height + far) / 2;
  struct Step {
    int from, first, window;
  };
  const Step steps[] = {{0, 0, height},
                        {height, far, height},
                        {far + height, far + height, height},
                        {height, middle, height},
                        {middle + height, far, height}};
  for (int threads : {2, 4}) {
    for (int chunkLines : {7, 64}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunkLines));
      Bench one(kBody, lines, height);
      Bench many(kBody, lines, height);
      ASSERT_TRUE(one.Ready() && many.Ready());
      for (const Step& step : steps) {
        SCOPED_TRACE(step.first);
        const int parse = step.first + step.window - step.from;
        enginetest::gText = &one.text;
        const int answer = ParseRange(one.context, step.from, step.first, step.window, parse);
        FinishRegions(one.context);
        enginetest::gText = &many.text;
        EXPECT_EQ(ParseRangeOnThreads(many.context, step.from, step.first, step.window, parse, threads, chunkLines),
                  answer);
        FinishRegions(many.context);
        ExpectSameDump(Dump(one.context->regions), Dump(many.context->regions), "on threads");
      }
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

TEST(Chunks, AGuessThatTurnsWrongAgainIsReplacedAgain) {
  // The comment left open near the top makes the guess "inside a comment"
  // for the chunks after it; once it closes, that guess is wrong in turn,
  // and a here-document left open later makes a third.
  std::vector<std::string> lines = Filler(9000);
  lines[3] = "/* open for long";
  lines[3100] = "*/ int";
  lines[6001] = "cat <<EOF";
  lines[6002] = "cat <<END";
  ExpectSameOnThreads(lines);
}

// A guess that failed once is not tried again for every chunk: with a
// brace left open for good near the top (inside it the same rules run as
// outside, so a line costs the same in and out), the work of all contexts together
// stays near that of one parse (the chunks parsed ahead from the top-level
// state before the truth was known are the only ones done twice).
TEST(Chunks, StatesThatNeverMeetCostAboutOneParse) {
  std::vector<std::string> lines = Filler(64 * 256);
  lines[2] = "{ never closed";
  Bench one(kBody, lines, static_cast<int>(lines.size()));
  ASSERT_TRUE(one.Ready());
  ParseLines(one.context, 0, static_cast<int>(lines.size()));
  const uint64_t single = GetParseSteps(one.context);
  ASSERT_GT(single, 0u);
  Bench streamed(kBody, lines, 1);
  ASSERT_TRUE(streamed.Ready());
  Streamed got;
  EXPECT_EQ(StreamLinesOnThreads(streamed.context, 0, static_cast<int>(lines.size()), 4, false, Collect, &got, 256),
            static_cast<int>(lines.size()));
  EXPECT_TRUE(got.inOrder);
  // Up to 8 chunks in flight of 64 may be parsed from the wrong guess, and
  // one again while its guess is replaced: well under 1.5 times the work.
  // Guessing the top level for every chunk would be twice it.
  EXPECT_LT(static_cast<double>(GetParseSteps(streamed.context)), 1.5 * static_cast<double>(single)) << single;
}

TEST(Chunks, StreamingHandsOverNothingForNoLinesAndStopsWhereTheLinesEnd) {
  std::vector<std::string> lines = Filler(1000);
  Bench bench(kBody, lines, 1);
  ASSERT_TRUE(bench.Ready());
  Streamed none;
  EXPECT_EQ(StreamLinesOnThreads(bench.context, 0, 0, 4, true, Collect, &none, 64), 0);
  EXPECT_EQ(none.calls, 0);
  // Asked for more lines than the text has: the answer is where they ran out.
  Streamed got;
  EXPECT_EQ(StreamLinesOnThreads(bench.context, 0, 5000, 4, true, Collect, &got, 64), 1000);
  EXPECT_TRUE(got.inOrder);
  EXPECT_EQ(got.next, 1000);
  EXPECT_EQ(StreamLinesOnThreads(bench.context, 0, 10, 4, true, nullptr, nullptr, 64), 0);
}

// The line source is the client's and need not be safe across threads: the
// workers parse only lines fetched for them on the calling thread, each
// line fetched once, in text order.
std::thread::id gCaller;
std::atomic<int> gOffThread{0};
std::atomic<int> gOutOfOrder{0};
std::atomic<int> gLastAsked{-1};

TEST(Chunks, LinesAreFetchedOnTheCallingThreadOnceEachInOrder) {
  std::vector<std::string> lines = Filler(3000);
  for (int threads : {2, 4, 8}) {
    SCOPED_TRACE(threads);
    Bench bench(kBody, lines, 1);
    ASSERT_TRUE(bench.Ready());
    gCaller = std::this_thread::get_id();
    gOffThread = 0;
    gOutOfOrder = 0;
    gLastAsked = -1;
    bench.text.onRequest = [](int line) {
      if (std::this_thread::get_id() != gCaller) gOffThread++;
      if (line != gLastAsked.exchange(line) + 1) gOutOfOrder++;
    };
    Streamed got;
    EXPECT_EQ(StreamLinesOnThreads(bench.context, 0, 3000, threads, true, Collect, &got, 64), 3000);
    EXPECT_EQ(got.next, 3000);
    EXPECT_EQ(gOffThread.load(), 0);
    EXPECT_EQ(gOutOfOrder.load(), 0);
    EXPECT_EQ(bench.text.requests, 3000);
  }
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

TEST(Chunks, JumpsOnThreadsColourTheWindowsAsOneParse) {
  // At the far window the truth is two blocks deep (a brace, then a string
  // holding code), a here-document opens between the screens and closes
  // past the middle one, and a comment spans the middle screen.
  std::vector<std::string> lines = Filler(3000);
  lines[10] = "{ int";
  lines[400] = "cat <<EOF";
  lines[1600] = "EOF";
  lines[1440] = "/* across the middle";
  lines[1520] = "*/";
  lines[2850] = "s = \"text $( {";
  ExpectSameJumps(lines);
  // A random mix as well.
  const char* const pieces[] = {"/* a", "b */", "{", "}", "cat <<EOF", "EOF", "s = \"a $( {", "\" int", ") \""};
  std::mt19937 rng(7);
  for (std::string& line : lines) {
    if (rng() % 6 == 0) line = pieces[rng() % (sizeof pieces / sizeof *pieces)];
  }
  ExpectSameJumps(lines);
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
