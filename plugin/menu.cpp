// menu.cpp: the user's ways into the plug-in: the scheme menu from the editor
// (ShowSchemeMenu, through OpenPlugin) and the configuration dialog with its
// one switch (Configure).
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base.h"
#include "engine.h"
#include "plugin_state.h"

namespace tintrel {

namespace {

// Routes a call from the editor to the scheme menu and any other to the configuration dialog. The
// menu items keep the order of the scheme list, so the host's answer indexes straight into that
// list. The choice goes to the current editor's record, made and linked first if there is none.
// Accepting the dialog updates the stored and the live switch, then asks for a reload.
constexpr char kHotKeys[] = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM";
// sizeof counts the closing zero, so 37 less 1 gives 36 keys.
constexpr int kHotKeyCount = sizeof(kHotKeys) - 1;
constexpr char kHelpTopic[] = "Contents";

// The schemes the menu lists: those with a description, in base order.
std::vector<Scheme*> DescribedSchemes(ColorBase* base) {
  std::vector<Scheme*> schemes;
  if (!base || !IsColorBaseLoaded(base)) return schemes;  // answers as an empty base
  int count = GetSchemeCount(base);
  for (int i = 0; i < count; ++i) {
    Scheme* scheme = GetScheme(base, i);
    if (!scheme) break;
    SchemeInfo info{};
    GetSchemeInfo(scheme, &info);
    if (info.description[0]) schemes.push_back(scheme);
  }
  return schemes;
}

// Gives the current editor the chosen scheme, making its record if needed.
void ApplyChosenScheme(Scheme* chosen) {
  PluginState& plugin = Plugin();
  EditorInfo& info = plugin.editorInfo;
  info = EditorInfo{};
  // If the host gives no editor information, nothing has been changed yet except the shared
  // editorInfo.
  if (!HostEditor(ECTL_GETINFO, &info)) return;
  EditorRecord* record = FindEditorRecord(info.EditorID);
  if (!record) {
    record = MakeEditorRecord(info);
    if (!record) return;
    record->menuScheme = chosen;
    LinkEditorRecord(record);
  }
  FileType* first = GetFirstFileType(plugin.base);
  SetContextFileType(record->context, first, first, chosen);
  record->scheme = chosen;
  // With a null first file type the record keeps its default colour.
  SetRecordFileType(record, first);
  ClearBlockTree(record->context);
  record->lastTop = 0;
}

void ShowSchemeMenu() {
  PluginState& plugin = Plugin();
  // While switched off there is no scheme menu; Configure does not test the switch, so it can
  // still turn colouring back on.
  if (plugin.switchedOff.load()) return;
  std::vector<Scheme*> schemes;
  std::vector<FarMenuItem> items;
  try {
    schemes = DescribedSchemes(plugin.base);
    // The two spare items keep data() non-null even with no schemes; the host is told only the
    // number of schemes.
    items.assign(schemes.size() + 2, FarMenuItem{});
  } catch (...) {
    // A failed allocation ends the menu here instead of throwing out through OpenPlugin into the
    // host.
    return;
  }
  for (std::size_t k = 0; k < schemes.size(); ++k) {
    SchemeInfo info{};
    GetSchemeInfo(schemes[k], &info);
    // Item 0 gets '1', item 9 '0', item 10 'Q'; from item 36 on they all share 'x'.
    char hotKey = k < static_cast<std::size_t>(kHotKeyCount) ? kHotKeys[k] : 'x';
    std::snprintf(items[k].Text, sizeof items[k].Text, "%c. %s", hotKey, info.description);
    items[k].Selected = plugin.current && schemes[k] == plugin.current->menuScheme;
  }
  char bottom[64];
  std::snprintf(bottom, sizeof bottom, "Total %d Schemes", static_cast<int>(schemes.size()));
  const PluginStartupInfo& host = Host();
  if (!host.Menu) return;
  int chosen = host.Menu(host.ModuleNumber, -1, -1, 0, FMENU_WRAPMODE | FMENU_AUTOHIGHLIGHT,
                         "Select Syntax File", bottom, kHelpTopic, nullptr, nullptr, items.data(),
                         static_cast<int>(schemes.size()));
  // Whatever the host answers, only an index of a listed scheme chooses.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= schemes.size()) return;
  ApplyChosenScheme(schemes[chosen]);
}

// Leaves Focus, DefaultButton and Selected alone, so the caller must clear the items first. Text
// too long for Data is cut.
void SetDialogItem(FarDialogItem& item, int type, int x1, int y1, int x2, int y2, int message) {
  item.Type = type;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Y2 = y2;
  std::snprintf(item.Data, sizeof item.Data, "%s", HostMessage(message));
}

}  // namespace

extern "C" {

TINTREL_EXPORT int TINTREL_CALL Configure(int /*item*/) {
  PluginState& plugin = Plugin();
  if (!plugin.started) return 0;
  FarDialogItem items[6];
  std::memset(items, 0, sizeof items);
  SetDialogItem(items[0], DI_DOUBLEBOX, 3, 1, 46, 9, 1);
  SetDialogItem(items[1], DI_CHECKBOX, 6, 3, 0, 0, 2);
  SetDialogItem(items[2], DI_BUTTON, 7, 5, 0, 0, 3);
  SetDialogItem(items[3], DI_BUTTON, 32, 5, 0, 0, 4);
  SetDialogItem(items[4], DI_TEXT, 30, 7, 0, 0, 5);
  SetDialogItem(items[5], DI_TEXT, 30, 8, 0, 0, 6);
  items[2].Focus = 1;
  items[2].DefaultButton = 1;
  // Shows the stored value, 0 when absent, rather than the live switch.
  items[1].Selected = static_cast<int>(ReadWorkingSetting());
  const PluginStartupInfo& host = Host();
  if (!host.Dialog) return 0;
  int closedBy = host.Dialog(host.ModuleNumber, -1, -1, 50, 11, kHelpTopic, items, 6);
  // The answer is an item's index: 3 is the second button and -1 no item, and both leave the
  // setting as it was.
  if (closedBy == 3 || closedBy == -1) return 0;
  if (closedBy == 2) {
    std::uint32_t working = static_cast<std::uint32_t>(items[1].Selected);
    // Without a settings key the choice still takes effect, but only in memory.
    if (plugin.settingsKey)
      platform::SetSettingsValue(plugin.settingsKey, "Working", platform::kSettingsDword,
                                 &working, sizeof working);
    // Must come before the load, which returns at once while the switch is set: 0 reloads the base
    // and drops the records, 1 leaves both in place.
    plugin.switchedOff.store(items[1].Selected);
    LoadSettingsAndBase();
  }
  return 1;
}

TINTREL_EXPORT void* TINTREL_CALL OpenPlugin(int source, int /*item*/) {
  if (!Plugin().started) return nullptr;
  if (source == OPEN_EDITOR)
    ShowSchemeMenu();
  else
    Configure(0);
  return nullptr;
}

}  // extern "C"

}  // namespace tintrel
