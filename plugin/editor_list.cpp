// editor_list.cpp: the EditorList, a circular doubly linked list of
// EditorRecord with one sentinel (editorId -1) that Plugin().editorList
// points to. Entry points: NewEditorRecord, LinkEditorRecord,
// FindEditorRecord, FreeEditorRecord, FreeEditorList, EnsureRegionLines,
// MakeEditorRecord, SetRecordFileType.
#include <new>

#include "base.h"
#include "engine.h"
#include "plugin_state.h"

namespace tintrel {

// Builds, finds and frees the records that hold each editor's colouring state. A new record links
// to itself, so the unlinking code works alike on records inside and outside the list.
// MakeEditorRecord gives a record its context and regions but leaves linking to the caller.
// Searches start after the sentinel and end on coming back round to it; while the sentinel is
// null, they find nothing and linking does nothing.
EditorRecord* NewEditorRecord(int editorId) {
  EditorRecord* record = new (std::nothrow) EditorRecord{};
  if (!record) return nullptr;
  record->editorId = editorId;
  record->pendingEditLine = kNoPendingLine;
  record->next = record;
  record->previous = record;
  return record;
}

void LinkEditorRecord(EditorRecord* record) {
  EditorRecord* sentinel = Plugin().editorList;
  if (!sentinel) return;
  record->next = sentinel;
  record->previous = sentinel->previous;
  // The old last record must be reached before the next line overwrites sentinel->previous. In an
  // empty list it is the sentinel itself.
  sentinel->previous->next = record;
  sentinel->previous = record;
}

EditorRecord* FindEditorRecord(int editorId) {
  EditorRecord* sentinel = Plugin().editorList;
  if (!sentinel) return nullptr;
  for (EditorRecord* record = sentinel->next; record != sentinel; record = record->next)
    if (record->editorId == editorId) return record;
  return nullptr;
}

void FreeEditorRecord(EditorRecord* record) {
  record->previous->next = record->next;
  record->next->previous = record->previous;
  if (record->context) FreeParseContext(record->context);
  delete record;
}

void FreeEditorList() {
  EditorRecord* sentinel = Plugin().editorList;
  if (!sentinel) return;
  while (sentinel->next != sentinel) FreeEditorRecord(sentinel->next);
  delete sentinel;
  Plugin().editorList = nullptr;
}

// A window of 30 lines gets 100 and one of 5000 gets 4096, so true does not promise as many lines
// as were asked for. On failure the old list and its count stay in use.
bool EnsureRegionLines(EditorRecord* record, int lines) {
  if (lines < kRegionLines) lines = kRegionLines;
  if (lines > kMaxRegionLines) lines = kMaxRegionLines;
  if (record->regions && record->regionLines >= lines) return true;
  RegionList* regions = CreateRegionList(record->context, lines);
  if (!regions) return false;
  record->regions = regions;
  record->regionLines = lines;
  return true;
}

EditorRecord* MakeEditorRecord(const EditorInfo& info) {
  EditorRecord* record = NewEditorRecord(info.EditorID);
  if (!record) return nullptr;
  record->context = CreateParseContext();
  if (!record->context || !EnsureRegionLines(record, info.WindowSizeY)) {
    // The record still links only to itself, so unlinking it touches no other record.
    FreeEditorRecord(record);
    return nullptr;
  }
  SetLineSource(record->context, EditorLineSource, AcceptSchemeSwitch);
  return record;
}

FileTypeInfo FileTypeInfoOf(FileType* fileType) {
  FileTypeInfo typeInfo{};
  if (fileType) GetFileTypeInfo(fileType, &typeInfo);
  return typeInfo;
}

FileTypeInfo SetRecordFileType(EditorRecord* record, FileType* fileType) {
  FileTypeInfo typeInfo = FileTypeInfoOf(fileType);
  record->fileType = fileType;
  if (fileType) record->defaultColor = typeInfo.color;
  return typeInfo;
}

}  // namespace tintrel
