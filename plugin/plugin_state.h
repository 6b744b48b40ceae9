// plugin_state.h: what the plug-in's parts share: the one plug-in state, the
// editor records and their list, and small helpers around the host record.
// Entry points: Plugin(), Host(), LoadSettingsAndBase, the EditorList helpers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/settings.h"
#include "platform/thread.h"
#include "platform/watch.h"
#include "host_interface.h"
#include "tintrel.h"

namespace tintrel {

// One editor window that has been coloured or given a scheme. Records form a
// circular doubly linked list with one sentinel (editorId -1, all else empty)
// that is never searched as an editor; new records go in before the sentinel.
struct EditorRecord {
  int editorId;           // the host's EditorID; -1 in the sentinel
  FileType* fileType;     // file type in use, or null
  Scheme* scheme;         // scheme in use, or null
  Scheme* menuScheme;     // the scheme the record was made with; the menu marks it
  ParseContext* context;  // owned; owns regions
  RegionList* regions;    // the context's region list
  EditorRecord* next;     // list links
  EditorRecord* previous;
  int defaultColor;       // colour of the file type in use
  int lastTop;            // first screen line at the last full redraw; 0 when made
  int regionLines;        // lines the region list holds (at least 100)
  int pendingEditLine;    // first line of the editor's last marked block, or none
};

constexpr int kNoPendingLine = 16777216;    // pendingEditLine: none
constexpr int kRegionLines = 100;           // region list of a record, at least
constexpr int kMaxRegionLines = 4096;       // and at most, whatever the window claims
constexpr int kMaxEditorLineLength = 3666;  // characters of a line the engine sees

// The plug-in's global state. Everything but the three atomics is touched by
// the host's thread only; the BaseWatcher reads switchedOff and writes
// reloadRequest and rememberedEditor.
struct PluginState {
  alignas(PluginStartupInfo) unsigned char hostCopy[PLUGIN_STARTUP_COPY]; // the host record
  bool started = false;                          // between SetStartupInfo and ExitFAR
  std::string rootKey;                           // the host's RootKey; empty when absent
  bool hasRootKey = false;                       // the host gave a RootKey
  platform::SettingsKey* settingsKey = nullptr; // "<RootKey>\Tintrel", or null
  std::atomic<int> switchedOff{0};               // "Working": non-zero = do nothing
  std::string paletteKey;                        // RootKey with its last component "\Colors"
  int defaultColor = 240;                        // palette byte 53, else 0xF0
  ColorBase* base = nullptr;                     // the loaded base, or null
  int baseFailed = 1;                            // the last load failed
  EditorRecord* editorList = nullptr;            // the sentinel, or null before the first load
  EditorRecord* current = nullptr;               // the record being dealt with
  std::atomic<int> rememberedEditor{-1};         // EditorID of current, -1 = none
  std::atomic<int> reloadRequest{0};             // set by the watcher, taken by a full redraw
  platform::Thread* watcher = nullptr;           // the BaseWatcher thread
  platform::ChangeWatch* changeWatch = nullptr;  // its change notification
  EditorInfo editorInfo{};                       // the last ECTL_GETINFO answer
  std::string menuString;                        // message 0, for GetPluginInfo
  const char* menuStrings[1] = {nullptr};        // the one-entry menu string arrays
};

PluginState& Plugin();

// The copy of the host record; members past its StructSize read as zero.
const PluginStartupInfo& Host();

// Host services with the guards a short record needs: absent services answer
// as if they failed ("" for a message, 0 for a command).
const char* HostMessage(int id);
int HostEditor(int command, void* parameter);

// Reads the settings, publishes the shared values and loads the base anew,
// dropping every editor record; does nothing while switched off.
void LoadSettingsAndBase();

// The settings key's "Working" value; 0 when absent.
std::uint32_t ReadWorkingSetting();

// Editor list operations.
EditorRecord* NewEditorRecord(int editorId);           // unlinked, links to itself
void LinkEditorRecord(EditorRecord* record);           // at the end of the list
EditorRecord* FindEditorRecord(int editorId);          // null when none
void FreeEditorRecord(EditorRecord* record);           // unlinks, frees context and record
void FreeEditorList();                                 // every record and the sentinel
bool EnsureRegionLines(EditorRecord* record, int lines); // grows the region list to lines
// A new unlinked record for the editor with a context reading the editor's
// lines and a region list for its window; null when memory is exhausted.
EditorRecord* MakeEditorRecord(const EditorInfo& info);
// The file type's colours and scheme; all zero for a null file type.
FileTypeInfo FileTypeInfoOf(FileType* fileType);
// Makes fileType the record's file type and its colour the record's default
// colour (kept as it was for a null file type); answers FileTypeInfoOf.
FileTypeInfo SetRecordFileType(EditorRecord* record, FileType* fileType);

// The engine's callbacks for every record's context.
const char* TINTREL_CALL EditorLineSource(int line, int* length);
int TINTREL_CALL AcceptSchemeSwitch(Scheme* scheme);

// Starts and stops the BaseWatcher (watcher.cpp); the reload of a full redraw.
void StartBaseWatcher();
void StopBaseWatcher();
void ReloadIfRequested();

}  // namespace tintrel
