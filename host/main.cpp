// main.cpp: tinthost, the substitute editor host. Loads the plug-in library
// by path, finds its six exports by name, runs a script of host events and
// prints every call the plug-in makes to the host (see script.cpp).
//
//   tinthost LIBRARY SCRIPT
//
// Exit code 0 after the whole script ran, 1 when the library or an export is
// missing, 2 for a usage or script error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/host.h"

namespace {

template <typename Proc>
bool Find(platform::DynamicLibrary* library, const char* name, Proc* proc) {
  *proc = reinterpret_cast<Proc>(platform::FindDynamicSymbol(library, name));
  if (!*proc) std::fprintf(stderr, "tinthost: the library has no export %s\n", name);
  return *proc != nullptr;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tinthost LIBRARY SCRIPT\n");
    return 2;
  }
  HostState& host = TheHost();
  std::error_code error;
  std::filesystem::path library = std::filesystem::absolute(std::filesystem::path(argv[1]), error);
  host.libraryPath = error ? std::string(argv[1]) : library.make_preferred().string();
  host.pluginDir = DirectoryOf(host.libraryPath);
  host.scriptDir = DirectoryOf(argv[2]);

  std::string why;
  host.library = platform::OpenDynamicLibrary(host.libraryPath.c_str(), &why);
  if (!host.library) {
    std::fprintf(stderr, "tinthost: cannot load %s: %s\n", host.libraryPath.c_str(), why.c_str());
    return 1;
  }
  PluginExports& exports = host.exports;
  bool found = Find(host.library, "SetStartupInfo", &exports.SetStartupInfo);
  found = Find(host.library, "GetPluginInfo", &exports.GetPluginInfo) && found;
  found = Find(host.library, "OpenPlugin", &exports.OpenPlugin) && found;
  found = Find(host.library, "Configure", &exports.Configure) && found;
  found = Find(host.library, "ProcessEditorEvent", &exports.ProcessEditorEvent) && found;
  found = Find(host.library, "ExitFAR", &exports.ExitFAR) && found;
  if (!found) return 1;

  bool ran = RunScript(argv[2]);
  if (host.ownWatch) platform::CloseChangeWatch(host.ownWatch);
  platform::CloseDynamicLibrary(host.library);
  Print(0, "> library unloaded");
  return ran ? 0 : 2;
}
