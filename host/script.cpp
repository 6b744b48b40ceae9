// script.cpp: the host's script of events, one command per line ("#" starts
// a comment). Each command is echoed ("> ...") before the calls it causes.
//
//   rootkey PATH                  RootKey for the plug-in (before start)
//   palette none | palette SIZE BYTE53   the CurrentPalette the host writes at start
//   set KEY NAME dword N | set KEY NAME string TEXT   a store value under RootKey\KEY
//   show KEY NAME                 prints a store value under RootKey\KEY
//   unset KEY NAME                deletes a store value under RootKey\KEY
//   start [cut MEMBER | extra N]  SetStartupInfo, StructSize cut before MEMBER or N larger
//   info                          GetPluginInfo
//   editor ID NAME TEXT [k=v...]  opens an editor; TEXT is file:PATH, gen:N or empty
//   put ID LINE COL WORD          writes WORD into a line at a column
//   edit ID k=v...                width height top left line pos block (=N or none)
//   redraw ID [partial]           EE_REDRAW for the editor, full or partial
//   close ID                      EE_CLOSE
//   menu ID N|escape              OpenPlugin from the editor, menu answer
//   config N|escape [tick|clear]  Configure, dialog answer
//   panels N|escape [tick|clear]  OpenPlugin from the panels, dialog answer
//   write FILE FIXTURE | write FILE text WORDS   writes a file in the plug-in's directory
//   wait-change                   waits (bounded) until the writes have been noticed
//   exit                          ExitFAR
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "platform/settings.h"
#include "platform/settle.h"

namespace {

namespace fs = std::filesystem;

// How long wait-change waits for a first notice, and then for the plug-in's
// watcher to have taken it; where that cannot be seen, how long the
// directory must stay quiet before the host goes on.
constexpr int kChangeWaitMs = 10000;
// Each notice seen while settling restarts this wait: two notices 300 ms apart count as one burst,
// while 400 ms of silence ends the wait.
constexpr int kQuietMs = 400;

// RunScript skips lines without words before it calls RunLine, so a Line that reaches a command
// has at least words[0].
struct Line {
  std::vector<std::string> words; // the command and its arguments
  // The line was split at white space, so a run of blanks comes back as one blank: "a   b" is
  // returned as "a b". An index past the end gives an empty text.
  std::string rest(std::size_t from) const {  // words from index from, joined by blanks
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
    return text;
  }
};

// Returns false in every case, so a command can report and give up in one statement. The false
// travels through RunLine to RunScript, which stops there. The message goes to stderr and leaves
// the transcript on stdout alone.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "tinthost: %s\n", why.c_str());
  return false;
}

// Leaves *value as it was when the text is not a number, so a caller's default survives a failed
// parse.
bool ToInt(const std::string& text, int* value) {
  try {
    std::size_t used = 0;
    // Base 0 takes the base from the prefix: "31" and "0x1F" both give 31, and "010" gives 8.
    long long number = std::stoll(text, &used, 0);
    // A number followed by other characters is refused: for "12x" stoll uses 2 of the 3
    // characters.
    if (used != text.size()) return false;
    *value = static_cast<int>(number);
    return true;
  } catch (...) {
    // stoll throws when there are no digits or the number does not fit a long long; both become a
    // plain false here.
    return false;
  }
}

// A KEY of "." means the root key itself. With the default root, "." gives Software\Far\Plugins
// and "X" gives Software\Far\Plugins\X.
std::string KeyPath(const std::string& key) {
  return key == "." ? TheHost().rootKey : TheHost().rootKey + "\\" + key;
}

// The colours live beside the root key's last part, not below it: Software\Far\Plugins leads to
// Software\Far\Colors. A changed root key moves this path as well.
std::string PaletteKey() {
  const std::string& root = TheHost().rootKey;
  std::size_t cut = root.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : root.substr(0, cut)) + "\\Colors";
}

// ---- traps for members past a short StructSize ------------------------------

void Trap(const char* member) { Print(2, std::string("!! ") + member + " used past StructSize"); }
// The traps have the signatures and calling convention of the real services, so a plug-in that
// ignores StructSize makes a reported call instead of jumping to an arbitrary address. Their
// results are those of a refused call: -1 reads as Escape, 0 as a command not served.
const char* TINTREL_CALL TrapGetMsg(int, int) { Trap("GetMsg"); return ""; }
int TINTREL_CALL TrapMenu(int, int, int, int, int, const char*, const char*, const char*,
                          const int*, int*, const FarMenuItem*, int) { Trap("Menu"); return -1; }
