// host.h: the substitute editor host: its state (the loaded plug-in, the
// in-memory editors, the scripted answers) and the transcript it prints.
// Entry points: HostState (one instance, TheHost()), the Print helpers,
// MakeStartupInfo (services.cpp) and RunScript (script.cpp).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/watch.h"
#include "host_interface.h"

// One editor window: a file name, its lines and the window's state.
struct HostEditor {
  int id = 0;                     // EditorID
  std::string fileName;           // what ECTL_GETINFO reports
  std::vector<std::string> lines; // the text, one entry per line
  int width = 40;                 // WindowSizeX
  int height = 3;                 // WindowSizeY
  int top = 0;                    // TopScreenLine
  int left = 0;                   // LeftPos
  int curLine = 0;                // CurLine
  int curPos = 0;                 // CurPos
  int blockType = 0;              // BlockType: 0 = no marked block
  int blockStart = 0;             // BlockStartLine
};

// A scripted answer of the configuration dialog.
struct DialogAnswer {
  int closedBy = -1; // index of the closing item, -1 for Escape
  int checkBox = -1; // new state of the check box; -1 leaves it
};

// The plug-in's exports, looked up by name.
struct PluginExports {
  SetStartupInfoProc SetStartupInfo = nullptr;
  GetPluginInfoProc GetPluginInfo = nullptr;
  OpenPluginProc OpenPlugin = nullptr;
  ConfigureProc Configure = nullptr;
  ProcessEditorEventProc ProcessEditorEvent = nullptr;
  ExitFARProc ExitFAR = nullptr;
};

struct HostState {
  std::string libraryPath;               // full path of the plug-in library
  std::string pluginDir;                 // its directory, with the separator
  std::string scriptDir;                 // the script's directory, for fixtures
  std::string rootKey = "Software\\Far\\Plugins"; // RootKey handed to the plug-in
  bool writePalette = true;              // write CurrentPalette at start
  int paletteSize = 64;                  // its size in bytes
  int paletteByte53 = 0x1F;              // its byte 53
  int moduleNumber = 7;                  // ModuleNumber handed to the plug-in
  platform::DynamicLibrary* library = nullptr; // the loaded plug-in
  PluginExports exports;                 // its entry points
  bool started = false;                  // SetStartupInfo was called
  bool exited = false;                   // ExitFAR was called
  std::map<int, HostEditor> editors;     // open editors by id
  int currentEditor = -1;                // the editor commands act on
  std::deque<int> menuAnswers;           // answers of the next menus
  std::deque<DialogAnswer> dialogAnswers; // answers of the next dialogs
  bool fullRedrawAsked = false;          // the plug-in sent ECTL_REDRAW
  std::vector<unsigned char> startupRecord; // the record handed to SetStartupInfo
  platform::ChangeWatch* ownWatch = nullptr; // the host's own watch of pluginDir
  int runFirst = -1;                     // ECTL_GETSTRING lines being collected
  int runLast = -1;
  int runCalls = 0;
};

HostState& TheHost();

// Transcript output. Print writes one line at the given depth, after any
// pending run of ECTL_GETSTRING lines; Shown substitutes "<dir>" and
// "<library>" for the plug-in's directory and library file name.
void Print(int depth, const std::string& line);
void FlushLineRun();
std::string Shown(const std::string& text);
std::string Quoted(const char* text);
std::string Hex(int value);

// The start-up record: the host's services, StructSize as the script says.
void MakeStartupInfo(PluginStartupInfo* info);

// Runs the script file; false (after a message on stderr) on a bad line.
bool RunScript(const std::string& path);
