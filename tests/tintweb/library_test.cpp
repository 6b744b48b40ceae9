// End-to-end tests of tintweb with the real library and a small HRC
// document: what the engine's spans look like on the page.
#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

// ---------------------------------------------------------------- real library

// File type .web in 0x1f; "same" in 0x0e (on the page's blue), "other" in
// 0x4e (red background), "dim" in 8. File type .plain names no scheme.
constexpr const char* kHrc = R"(<Tintrel>
  <Define Name="Page" Value="0x1F"/>
  <Define Name="Same" Value="0x0E"/>
  <Scheme Name="Web">
    <RegExp Start="/(same)/" Color0="Same"/>
    <RegExp Start="/(other)/" Color0="0x4E"/>
    <RegExp Start="/(dim)/" Color0="8"/>
  </Scheme>
  <Files Exts="/\.web$/" Scheme="Web" Color="Page"/>
  <Files Exts="/\.plain$/" Scheme="NoSuchScheme" Color="0x07"/>
</Tintrel>
)";

// Text in the file type's colour, as the level's own span paints it.
std::string Plain(const std::string& text) { return "<font color=#ffffff>" + text + "</font>"; }
const std::string kSame = "<font color=#ffff00>same</font>";
const std::string kOther = "<font style='background:#800000'><font color=#ffff00>other</font></font>";
const std::string kDim = "<font color=#404040>dim</font>";

TEST_F(TintwebTest, PagesOfTheRealLibrary) {
  using namespace std::string_literals;
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", Write("web.hrc", kHrc));
  const std::vector<PageCase> cases = {
      {"spans of the same and another background, colour 8", "x same other dim <&>%",
       "", Plain("x ") + kSame + Plain(" ") + kOther + Plain(" ") + kDim + Plain(" &lt;&amp;&gt;%") + "\n"},
      {"empty file", "", "", "\n"},
      {"LF LF", "same\n\nsame", "", kSame + "\n\n" + kSame + "\n"},
      {"CR LF CR LF", "same\r\n\r\nsame", "", kSame + "\n\n" + kSame + "\n"},
      {"final CR LF", "a same\r\n", "", Plain("a ") + kSame + "\n\n"},
      {"zero byte", "ab\0cd same"s, "", Plain("ab") + kSame + "\n"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.label);
    Outcome run = Render(Write("text.web", c.text));
    EXPECT_EQ(run.out, Page("000080", "ffffff", c.body));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }

  // A file type without a scheme: no spans, the text alone, in its colours.
  Outcome run = Render(Write("text.plain", "a<b same"));
  EXPECT_EQ(run.out, Page("000000", "808080", "a&lt;b same\n"));
  EXPECT_EQ(run.status, 0);

  std::string other = Write("text.none", "same");
  ExpectFailure(Render(other), "tintweb: no file type matches " + other + "\n");
}

}  // namespace
}  // namespace tintweb_test