int TINTREL_CALL TrapDialog(int, int, int, int, int, const char*, FarDialogItem*, int) {
  Trap("Dialog");
  return -1;
}
void TINTREL_CALL TrapText(int, int, int, const char*) { Trap("Text"); }
int TINTREL_CALL TrapEditorControl(int, void*) { Trap("EditorControl"); return 0; }

// ---- commands ----------------------------------------------------------------

void DeleteValue(const std::string& keyPath, const char* name) {
  platform::SettingsKey* key = platform::OpenSettingsKey(keyPath);
  // A null key counts as nothing to delete, so unset and "palette none" go on without an error.
  if (!key) return;
  platform::DeleteSettingsValue(key, name);
  platform::CloseSettingsKey(key);
}

// Runs from Start before the plug-in is called, and from Palette once the plug-in has been
// started.
void WritePalette() {
  HostState& host = TheHost();
  if (!host.writePalette) {
    // The value is deleted rather than just left unwritten, because the store may still hold a
    // palette from an earlier start or run.
    DeleteValue(PaletteKey(), "CurrentPalette");
    return;
  }
  std::vector<unsigned char> palette(static_cast<std::size_t>(host.paletteSize));
  // Each byte holds its own index, so a colour taken from the wrong place shows in the transcript:
  // byte 10 is 10. Past 255 the cast wraps, and byte 256 is 0 again.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<unsigned char>(i);
  // A palette of 53 bytes or fewer has no byte 53; the script's BYTE53 then has no effect.
  if (palette.size() > 53) palette[53] = static_cast<unsigned char>(host.paletteByte53);
  platform::WriteSettingsValue(PaletteKey(), "CurrentPalette", platform::kSettingsBinary,
                               palette.data(), static_cast<std::uint32_t>(palette.size()));
}

// The record is built in a local, altered as the arguments ask, and then copied to
// host.startupRecord. That buffer outlives this call, so the address given to the plug-in still
// points to the record after Start returns.
bool Start(const Line& line) {
  HostState& host = TheHost();
  // The palette has to be in the store before SetStartupInfo is called, or a plug-in that reads it
  // there would find the old one.
  WritePalette();
  PluginStartupInfo info;
  MakeStartupInfo(&info);
  std::vector<unsigned char>& record = host.startupRecord;
  record.assign(sizeof info, 0);
  std::string described = "full record";
  if (line.words.size() == 3 && line.words[1] == "cut") {
    // A shorter record, as an older host hands over: members from the cut on
    // are not part of it. They are filled with traps that report any use.
    struct Member { const char* name; std::size_t offset; };
    // The offsets come from the record's real layout, so a cut falls in the right place whatever
    // the pointer size and padding.
    const Member members[] = {
        {"RootKey", offsetof(PluginStartupInfo, RootKey)},
        {"GetMsg", offsetof(PluginStartupInfo, GetMsg)},
        {"Menu", offsetof(PluginStartupInfo, Menu)},
        {"Dialog", offsetof(PluginStartupInfo, Dialog)},
        {"Text", offsetof(PluginStartupInfo, Text)},
        {"EditorControl", offsetof(PluginStartupInfo, EditorControl)},
    };
    // 0 stands for "no such member"; a name that matches nothing in the table leaves it so and
    // ends the script with an error.
    std::size_t cut = 0;
    for (const Member& member : members)
      if (line.words[2] == member.name) cut = member.offset;
    if (!cut) return Fail("unknown member " + line.words[2]);
    // StructSize becomes the offset of the first absent member, so a plug-in that compares a
    // member's end with StructSize finds that one missing.
    info.StructSize = static_cast<int>(cut);
    // A member is replaced when its offset is at or past the cut, so "cut Menu" also replaces Menu
    // itself. RootKey is data and cannot print a warning; it gets a path that differs from the
    // script's root instead.
    if (cut <= offsetof(PluginStartupInfo, RootKey)) info.RootKey = "Trap\\RootKey";
    if (cut <= offsetof(PluginStartupInfo, GetMsg)) info.GetMsg = TrapGetMsg;
    if (cut <= offsetof(PluginStartupInfo, Menu)) info.Menu = TrapMenu;
    if (cut <= offsetof(PluginStartupInfo, Dialog)) info.Dialog = TrapDialog;
    if (cut <= offsetof(PluginStartupInfo, Text)) info.Text = TrapText;
    // No test is needed as long as EditorControl lies at or after every other member in the table:
    // any accepted cut then leaves it out. A new member placed behind it would need a test here.
    info.EditorControl = TrapEditorControl;
    described = "record cut before " + line.words[2];
  } else if (line.words.size() == 3 && line.words[1] == "extra") {
    int extra = 0;
    if (!ToInt(line.words[2], &extra) || extra < 0) return Fail("bad extra size");
    // The surplus is filled with 0xEE, so bytes beyond the known record are not zeros that could
    // pass for empty members. With "extra 16", StructSize is sizeof info + 16 and the last 16
    // bytes hold 0xEE.
    record.assign(sizeof info + static_cast<std::size_t>(extra), 0xEE);
    info.StructSize = static_cast<int>(record.size());
    described = "record " + std::to_string(extra) + " bytes larger";
  } else if (line.words.size() != 1) {
    return Fail("start takes cut MEMBER or extra N");
  }
  // The whole record is copied even when it was cut. The traps must really be in memory behind the
  // cut, or a plug-in that reads too far would find zeros and the use would not be reported.
  std::memcpy(record.data(), &info, sizeof info);
  // Printed before the call, so that the services the plug-in uses during it appear beneath this
  // line.
  Print(1, "SetStartupInfo(" + described + ", RootKey " + Quoted(host.rootKey.c_str()) + ")");
  host.exports.SetStartupInfo(reinterpret_cast<const PluginStartupInfo*>(record.data()));
  // From here on RunLine accepts the commands that need a plug-in, and RunScript takes care that
  // ExitFAR is called in the end.
  host.started = true;
  return true;
}

