// ondemand_test.cpp: the spans tintshow shows when it parses only what the
// screen needs (OnDemandSpans) against one whole-file parse, with the real
// library and the shipped syntax base, on a C text whose comments span the
// edges of the screens: at the top, the middle (reached by End, then Page
// Up), the end, and lines reached directly.
#include "tools/tintshow/ondemand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/console.h"
#include "platform/dynlib.h"
#include "tools/common/toolcommon.h"

namespace {

namespace tp = platform;
using Span = std::tuple<int, int, int>;  // colour, start, end
using LineSpansList = std::vector<std::vector<Span>>;

constexpr int kHeight = 24;

// count lines of C: a comment of 31 lines opens every 50 lines (so comments
// cross the screens' edges), code with strings and keywords between, and a
// comment that never closes near the end.
std::string CText(int count) {
  std::string text;
  char line[160];
  for (int i = 0; i < count; ++i) {
    if (i == count - 5) {
      std::snprintf(line, sizeof line, "int tail = 1; /* open to the end");
    } else if (i % 50 == 0) {
      std::snprintf(line, sizeof line, "int v%d = %d; /* a comment opens here", i, i);
    } else if (i % 50 == 30) {
      std::snprintf(line, sizeof line, "   and closes here */ char* s%d = \"text %d\";", i, i);
    } else {
      std::snprintf(line, sizeof line, "static int f%d(int x) { return x + 0x%x; } // %d", i, i, i);
    }
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<Span> Chain(const ColorRegion* span) {
  std::vector<Span> out;
  for (; span != nullptr; span = span->next) out.emplace_back(span->color, span->start, span->end);
  return out;
}

class OnDemandTest : public ::testing::Test {
 protected:
  // The library and the syntax base beside this program, loaded directly
  // (no settings store involved).
  void SetUp() override {
    std::string library = tp::ExecutableDirectory() + tp::LibraryFileName();
    std::string why;
    state_.library = tp::OpenDynamicLibrary(library.c_str(), &why);
    ASSERT_NE(state_.library, nullptr) << library << ": " << why;
    auto getTable = reinterpret_cast<GetTableProc>(tp::FindDynamicSymbol(state_.library, "GetTintrelProc"));
    ASSERT_NE(getTable, nullptr);
    state_.table.size = static_cast<int>(sizeof(TintrelTable));
    ASSERT_NE(getTable(&state_.table), 0);
    std::string base = tp::ExecutableDirectory() + "ColorSet.Hrc";
    state_.base = state_.table.LoadColorBase(base.c_str(), 0);
    ASSERT_NE(state_.base, nullptr) << base;
    state_.fileType = state_.table.FindFileType(state_.base, "sample.c", 0);
    ASSERT_NE(state_.fileType, nullptr);
    ASSERT_TRUE(state_.table.GetFileTypeInfo(state_.base, state_.fileType, &state_.info));
  }
  void TearDown() override { toolcommon::ReleaseTool(&state_); }

  void UseText(int count) {
    text_ = CText(count);
    state_.lines = toolcommon::SplitLines(text_.data(), text_.size());
    toolcommon::SetLineTable(text_.data(), state_.lines.data(), static_cast<int>(state_.lines.size()));
  }
  int LineCount() const { return static_cast<int>(state_.lines.size()); }

  // Every line's spans from one ParseLines over the whole text.
  LineSpansList WholeParse() const {
    const TintrelTable& t = state_.table;
    ParseContext* context = t.CreateParseContext();
    RegionList* regions = t.CreateRegionList(context, LineCount());
    t.SetLineSource(context, toolcommon::GetLine, nullptr);
    t.SetContextFileType(context, state_.fileType, state_.fileType, state_.info.scheme);
    t.ParseLines(context, 0, LineCount());
    LineSpansList whole;
    for (int line = 0; line < LineCount(); ++line) whole.push_back(Chain(tintshow::LineSpans(regions, line)));
    t.FreeParseContext(context);
    return whole;
  }

  std::unique_ptr<tintshow::OnDemandSpans> Source(int windowLines) {
    return std::make_unique<tintshow::OnDemandSpans>(state_.table, toolcommon::GetLine, LineCount(),
                                                     nullptr, state_.fileType, state_.info.scheme,
                                                     windowLines);
  }

  toolcommon::ToolState state_;
  std::string text_;
};

// The screen of view as the view would draw it: the spans of its lines equal
// those of the whole parse.
void ExpectScreenAsWhole(tintshow::OnDemandSpans* source, const tintshow::ViewState& view,
                         const LineSpansList& whole, const char* where) {
  source->Prepare(view.top, kHeight);
  int count = static_cast<int>(whole.size());
  for (int line = view.top; line < view.top + kHeight && line < count; ++line) {
    EXPECT_EQ(Chain(source->Spans(line)), whole[size_t(line)]) << where << ", line " << line;
  }
}

TEST_F(OnDemandTest, ScreensEqualTheWholeParseTopMiddleAndEnd) {
  UseText(3000);
  LineSpansList whole = WholeParse();
  ASSERT_GT(whole[10].size(), 0u);  // the text is coloured at all
  for (int windowLines : {kHeight, 256}) {
    SCOPED_TRACE("window of " + std::to_string(windowLines) + " lines");
    auto source = Source(windowLines);
    ASSERT_TRUE(source->ok());
    tintshow::ShownText shown{toolcommon::GetLine, LineCount(), nullptr, 0x07, source.get()};
    tintshow::ViewState view;
    auto press = [&](int key, char character) {
      tintshow::ActOnKey(&view, tintshow::Key{key, character}, shown, tintshow::DrawOptions{}, 80,
                         kHeight);
    };
    ExpectScreenAsWhole(source.get(), view, whole, "top");
    press(tp::kVkEnd, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "end");
    press(tp::kVkPageUp, 0);
    ASSERT_EQ(view.top, LineCount() - 2 * kHeight);
    ExpectScreenAsWhole(source.get(), view, whole, "middle, by End and Page Up");
    press(tp::kVkUp, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "a line up");
    press(tp::kVkHome, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "top again");
    for (char c : std::string("1510g")) press(c >= 'a' ? c - 'a' + 'A' : c, c);
    ASSERT_EQ(view.top, 1509);
    ExpectScreenAsWhole(source.get(), view, whole, "line 1510, reached at once");
    press(tp::kVkPageDown, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "a page further");
  }
}

// Far jumps with the lines before the window parsed on threads show the
// screens of one parse too, and so do screens between the jumps afterwards
// (the lines the threads parsed have no block records: a screen among them
// parses from where they begin).
TEST_F(OnDemandTest, JumpsOnThreadsShowTheScreensOfOneParse) {
  UseText(40000);
  LineSpansList whole = WholeParse();
  auto getTable = reinterpret_cast<GetTableProc>(tp::FindDynamicSymbol(state_.library, "GetTintrelProc"));
  ASSERT_NE(getTable, nullptr);
  TintrelFullTable full{};
  full.table.size = static_cast<int>(sizeof full);
  ASSERT_NE(getTable(&full), 0);
  ASSERT_NE(full.extras.ParseRangeOnThreads, nullptr);
  for (int threads : {2, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto source = Source(256);
    ASSERT_TRUE(source->ok());
    source->UseThreads(full.extras.ParseRangeOnThreads, threads);
    tintshow::ShownText shown{toolcommon::GetLine, LineCount(), nullptr, 0x07, source.get()};
    tintshow::ViewState view;
    auto press = [&](int key, char character) {
      tintshow::ActOnKey(&view, tintshow::Key{key, character}, shown, tintshow::DrawOptions{}, 80, kHeight);
    };
    auto go = [&](const std::string& keys) {
      for (char c : keys) press(c >= 'a' ? c - 'a' + 'A' : c, c);
    };
    ExpectScreenAsWhole(source.get(), view, whole, "top");
    go("20000g");  // a jump of 19,744 lines from the first window's end
    ExpectScreenAsWhole(source.get(), view, whole, "line 20000");
    go("12345g");  // among the lines the threads parsed
    ExpectScreenAsWhole(source.get(), view, whole, "line 12345, between");
    press(tp::kVkEnd, 0);  // another jump, from line 12,601
    ExpectScreenAsWhole(source.get(), view, whole, "end");
    press(tp::kVkPageUp, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "a page up from the end");
    go("30000g");  // among the lines of the second jump
    ExpectScreenAsWhole(source.get(), view, whole, "line 30000");
    go("15000g");  // below the first gap's start, above the last screen
    ExpectScreenAsWhole(source.get(), view, whole, "line 15000");
    press(tp::kVkHome, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "top again");
    press(tp::kVkEnd, 0);
    ExpectScreenAsWhole(source.get(), view, whole, "end again");
  }
}

// The first screen costs the same whatever the length of the text: only
// the lines of one window are parsed. End parses up to the end once.
TEST_F(OnDemandTest, FirstScreenParsesOneWindowWhateverTheLength) {
  long long first[2], end[2];
  const int counts[2] = {2000, 20000};
  for (int i = 0; i < 2; ++i) {
    UseText(counts[i]);
    auto source = Source(256);
    source->Prepare(0, kHeight);
    first[i] = source->linesParsed();
    source->Prepare(LineCount() - kHeight, kHeight);
    end[i] = source->linesParsed() - first[i];
  }
  EXPECT_EQ(first[0], first[1]);
  EXPECT_LE(first[1], 256);
  EXPECT_EQ(end[0], counts[0] + 1 - 256);  // from where the first window ended
  EXPECT_EQ(end[1], counts[1] + 1 - 256);
}

// A parse of more than a few megabytes gets a note first; a near one not.
const std::vector<toolcommon::LineEntry>* g_lines = nullptr;
long long Offset(int line) { return (*g_lines)[size_t(line)].offset; }

TEST_F(OnDemandTest, FarJumpsAreLongWork) {
  UseText(120000);  // about 6 MB
  g_lines = &state_.lines;
  tintshow::OnDemandSpans source(state_.table, toolcommon::GetLine, LineCount(), Offset,
                                 state_.fileType, state_.info.scheme);
  EXPECT_FALSE(source.NeedsLongWork(0, kHeight));
  source.Prepare(0, kHeight);
  EXPECT_FALSE(source.NeedsLongWork(0, kHeight));       // on screen already
  EXPECT_FALSE(source.NeedsLongWork(1000, kHeight));    // from line 256 on: some 40 KB
  EXPECT_TRUE(source.NeedsLongWork(LineCount() - kHeight, kHeight));
  EXPECT_EQ(source.linesParsed(), 256);                 // asking did not parse
}

}  // namespace
