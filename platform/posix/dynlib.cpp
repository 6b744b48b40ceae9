// posix/dynlib.cpp: run-time loading with dlopen / dlsym / dlclose.
// Entry points: see platform/dynlib.h.
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace platform {

struct DynamicLibrary {
  void* handle;  // from dlopen; released by CloseDynamicLibrary
};

DynamicLibrary* OpenDynamicLibrary(const char* path, std::string* error) {
  // dlopen searches the library path for a name without "/"; a relative
  // file name is meant as a file in the working directory.
  std::string file(path ? path : "");
  if (file.find('/') == std::string::npos) file = "./" + file;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) {
      const char* why = dlerror();
      std::string text = why ? why : "cannot load the library";
      // dlerror names the file first; the caller names it already.
      if (text.starts_with(file + ": ")) text.erase(0, file.size() + 2);
      *error = text;
    }
    return nullptr;
  }
  return new DynamicLibrary{handle};
}

void* FindDynamicSymbol(DynamicLibrary* library, const char* name) {
  if (!library) return nullptr;
  return dlsym(library->handle, name);
}

void CloseDynamicLibrary(DynamicLibrary* library) {
  if (!library) return;
  dlclose(library->handle);
  delete library;
}

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string text(path, static_cast<std::size_t>(n));
  std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

const char* LibraryFileName() { return "libtintrel.so"; }

}  // namespace platform
