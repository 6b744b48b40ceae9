// An outside client of the built shared library (libtintrel.so, Tintrel.dll
// under Wine): loads it at run time from beside the test, finds the two
// exported functions by name, fills its tables by the handshake and then
// works through the copied entries alone, in the order the tools use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "tintrel.h"

namespace {

class LoadedLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = platform::ExecutableDirectory() + platform::LibraryFileName();
    library_ = platform::OpenDynamicLibrary(path_.c_str(), &error_);
  }
  static void TearDownTestSuite() {
    platform::CloseDynamicLibrary(library_);
    library_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(library_, nullptr) << path_ << ": " << error_; }

  static GetTableProc Export(const char* name) {
    return reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(library_, name));
  }
  static TintrelTable Library() {
    TintrelTable t{};
    t.size = sizeof t;
    GetTableProc get = Export("GetTintrelProc");
    EXPECT_NE(get, nullptr);
    if (get) {
      EXPECT_EQ(get(&t), 1);
    }
    return t;
  }
  static RegExpTable Expressions() {
    RegExpTable t{};
    t.size = sizeof t;
    GetTableProc get = Export("GetRegExpProc");
    EXPECT_NE(get, nullptr);
    if (get) {
      EXPECT_EQ(get(&t), 1);
    }
    return t;
  }

  static inline std::string path_;
  static inline std::string error_;
  static inline platform::DynamicLibrary* library_ = nullptr;
};

TEST_F(LoadedLibrary, ExportsTheTableFunctionsUnderTheirPlainNames) {
  EXPECT_NE(Export("GetTintrelProc"), nullptr);
  EXPECT_NE(Export("GetRegExpProc"), nullptr);
  // The operations behind the entries are reached only through the tables.
  for (const char* internal : {"LoadColorBase", "ParseRegExp", "CreateParseContext",
                               "_Z13LoadColorBasePKci", "_Z18CreateParseContextv"}) {
    EXPECT_EQ(platform::FindDynamicSymbol(library_, internal), nullptr) << internal;
  }
}

TEST_F(LoadedLibrary, HandshakeFillsTheCallersCopy) {
  const TintrelTable full = Library();
  EXPECT_EQ(full.size, static_cast<int>(sizeof full));
  EXPECT_NE(full.LoadColorBase, nullptr);
  EXPECT_NE(full.ParseLines, nullptr);

  // A shorter caller gets the leading slots only.
  TintrelTable shorter;
  std::memset(&shorter, 0, sizeof shorter);
  shorter.size = static_cast<int>(offsetof(TintrelTable, FreeColorBase));
  ASSERT_EQ(Export("GetTintrelProc")(&shorter), 1);
  EXPECT_EQ(shorter.size, static_cast<int>(offsetof(TintrelTable, FreeColorBase)));
  EXPECT_EQ(shorter.LoadColorBase, full.LoadColorBase);
  EXPECT_EQ(shorter.LoadColorBaseFromMemory, full.LoadColorBaseFromMemory);
  EXPECT_EQ(shorter.FreeColorBase, nullptr);

  EXPECT_EQ(Export("GetTintrelProc")(nullptr), 0);
  EXPECT_EQ(Export("GetRegExpProc")(nullptr), 0);
}

TEST_F(LoadedLibrary, ExpressionTableMatchesWithGroups) {
  const RegExpTable re = Expressions();
  RegExp* e = re.NewRegExpFromPattern("/a(b+)c/");
  ASSERT_NE(e, nullptr);
  MatchResult m;
  ASSERT_NE(re.MatchRegExp(e, "xabbbc", &m), 0);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.starts[0], 1);
  EXPECT_EQ(m.ends[0], 6);
  EXPECT_EQ(m.starts[1], 2);
  EXPECT_EQ(m.ends[1], 5);
  EXPECT_EQ(re.MatchRegExp(e, "xac", &m), 0);
  // A new pattern on the same object replaces the old one.
  EXPECT_NE(re.SetRegExpPattern(e, "/^x/"), 0);
  EXPECT_NE(re.MatchRegExp(e, "xac", &m), 0);
  EXPECT_EQ(re.FreeRegExp(e), 1);
}

