// watcher.cpp: the BaseWatcher thread, which turns change notifications on
// the plug-in's directory tree into a reload request, and the reload that the
// next full redraw performs on the host's thread.
// Entry points: StartBaseWatcher, StopBaseWatcher, ReloadIfRequested.
//
// The watcher touches only the three atomics of the state (it reads
// switchedOff, writes reloadRequest and rememberedEditor) and its own watch;
// the base and the records belong to the host's thread alone.
#include <string>

#include "plugin_state.h"

namespace tintrel {

namespace {

// How long ExitFAR waits for the watcher to end after waking it.
constexpr int kJoinTimeoutMs = 5000;

void BaseWatcher(void* argument) {
  platform::ChangeWatch* watch = static_cast<platform::ChangeWatch*>(argument);
  PluginState& plugin = Plugin();
  for (;;) {
    switch (platform::WaitForChange(watch)) {
      case platform::WatchResult::kChanged:
        if (!plugin.switchedOff.load()) {
          plugin.reloadRequest.store(1);
          plugin.rememberedEditor.store(-1);
        }
        break;
      case platform::WatchResult::kTimedOut:
        break;
      case platform::WatchResult::kWoken:
      case platform::WatchResult::kFailed:
        return;
    }
  }
}

// ModuleName up to, not including, its last "\" or "/".
std::string WatchedDirectory() {
  std::string module = Host().ModuleName;
  std::size_t cut = module.find_last_of("\\/");
  if (cut == std::string::npos) return std::string();
  // A library at the root of a tree ("/lib.so", "C:\lib.dll") watches the root.
  if (cut == 0 || (cut == 2 && module[1] == ':')) return module.substr(0, cut + 1);
  return module.substr(0, cut);
}

}  // namespace

void StartBaseWatcher() {
  PluginState& plugin = Plugin();
  // The watch is opened here rather than on the thread, so that ExitFAR can
  // always wake the thread it started.
  std::string directory = WatchedDirectory();
  plugin.changeWatch = platform::OpenChangeWatch(directory.c_str());
  if (!plugin.changeWatch) return;  // no automatic reload; all else works
  plugin.watcher = platform::StartThread(BaseWatcher, plugin.changeWatch);
  if (!plugin.watcher) {
    platform::CloseChangeWatch(plugin.changeWatch);
    plugin.changeWatch = nullptr;
  }
}

void StopBaseWatcher() {
  PluginState& plugin = Plugin();
  if (!plugin.changeWatch) return;
  platform::WakeChangeWatch(plugin.changeWatch);
  // A watcher that does not end in time is left alone with its watch; the
  // watch is closed only when nobody can be waiting on it.
  if (platform::JoinThread(plugin.watcher, kJoinTimeoutMs))
    platform::CloseChangeWatch(plugin.changeWatch);
  plugin.watcher = nullptr;
  plugin.changeWatch = nullptr;
}

void ReloadIfRequested() {
  PluginState& plugin = Plugin();
  // Taken before the load, so a change noticed during it asks for one more.
  if (!plugin.reloadRequest.exchange(0)) return;
  const PluginStartupInfo& host = Host();
  if (host.Text) {
    host.Text(0, 0, 15, "Reloading Tintrel...");
    host.Text(0, 0, 0, nullptr);
  }
  LoadSettingsAndBase();
  plugin.rememberedEditor.store(-1);
}

}  // namespace tintrel
