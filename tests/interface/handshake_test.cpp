// The size handshake of GetTintrelProc and GetRegExpProc: the caller's size
// word says how many bytes to copy, the copy never goes past the library's
// table nor past that many bytes of the caller's buffer, and the size word
// reads as the caller left it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "tintrel.h"

namespace {

constexpr unsigned char kSentinel = 0xA5;

struct TableKind {
  const char* name;       // for the test's name
  GetTableProc get;       // the exported function
  size_t size;            // bytes of the library's table on this platform
  size_t entries;         // number of entry slots
};

void PrintTo(const TableKind& kind, std::ostream* out) { *out << kind.name; }

// A caller's buffer larger than the table, filled with a sentinel and with
// its size word set to n.
std::vector<unsigned char> CallerBuffer(const TableKind& kind, int n, size_t extra = 64) {
  std::vector<unsigned char> buffer(kind.size + extra, kSentinel);
  std::memcpy(buffer.data(), &n, sizeof n);
  return buffer;
}

int SizeWord(const std::vector<unsigned char>& buffer) {
  int n;
  std::memcpy(&n, buffer.data(), sizeof n);
  return n;
}

// The library's table as a caller stating the full size sees it.
std::vector<unsigned char> FullTable(const TableKind& kind) {
  auto buffer = CallerBuffer(kind, static_cast<int>(kind.size), 0);
  EXPECT_EQ(kind.get(buffer.data()), 1);
  return buffer;
}

class Handshake : public ::testing::TestWithParam<TableKind> {};

TEST_P(Handshake, NullBufferAnswersZero) { EXPECT_EQ(GetParam().get(nullptr), 0); }

TEST_P(Handshake, FullSizeGivesEveryEntry) {
  const TableKind& kind = GetParam();
  auto table = FullTable(kind);
  EXPECT_EQ(SizeWord(table), static_cast<int>(kind.size));
  // Entries follow the size word at pointer alignment, one per slot.
  const size_t first = kind.size - kind.entries * sizeof(void*);
  for (size_t slot = 0; slot < kind.entries; ++slot) {
    void* entry;
    std::memcpy(&entry, table.data() + first + slot * sizeof(void*), sizeof entry);
    EXPECT_NE(entry, nullptr) << "slot " << slot + 1;
  }
  // The entries are fixed for the life of the library.
  EXPECT_EQ(FullTable(kind), table);
}

// Every stated size from 0 to past the end: exactly the first n bytes of the
// table arrive (never more than the table has), the rest of the buffer keeps
// its sentinel, the size word reads n and the answer is 1.
TEST_P(Handshake, EveryStatedSizeCopiesThatPrefixOnly) {
  const TableKind& kind = GetParam();
  const auto table = FullTable(kind);
  for (int n = 0; n <= static_cast<int>(kind.size) + 16; ++n) {
    auto buffer = CallerBuffer(kind, n);
    ASSERT_EQ(kind.get(buffer.data()), 1) << "n = " << n;
    EXPECT_EQ(SizeWord(buffer), n);
    const size_t copied = std::min(static_cast<size_t>(n), kind.size);
    for (size_t i = sizeof(int); i < buffer.size(); ++i) {
      const unsigned char want = i < copied ? table[i] : kSentinel;
      ASSERT_EQ(buffer[i], want) << "n = " << n << ", byte " << i;
    }
  }
}

TEST_P(Handshake, NegativeSizeCopiesNothing) {
  const TableKind& kind = GetParam();
  for (int n : {-1, -4, -1000000}) {
    auto buffer = CallerBuffer(kind, n);
    EXPECT_EQ(kind.get(buffer.data()), 1);
    EXPECT_EQ(SizeWord(buffer), n);
    for (size_t i = sizeof(int); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kSentinel);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Handshake,
    ::testing::Values(TableKind{"Library", GetTintrelProc, sizeof(TintrelFullTable), 31},
                      TableKind{"RegExp", GetRegExpProc, sizeof(RegExpTable), 8}),
    [](const ::testing::TestParamInfo<TableKind>& info) { return std::string(info.param.name); });

// A caller of an older, shorter layout stating the bytes up to and including
// slot 1 gets slot 1 and nothing of slot 2 (8 bytes with 32-bit addresses).
TEST(HandshakeLayout, ShortCallerGetsLeadingSlotsOnly) {
  TintrelTable full{};
  full.size = sizeof full;
  ASSERT_EQ(GetTintrelProc(&full), 1);

  TintrelTable caller;
  std::memset(&caller, kSentinel, sizeof caller);
  caller.size = static_cast<int>(offsetof(TintrelTable, LoadColorBase) + sizeof(void*));
  ASSERT_EQ(GetTintrelProc(&caller), 1);
  EXPECT_EQ(caller.size, static_cast<int>(offsetof(TintrelTable, LoadColorBase) + sizeof(void*)));
  EXPECT_EQ(caller.LoadColorBase, full.LoadColorBase);
  TintrelTable untouched;
  std::memset(&untouched, kSentinel, sizeof untouched);
  EXPECT_EQ(std::memcmp(&caller.LoadColorBaseFromMemory, &untouched.LoadColorBaseFromMemory,
                        sizeof caller - offsetof(TintrelTable, LoadColorBaseFromMemory)),
            0);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(caller.size, 8);
  }
}

// A client of the standard layout states 92 bytes (the 22 entries) and gets
// nothing of the extras; one stating the full size gets them after the 22.
TEST(HandshakeLayout, ExtrasOnlyForACallerThatAsksForThem) {
  TintrelFullTable full;
  std::memset(&full, kSentinel, sizeof full);
  full.table.size = static_cast<int>(sizeof(TintrelTable));
  ASSERT_EQ(GetTintrelProc(&full), 1);
  EXPECT_EQ(full.table.size, static_cast<int>(sizeof(TintrelTable)));
  EXPECT_NE(full.table.ParseLines, nullptr);
  TintrelTableExtras untouched;
  std::memset(&untouched, kSentinel, sizeof untouched);
  EXPECT_EQ(std::memcmp(&full.extras, &untouched, sizeof untouched), 0);

  full.table.size = static_cast<int>(sizeof full);
  ASSERT_EQ(GetTintrelProc(&full), 1);
  EXPECT_EQ(full.table.size, static_cast<int>(sizeof full));
  const void* entries[] = {reinterpret_cast<const void*>(full.extras.GetFileType),
                           reinterpret_cast<const void*>(full.extras.GetFileTypeFacts),
                           reinterpret_cast<const void*>(full.extras.CheckColorBase),
                           reinterpret_cast<const void*>(full.extras.GetCheckCount),
                           reinterpret_cast<const void*>(full.extras.GetCheckDiagnostic),
                           reinterpret_cast<const void*>(full.extras.FreeCheck),
                           reinterpret_cast<const void*>(full.extras.ParseLinesOnThreads),
                           reinterpret_cast<const void*>(full.extras.StreamLinesOnThreads),
                           reinterpret_cast<const void*>(full.extras.ParseRangeOnThreads)};
  for (const void* entry : entries) {
    EXPECT_NE(entry, nullptr);
    EXPECT_NE(std::memcmp(&entry, &untouched, sizeof entry), 0);
  }
}

TEST(HandshakeLayout, InterfaceSizesOnThirtyTwoBitTargets) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the interface sizes are those of 32-bit addresses";
  EXPECT_EQ(sizeof(TintrelTable), 92u);
  EXPECT_EQ(sizeof(TintrelFullTable), 128u);
  EXPECT_EQ(sizeof(RegExpTable), 36u);
  EXPECT_EQ(offsetof(TintrelTable, ParseLines), 88u);
  EXPECT_EQ(offsetof(RegExpTable, ParseRegExp), 32u);
  EXPECT_EQ(sizeof(MatchResult), 68u);
  EXPECT_EQ(offsetof(MatchResult, count), 64u);
  EXPECT_EQ(sizeof(SchemeInfo), 132u);
  EXPECT_EQ(offsetof(SchemeInfo, ruleCount), 128u);
  EXPECT_EQ(sizeof(FileTypeInfo), 20u);
  EXPECT_EQ(offsetof(FileTypeInfo, scheme), 16u);
  EXPECT_EQ(sizeof(ColorRegion), 20u);
  EXPECT_EQ(offsetof(ColorRegion, next), 12u);
  EXPECT_EQ(sizeof(RegionList), 20u);
  EXPECT_EQ(offsetof(RegionList, firstSpan), 12u);
}

}  // namespace
