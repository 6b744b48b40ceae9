// settings.h: the per-user settings store (the registry under HKEY_CURRENT_USER).
// Entry points: OpenSettingsKey / CloseSettingsKey, QuerySettingsValue /
// SetSettingsValue, and the typed helpers Read/WriteSettings{Value,String,Dword}.
//
// In the Windows build this is the real registry (RegCreateKeyExA,
// RegQueryValueExA, RegSetValueExA, RegCloseKey). Elsewhere it is one text file
// in the .reg export format ("REGEDIT4", [HKEY_CURRENT_USER\...] sections):
// $TINTREL_REGISTRY when set, else $XDG_CONFIG_HOME/tintrel/registry.reg, else
// ~/.config/tintrel/registry.reg. Every write there re-reads the file and
// replaces it atomically (temporary file, flush, rename) under an advisory
// lock, so concurrent writers from several processes lose nothing and a crash
// never leaves half a file. Values keep their exact bytes and type.
//
// In the Windows build the registry's ANSI query adds a terminating zero to a
// string value stored without one (and converts 8-bit text through the ANSI
// code page); everything else reads back byte for byte on both platforms.
//
// Key paths are relative to HKEY_CURRENT_USER, with "\" between components
// ("Software\Far\Plugins\Shared"); keys and value names compare without regard
// to ASCII case, as in the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types, numbered as the registry numbers them.
enum SettingsType : std::uint32_t {
  kSettingsNone = 0,    // REG_NONE
  kSettingsString = 1,  // REG_SZ: text; stored exactly as given (no zero is added)
  kSettingsBinary = 3,  // REG_BINARY: bytes
  kSettingsDword = 4,   // REG_DWORD: 4 bytes, little-endian
};

// Result of a query or a write.
enum class SettingsResult {
  kOk,        // done
  kMissing,   // no such value (or the key could not be opened)
  kTooLarge,  // the value is larger than the caller's buffer; *size is its size
  kFailed,    // the store could not be read or written
};

// One value read whole: its type and its exact bytes.
struct SettingsValue {
  std::uint32_t type = kSettingsNone;  // a SettingsType, or any other registry type number
  std::vector<unsigned char> bytes;    // the stored bytes, nothing added or removed
};

struct SettingsKey;  // an open key; opaque

// Opens the key at path under HKEY_CURRENT_USER, creating it when it is
// missing (in the file store a key exists once a value is written to it).
// Null when the key can neither be opened nor created. Close with
// CloseSettingsKey.
SettingsKey* OpenSettingsKey(std::string_view path);
void CloseSettingsKey(SettingsKey* key);  // null is allowed

// Reads value name of key into buffer, of capacity *size bytes. On kOk, *type
// (when not null) is the value's type and *size the number of bytes stored.
// On kTooLarge *size is the value's size and the buffer's contents are
// unspecified. Any type is accepted.
SettingsResult QuerySettingsValue(SettingsKey* key, std::string_view name, std::uint32_t* type,
                                  void* buffer, std::uint32_t* size);

// Writes value name of key: type and exactly size bytes of data (which may be
// null when size is 0). Replaces an existing value of that name. kFailed when
// the store cannot be written, a store file that is read-only for us (or
// another user's) included; the store is then left as it was.
SettingsResult SetSettingsValue(SettingsKey* key, std::string_view name, std::uint32_t type,
                                const void* data, std::uint32_t size);

// Removes value name of key. kMissing when there was no such value.
SettingsResult DeleteSettingsValue(SettingsKey* key, std::string_view name);

// Convenience forms that open and close the key themselves.
SettingsResult ReadSettingsValue(std::string_view keyPath, std::string_view name,
                                 SettingsValue* value);
SettingsResult WriteSettingsValue(std::string_view keyPath, std::string_view name,
                                  std::uint32_t type, const void* data, std::uint32_t size);

// Strings: written as kSettingsString with the text's bytes and no terminating
// zero; read back as the stored bytes (of any type) up to a first zero byte.
SettingsResult ReadSettingsString(std::string_view keyPath, std::string_view name,
                                  std::string* text);
SettingsResult WriteSettingsString(std::string_view keyPath, std::string_view name,
                                   std::string_view text);

// Dwords: 4 bytes, little-endian. A stored value of another size or of a type
// other than kSettingsDword reads as kFailed.
SettingsResult ReadSettingsDword(std::string_view keyPath, std::string_view name,
                                 std::uint32_t* number);
SettingsResult WriteSettingsDword(std::string_view keyPath, std::string_view name,
                                  std::uint32_t number);

// Where the file store lives in this process (empty in the Windows build,
// where the store is the registry itself). For messages and tests.
std::string SettingsStoreLocation();

}  // namespace platform
