// win32/settings.cpp: the settings store as the real per-user registry.
// Entry points: OpenSettingsKey, CloseSettingsKey, QuerySettingsValue,
// SetSettingsValue, SettingsStoreLocation (see platform/settings.h).
#include "platform/settings.h"

#include <string>

#include <windows.h>

namespace platform {

// Keeps a registry handle in a heap object from OpenSettingsKey until CloseSettingsKey, and the
// query, set and delete calls in between work on that handle. Each turns the registry's status
// into a SettingsResult, keeping an absent value apart from other errors. A null key is accepted
// throughout: reading or deleting through it gives kMissing, writing gives kFailed.
struct SettingsKey {
  HKEY handle;  // open with KEY_ALL_ACCESS; closed by CloseSettingsKey
};

SettingsKey* OpenSettingsKey(std::string_view path) {
  // A string_view need not end in a zero, which the registry call requires, hence the copy; value
  // names are copied below for the same reason.
  std::string subkey(path);
  HKEY handle = nullptr;
  LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return nullptr;
  return new SettingsKey{handle};
}

void CloseSettingsKey(SettingsKey* key) {
  if (!key) return;
  RegCloseKey(key->handle);
  delete key;
}

SettingsResult QuerySettingsValue(SettingsKey* key, std::string_view name, std::uint32_t* type,
                                  void* buffer, std::uint32_t* size) {
  if (!key) return SettingsResult::kMissing;
  std::string valueName(name);
  DWORD valueType = REG_NONE;
  // Goes in as the buffer's size and comes back as the value's size.
  DWORD capacity = *size;
  // A null buffer asks only for the size; the registry then answers success.
  LPBYTE data = capacity ? static_cast<LPBYTE>(buffer) : nullptr;
  LONG status = RegQueryValueExA(key->handle, valueName.c_str(), nullptr, &valueType, data, &capacity);
  if (status == ERROR_FILE_NOT_FOUND) return SettingsResult::kMissing;
  // Two answers mean too large: a real buffer that was too short, and a zero capacity, where a
  // 12-byte value gives success with capacity 12. An empty value queried with zero capacity passes
  // on to kOk with size 0.
  if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && !data && capacity > 0)) {
    *size = capacity;
    return SettingsResult::kTooLarge;
  }
  if (status != ERROR_SUCCESS) return SettingsResult::kFailed;
  if (type) *type = valueType;
  *size = capacity;
  return SettingsResult::kOk;
}

SettingsResult SetSettingsValue(SettingsKey* key, std::string_view name, std::uint32_t type,
                                const void* data, std::uint32_t size) {
  if (!key) return SettingsResult::kFailed;
  std::string valueName(name);
  static const BYTE kNothing = 0;
  const BYTE* bytes = size ? static_cast<const BYTE*>(data) : &kNothing;
  // The registry wants a string's size to count its terminating zero; given
  // one without, it may look at the byte past the data to decide. So a string
  // without one is stored from a copy that has it.
  std::string terminated;
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && size && bytes[size - 1] != 0) {
    terminated.assign(reinterpret_cast<const char*>(bytes), size);
    terminated.push_back('\0');
    bytes = reinterpret_cast<const BYTE*>(terminated.data());
    size = static_cast<std::uint32_t>(terminated.size());
  }
  LONG status = RegSetValueExA(key->handle, valueName.c_str(), 0, type, bytes, size);
  return status == ERROR_SUCCESS ? SettingsResult::kOk : SettingsResult::kFailed;
}

SettingsResult DeleteSettingsValue(SettingsKey* key, std::string_view name) {
  if (!key) return SettingsResult::kMissing;
  std::string valueName(name);
  LONG status = RegDeleteValueA(key->handle, valueName.c_str());
  if (status == ERROR_FILE_NOT_FOUND) return SettingsResult::kMissing;
  return status == ERROR_SUCCESS ? SettingsResult::kOk : SettingsResult::kFailed;
}

std::string SettingsStoreLocation() { return std::string(); }

}  // namespace platform