bool Info() {
  PluginInfo info;
  // The record is filled with 0xCC first, so a field the plug-in does not set shows as an odd
  // value instead of passing for zero. An untouched reserved pointer is reported below for the
  // same reason.
  std::memset(&info, 0xCC, sizeof info);
  Print(1, "GetPluginInfo");
  TheHost().exports.GetPluginInfo(&info);
  // The record holds pointers, so its size differs between 32-bit and 64-bit builds. Printing a
  // match in words keeps the transcript the same for both.
  Print(2, std::string("StructSize ") +
               (info.StructSize == static_cast<int>(sizeof info) ? "matches the record"
                                                                 : std::to_string(info.StructSize)) +
               ", Flags " + std::to_string(info.Flags));
  // A null list prints its count alone; the entries are read only when there is a list.
  auto strings = [](const char* what, const char* const* list, int count) {
    Print(2, std::string(what) + " " + std::to_string(count));
    for (int i = 0; list && i < count; ++i) Print(3, "[" + std::to_string(i) + "] " + Quoted(list[i]));
  };
  strings("PluginMenuStrings", info.PluginMenuStrings, info.PluginMenuStringsNumber);
  strings("PluginConfigStrings", info.PluginConfigStrings, info.PluginConfigStringsNumber);
  bool zero = true;
  for (void* reserved : info.Reserved) zero = zero && reserved == nullptr;
  if (!zero) Print(2, "!! reserved fields not zero");
  return true;
}

// Shared by Editor, which applies it to a new editor, and Edit, which applies it to an open one.
// It changes the host's state alone; the plug-in learns of it when it next asks with ECTL_GETINFO.
bool SetEditorField(HostEditor& editor, const std::string& assignment) {
  std::size_t eq = assignment.find('=');
  if (eq == std::string::npos) return Fail("expected key=value: " + assignment);
  std::string key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  // Tested ahead of the number parse, which would refuse "none". Clearing blockType is enough to
  // unmark the block; blockStart keeps its old value.
  if (key == "block" && value == "none") {
    editor.blockType = 0;
    return true;
  }
  int number = 0;
  if (!ToInt(value, &number)) return Fail("bad number in " + assignment);
  // Values are stored as given, without a check against the text, so a script can put the cursor
  // or the top line past the end. "block=5" sets two fields: blockType to 1 and blockStart to 5.
  if (key == "width") editor.width = number;
  else if (key == "height") editor.height = number;
  else if (key == "top") editor.top = number;
  else if (key == "left") editor.left = number;
  else if (key == "line") editor.curLine = number;
  else if (key == "pos") editor.curPos = number;
  else if (key == "block") editor.blockType = 1, editor.blockStart = number;
  else return Fail("unknown editor field " + key);
  return true;
}

