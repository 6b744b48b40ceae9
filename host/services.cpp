// services.cpp: the host services behind PluginStartupInfo (GetMsg, Menu,
// Dialog, Text, EditorControl on the in-memory editors), each printing the
// call it receives, and the transcript helpers.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

// The plug-in's message texts, ids 0 to 6; the host's own wording.
const char* const kMessages[] = {
    "Tintrel",
    "Tintrel settings",
    "Switch the colouring off",
    "Save",
    "Cancel",
    "Syntax colouring for the editor",
    "Changes apply at once",
};

const char* TINTREL_CALL GetMsg(int module, int id) {
  // Any other ID gives an empty text, not null. The 7 must follow the number of entries in
  // kMessages. The texts are constants, so the returned pointer stays valid.
  const char* text = id >= 0 && id < 7 ? kMessages[id] : "";
  Print(2, "GetMsg(module " + std::to_string(module) + ", " + std::to_string(id) + ") -> " +
               Quoted(text));
  return text;
}

// Prints everything it was given, then takes the next scripted answer. breakKeys and breakCode are
// only noted as present; nothing is written to breakCode.
int TINTREL_CALL Menu(int module, int x, int y, int maxHeight, int flags, const char* title,
                      const char* bottom, const char* helpTopic, const int* breakKeys,
                      int* breakCode, const FarMenuItem* items, int itemCount) {
  HostState& host = TheHost();
  Print(2, "Menu(module " + std::to_string(module) + ", at " + std::to_string(x) + "," +
               std::to_string(y) + ", height " + std::to_string(maxHeight) + ", flags " +
               std::to_string(flags) + ", help " + Quoted(helpTopic) +
               (breakKeys || breakCode ? ", break keys" : "") + ")");
  Print(3, "title " + Quoted(title));
  Print(3, "bottom " + Quoted(bottom));
  Print(3, "items " + std::to_string(itemCount));
  for (int i = 0; items && i < itemCount; ++i) {
    // One byte longer than the field, with a zero added: a text that fills the field completely
    // has no terminator of its own, and Quoted would read on past it.
    char text[sizeof items[i].Text + 1];
    std::memcpy(text, items[i].Text, sizeof items[i].Text);
    text[sizeof items[i].Text] = '\0';
    std::string line = "[" + std::to_string(i) + "] " + Quoted(text);
    if (items[i].Selected) line += " selected";
    if (items[i].Checked) line += " checked";
    if (items[i].Separator) line += " separator";
    Print(4, line);
  }
  // With no scripted answer left the menu is closed as by Escape, so an unexpected menu cannot
  // hold up the run.
  int answer = -1;
  if (!host.menuAnswers.empty()) {
    answer = host.menuAnswers.front();
    host.menuAnswers.pop_front();
  }
  Print(3, answer < 0 ? "-> -1 (Escape)" : "-> " + std::to_string(answer));
  return answer;
}

// Called before Dialog applies the scripted answer, so the transcript shows the items as the
// plug-in sent them.
void PrintDialogItem(int index, const FarDialogItem& item) {
  char data[sizeof item.Data + 1];
  std::memcpy(data, item.Data, sizeof item.Data);
  data[sizeof item.Data] = '\0';
  Print(4, "[" + std::to_string(index) + "] type " + std::to_string(item.Type) + " (" +
               std::to_string(item.X1) + "," + std::to_string(item.Y1) + ")-(" +
               std::to_string(item.X2) + "," + std::to_string(item.Y2) + ") focus " +
               std::to_string(item.Focus) + " selected " + std::to_string(item.Selected) +
               " flags " + std::to_string(item.Flags) + " default " +
               std::to_string(item.DefaultButton) + " " + Quoted(data));
}

int TINTREL_CALL Dialog(int module, int x1, int y1, int x2, int y2, const char* helpTopic,
                        FarDialogItem* items, int itemCount) {
  HostState& host = TheHost();
  Print(2, "Dialog(module " + std::to_string(module) + ", " + std::to_string(x1) + "," +
               std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2) +
               ", help " + Quoted(helpTopic) + ", items " + std::to_string(itemCount) + ")");
  for (int i = 0; items && i < itemCount; ++i) PrintDialogItem(i, items[i]);
  // The defaults mean Escape with the check box left alone, which is the answer to a dialog the
  // script did not foresee.
  DialogAnswer answer;
  if (!host.dialogAnswers.empty()) {
    answer = host.dialogAnswers.front();
    host.dialogAnswers.pop_front();
  }
  // The user's changes to check boxes show in their Selected.
  if (answer.checkBox >= 0)
    for (int i = 0; items && i < itemCount; ++i)
      if (items[i].Type == DI_CHECKBOX) items[i].Selected = answer.checkBox;
  // The box is changed and reported even when the dialog ends with Escape, so a script can test
  // that the plug-in ignores a change the user cancelled.
  std::string line = answer.closedBy < 0 ? "-> -1 (Escape)" : "-> " + std::to_string(answer.closedBy);
  if (answer.checkBox >= 0) line += answer.checkBox ? ", box ticked" : ", box cleared";
  Print(3, line);
  return answer.closedBy;
}

