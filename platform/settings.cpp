// settings.cpp: the typed and one-shot forms of the settings store, built on
// the per-platform OpenSettingsKey / QuerySettingsValue / SetSettingsValue.
// Entry points: ReadSettingsValue, WriteSettingsValue, Read/WriteSettingsString,
// Read/WriteSettingsDword.
#include "platform/settings.h"

#include <cstring>

namespace platform {

// Each call opens its key, does its read or write and closes the key again, so callers hold no key
// to release. The string and dword forms go through ReadSettingsValue and WriteSettingsValue,
// which handle just a type number and raw bytes; conversion to and from text or a number happens
// above them. The caller's output is assigned only on kOk, so a default put there beforehand
// survives a missing or failed read.
SettingsResult ReadSettingsValue(std::string_view keyPath, std::string_view name,
                                 SettingsValue* value) {
  SettingsKey* key = OpenSettingsKey(keyPath);
  if (!key) return SettingsResult::kMissing;
  // Start with a buffer that holds most values; a larger value tells its size
  // and is read again (it may have grown in between, hence the loop).
  std::vector<unsigned char> bytes(256);
  SettingsResult result;
  std::uint32_t type = kSettingsNone;
  for (int attempt = 0;; ++attempt) {
    std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    result = QuerySettingsValue(key, name, &type, bytes.data(), &size);
    if (result == SettingsResult::kTooLarge && attempt < 8) {
      // size now holds the value's full size. A 300-byte value fails the first query, the buffer
      // grows to 556, and the second query reads it and trims the buffer to 300. The extra 256
      // bytes absorb some growth between queries.
      bytes.resize(size + 256);
      continue;
    }
    if (result == SettingsResult::kOk) bytes.resize(size);
    break;
  }
  CloseSettingsKey(key);
  // Still too large after eight enlargements: the caller supplied no buffer to enlarge, so this
  // becomes a plain failure.
  if (result == SettingsResult::kTooLarge) return SettingsResult::kFailed;
  if (result == SettingsResult::kOk) {
    value->type = type;
    value->bytes = std::move(bytes);
  }
  return result;
}

SettingsResult WriteSettingsValue(std::string_view keyPath, std::string_view name,
                                  std::uint32_t type, const void* data, std::uint32_t size) {
  SettingsKey* key = OpenSettingsKey(keyPath);
  if (!key) return SettingsResult::kFailed;
  SettingsResult result = SetSettingsValue(key, name, type, data, size);
  CloseSettingsKey(key);
  return result;
}

SettingsResult ReadSettingsString(std::string_view keyPath, std::string_view name,
                                  std::string* text) {
  SettingsValue value;
  SettingsResult result = ReadSettingsValue(keyPath, name, &value);
  if (result != SettingsResult::kOk) return result;
  const char* begin = reinterpret_cast<const char*>(value.bytes.data());
  // The registry may return a terminating zero where the file store does not; stopping at the
  // first zero gives the same text from both.
  std::size_t length = 0;
  while (length < value.bytes.size() && begin[length] != 0) ++length;
  text->assign(begin, length);
  return result;
}

SettingsResult WriteSettingsString(std::string_view keyPath, std::string_view name,
                                   std::string_view text) {
  return WriteSettingsValue(keyPath, name, kSettingsString, text.data(),
                            static_cast<std::uint32_t>(text.size()));
}

SettingsResult ReadSettingsDword(std::string_view keyPath, std::string_view name,
                                 std::uint32_t* number) {
  SettingsValue value;
  SettingsResult result = ReadSettingsValue(keyPath, name, &value);
  if (result != SettingsResult::kOk) return result;
  // The size test must precede the decoding below, which reads b[0] to b[3].
  if (value.type != kSettingsDword || value.bytes.size() != 4) return SettingsResult::kFailed;
  const unsigned char* b = value.bytes.data();
  *number = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
  return result;
}

SettingsResult WriteSettingsDword(std::string_view keyPath, std::string_view name,
                                  std::uint32_t number) {
  // Shifts fix the byte order whatever the host's: 0x12345678 is stored as 78 56 34 12.
  unsigned char b[4] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                        static_cast<unsigned char>(number >> 16),
                        static_cast<unsigned char>(number >> 24)};
  return WriteSettingsValue(keyPath, name, kSettingsDword, b, 4);
}

}  // namespace platform