// The client's text: two lines handed out one at a time.
const char* const kLines[] = {"int x = 42;", "  42 int"};

const char* TINTREL_CALL TextLine(int line, int* length) {
  if (line < 0 || line >= 2) return nullptr;
  *length = static_cast<int>(std::strlen(kLines[line]));
  return kLines[line];
}

struct Span {
  int color, start, end;
  bool operator==(const Span&) const = default;
};

void PrintTo(const Span& s, std::ostream* out) {
  *out << "[" << s.start << "," << s.end << ") colour " << s.color;
}

// The spans of one line, read straight from the region list's memory.
std::vector<Span> LineSpans(const RegionList* list, int line) {
  std::vector<Span> spans;
  const RegionList& record = list[line - list[0].firstLine + 1];
  for (const ColorRegion* r = record.firstSpan; r; r = r->next) {
    spans.push_back({r->color, r->start, r->end});
    if (!r->next) {
      EXPECT_EQ(r, record.lastSpan);
    }
  }
  return spans;
}

TEST_F(LoadedLibrary, ColoursATextTheWayTheToolsDo) {
  const TintrelTable t = Library();
  static const char kDocument[] =
      "<Tintrel>\n"
      "  <Define Name='number' Value='0x0C'/>\n"
      "  <Scheme Name='demo' Descr='Demo language'>\n"
      "    <RegExp Start='/(\\d+)/' Color0='number'/>\n"
      "    <KeyWords Color='0x0E'><Word Name='int'/></KeyWords>\n"
      "  </Scheme>\n"
      "  <Files Exts='/\\.demo$/' Scheme='demo' Color='7'/>\n"
      "</Tintrel>\n";
  ColorBase* base = t.LoadColorBaseFromMemory(kDocument, sizeof kDocument - 1, 7);
  ASSERT_NE(base, nullptr);

  FileType* fileType = t.FindFileType(base, "sample.demo", 0);
  ASSERT_NE(fileType, nullptr);
  FileTypeInfo info;
  ASSERT_EQ(t.GetFileTypeInfo(base, fileType, &info), 1);
  EXPECT_EQ(info.color, 7);
  ASSERT_NE(info.scheme, nullptr);
  SchemeInfo schemeInfo;
  ASSERT_EQ(t.GetSchemeInfo(base, info.scheme, &schemeInfo), 1);
  EXPECT_STREQ(schemeInfo.name, "demo");
  EXPECT_STREQ(schemeInfo.description, "Demo language");

  ParseContext* context = t.CreateParseContext();
  ASSERT_NE(context, nullptr);
  RegionList* list = t.CreateRegionList(context, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0].count, 2);
  EXPECT_EQ(t.SetLineSource(context, TextLine, nullptr), 1);
  EXPECT_EQ(t.SetContextFileType(context, fileType, fileType, info.scheme), 1);
  EXPECT_EQ(t.ParseLines(context, 0, 2), 2);
  EXPECT_EQ(t.FinishRegions(context), 1);

  // Finished lines: the file type's colour under the keyword and the
  // number group, in column order and without overlaps.
  EXPECT_EQ(list[0].firstLine, 0);
  EXPECT_EQ(LineSpans(list, 0),
            (std::vector<Span>{{0x0E, 0, 3}, {0x07, 3, 8}, {0x0C, 8, 10}, {0x07, 10, 11}}));
  EXPECT_EQ(LineSpans(list, 1),
            (std::vector<Span>{{0x07, 0, 2}, {0x0C, 2, 4}, {0x07, 4, 5}, {0x0E, 5, 8}}));

  EXPECT_EQ(t.FreeColorBase(base), 1);
  EXPECT_EQ(t.FreeParseContext(context), 1);
}

TEST_F(LoadedLibrary, MissingDocumentLoadsNoBase) {
  const TintrelTable t = Library();
  EXPECT_EQ(t.LoadColorBase("no-such-directory/no-such-base.hrc", 7), nullptr);
}

}  // namespace
