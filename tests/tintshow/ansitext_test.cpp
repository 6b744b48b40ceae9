// ansitext_test.cpp: the ANSI lines of tools/common: colours per byte in
// span list order, and no control byte of the text left raw.
#include "tools/common/ansitext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using toolcommon::AppendAnsiLine;
using toolcommon::AppendVisibleBytes;

std::string Visible(const std::string& text) {
  std::string out;
  AppendVisibleBytes(&out, text.data(), text.size());
  return out;
}

TEST(VisibleBytes, ControlBytesInCaretNotationTheRestAsTheyAre) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\tb", "a\tb"},                                  // tabs stay tabs
      {"\x1b]0;pwned\x07", "^[]0;pwned^G"},              // an OSC title
      {"\x1b[2J\x1b[H", "^[[2J^[[H"},                    // screen clear, cursor home
      {std::string("\0\b\r\n\x7f\x1f", 6), "^@^H^M^J^?^_"},
      {"Gr\xc3\xbc\xc3\x9f" "e \xd0\x9f \xe4\xb8\xad", "Gr\xc3\xbc\xc3\x9f" "e \xd0\x9f \xe4\xb8\xad"},
      {"\xc2\x9b" "31m", "<U+009B>31m"},                 // C1 CSI in UTF-8
      {"\xc2\x85\xc2\xa0", "<U+0085>\xc2\xa0"},          // NEL; a no-break space is text
      {"\x9b\x80\xff", "\x9b\x80\xff"},                  // lone high bytes: the file's own bytes
      {"end\xc2", "end\xc2"},                            // a lead byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Visible(c.text), c.shown) << c.text;
}

TEST(VisibleBytes, NoEscapeOfTheTextSurvives) {
  std::string hostile;
  for (int b = 0; b < 256; ++b) hostile += static_cast<char>(b);
  hostile += "\x1b]0;pwned\x07\x1b[2J\xc2\x9b";
  std::string out = Visible(hostile);
  for (char c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    EXPECT_FALSE((u < 0x20 && u != '\t') || u == 0x7f) << int(u);
  }
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
}

// Spans in the engine's layout, chained in the order given.
struct Chain {
  std::vector<ColorRegion> spans;
  explicit Chain(std::vector<ColorRegion> list) : spans(std::move(list)) {
    for (size_t i = 0; i + 1 < spans.size(); ++i) spans[i].next = &spans[i + 1];
  }
  const ColorRegion* first() const { return spans.empty() ? nullptr : spans.data(); }
};

std::string Line(const std::string& text, const Chain& chain, unsigned char plain) {
  std::string out;
  AppendAnsiLine(&out, text.data(), static_cast<int>(text.size()), chain.first(), plain);
  return out;
}

TEST(AnsiLine, LaterSpansWinAndControlsTakeThePlainColour) {
  Chain none({});
  EXPECT_EQ(Line("", none, 0x17), "\n");
  EXPECT_EQ(Line("x\ty", none, 0x17), "\x1b[37;44mx\ty\x1b[0m\n");
  Chain over({{0x1e, 0, 6, nullptr, 0}, {0x4f, 1, 3, nullptr, 0}, {0x0a, 5, 99, nullptr, 0}});
  EXPECT_EQ(Line("abcdefg", over, 0x17),
            "\x1b[93;44ma\x1b[97;41mbc\x1b[93;44mde\x1b[92;40mfg\x1b[0m\n");
  // A span over a control byte: the caret form is in the plain colour, and
  // the span's colour comes back after it.
  Chain string({{0x1a, 0, 6, nullptr, 0}});
  EXPECT_EQ(Line("\"\x1b[2J\"", string, 0x07),
            "\x1b[92;44m\"\x1b[37;40m^[\x1b[92;44m[2J\"\x1b[0m\n");
}

}  // namespace
