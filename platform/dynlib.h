// dynlib.h: loading a shared library at run time and finding its exports.
// Entry points: OpenDynamicLibrary, FindDynamicSymbol, CloseDynamicLibrary,
// and ExecutableDirectory (where the running program's file lies).
//
// LoadLibraryA / GetProcAddress / FreeLibrary in the Windows build,
// dlopen / dlsym / dlclose elsewhere.
#pragma once

#include <string>

namespace platform {

struct DynamicLibrary;  // a loaded library; opaque

// Loads the library file at path (taken as it stands, never searched for
// along a library path when it names a directory). Null on failure; then
// *error, when error is not null, says why in one line.
DynamicLibrary* OpenDynamicLibrary(const char* path, std::string* error);

// Address of the export called name, or null when the library has none.
void* FindDynamicSymbol(DynamicLibrary* library, const char* name);

// Unloads the library; null is allowed. Addresses found in it become invalid.
void CloseDynamicLibrary(DynamicLibrary* library);

// The directory of the running program's own file, with its trailing
// separator ("/opt/x/bin/", "C:\x\bin\"); empty when it cannot be found.
std::string ExecutableDirectory();

// The file name a library built from this tree has on this platform
// ("libtintrel.so", "Tintrel.dll").
const char* LibraryFileName();

}  // namespace platform
