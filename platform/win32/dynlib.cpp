// win32/dynlib.cpp: run-time loading with LoadLibraryA / GetProcAddress /
// FreeLibrary. Entry points: see platform/dynlib.h.
#include "platform/dynlib.h"

#include <windows.h>

namespace platform {

// Wraps a loaded module in a heap object that OpenDynamicLibrary creates and CloseDynamicLibrary
// frees, with symbol lookups in between. Pointers from FindDynamicSymbol must not be used once the
// library is closed, since its code may then be unloaded. ExecutableDirectory and LibraryFileName
// need no open library.
struct DynamicLibrary {
  HMODULE module;  // from LoadLibraryA; released by CloseDynamicLibrary
};

static std::string DescribeError(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  // System messages usually end in a full stop and a line break; trimming them lets the text sit
  // inside a longer message.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                   text[n - 1] == '.'))
    --n;
  if (n == 0) return "error " + std::to_string(code);
  return std::string(text, n);
}

DynamicLibrary* OpenDynamicLibrary(const char* path, std::string* error) {
  // No message boxes for a missing or broken file: the caller reports it.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path);
  // Read at once, before another system call can replace the load's error code.
  DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (!module) {
    if (error) *error = DescribeError(code);
    return nullptr;
  }
  return new DynamicLibrary{module};
}

void* FindDynamicSymbol(DynamicLibrary* library, const char* name) {
  if (!library) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(library->module, name));
}

void CloseDynamicLibrary(DynamicLibrary* library) {
  if (!library) return;
  FreeLibrary(library->module);
  delete library;
}

std::string ExecutableDirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A truncated path returns the full buffer size, so only a smaller n proves that it fitted;
    // otherwise 260 bytes become 520, and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* LibraryFileName() { return "Tintrel.dll"; }

}  // namespace platform
