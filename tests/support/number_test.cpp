// ReadNumber: every notation, the failures, and the 32-bit wrap of the
// integer notations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support.h"

using namespace tintrel;

namespace {

struct NumberCase {
  const char* text;
  bool ok;
  double value;  // expected when ok
};

const NumberCase kNumbers[] = {
    // Hexadecimal: prefix 0x, suffix h, prefix $ or #.
    {"0x1F", true, 31},
    {"0X1f", true, 31},
    {"1Fh", true, 31},
    {"1FH", true, 31},
    {"$1F", true, 31},
    {"#1F", true, 31},
    {"ABh", true, 171},
    {"0h", true, 0},
    {"0x", true, 0},
    {"$", true, 0},
    {"#", true, 0},
    {"h", true, 0},
    {"FFFFFFFFh", true, -1},
    {"100000000h", true, 0},
    {"123456789h", true, static_cast<double>(0x23456789)},
    {"G0000000Fh", false, 0},  // digits beyond 32 bits are still checked
    {"0x1G", false, 0},
    {"0x1h", false, 0},  // the prefix wins; "h" is then no digit
    {"#1Fh", false, 0},  // the suffix rule comes first: "#" is no digit
    // Octal: suffix o or a leading zero.
    {"17o", true, 15},
    {"17O", true, 15},
    {"017", true, 15},
    {"010", true, 8},
    {"08", false, 0},
    {"0", true, 0},
    {"18o", false, 0},
    {"37777777777o", true, -1},
    {"40000000000o", true, 0},  // bit 32 falls off
    // Binary: suffix b.
    {"101b", true, 5},
    {"12b", false, 0},
    {"0b", true, 0},
    {"b", true, 0},
    {"11111111111111111111111111111111b", true, -1},
    // Decimal, with the optional suffix d.
    {"12", true, 12},
    {"12d", true, 12},
    {"010d", true, 10},
    {"1.5", true, 1.5},
    {"0.5", true, 0.5},
    {"00.5", true, 0.5},
    {".5", true, 0.5},
    {"5.", true, 5},
    {"2e3", true, 2000},
    {"25e-1", true, 2.5},
    {"1.5E+2", true, 150},
    {"1e", true, 1},
    {"0e5", true, 0},
    {"", true, 0},
    {"-5", false, 0},
    {"+5", false, 0},
    {" 5", false, 0},
    {"5 ", false, 0},
    {"1.2.3", false, 0},
    {"12x", false, 0},
    {"1G", false, 0},
    {"1e+-2", false, 0},
    {"1e2.5", false, 0},
    {"1ee", false, 0},
};

TEST(ReadNumber, Notations) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    double value = 12345.0;
    const int ok = ReadNumber(c.text, &value);
    EXPECT_EQ(ok, c.ok ? 1 : 0);
    if (c.ok) EXPECT_DOUBLE_EQ(value, c.value);
    else EXPECT_EQ(value, 12345.0) << "value written on failure";
  }
}

TEST(ReadNumber, ExtremesStayFiniteOrInfiniteWithoutFailing) {
  double value = 0;
  ASSERT_EQ(ReadNumber("1e999", &value), 1);
  EXPECT_TRUE(std::isinf(value));
  ASSERT_EQ(ReadNumber("1e-999", &value), 1);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(ReadNumber(nullptr, &value), 0);
  EXPECT_EQ(ReadNumber("1", nullptr), 0);
}

}  // namespace
