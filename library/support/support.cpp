// support.cpp: ReadNumber, the reader of numeric texts shared by the pattern
// compiler (repeat counts) and the markup reader (attribute values).
// Notations: decimal with fraction and exponent; hexadecimal "0x..", "..h",
// "$..", "#.."; octal "..o" or a leading zero; binary "..b"; decimal "..d".
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support.h"

namespace tintrel {

namespace {

// Value of c as a digit of the given base, or -1.
int DigitValue(char c, int base) {
  int d;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
  else return -1;
  return d < base ? d : -1;
}

// Integer notations: digits read from the right, bitsPerDigit bits per place.
// Only the places that fit 32 bits add anything; the digits further left are
// still checked. The 32 bits are taken as signed ("FFFFFFFFh" is -1).
bool ReadInteger(const char* digits, size_t n, int bitsPerDigit, double* value) {
  const int base = 1 << bitsPerDigit;
  uint32_t bits = 0;
  for (size_t place = 0; place < n; ++place) {
    int d = DigitValue(digits[n - 1 - place], base);
    if (d < 0) return false;
    uint64_t shift = place * static_cast<uint64_t>(bitsPerDigit);
    if (shift < 32) bits |= static_cast<uint32_t>(static_cast<uint64_t>(d) << shift);
  }
  *value = static_cast<double>(static_cast<int32_t>(bits));
  return true;
}

// Sum of the decimal digits of [s, s + n) as an integer part: the digit at
// place k from the right counts d * 10^k, the power built by repeated * 10.
bool SumIntegerPart(const char* s, size_t n, double* sum) {
  double total = 0, power = 1;
  for (size_t i = n; i-- > 0;) {
    if (s[i] < '0' || s[i] > '9') return false;
    total += (s[i] - '0') * power;
    power *= 10.0;
  }
  *sum = total;
  return true;
}

bool ReadDecimal(const char* s, size_t n, double* value) {
  // The first "e" or "E" ends the mantissa.
  size_t mantissaEnd = n;
  for (size_t i = 0; i < n; ++i)
    if (s[i] == 'e' || s[i] == 'E') {
      mantissaEnd = i;
      break;
    }
  size_t point = mantissaEnd;
  for (size_t i = 0; i < mantissaEnd; ++i)
    if (s[i] == '.') {
      point = i;
      break;
    }
  double mantissa;
  if (!SumIntegerPart(s, point, &mantissa)) return false;
  double power = 1;
  for (size_t i = point + 1; i < mantissaEnd; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;  // a second point fails here too
    power *= 0.1;
    mantissa += (s[i] - '0') * power;
  }
  if (mantissaEnd == n) {
    *value = mantissa;
    return true;
  }
  size_t e = mantissaEnd + 1;
  bool negative = false;
  if (e < n && (s[e] == '+' || s[e] == '-')) {
    negative = s[e] == '-';
    ++e;
  }
  double exponent;
  if (!SumIntegerPart(s + e, n - e, &exponent)) return false;
  double scale = std::pow(10.0, exponent);
  *value = negative ? mantissa / scale : mantissa * scale;
  return true;
}

bool IsOneOf(char c, char a, char b) { return c == a || c == b; }

}  // namespace

int ReadNumber(const char* text, double* value) {
  if (!text || !value) return 0;
  const size_t n = std::strlen(text);
  const char first = n ? text[0] : '\0';
  const char last = n ? text[n - 1] : '\0';
  bool ok;
  if (n >= 2 && first == '0' && IsOneOf(text[1], 'x', 'X')) {
    ok = ReadInteger(text + 2, n - 2, 4, value);
  } else if (n && IsOneOf(last, 'h', 'H')) {
    ok = ReadInteger(text, n - 1, 4, value);
  } else if (n && IsOneOf(first, '$', '#')) {
    ok = ReadInteger(text + 1, n - 1, 4, value);
  } else if (n && IsOneOf(last, 'o', 'O')) {
    ok = ReadInteger(text, n - 1, 3, value);
  } else if (n && IsOneOf(last, 'b', 'B')) {
    ok = ReadInteger(text, n - 1, 1, value);
  } else if (n && IsOneOf(last, 'd', 'D')) {
    ok = ReadDecimal(text, n - 1, value);
  } else if (first == '0' && !std::strpbrk(text, ".eE")) {
    ok = ReadInteger(text, n, 3, value);  // a leading zero means octal
  } else {
    ok = ReadDecimal(text, n, value);
  }
  return ok ? 1 : 0;
}

}  // namespace tintrel