// Appends to *lines, which the caller passes in empty. "empty" adds nothing, so such an editor has
// 0 lines, not one blank line.
bool LoadText(const std::string& source, std::vector<std::string>* lines) {
  if (source == "empty") return true;
  if (source.rfind("gen:", 0) == 0) {
    int count = 0;
    if (!ToInt(source.substr(4), &count) || count < 0) return Fail("bad gen count");
    for (int i = 0; i < count; ++i) lines->push_back("line " + std::to_string(i));
    return true;
  }
  if (source.rfind("file:", 0) == 0) {
    // Read in binary, so the bytes are the same on every platform and the carriage returns are
    // removed below rather than by the stream.
    std::ifstream in(fs::path(TheHost().scriptDir + source.substr(5)), std::ios::binary);
    if (!in) return Fail("cannot read " + source.substr(5));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t from = 0;
    // A final newline adds no blank last line: "a\r\nb\n" gives "a" and "b", since from then
    // equals the text's size. A last line without a newline is still taken, because end falls back
    // to the size.
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string one = text.substr(from, end - from);
      if (!one.empty() && one.back() == '\r') one.pop_back();
      lines->push_back(one);
      from = end + 1;
    }
    return true;
  }
  return Fail("unknown text " + source);
}

bool Editor(const Line& line) {
  HostState& host = TheHost();
  int id = 0;
  if (line.words.size() < 4 || !ToInt(line.words[1], &id)) return Fail("editor ID NAME TEXT");
  HostEditor editor;
  editor.id = id;
  editor.fileName = line.words[2];
  if (!LoadText(line.words[3], &editor.lines)) return false;
  for (std::size_t i = 4; i < line.words.size(); ++i)
    if (!SetEditorField(editor, line.words[i])) return false;
  // Stored only after the text and all fields were accepted, so a bad line leaves the map
  // unchanged. An ID already in use replaces that editor. The plug-in gets no event, and
  // currentEditor stays as it was.
  host.editors[id] = editor;
  return true;
}

// Returns null both for a bad number and for an unknown ID. The pointer leads into the map and
// holds until that editor is erased; adding other editors does not move it.
HostEditor* FindEditor(const std::string& word) {
  int id = 0;
  if (!ToInt(word, &id)) return nullptr;
  auto found = TheHost().editors.find(id);
  return found == TheHost().editors.end() ? nullptr : &found->second;
}

bool Put(const Line& line) {
  HostEditor* editor = line.words.size() == 5 ? FindEditor(line.words[1]) : nullptr;
  int row = 0, column = 0;
  if (!editor || !ToInt(line.words[2], &row) || !ToInt(line.words[3], &column) || row < 0 ||
      column < 0)
    return Fail("put ID LINE COL WORD");
  // A row past the end grows the text with empty lines: row 5 in an editor of 3 lines gives 6
  // lines.
  if (static_cast<std::size_t>(row) >= editor->lines.size()) editor->lines.resize(row + 1);
  std::string& text = editor->lines[row];
  const std::string& word = line.words[4];
  // A short line is padded with blanks up to the end of the word: "ab" with "xy" at column 4
  // becomes "ab  xy". The replace below overwrites and does not insert, so "abcdef" with "XY" at
  // column 2 becomes "abXYef".
  if (text.size() < column + word.size()) text.resize(column + word.size(), ' ');
  text.replace(column, word.size(), word);
  return true;
}

// Assignments are applied from left to right, and those before a bad one stay applied. No event is
// sent, so a script follows this with redraw to show the effect.
bool Edit(const Line& line) {
  HostEditor* editor = line.words.size() >= 2 ? FindEditor(line.words[1]) : nullptr;
  if (!editor) return Fail("edit: no such editor");
  for (std::size_t i = 2; i < line.words.size(); ++i)
    if (!SetEditorField(*editor, line.words[i])) return false;
  return true;
}

