// context.cpp: creating, configuring and freeing parse contexts. Entry
// points: CreateParseContext, FreeParseContext, GetContextEvent,
// ClearBlockTree, SetLineSource, StopParse, SetContextFileType,
// CreateRegionList, FinishRegions.
#include <new>

#include "context.h"
#include "dispatch.h"

namespace tintrel {

namespace {

void ResetRoot(BlockNode* root) {
  root->firstLine = 0;
  root->lastLine = kLastLine;
  root->firstChild = nullptr;
  root->lastChild = nullptr;
  root->nextSibling = nullptr;
  root->parent = nullptr;
}

}  // namespace

ParseContext* CreateParseContext() {
  auto* context = new (std::nothrow) ParseContext();  // value-initialised: all zero
  if (!context) return nullptr;
  context->event = platform::CreateAutoResetEvent();
  if (!context->event) {
    delete context;
    return nullptr;
  }
  ResetRoot(&context->root);
  context->currentBlock = &context->root;
  context->budgetLine = -1;
  return context;
}

int FreeParseContext(ParseContext* context) {
  platform::DestroyEvent(context->event);
  FreeRegionList(context->regions);
  FreeBlockChain(context->root.firstChild);
  FreeDispatchTables(context);
  delete context;
  return 1;
}

void* GetContextEvent(ParseContext* context) { return platform::EventHandle(context->event); }

int ClearBlockTree(ParseContext* context) {
  FreeBlockChain(context->root.firstChild);
  ResetRoot(&context->root);
  context->currentBlock = &context->root;
  context->insertionPoint = nullptr;
  return 1;
}

int SetLineSource(ParseContext* context, GetLineProc lines, SwitchSchemeProc onSwitch) {
  context->lineSource = lines;
  context->schemeSwitch = onSwitch;
  return 1;
}

void StopParse(ParseContext* context) { context->stop.store(true, std::memory_order_relaxed); }

// The dispatch tables are dropped here: they describe the schemes of the
// base the context was given, and a new file type may come from another.
int SetContextFileType(ParseContext* context, FileType* fileType, FileType* switchFileType,
                       Scheme* scheme) {
  FreeDispatchTables(context);
  context->fileType = fileType;
  context->switchFileType = switchFileType;
  context->scheme = scheme;
  return 1;
}

RegionList* CreateRegionList(ParseContext* context, int lineCount) {
  context->regionLines = lineCount;
  FreeRegionList(context->regions);
  context->regions = NewRegionList(lineCount, 0);
  return context->regions;
}

int FinishRegions(ParseContext* context) {
  if (!context->regions) return 0;
  return FinishRegionList(context->regions);
}

void SetPlainWalk(ParseContext* context, bool plain) { context->plainWalk = plain ? 1 : 0; }

}  // namespace tintrel
