// attributes.cpp: attribute lookups of the HRC document reader and the
// helpers they share with its users. Entry points: GetAttribute,
// GetAttributeNumber, TruncateToInt32, CompareNoCase; the name-character table.
#include <cmath>
#include <cstdint>

#include "markup.h"
#include "markup_chars.h"
#include "support.h"
#include "platform/chars.h"

namespace tintrel {

namespace {

struct NameCharTable {
  bool accepts[256];
  NameCharTable() {
    for (int c = 0; c < 256; ++c) {
      accepts[c] = platform::IsCharAlphaNumericByte(static_cast<unsigned char>(c)) || c == '.' ||
                   c == '-' || c == '+' || c == '#';
    }
  }
};

const bool* BuildNameChars() {
  static const NameCharTable table;
  return table.accepts;
}

inline unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

const bool* const kMarkupNameChars = BuildNameChars();

int CompareNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    unsigned char p = Fold(*x), q = Fold(*y);
    if (p != q) return p < q ? -1 : 1;
    if (!p) return 0;
  }
}

bool EqualNoCasePrefix(const char* text, const char* prefix, size_t length) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(prefix);
  for (size_t i = 0; i < length; ++i) {
    if (!x[i] || Fold(x[i]) != Fold(y[i])) return false;
  }
  return true;
}

const char* GetAttribute(const MarkupNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (int32_t i = 0; i < node->attributeCount && i < kMaxMarkupAttributes; ++i) {
    if (EqualNoCase(node->attributes[i].name, name)) return node->attributes[i].value;
  }
  return nullptr;
}

// Values beyond 32 bits keep their low 32 bits, as an integer conversion of
// the machine would wrap them; nothing is left undefined for huge numbers.
int32_t TruncateToInt32(double value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::trunc(value);
  double low = std::fmod(whole, 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(low));
}

bool GetAttributeNumber(const MarkupNode* node, const char* name, int32_t* out) {
  const char* value = GetAttribute(node, name);
  if (!value) return false;
  double number = 0;
  int32_t result = ReadNumber(value, &number) ? TruncateToInt32(number) : 0;
  if (out) *out = result;
  return true;
}

}  // namespace tintrel