void SendRedraw(bool partial) {
  HostState& host = TheHost();
  // Cleared first, because the plug-in may have sent ECTL_REDRAW during an earlier menu or dialog;
  // that request must not count as one made in this event.
  host.fullRedrawAsked = false;
  Print(1, std::string("ProcessEditorEvent(EE_REDRAW, ") + (partial ? "partial" : "full") + ")");
  // The kind of redraw is carried by the pointer's value itself: 1 for partial, null for full. It
  // is not an address to read from.
  int result = host.exports.ProcessEditorEvent(
      EE_REDRAW, partial ? reinterpret_cast<void*>(static_cast<std::intptr_t>(1)) : nullptr);
  Print(2, "= " + std::to_string(result));
  // One full redraw follows at most. A request made during that second event is not acted on, so a
  // plug-in that asks every time cannot keep the host in a loop.
  if (host.fullRedrawAsked) {
    host.fullRedrawAsked = false;
    Print(1, "ProcessEditorEvent(EE_REDRAW, full), as the plug-in asked");
    Print(2, "= " + std::to_string(host.exports.ProcessEditorEvent(EE_REDRAW, nullptr)));
  }
}

bool Redraw(const Line& line) {
  HostEditor* editor = line.words.size() >= 2 ? FindEditor(line.words[1]) : nullptr;
  if (!editor) return Fail("redraw: no such editor");
  // Must be set before the event, since the EditorControl services look up the editor through
  // currentEditor.
  TheHost().currentEditor = editor->id;
  SendRedraw(line.words.size() == 3 && line.words[2] == "partial");
  return true;
}

bool Close(const Line& line) {
  HostState& host = TheHost();
  int id = 0;
  if (line.words.size() != 2 || !ToInt(line.words[1], &id)) return Fail("close ID");
  host.currentEditor = id;
  Print(1, "ProcessEditorEvent(EE_CLOSE, editor " + std::to_string(id) + ")");
  // The argument is evaluated before Print runs, so the calls the plug-in makes on closing stand
  // above the result. EE_CLOSE passes the address of the ID, unlike EE_REDRAW.
  Print(2, "= " + std::to_string(host.exports.ProcessEditorEvent(EE_CLOSE, &id)));
  // Erased after the event, so the plug-in can still query the editor while it handles the close.
  host.editors.erase(id);
  host.currentEditor = -1;
  return true;
}

// Escape is the index -1. The services print any negative answer as Escape.
bool ParseAnswer(const std::string& word, int* answer) {
  if (word == "escape") {
    *answer = -1;
    return true;
  }
  return ToInt(word, answer);
}

bool Menu(const Line& line) {
  HostState& host = TheHost();
  HostEditor* editor = line.words.size() == 3 ? FindEditor(line.words[1]) : nullptr;
  int answer = 0;
  if (!editor || !ParseAnswer(line.words[2], &answer)) return Fail("menu ID N|escape");
  host.currentEditor = editor->id;
  // Replaces the queue with exactly one answer. Should the plug-in open a second menu in the same
  // call, it finds the queue empty and gets Escape.
  host.menuAnswers.assign(1, answer);
  Print(1, "OpenPlugin(OPEN_EDITOR, 0)");
  void* result = host.exports.OpenPlugin(OPEN_EDITOR, 0);
  Print(2, result ? "= a panel" : "= null");
  // An answer that was not used is dropped, or it would be given to a menu of a later command.
  host.menuAnswers.clear();
  return true;
}

// Serves config and panels, which differ in the export they call. It leaves currentEditor alone,
// so the editor of the last redraw or menu is still the one EditorControl acts on.
bool Dialog(const Line& line, bool fromPanels) {
  HostState& host = TheHost();
  DialogAnswer answer;
  if (line.words.size() < 2 || line.words.size() > 3 || !ParseAnswer(line.words[1], &answer.closedBy))
    return Fail("config N|escape [tick|clear]");
  if (line.words.size() == 3) {
    if (line.words[2] == "tick") answer.checkBox = 1;
    else if (line.words[2] == "clear") answer.checkBox = 0;
    else return Fail("tick or clear");
  }
  host.dialogAnswers.assign(1, answer);
  if (fromPanels) {
    Print(1, "OpenPlugin(1, 0)");
    void* result = host.exports.OpenPlugin(1, 0);
    Print(2, result ? "= a panel" : "= null");
  } else {
    Print(1, "Configure(0)");
    Print(2, "= " + std::to_string(host.exports.Configure(0)));
  }
  host.dialogAnswers.clear();
  return true;
}