// Null is printed apart from an empty text, since Quoted alone would show both as a pair of
// quotes.
void TINTREL_CALL Text(int x, int y, int color, const char* text) {
  Print(2, "Text(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(color) +
               ", " + (text ? Quoted(text) : std::string("null")) + ")");
}

// Looks the editor up by ID at each call instead of keeping a pointer, so a closed editor gives
// null and not a dangling address.
HostEditor* Current() {
  HostState& host = TheHost();
  auto found = host.editors.find(host.currentEditor);
  return found == host.editors.end() ? nullptr : &found->second;
}

int GetString(EditorGetString* request) {
  HostState& host = TheHost();
  HostEditor* editor = Current();
  int line = request->StringNumber;
  // Consecutive requests (the same line again, or the next one) are printed
  // as one run, so a parse of a thousand lines takes one transcript line.
  if (host.runFirst >= 0 && (line == host.runLast || line == host.runLast + 1)) {
    host.runLast = line;
    ++host.runCalls;
  } else {
    FlushLineRun();
    host.runFirst = host.runLast = line;
    host.runCalls = 1;
  }
  if (!editor || line < 0 || line >= static_cast<int>(editor->lines.size())) {
    // Print does not flush for lines that start with ECTL_GETSTRING, so the run is ended by hand
    // here. The refused number has already joined it: with 3 lines, asking for 0 to 3 prints "0-3"
    // and then 3 as no such line.
    FlushLineRun();
    Print(2, "ECTL_GETSTRING " + std::to_string(line) + " -> 0 (no such line)");
    return 0;
  }
  const std::string& text = editor->lines[line];
  // The plug-in gets a pointer into the editor's own text, not a copy. It holds until the line is
  // changed or the editor is closed or replaced.
  request->StringText = text.c_str();
  request->StringLength = static_cast<int>(text.size());
  return 1;
}

// Without a current editor the record is left untouched and 0 is returned. FileName points to the
// editor's own string and lives as long as the editor does.
int GetInfo(EditorInfo* info) {
  HostEditor* editor = Current();
  if (!editor) {
    Print(2, "ECTL_GETINFO -> 0 (no editor)");
    return 0;
  }
  info->EditorID = editor->id;
  info->FileName = editor->fileName.c_str();
  info->WindowSizeX = editor->width;
  info->WindowSizeY = editor->height;
  info->TotalLines = static_cast<int>(editor->lines.size());
  info->CurLine = editor->curLine;
  info->CurPos = editor->curPos;
  info->TopScreenLine = editor->top;
  info->LeftPos = editor->left;
  info->BlockType = editor->blockType;
  info->BlockStartLine = editor->blockStart;
  Print(2, "ECTL_GETINFO -> editor " + std::to_string(editor->id) + " " + Quoted(info->FileName) +
               " window " + std::to_string(editor->width) + "x" + std::to_string(editor->height) +
               " top " + std::to_string(editor->top) + " left " + std::to_string(editor->left) +
               " cursor " + std::to_string(editor->curLine) + ":" + std::to_string(editor->curPos) +
               (editor->blockType ? " block from " + std::to_string(editor->blockStart)
                                  : std::string(" no block")));
  return 1;
}

