// attributes_test.cpp: attribute parsing of start tags and the lookups
// GetAttribute and GetAttributeNumber.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/chars.h"
#include "tests/hrc/tree_dump.h"

using namespace tintrel;

using hrc_test::Parse;

namespace {

struct AttributeCase {
  const char* tag;
  const char* tree;
};

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, Parse) { EXPECT_EQ(Parse(GetParam().tag), GetParam().tree); }

INSTANTIATE_TEST_SUITE_P(
    Reader, Attributes,
    ::testing::Values(
        AttributeCase{"<x a = 'q>r' b='s'>", "x[a=q>r b=s]?"},
        AttributeCase{"<x a=\"q>r\" b=\"s t\">", "x[a=q>r b=s t]?"},
        AttributeCase{"<x a=\"it's\" b='say \"hi\"'>", "x[a=it's b=say \"hi\"]?"},
        AttributeCase{"<x a=\"line\none\">", "x[a=line\none]?"},
        AttributeCase{"<x a=bare b=0x1F c=-2.5>", "x[a=bare b=0x1F c=-2.5]?"},
        // Unquoted values are runs of name characters.
        AttributeCase{"<x a=foo_bar>", "x[a=foo]?"}, AttributeCase{"<x a=b=c>", "x[a=b b=c]?"},
        // Nothing usable after "=": the value is the attribute's own name.
        AttributeCase{"<x a= >", "x[a=a]?"}, AttributeCase{"<x a=/>", "x[a=a]?"},
        AttributeCase{"<x a==b>", "x[a=a]?"},
        // No name before "=": passed over.
        AttributeCase{"<x ='v' b='w'>", "x[b=w]?"}, AttributeCase{"<x=1>", "x?"},
        AttributeCase{"<x a_b='1'>", "x[b=1]?"},
        // A name ends at the last non-whitespace byte before "=".
        AttributeCase{"<x Name\t\r\n=\n'v'>", "x[Name=v]?"},
        // Unterminated quotes run to the end of the attribute text.
        AttributeCase{"<x a='open", "x[a=open]?"},
        AttributeCase{"<x a=\"open b='c'", "x[a=open b='c']?"},
        // Duplicates are all stored, in order.
        AttributeCase{"<x A='1' a='2'>", "x[A=1 a=2]?"},
        // No escapes or entities.
        AttributeCase{"<x a='&amp;&#65;'>", "x[a=&amp;&#65;]?"}));

TEST(Attributes, SeventeenthAndLaterAreNotStored) {
  std::string tag = "<x";
  for (int i = 0; i < 20; ++i) {
    std::string number = std::to_string(i);
    tag += " a";
    tag += number;
    tag += "='";
    tag += number;
    tag += "'";
  }
  tag += ">";
  MarkupNode root;
  ParseMarkup(&root, tag.data(), static_cast<int>(tag.size()));
  ASSERT_NE(root.next, nullptr);
  EXPECT_EQ(root.next->attributeCount, kMaxMarkupAttributes);
  EXPECT_STREQ(GetAttribute(root.next, "a15"), "15");
  EXPECT_EQ(GetAttribute(root.next, "a16"), nullptr);
}

TEST(Attributes, BlockHoldsNameThenValue) {
  MarkupNode root;
  ParseMarkup(&root, "<x key='val'>", 13);
  ASSERT_EQ(root.next->attributeCount, 1);
  const MarkupAttribute& a = root.next->attributes[0];
  EXPECT_STREQ(a.name, "key");
  EXPECT_EQ(a.value, a.name + 4);  // name, NUL, value, NUL in one block
  EXPECT_STREQ(a.value, "val");
}

TEST(GetAttribute, FirstMatchWithoutRegardToCase) {
  MarkupNode root;
  std::string doc = "<x A='1' a='2' Other='3'>";
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  const MarkupNode* x = root.next;
  EXPECT_STREQ(GetAttribute(x, "a"), "1");
  EXPECT_STREQ(GetAttribute(x, "OTHER"), "3");
  EXPECT_EQ(GetAttribute(x, "missing"), nullptr);
  EXPECT_EQ(GetAttribute(x, "Othe"), nullptr);
  EXPECT_EQ(GetAttribute(x, nullptr), nullptr);
  EXPECT_EQ(GetAttribute(nullptr, "a"), nullptr);
}

