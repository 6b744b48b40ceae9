// context.h: ParseContext, one text's engine state, and the engine's limits.
// The block records are in blocks.h, the per-scheme dispatch tables in
// dispatch.h. Not part of the library's interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "base.h"
#include "blocks.h"
#include "engine.h"
#include "regexp.h"
#include "platform/event.h"

namespace tintrel {

// Limits of the engine.
constexpr int kMaxBlockDepth = 1000;         // blocks nest this deep; deeper ones do not open
constexpr int kMaxRuleIncludeDepth = 64;     // pending successors of included rule lists
constexpr int kMaxSwitchRestarts = 8;        // scheme switches per parse call
// Matcher steps (regexp.h: node visits and characters of back-reference
// compares) that the searches of one line may take together,
// over all its levels. A line that uses them up keeps its level's colour
// from there on, and the parse goes on with the next line. It is twice the
// bound of one search, so that a line where one search gives up (which then
// fails, as it always has) is still parsed to its end. Lines of real text
// take a small fraction of it (bench/syntax: line_steps).
constexpr int64_t kLineStepBudget = int64_t{1} << 26;

struct SchemeDispatch;
struct BlockOpening;

// The included rule lists that one walk of a scheme's rules (at one column,
// or once to lay out a dispatch table) has entered, each with the least
// include depth it was entered at. A list met again at that depth or deeper
// adds nothing: every rule of it was tried before at the same column (and
// failed, or the walk would have ended), and the include bound now leaves
// out at least as much of it. Skipping it keeps a walk in proportion to the
// distinct lists however often schemes include each other: a scheme that
// includes the one before it twice, 26 deep, is walked in 27 list visits,
// not 2^26.
struct WalkedLists {
  static constexpr int kCapacity = 256;  // lists recorded; later ones are walked each time
  Rule* lists[kCapacity];                // first rule of each list entered
  int depths[kCapacity];                 // the least depth it was entered at
  int count;                             // lists recorded

  // True when list must be walked at depth; records it.
  bool Enter(Rule* list, int depth) {
    for (int i = 0; i < count; i++) {
      if (lists[i] != list) continue;
      if (depths[i] <= depth) return false;
      depths[i] = depth;
      return true;
    }
    if (count < kCapacity) {
      lists[count] = list;
      depths[count++] = depth;
    }
    return true;
  }
};
// Rule visits one plain walk makes at most; past them the column counts as
// matching no rule. Only a base of more than WalkedLists::kCapacity lists
// that include each other over and over comes near it.
constexpr int kMaxWalkVisits = 1 << 16;

// One text's engine state, in three parts and the records it keeps:
// - ParseConfig: what the caller (and the base, through the file type) sets
//   between parses. A parse only reads it, but for the one result it
//   leaves there: an accepted scheme switch replaces scheme and fileType.
// - ParseCursor: where the running parse is (line, column, the level's
//   scheme and colour, the open blocks, the line's budget). Set up by each
//   parse call and meaningless after it.
// - ParseScratch: buffers and caches reused from line to line and from
//   parse to parse (the search state, the rule walk's stacks, the dispatch
//   tables); they never change a result.
// Between parses only the configuration, the region list's spans, the block
// tree and the stop flag mean anything.
struct ParseConfig {
  platform::Event* event;      // auto-reset progress event, signalled once per ParseRange
  FileType* switchFileType;    // becomes the file type after an accepted scheme switch
  FileType* fileType;          // its colour is the outermost level's colour
  Scheme* scheme;              // the outermost scheme; an accepted switch replaces it
  RegionList* regions;         // the output; null until CreateRegionList
  int regionLines;             // the count given to the last CreateRegionList
  uint8_t plainWalk;           // try every rule at every column (no dispatch tables)
  GetLineProc lineSource;      // the client's line callback
  SwitchSchemeProc schemeSwitch; // asked before a scheme switch; null refuses
};

struct ParseCursor {
  BlockNode* currentBlock;     // the innermost open block record at the position
  BlockNode* insertionPoint;   // last child of currentBlock that ended before the position
  BlockOpening* openBlocks;    // during a ParseRange: the innermost block opened in it
  Scheme* currentScheme;       // the scheme of the level being parsed
  SchemeDispatch* schemeDispatch; // the dispatch table of currentScheme, or null
  RegExpMatch endMatch;        // the current level's end match on the current line
  uint8_t colouring;           // the current line lies in the colour window
  uint8_t recordBlocks;        // this parse keeps the block tree (ParseRange)
  uint8_t eventSignalled;      // the progress event was signalled in this parse
  uint8_t endMatched;          // the level that just returned ended at its end match
  uint8_t stopRecorded;        // resultLine holds the line where a stop was noticed
  int currentColor;            // colour of the level being parsed; the base for MixColor
  int column;                  // current column of the current line
  int line;                    // current line number
  int colorFrom;               // first line of the colour window
  int colorTo;                 // line just after the colour window
  int parseEnd;                // line just after the last line to parse
  int lineLength;              // length of the current line, whole however long
  int lineStarted;             // the current line already holds spans of this parse
  int resultLine;              // what ParseRange returns; after a stop also ParseLines
  int depth;                   // blocks open around the current level
  int restarts;                // scheme switches accepted in this parse call
  int64_t lineSteps;           // steps the searches of budgetLine may still take
  int budgetLine;              // the line lineSteps belongs to; -1 at the start of a parse
  uint64_t textKey;            // the key of budgetLine's text for the patterns (RegExpState::textKey)
  const char* lineText;        // the current line's characters, owned by the client
};

struct ParseScratch {
  uint64_t lineStamp;          // counts the lines each parse enters, never 0 during a
                               //   parse: the key of the rules' line tests (RuleFilter)
  RegExpState search;          // the state of this context's pattern searches
  SchemeDispatch* dispatchTables; // the tables of the schemes this context has run, a list
  Rule* includeStack[kMaxRuleIncludeDepth]; // the rule walk's pending successors; dead between walks
  WalkedLists walked;          // the rule walk's lists entered; dead between walks
};

struct ParseContext : ParseConfig, ParseCursor, ParseScratch {
  BlockNode root;              // root of the block tree, lines 0..kLastLine
  uint8_t recordLost;          // a block record could not be made (no memory) since creation
  uint64_t stepsTaken;         // steps all searches of this context have taken (GetParseSteps)
  std::atomic<bool> stop;      // set by StopParse from any thread, read after each line
};

}  // namespace tintrel