// A served command returns from its case. A null parameter where one is required breaks out and
// ends, like an unknown command, in the "not served" line with 0.
int TINTREL_CALL EditorControl(int command, void* parameter) {
  switch (command) {
    case ECTL_GETSTRING:
      if (!parameter) break;
      return GetString(static_cast<EditorGetString*>(parameter));
    case ECTL_GETINFO:
      if (!parameter) break;
      return GetInfo(static_cast<EditorInfo*>(parameter));
    case ECTL_REDRAW:
      Print(2, std::string("ECTL_REDRAW") + (parameter ? " (non-null parameter)" : ""));
      // The request is only noted. SendRedraw sends the full redraw once the plug-in has returned,
      // so ProcessEditorEvent is not entered again from inside itself.
      TheHost().fullRedrawAsked = true;
      return 1;
    case ECTL_ADDCOLOR: {
      if (!parameter) break;
      const EditorColor* color = static_cast<const EditorColor*>(parameter);
      if (color->StartPos == -1 && color->Color == 0)
        Print(2, "ECTL_ADDCOLOR " + std::to_string(color->StringNumber) + " clear");
      else
        Print(2, "ECTL_ADDCOLOR " + std::to_string(color->StringNumber) + " [" +
                     std::to_string(color->StartPos) + ".." + std::to_string(color->EndPos) +
                     "] " + Hex(color->Color));
      return 1;
    }
    default:
      break;
  }
  Print(2, "EditorControl(" + std::to_string(command) + ") -> 0 (not served)");
  return 0;
}

}  // namespace

HostState& TheHost() {
  // Built at the first call and shared by all parts of the host, so it does not depend on the
  // order in which globals are set up.
  static HostState host;
  return host;
}

void FlushLineRun() {
  HostState& host = TheHost();
  if (host.runFirst < 0) return;
  int first = host.runFirst, last = host.runLast;
  // Reset before printing, so the run is over by the time Print is entered. A single line prints
  // as "7", several as "7-9".
  host.runFirst = host.runLast = -1;
  std::string lines = first == last ? std::to_string(first)
                                    : std::to_string(first) + "-" + std::to_string(last);
  Print(2, "ECTL_GETSTRING " + lines);
}

void Print(int depth, const std::string& line) {
  // The prefix test keeps FlushLineRun and Print from calling each other without end, since the
  // run's own line starts with ECTL_GETSTRING. Any other line first puts out the pending run,
  // which keeps the calls in order.
  if (line.rfind("ECTL_GETSTRING", 0) != 0) FlushLineRun();
  std::string out(static_cast<std::size_t>(depth) * 2, ' ');
  out += line;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Flushed line by line, so the transcript is complete up to the last call even if the plug-in
  // brings the process down.
  std::fflush(stdout);
}

std::string Shown(const std::string& text) {
  const HostState& host = TheHost();
  std::string out = text;
  // An empty directory would match at every position, so it is skipped.
  if (!host.pluginDir.empty()) {
    // pluginDir ends with its separator, so a file "x.txt" in it shows as "<dir>x.txt". The search
    // goes on 5 characters later, past the inserted "<dir>"; for "<library>" below the step is 9.
    for (std::size_t at = out.find(host.pluginDir); at != std::string::npos;
         at = out.find(host.pluginDir, at + 5))
      out.replace(at, host.pluginDir.size(), "<dir>");
  }
  std::string library = platform::LibraryFileName();
  for (std::size_t at = out.find(library); at != std::string::npos;
       at = out.find(library, at + 9))
    out.replace(at, library.size(), "<library>");
  return out;
}

// Null prints like an empty text, so callers need not test for it.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    // Made unsigned, as a plain char may be negative: a byte such as 0xC3 would then count as
    // below 32 and print with leading FFs.
    unsigned char c = static_cast<unsigned char>(*p);
    // Control characters, bytes from 127 up and the quote itself become \xNN, which keeps the
    // transcript plain ASCII on one line: a newline prints as \x0A. Backslashes stay as they are,
    // so paths remain readable.
    if (c < 32 || c >= 127 || c == '"') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Hex(int value) {
  char text[16];
  // At least two digits: 5 gives 0x05. A larger value takes as many as it needs, up to eight, and
  // a negative one prints as its unsigned bits.
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

void MakeStartupInfo(PluginStartupInfo* info) {
  HostState& host = TheHost();
  // Cleared as a whole, so members not set below are zero and no stray stack bytes reach the
  // plug-in through Start's copy.
  std::memset(info, 0, sizeof *info);
  info->StructSize = sizeof *info;
  // A path longer than ModuleName is cut short but still ends with a zero.
  std::snprintf(info->ModuleName, sizeof info->ModuleName, "%s", host.libraryPath.c_str());
  info->ModuleNumber = host.moduleNumber;
  info->RootKey = host.rootKey.c_str();
  info->GetMsg = GetMsg;
  info->Menu = Menu;
  info->Dialog = Dialog;
  info->Text = Text;
  info->EditorControl = EditorControl;
}