TEST(GetAttributeNumber, ReadsNumbersAndDefaults) {
  MarkupNode root;
  std::string doc = "<x Value='0x10' Bad='abc' Frac='7.9' Sign='-7' Dec='42'>";
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  const MarkupNode* x = root.next;
  int32_t out = 99;
  EXPECT_TRUE(GetAttributeNumber(x, "value", &out));
  EXPECT_EQ(out, 16);
  out = 99;
  EXPECT_TRUE(GetAttributeNumber(x, "Bad", &out));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(GetAttributeNumber(x, "Frac", &out));
  EXPECT_EQ(out, 7);
  out = 99;
  EXPECT_TRUE(GetAttributeNumber(x, "Sign", &out));  // numbers carry no sign
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(GetAttributeNumber(x, "Dec", &out));
  EXPECT_EQ(out, 42);
  out = 99;
  EXPECT_FALSE(GetAttributeNumber(x, "Missing", &out));
  EXPECT_EQ(out, 99);
}

TEST(TruncateToInt32, TowardZeroKeepingLow32Bits) {
  EXPECT_EQ(TruncateToInt32(3.99), 3);
  EXPECT_EQ(TruncateToInt32(-3.99), -3);
  EXPECT_EQ(TruncateToInt32(4294967295.0), -1);
  EXPECT_EQ(TruncateToInt32(4294967296.0 + 5), 5);
  EXPECT_EQ(TruncateToInt32(-4294967296.0 - 5), -5);
  EXPECT_EQ(TruncateToInt32(1e300), 0);  // a multiple of 2^32
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::infinity()), 0);
}

TEST(CompareNoCase, FoldsAsciiOnly) {
  EXPECT_EQ(CompareNoCase("Tintrel", "TINTREL"), 0);
  EXPECT_LT(CompareNoCase("a", "B"), 0);
  EXPECT_GT(CompareNoCase("Z", "_"), 0);  // folded, "z" (0x7A) sorts after "_" (0x5F)
  EXPECT_NE(CompareNoCase("\xC9", "\xE9"), 0);
  EXPECT_LT(CompareNoCase("ab", "abc"), 0);
}

// EqualNoCase and EqualNoCasePrefix fold exactly as CompareNoCase does:
// every pair of bytes, after a common start and before a common end.
TEST(EqualNoCase, AgreesWithCompareNoCaseOnEveryBytePair) {
  for (int x = 1; x < 256; ++x) {
    for (int y = 1; y < 256; ++y) {
      std::string a = "k" + std::string(1, static_cast<char>(x)) + "z";
      std::string b = "K" + std::string(1, static_cast<char>(y)) + "Z";
      bool same = CompareNoCase(a.c_str(), b.c_str()) == 0;
      ASSERT_EQ(EqualNoCase(a.c_str(), b.c_str()), same) << x << " " << y;
      ASSERT_EQ(EqualNoCasePrefix(a.c_str(), b.c_str(), 3), same) << x << " " << y;
    }
  }
  EXPECT_TRUE(EqualNoCase(nullptr, nullptr));
  EXPECT_FALSE(EqualNoCase("a", nullptr));
  EXPECT_FALSE(EqualNoCase(nullptr, "a"));
  EXPECT_FALSE(EqualNoCase("ab", "abc"));
  EXPECT_FALSE(EqualNoCase("abc", "ab"));
  EXPECT_TRUE(EqualNoCasePrefix("Color7", "COLOR", 5));
  EXPECT_FALSE(EqualNoCasePrefix("Col", "Color", 5));  // a shorter text is no match
}

TEST(NameCharacters, LettersDigitsAndFourMarks) {
#ifndef _WIN32
  // Without a code page, every byte from 0x80 up is a letter.
  EXPECT_EQ(Parse("<\xC3\xA9t\xE9 a\xFF='1'>"), "\xC3\xA9t\xE9[a\xFF=1]?");
#endif
  EXPECT_EQ(Parse("<a:b c_d=1>"), "a[d=1]?");
}

}  // namespace

namespace {

TEST(IsCharAlphaNumericByte, LettersAndDigits) {
  for (unsigned char c : {'a', 'z', 'A', 'Z', '0', '9'}) EXPECT_TRUE(platform::IsCharAlphaNumericByte(c)) << c;
  for (unsigned char c : {'_', '.', '-', ' ', '<', '=', '\0', '\x7F'})
    EXPECT_FALSE(platform::IsCharAlphaNumericByte(c)) << int(c);
#ifndef _WIN32
  for (int c = 0x80; c < 0x100; ++c)
    EXPECT_TRUE(platform::IsCharAlphaNumericByte(static_cast<unsigned char>(c))) << c;
#endif
}

}  // namespace