bool Show(const Line& line) {
  if (line.words.size() != 3) return Fail("show KEY NAME");
  platform::SettingsValue value;
  platform::SettingsResult result = platform::ReadSettingsValue(KeyPath(line.words[1]), line.words[2], &value);
  std::string text = line.words[1] + "\\" + line.words[2] + ": ";
  // Every failed read prints as absent, whatever its cause.
  if (result != platform::SettingsResult::kOk) {
    text += "absent";
  } else if (value.type == platform::kSettingsString) {
    std::string bytes(value.bytes.begin(), value.bytes.end());
    std::string shown = Shown(bytes.substr(0, bytes.find('\0')));
    text += "string " + Quoted(shown.c_str());
    // A path's length depends on where the test runs, so the length is given
    // for other texts only. (The Windows registry may report a terminating
    // zero that was not written; the text ends at the first zero either way.)
    if (shown == bytes.substr(0, bytes.find('\0')))
      text += " of " + std::to_string(shown.size()) + " characters";
  } else if (value.type == platform::kSettingsDword && value.bytes.size() == 4) {
    // Put together from the low byte up: 78 56 34 12 is 0x12345678. The top byte is made unsigned
    // before the shift, so a value of 0x80 or more does not run into the sign bit of an int.
    std::uint32_t number = value.bytes[0] | value.bytes[1] << 8 | value.bytes[2] << 16 |
                           static_cast<std::uint32_t>(value.bytes[3]) << 24;
    text += "dword " + std::to_string(number);
  } else {
    text += "type " + std::to_string(value.type) + " of " + std::to_string(value.bytes.size()) +
            " bytes";
  }
  Print(1, text);
  return true;
}

bool Set(const Line& line) {
  if (line.words.size() < 5) return Fail("set KEY NAME dword N | string TEXT");
  const std::string path = KeyPath(line.words[1]);
  if (line.words[3] == "dword") {
    int number = 0;
    if (!ToInt(line.words[4], &number)) return Fail("bad dword");
    // ToInt goes through an int, and the cast back keeps the 32 bits: -1 and 4294967295 both store
    // 0xFFFFFFFF.
    platform::WriteSettingsDword(path, line.words[2], static_cast<std::uint32_t>(number));
  } else if (line.words[3] == "string") {
    platform::WriteSettingsString(path, line.words[2], line.rest(4));
  } else {
    return Fail("dword or string");
  }
  return true;
}

bool Palette(const Line& line) {
  HostState& host = TheHost();
  if (line.words.size() == 2 && line.words[1] == "none") {
    host.writePalette = false;
  } else if (line.words.size() != 3 || !ToInt(line.words[1], &host.paletteSize) ||
             !ToInt(line.words[2], &host.paletteByte53) || host.paletteSize < 0) {
    return Fail("palette none | palette SIZE BYTE53");
  } else {
    host.writePalette = true;
  }
  // Once the plug-in runs, the palette changes at once, as when the user
  // edits the host's colours.
  if (host.started) WritePalette();
  return true;
}

// Opened on first use and then kept, so one watch gathers the notices of several writes. main
// closes it after the script.
void OpenOwnWatch() {
  HostState& host = TheHost();
  if (!host.ownWatch) host.ownWatch = platform::OpenChangeWatch(host.pluginDir.c_str());
}

