// bytescan.h: the first byte of a small set in a text, found 16 bytes at a
// time with SSE2 where the processor has it, else 8 at a time in a 64-bit
// word. Entry points: FindFirst, the word tests of bytes8, BreakBytes.
//
// A set is a type with Has(c) (the byte is in the set), Any(word) (eight
// bytes may hold one of the set: it may say yes for bytes that are not,
// which are then looked up one by one, never no for one that is) and,
// with SSE2, Mask16(p) (the bytes of the set among the 16 at p, exactly,
// as the bits of a mask).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolcommon {

namespace bytes8 {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// Nonzero when a byte of v is below n (n at most 128). Exact for the word
// as a whole, which is all it is asked.
inline constexpr std::uint64_t Below(std::uint64_t v, unsigned n) { return (v - kOnes * n) & ~v & kHigh; }
// Nonzero when a byte of v is c.
inline constexpr std::uint64_t Is(std::uint64_t v, unsigned char c) { return Below(v ^ (kOnes * c), 1); }
// Nonzero when a byte of v is a or b, two bytes that differ in one bit.
inline constexpr std::uint64_t IsEither(std::uint64_t v, unsigned char a, unsigned char b) {
  return Below((v | (kOnes * static_cast<unsigned char>(a ^ b))) ^ (kOnes * static_cast<unsigned char>(a | b)), 1);
}

}  // namespace bytes8

// The first byte of the set Bytes in [p, end), or end.
template <class Bytes>
inline const char* FindFirst(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    if (unsigned mask = Bytes::Mask16(p)) return p + std::countr_zero(mask);
  }
#endif
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (Bytes::Any(word)) break;
      p += 8;
    }
    const char* stop = end - p < 8 ? end : p + 8;
    for (; p < stop; ++p)
      if (Bytes::Has(static_cast<unsigned char>(*p))) return p;
    if (p == end) return end;
  }
}

// The line break characters, CR and LF.
struct BreakBytes {
  static bool Has(unsigned char c) { return c == '\r' || c == '\n'; }
  static bool Any(std::uint64_t v) { return (bytes8::Is(v, '\r') | bytes8::Is(v, '\n')) != 0; }
#if defined(__SSE2__)
  static unsigned Mask16(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
  }
#endif
};

}  // namespace toolcommon
