// support.h: small pieces that several subsystems share and that belong to
// none of them: the bit sets (BitSet, ByteSet and the bit test and setter
// under them) and ReadNumber, the reader of numeric texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tintrel {

// ---- bit sets --------------------------------------------------------------

// Bit i of a bit array (bit i%8 of byte i/8): the library's one bit test and
// bit setter, for BitSet and for the pattern engine's raw bitmaps alike.
inline bool HasBit(const uint8_t* bits, size_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }
inline void AddBit(uint8_t* bits, size_t i) { bits[i >> 3] = static_cast<uint8_t>(bits[i >> 3] | (1u << (i & 7))); }

// A set of Bits small numbers, number i being bit i%8 of bits[i/8]: for
// bytes (ByteSet) the layout of the pattern engine's character tables and
// set bitmaps. A plain record: zero-initialise it for the empty set.
template <size_t Bits>
struct BitSet {
  static_assert(Bits % 64 == 0, "whole 64-bit words");
  uint8_t bits[Bits / 8];

  bool Has(size_t i) const { return HasBit(bits, i); }
  void Add(size_t i) { AddBit(bits, i); }
  void Remove(size_t i) { bits[i >> 3] = static_cast<uint8_t>(bits[i >> 3] & ~(1u << (i & 7))); }
  void AddAll(const BitSet& other) {
    for (size_t i = 0; i < sizeof bits; ++i) bits[i] = static_cast<uint8_t>(bits[i] | other.bits[i]);
  }
  // Every number that other lacks.
  void AddAllBut(const BitSet& other) {
    for (size_t i = 0; i < sizeof bits; ++i) bits[i] = static_cast<uint8_t>(bits[i] | ~other.bits[i]);
  }
  void Fill() {
    for (uint8_t& b : bits) b = 0xFF;
  }
  bool Contains(const BitSet& other) const {
    for (size_t i = 0; i < sizeof bits; ++i) {
      if (other.bits[i] & ~bits[i]) return false;
    }
    return true;
  }
  // Counted eight bytes at a time, without a library call where the
  // target has no population-count instruction.
  int Count() const {
    int n = 0;
    for (size_t i = 0; i < sizeof bits; i += 8) {
      uint64_t w;
      std::memcpy(&w, bits + i, 8);
      w = w - ((w >> 1) & 0x5555555555555555u);
      w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
      w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
      n += static_cast<int>((w * 0x0101010101010101u) >> 56);
    }
    return n;
  }
};
using ByteSet = BitSet<256>;

// ---- numbers ---------------------------------------------------------------

// 1 when the whole text is a number (decimal, 0x/h/$/#, o/leading 0, b), with
// value set; 0 otherwise, value untouched. Extreme texts ("1e999") give an
// infinite value: convert with care.
int ReadNumber(const char* text, double* value);

}  // namespace tintrel