bool Write(const Line& line) {
  HostState& host = TheHost();
  if (line.words.size() < 3) return Fail("write FILE FIXTURE | write FILE text WORDS");
  // The watch has to exist before the file is touched; a change made earlier would give no notice
  // for wait-change to find.
  OpenOwnWatch();
  std::string content;
  if (line.words[2] == "text") {
    content = line.rest(3) + "\n";
  } else {
    std::ifstream in(fs::path(host.scriptDir + line.words[2]), std::ios::binary);
    if (!in) return Fail("cannot read " + line.words[2]);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path target = fs::path(host.pluginDir + line.words[1]);
  // A failure to create the directory is not reported here: the file then cannot be opened, and
  // the test after the close catches it.
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << content;
  // Closed before the test, because buffered data may reach the disk only now and a failure would
  // show only then.
  out.close();
  if (!out) return Fail("cannot write " + line.words[1]);
  return true;
}

bool WaitChange() {
  HostState& host = TheHost();
  OpenOwnWatch();
  platform::WatchResult first = platform::WaitForChange(host.ownWatch, kChangeWaitMs);
  if (first != platform::WatchResult::kChanged) {
    Print(1, "no change noticed");
    return true;
  }
  while (platform::WaitForChange(host.ownWatch, 0) == platform::WatchResult::kChanged) {
  }
  // The writes are all in. Once no notice is pending and the plug-in's
  // watcher is blocked again, it has taken them and asked for its reload.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChangeWaitMs);
  platform::SettleAnswer settled;
  while ((settled = platform::ChangesSettled()) == platform::SettleAnswer::kBusy &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (settled == platform::SettleAnswer::kUnknown) {
    // Let the notices settle, so the plug-in's watcher has seen them all too.
    while (platform::WaitForChange(host.ownWatch, kQuietMs) == platform::WatchResult::kChanged) {
    }
  }
  Print(1, "change noticed");
  return true;
}

bool Exit() {
  HostState& host = TheHost();
  Print(1, "ExitFAR");
  // The flag is set after the call returns. From then on RunLine refuses the commands that need
  // the plug-in, and RunScript does not call ExitFAR again.
  host.exports.ExitFAR();
  Print(2, "returned");
  host.exited = true;
  return true;
}

bool RunLine(const Line& line) {
  HostState& host = TheHost();
  const std::string& command = line.words[0];
  // These commands call an export that relies on SetStartupInfo. The others work on the store, the
  // editors or files and may come before start, which is how a script prepares the first settings.
  bool needsStart = command == "info" || command == "redraw" || command == "close" ||
                    command == "menu" || command == "config" || command == "panels" ||
                    command == "exit";
  if (needsStart && (!host.started || host.exited)) return Fail(command + " needs a started plug-in");
  // The comma operator stores the key and then returns true. With a wrong number of words the line
  // matches nothing further down and ends as an unknown command.
  if (command == "rootkey" && line.words.size() == 2) return host.rootKey = line.words[1], true;
  if (command == "palette") return Palette(line);
  if (command == "set") return Set(line);
  if (command == "show") return Show(line);
  if (command == "unset" && line.words.size() == 3)
    return DeleteValue(KeyPath(line.words[1]), line.words[2].c_str()), true;
  if (command == "start") return Start(line);
  if (command == "info") return Info();
  if (command == "editor") return Editor(line);
  if (command == "put") return Put(line);
  if (command == "edit") return Edit(line);
  if (command == "redraw") return Redraw(line);
  if (command == "close") return Close(line);
  if (command == "menu") return Menu(line);
  if (command == "config") return Dialog(line, false);
  if (command == "panels") return Dialog(line, true);
  if (command == "write") return Write(line);
  if (command == "wait-change") return WaitChange();
  if (command == "exit") return Exit();
  return Fail("unknown command " + command);
}

}  // namespace

bool RunScript(const std::string& path) {
  HostState& host = TheHost();
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) return Fail("cannot read the script " + path);
  std::string text;
  bool ok = true;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // A "#" starts a comment wherever it stands, even inside a word, so no argument or text can
    // contain one.
    std::size_t hash = text.find('#');
    std::string body = hash == std::string::npos ? text : text.substr(0, hash);
    Line line;
    std::istringstream words(body);
    for (std::string word; words >> word;) line.words.push_back(word);
    if (line.words.empty()) continue;
    // Echoes the split words, so comments and extra blanks do not show. It comes before the
    // command runs, so the calls and results follow it.
    Print(0, "> " + line.rest(0));
    if (!RunLine(line)) {
      ok = false;
      break;
    }
  }
  // A started plug-in is always let go before the library is unloaded, even
  // after a script error: its watcher thread runs in the library's code.
  if (host.started && !host.exited) {
    Print(0, ok ? "> (end of script)" : "> (script error)");
    Exit();
  }
  return ok;
}
