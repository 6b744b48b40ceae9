// startup.cpp: the plug-in's start and end (SetStartupInfo, GetPluginInfo,
// ExitFAR), its settings and shared store values, and LoadSettingsAndBase,
// which every reload runs.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base.h"
#include "engine.h"
#include "platform/dynlib.h"
#include "platform/settings.h"
#include "plugin_state.h"

namespace tintrel {

namespace {

PluginState gPlugin;

// ExitFAR leaves the base and the editor records (with their contexts) in
// place, since the host may start the plug-in again. They are freed when the
// library itself goes: this object is destroyed at unload (or at process
// end), before gPlugin, which is defined ahead of it.
struct ReleasedAtUnload {
  ~ReleasedAtUnload() {
    FreeEditorList();
    gPlugin.current = nullptr;
    if (gPlugin.base) FreeColorBase(gPlugin.base);
    gPlugin.base = nullptr;
  }
} gReleasedAtUnload;

// The name-and-version banner written to "Ver": exactly 42 bytes.
constexpr char kBanner[] = "Tintrel 1.0 syntax colouring for editors  ";
static_assert(sizeof(kBanner) - 1 == 42, "the banner is 42 bytes");

constexpr char kBaseFileName[] = "ColorSet.Hrc";

// Up to and including the last "\" or "/" of path; empty when it has none.
std::string DirectoryOf(const char* path) {
  const char* cut = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') cut = p;
  return cut ? std::string(path, cut + 1) : std::string();
}

// Default colour: byte 53 of the host's palette, else 0xF0.
int ReadPaletteColor(const PluginState& plugin) {
  if (!plugin.hasRootKey) return 240;
  platform::SettingsKey* key = platform::OpenSettingsKey(plugin.paletteKey);
  if (!key) return 240;
  std::vector<unsigned char> palette(256);
  std::uint32_t size = static_cast<std::uint32_t>(palette.size());
  platform::SettingsResult result =
      platform::QuerySettingsValue(key, "CurrentPalette", nullptr, palette.data(), &size);
  if (result == platform::SettingsResult::kTooLarge && size > palette.size()) {
    // A palette longer than 256 bytes still has its byte 53.
    palette.resize(size);
    result = platform::QuerySettingsValue(key, "CurrentPalette", nullptr, palette.data(), &size);
  }
  platform::CloseSettingsKey(key);
  if (result != platform::SettingsResult::kOk || size < 54) return 240;
  return palette[53];
}

void WriteSharedString(platform::SettingsKey* key, const char* name, const std::string& text) {
  platform::SetSettingsValue(key, name, platform::kSettingsString, text.data(),
                             static_cast<std::uint32_t>(text.size()));
}

// "RegExp", "Coloring" and "ColorBaseHrc" under "<RootKey>\Shared".
void PublishSharedValues(const PluginState& plugin, const std::string& directory) {
  if (!plugin.hasRootKey) return;
  platform::SettingsKey* key = platform::OpenSettingsKey(plugin.rootKey + "\\Shared");
  if (!key) return;
  std::string library = directory + platform::LibraryFileName();
  WriteSharedString(key, "RegExp", library);
  WriteSharedString(key, "Coloring", library);
  WriteSharedString(key, "ColorBaseHrc", directory + kBaseFileName);
  platform::CloseSettingsKey(key);
}

// RootKey with its last "\" or "/" and what follows replaced by "\Colors".
std::string MakePaletteKey(const std::string& rootKey) {
  std::size_t cut = rootKey.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : rootKey.substr(0, cut)) + "\\Colors";
}

std::uint32_t ReadWorking(platform::SettingsKey* key) {
  std::uint32_t working = 0;
  std::uint32_t size = sizeof working;
  if (!key || platform::QuerySettingsValue(key, "Working", nullptr, &working, &size) !=
                  platform::SettingsResult::kOk)
    return 0;
  return working;
}

}  // namespace

PluginState& Plugin() { return gPlugin; }

const PluginStartupInfo& Host() {
  return *reinterpret_cast<const PluginStartupInfo*>(gPlugin.hostCopy);
}

