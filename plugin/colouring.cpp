// colouring.cpp: editor events (ProcessEditorEvent): a full redraw colours
// the window of the editor's record, parsing from a bounded line above it; a
// close frees the record. Also the engine's callbacks for the editors'
// contexts, EditorLineSource and AcceptSchemeSwitch.
#include <algorithm>
#include <climits>

#include "base.h"
#include "blocks.h"
#include "engine.h"
#include "plugin_state.h"

namespace tintrel {

namespace {

// Parsing starts at most this far above the window, else this far above it.
constexpr int kMaxParseBack = 2000;
constexpr int kParseBack = 1000;

void AddColor(int line, int start, int end, int color) {
  EditorColor stretch{line, start, end, color};
  HostEditor(ECTL_ADDCOLOR, &stretch);
}

void FreeRecordOf(int editorId) {
  PluginState& plugin = Plugin();
  EditorRecord* record = FindEditorRecord(editorId);
  if (!record) return;
  if (record == plugin.current) {
    plugin.current = nullptr;
    plugin.rememberedEditor.store(-1);
  }
  FreeEditorRecord(record);
}

// The record of a file whose name matches a file type, made at its first
// full redraw; null when no file type matches.
EditorRecord* MakeRecordForFile(const EditorInfo& info) {
  PluginState& plugin = Plugin();
  FileType* fileType = FindFileType(plugin.base, info.FileName ? info.FileName : "", 0);
  if (!fileType) return nullptr;
  EditorRecord* record = MakeEditorRecord(info);
  if (!record) return nullptr;
  FileTypeInfo typeInfo = SetRecordFileType(record, fileType);
  SetContextFileType(record->context, fileType, GetFirstFileType(plugin.base), typeInfo.scheme);
  record->scheme = record->menuScheme = typeInfo.scheme;
  record->lastTop = 0;
  LinkEditorRecord(record);
  return record;
}

// The first line to parse for a window at top line T (with the marked-block
// rule: the first redraw of an editor after its block is released parses
// from the block's start). Each editor keeps its own block line, so redraws
// of other editors in between neither use nor drop it.
int ChooseParseStart(EditorRecord* record, const EditorInfo& info) {
  int top = info.TopScreenLine;
  int start = top < record->lastTop ? top : record->lastTop;
  record->lastTop = top;
  if (info.BlockType == 0) {
    if (start > record->pendingEditLine) start = record->lastTop = record->pendingEditLine;
    record->pendingEditLine = kNoPendingLine;
  } else {
    record->pendingEditLine = std::clamp(info.BlockStartLine, 0, kLastLine);
  }
  if (top - start > kMaxParseBack) start = top - kParseBack;
  if (start < 0) start = 0;
  return start;
}

// First span of line in the record's region list, or null when the list does
// not hold the line.
ColorRegion* SpansOf(const EditorRecord* record, int line) {
  const RegionList* list = record->regions;
  int index = line - list[0].firstLine + 1;
  if (index < 1 || index > list[0].count) return nullptr;
  return list[index].firstSpan;
}

// Hands the host the colours of every visible row.
void ColourWindow(EditorRecord* record, const EditorInfo& info, const FileTypeInfo& typeInfo) {
  int left = info.LeftPos;
  int right = static_cast<int>(std::clamp<long long>(
      static_cast<long long>(info.LeftPos) + info.WindowSizeX - 1, INT_MIN, INT_MAX));
  for (int row = 0; row < info.WindowSizeY; ++row) {
    int line = info.TopScreenLine + row;
    AddColor(line, -1, 0, 0);
    AddColor(line, left, right, record->defaultColor);
    bool cursorRow = line == info.CurLine && typeInfo.rowColor != 0;
    ColorRegion* spans = SpansOf(record, line);
    if (cursorRow) {
      AddColor(line, left, right, typeInfo.rowColor);
      if (!typeInfo.useHt) continue;
      // The line's first span is its starting colour: it takes the row colour
      // whole; later spans keep their foreground on the row's background.
      for (ColorRegion* span = spans; span; span = span->next)
        span->color = span == spans ? typeInfo.rowColor
                                    : (span->color & 0x0F) | (typeInfo.rowColor & 0xF0);
    }
    for (ColorRegion* span = spans; span; span = span->next)
      AddColor(line, span->start, span->end - 1, span->color);
    if (typeInfo.columnColor != 0 && !cursorRow)
      AddColor(line, info.CurPos, info.CurPos, typeInfo.columnColor);
  }
}

int FullRedraw() {
  PluginState& plugin = Plugin();
  ReloadIfRequested();
  if (plugin.baseFailed) return 0;
  EditorInfo& info = plugin.editorInfo;
  info = EditorInfo{};
  if (!HostEditor(ECTL_GETINFO, &info)) return 0;
  if (info.EditorID != plugin.rememberedEditor.load() || !plugin.current) {
    plugin.current = FindEditorRecord(info.EditorID);
    if (!plugin.current) plugin.current = MakeRecordForFile(info);
  }
  EditorRecord* record = plugin.current;
  if (!record || !record->fileType || !record->scheme) return 0;
  plugin.rememberedEditor.store(info.EditorID);
  FileTypeInfo typeInfo = FileTypeInfoOf(record->fileType);
  // The window is clamped to the lines the engine can reach, whatever the
  // host claims, so that no line number below overflows.
  info.TopScreenLine = std::clamp(info.TopScreenLine, 0, kLastLine);
  info.WindowSizeY = std::clamp(info.WindowSizeY, 0, kLastLine + 1 - info.TopScreenLine);
  EnsureRegionLines(record, info.WindowSizeY);
  int top = info.TopScreenLine;
  int height = info.WindowSizeY;
  int start = ChooseParseStart(record, info);
  ParseRange(record->context, start, top, height, height + top - start);
  ColourWindow(record, info, typeInfo);
  return 1;
}

}  // namespace

const char* TINTREL_CALL EditorLineSource(int line, int* length) {
  EditorGetString request{line, nullptr, 0};
  if (!HostEditor(ECTL_GETSTRING, &request) || !request.StringText) return nullptr;
  int count = request.StringLength < 0 ? 0 : request.StringLength;
  if (count > kMaxEditorLineLength) count = kMaxEditorLineLength;
  if (length) *length = count;
  return request.StringText;
}

int TINTREL_CALL AcceptSchemeSwitch(Scheme* scheme) {
  PluginState& plugin = Plugin();
  EditorRecord* record = plugin.current;
  if (!record) return 1;
  record->scheme = scheme;
  SetRecordFileType(record, GetFirstFileType(plugin.base));
  return 1;
}

extern "C" TINTREL_EXPORT int TINTREL_CALL ProcessEditorEvent(int event, void* parameter) {
  PluginState& plugin = Plugin();
  if (!plugin.started || plugin.switchedOff.load()) return 0;
  switch (event) {
    case EE_CLOSE:
      if (parameter) FreeRecordOf(*static_cast<const int*>(parameter));
      return 0;
    case EE_REDRAW:
      if (parameter) {
        // Colours are given in full redraws only; ask the host for one.
        HostEditor(ECTL_REDRAW, nullptr);
        return 0;
      }
      return FullRedraw();
    default:
      return 0;
  }
}

}  // namespace tintrel
