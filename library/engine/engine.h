// engine.h: the highlighting engine: parse contexts, region lists, line
// parsing and keyword matching.
#pragma once

#include "tintrel.h"

struct ParseContext;

ParseContext* CreateParseContext();
int FreeParseContext(ParseContext* context);
void* GetContextEvent(ParseContext* context);
int ClearBlockTree(ParseContext* context);
int SetLineSource(ParseContext* context, GetLineProc lines, SwitchSchemeProc onSwitch);
void StopParse(ParseContext* context);
int SetContextFileType(ParseContext* context, FileType* fileType, FileType* switchFileType,
                       Scheme* scheme);
RegionList* CreateRegionList(ParseContext* context, int lineCount);
int FinishRegions(ParseContext* context);
int ParseRange(ParseContext* context, int from, int windowFirst, int windowCount, int parseCount);
int ParseLines(ParseContext* context, int firstLine, int count);