const char* HostMessage(int id) {
  const PluginStartupInfo& host = Host();
  const char* text = host.GetMsg ? host.GetMsg(host.ModuleNumber, id) : nullptr;
  return text ? text : "";
}

int HostEditor(int command, void* parameter) {
  const PluginStartupInfo& host = Host();
  return host.EditorControl ? host.EditorControl(command, parameter) : 0;
}

// Settings key value "Working", for the configuration dialog.
std::uint32_t ReadWorkingSetting() { return ReadWorking(gPlugin.settingsKey); }

void LoadSettingsAndBase() {
  PluginState& plugin = gPlugin;
  if (plugin.switchedOff.load()) return;
  plugin.defaultColor = ReadPaletteColor(plugin);
  std::string directory = DirectoryOf(Host().ModuleName);
  PublishSharedValues(plugin, directory);
  FreeEditorList();
  plugin.current = nullptr;
  plugin.rememberedEditor.store(-1);
  if (plugin.base) FreeColorBase(plugin.base);
  plugin.base = LoadColorBase((directory + kBaseFileName).c_str(), plugin.defaultColor);
  plugin.baseFailed = plugin.base && IsColorBaseLoaded(plugin.base) ? 0 : 1;
  plugin.editorList = NewEditorRecord(-1);
}

extern "C" {

TINTREL_EXPORT void TINTREL_CALL SetStartupInfo(const PluginStartupInfo* info) {
  PluginState& plugin = gPlugin;
  if (!info) return;
  if (plugin.started) {
    // A second start replaces the first: end the old watcher and key first.
    StopBaseWatcher();
    platform::CloseSettingsKey(plugin.settingsKey);
    plugin.settingsKey = nullptr;
  }
  std::memset(plugin.hostCopy, 0, sizeof plugin.hostCopy);
  std::size_t size = info->StructSize > 0 ? static_cast<std::size_t>(info->StructSize) : 0;
  if (size > sizeof plugin.hostCopy) size = sizeof plugin.hostCopy;
  std::memcpy(plugin.hostCopy, info, size);
  PluginStartupInfo& copy = *reinterpret_cast<PluginStartupInfo*>(plugin.hostCopy);
  copy.ModuleName[sizeof copy.ModuleName - 1] = '\0';
  plugin.started = true;

  plugin.hasRootKey = copy.RootKey != nullptr;
  plugin.rootKey = copy.RootKey ? copy.RootKey : "";
  plugin.settingsKey =
      plugin.hasRootKey ? platform::OpenSettingsKey(plugin.rootKey + "\\Tintrel") : nullptr;
  plugin.switchedOff.store(static_cast<int>(ReadWorking(plugin.settingsKey)));
  if (plugin.settingsKey)
    platform::SetSettingsValue(plugin.settingsKey, "Ver", platform::kSettingsString, kBanner, 42);
  plugin.paletteKey = MakePaletteKey(plugin.rootKey);
  LoadSettingsAndBase();
  StartBaseWatcher();
}

TINTREL_EXPORT void TINTREL_CALL GetPluginInfo(PluginInfo* info) {
  PluginState& plugin = gPlugin;
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->StructSize = sizeof *info;
  info->Flags = PF_DISABLEPANELS | PF_EDITOR;
  if (!plugin.started) return;
  plugin.menuString = HostMessage(0);
  plugin.menuStrings[0] = plugin.menuString.c_str();
  info->PluginMenuStrings = plugin.menuStrings;
  info->PluginMenuStringsNumber = 1;
  info->PluginConfigStrings = plugin.menuStrings;
  info->PluginConfigStringsNumber = 1;
}

TINTREL_EXPORT void TINTREL_CALL ExitFAR(void) {
  PluginState& plugin = gPlugin;
  if (!plugin.started) return;
  StopBaseWatcher();
  platform::CloseSettingsKey(plugin.settingsKey);
  plugin.settingsKey = nullptr;
  plugin.started = false;
}

}  // extern "C"

}  // namespace tintrel
