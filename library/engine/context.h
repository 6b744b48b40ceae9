// context.h: ParseContext, one text's engine state, and the engine's limits.
// The block records are in blocks.h, the per-scheme dispatch tables in
// dispatch.h. Not part of the library's interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/base/base.h"
#include "library/engine/blocks.h"
#include "library/engine/engine.h"
#include "platform/event.h"

// Limits of the engine.
constexpr int kMaxEngineLineLength = 32767;  // longer lines are cut to this many characters
constexpr int kMaxBlockDepth = 1000;         // blocks nest this deep; deeper ones do not open
constexpr int kMaxRuleIncludeDepth = 64;     // pending successors of included rule lists
constexpr int kMaxSwitchRestarts = 8;        // scheme switches per parse call

struct SchemeDispatch;
struct BlockOpening;

// One text's engine state. During a parse the fields from current block on
// describe the position; between parses only the configuration, the region
// list, the block tree and the stop flag mean anything.
struct ParseContext {
  platform::Event* event;      // auto-reset progress event, signalled once per ParseRange
  FileType* switchFileType;    // becomes the file type after an accepted scheme switch
  FileType* fileType;          // its colour is the outermost level's colour
  Scheme* scheme;              // the current scheme (the outermost one between parses)
  RegionList* regions;         // the output; null until CreateRegionList
  BlockNode root;              // root of the block tree, lines 0..kLastLine
  BlockNode* currentBlock;     // the innermost open block record at the position
  BlockNode* insertionPoint;   // last child of currentBlock that ended before the position
  MatchResult endMatch;        // the current level's end match on the current line
  uint8_t colouring;           // the current line lies in the colour window
  uint8_t recordBlocks;        // this parse keeps the block tree (ParseRange)
  uint8_t eventSignalled;      // the progress event was signalled in this parse
  uint8_t endMatched;          // the level that just returned ended at its end match
  uint8_t stopRecorded;        // resultLine holds the line where a stop was noticed
  uint8_t plainWalk;           // try every rule at every column (no dispatch tables)
  int regionLines;             // the count given to the last CreateRegionList
  int currentColor;            // colour of the level being parsed; the base for MixColor
  int column;                  // current column of the current line
  int line;                    // current line number
  int colorFrom;               // first line of the colour window
  int colorTo;                 // line just after the colour window
  int parseEnd;                // line just after the last line to parse
  int lineLength;              // length of the current line (at most kMaxEngineLineLength)
  int lineStarted;             // the current line already holds spans of this parse
  int resultLine;              // what ParseRange returns; after a stop also ParseLines
  int depth;                   // blocks open around the current level
  int restarts;                // scheme switches accepted in this parse call
  uint64_t lineStamp;          // counts line visits, never 0 during a parse
  std::atomic<bool> stop;      // set by StopParse from any thread, read after each line
  const char* lineText;        // the current line's characters, owned by the client
  GetLineProc lineSource;      // the client's line callback
  SwitchSchemeProc schemeSwitch; // asked before a scheme switch; null refuses
  SchemeDispatch* dispatchTables; // the tables of the schemes this context has run, a list
  SchemeDispatch* schemeDispatch; // the dispatch table of scheme, or null
  BlockOpening* openBlocks;    // during a ParseRange: the innermost block opened in it
  Rule* includeStack[kMaxRuleIncludeDepth]; // the rule walk's pending successors; dead between walks
};
