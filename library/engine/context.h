// context.h: the engine's records (ParseContext, BlockNode) and the internal
// operations its files share: the block tree (FindBlock, truncation, opening
// and closing records), the line parser's steps, the keyword lookup and the
// per-scheme dispatch tables. Not part of the library's interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/base/base.h"
#include "library/engine/engine.h"
#include "platform/event.h"

// Limits of the engine.
constexpr int kMaxLineLength = 32767;   // longer lines are cut to this many characters
constexpr int kLastLine = 134217727;    // the root block's last line
constexpr int kMaxBlockDepth = 1000;    // blocks nest this deep; deeper ones do not open
constexpr int kMaxIncludeDepth = 64;    // pending successors of included rule lists
constexpr int kMaxSwitchRestarts = 8;   // scheme switches per parse call

// A block that a ParseRange saw open on line S and close on a later line (or
// still open where that parse ended). The tree of these records lets a later
// ParseRange resume inside it.
//
// Invariants: children are in line order, do not overlap and lie inside the
// parent's lines; only blocks ending after their start line are recorded; the
// root covers 0..kLastLine, has no siblings and no rule. Each node is owned by
// its parent (first child) or its preceding sibling (next sibling). lastChild
// is the last node of the child chain or null (then the chain is walked).
struct BlockNode {
  int firstLine;           // the line after the one where the start pattern matched
  int lastLine;            // the line where the end matched, or where the parse ended
  int color;               // the block colour: Color0 mixed over the colour it opened in
  Scheme* scheme;          // the scheme inside the block
  MatchResult startMatch;  // copy of the start pattern's match on line firstLine - 1
  Rule* rule;              // the BlockRule; its end pattern ends the block
  char* startText;         // owned copy of the start line, as far as startMatch reaches
  BlockNode* firstChild;   // first block opened inside this one
  BlockNode* nextSibling;  // next block at this depth, opened after this one ended
  BlockNode* parent;       // the enclosing block; null for the root
  BlockNode* lastChild;    // last node of the child chain, or null when unknown
};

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
  int lineLength;              // length of the current line (at most kMaxLineLength)
  int lineStarted;             // the current line already holds spans of this parse
  int resultLine;              // what ParseRange returns; after a stop also ParseLines
  int depth;                   // blocks open around the current level
  int restarts;                // scheme switches accepted in this parse call
  uint64_t lineStamp;          // counts line visits, never 0 during a parse
  std::atomic<bool> stop;      // set by StopParse from any thread, read after each line
  const char* lineText;        // the current line's characters, owned by the client
  GetLineProc lineSource;      // the client's line callback
  SwitchSchemeProc schemeSwitch; // asked before a scheme switch; null refuses
  SchemeDispatch* dispatch;    // dispatch tables of the schemes this context has run
  SchemeDispatch* current;     // the dispatch table of scheme, or null
  BlockOpening* openBlocks;    // during a ParseRange: the innermost block opened in it
  Rule* includeStack[kMaxIncludeDepth]; // the rule walk's pending successors; dead between walks
};

// ---- block tree (blocks.cpp) ----------------------------------------------

// The innermost record containing line (null when even the root does not)
// and the last child of it that ended before line (null when none).
struct BlockPosition {
  BlockNode* block;      // innermost node containing the line, or null
  BlockNode* insertion;  // insertion point in that node's child list, or null
};
BlockPosition FindBlock(ParseContext* context, int line);
// Frees a sibling chain with all subtrees, without recursion.
void FreeBlockChain(BlockNode* node);
// Frees the children of parent that follow after (all of them when after is
// null). Every change of a child chain goes through this and AppendChild,
// which keep lastChild.
void DropChildrenAfter(BlockNode* parent, BlockNode* after);
// Drops the records a parse from line is about to rebuild and leaves
// currentBlock and insertionPoint at the position of line.
void TruncateBlockTree(ParseContext* context, int line);

// A block the parse has opened and not yet closed, kept in the frame of the
// rule that opened it. Its record is made only when it is needed: when the
// block, or a block inside it, closes on a later line than it opened on.
// A block that opens and closes on one line (with all inside it) thus never
// touches the tree, which is what the record's opening and freeing would
// have left. Records are made outermost first, each at the position of the
// tree its opening saw, which is still the tree's position then, since
// nothing inside an unrecorded block has changed the tree.
struct BlockOpening {
  BlockOpening* outer;          // the enclosing open block of this parse, or null
  Rule* rule;                   // the BlockRule
  int color;                    // the block colour
  const MatchResult* startMatch; // the start match, in the opener's frame
  const char* startText;        // the start line's characters (valid during the parse)
  int startLength;              // the start line's length
  int startLine;                // S: the line where the start pattern matched
  bool recorded;                // the record has been made (node may still be null:
                                //   no memory)
  BlockNode* node;              // the record, once made
  BlockNode* savedBlock;        // currentBlock before the record was made
  BlockNode* savedInsertion;    // insertionPoint before the record was made
};
// Opens a block at the context's line and column: fills opening and makes
// it the context's innermost open block. No record is made yet.
void OpenBlockRecord(ParseContext* context, BlockOpening* opening, Rule* rule, int color,
                     const MatchResult* startMatch);
// Closes the innermost open block, which ended on endLine.
void CloseBlockRecord(ParseContext* context, BlockOpening* opening, int endLine);

// ---- line parser (parser.cpp) ---------------------------------------------

// Makes scheme the context's scheme and finds its dispatch table.
void SetCurrentScheme(ParseContext* context, Scheme* scheme);

// ---- keywords (keywords.cpp) ----------------------------------------------

// At the context's column: paints the keyword found there, if any, and moves
// the column to its last character.
void MatchKeyWordAt(ParseContext* context);

// ---- dispatch tables (dispatch.cpp) ---------------------------------------

// Where a column lies, for the dispatch masks: a start pattern anchored at
// the line's beginning can match only at column 0, one that begins at a word
// start only where no word character precedes.
enum ColumnClass { AtLineStart = 0, AfterWordChar = 1, AfterOtherChar = 2 };
constexpr int kLineStartKind = 4;  // the kind of column 0 in SchemeDispatch::quiet

// Line tests that rule out a rule's start pattern before it is tried, from
// its compiled tree, with their values for the line they were last taken on.
struct RuleFilter {
  bool active;             // one of the two tests applies
  bool toLineEnd;          // the pattern ends with a mandatory "$" and has no back-reference
  bool required;           // some mandatory element must consume a byte of requiredSet
  uint8_t endSet[32];      // toLineEnd: every byte the pattern can consume
  uint8_t requiredSet[32]; // required: the bytes that element accepts
  uint64_t stamp;          // the line visit the values belong to (ParseContext::lineStamp)
  int requiredByte;        // required: the one byte of requiredSet, or -1 for several
  int lastOutside;         // last column whose byte is not in endSet, or -1
  int nextRequired;        // first column from the last asked one on whose byte is in
                           //   requiredSet; -1 none; -2 not looked for on this visit
};

// One non-empty keyword table of a scheme, with the run of its entries that
// begin with each byte (folded in a case-insensitive table).
struct KeywordIndex {
  const KeywordEntry* entries;  // the table, sorted as the loader left it
  int count;                    // its entries
  bool fold;                    // case-insensitive table
  int32_t runStart[256];        // first entry beginning with the byte
  int32_t runEnd[256];          // just after the last one (runStart when none)
};

// The rules of one scheme in walk order with, for every column class and
// byte, the set of them whose start pattern can begin a match there; and its
// keyword tables in search order, with their first bytes.
struct SchemeDispatch {
  Scheme* scheme;          // the scheme these tables describe
  Rule** rules;            // the rules the walk tries, in walk order (no switch rules)
  int ruleCount;           // entries of rules
  int words;               // 64-bit words per byte in masks
  uint64_t* masks;         // 3 * 256 * words bits: bit i of (class, byte) = rules[i] may start there
  uint8_t anyRule[3][256]; // per class, 1 for the bytes whose mask is not empty
  RuleFilter* filters;     // ruleCount line tests, one per rule
  uint64_t* filtered;      // words bits: bit i = filters[i] is active
  uint8_t keywordFirst[32];   // bytes that some keyword can begin with
  uint8_t symbolFirst[32];    // bytes that some Symb keyword can begin with
  uint8_t wordBytes[32];      // the bytes of IsWordByte, for the word test before a Word
  uint8_t keywordShort[32];   // bytes that some one-character keyword is (either case when folded)
  uint8_t keywordPairs[8192]; // bit b0 * 256 + b1: some keyword begins with bytes b0 b1
  // Columns where nothing can begin: per colouring (0 off, 1 on) and kind
  // of column (prevKind of the byte before it, or kLineStartKind at column
  // 0), 1 for the bytes at which no rule, keyword or signature can start.
  // A byte per entry, so that the scan's step over such columns takes one
  // load per column.
  uint8_t prevKind[256];       // bit 0: byte in the pattern WordSet; bit 1: IsWordByte
  uint8_t quiet[2][5][256];
  uint8_t keywordAt[5][256];   // per kind of column, as for quiet: 1 where a keyword may begin
  KeywordIndex* keywordTables; // the non-empty tables in search order, or null
  int keywordTableCount;       // entries of keywordTables
  bool usable;             // false: the walk is too large, use the plain walk
  SchemeDispatch* next;    // next table of the context
};
// The line tests of a start pattern (none when its tree shows nothing).
void AnalyseRuleFilter(const RegExp* re, RuleFilter* filter);
// True when the rule's line tests show that its start pattern cannot match
// at the context's column. Takes the tests (again) where the values of this
// line visit do not answer for the column.
bool TakeRuleFilter(ParseContext* context, RuleFilter* filter);
// The same; the values already taken on this visit answer most columns
// without a call.
inline bool RuledOut(ParseContext* context, RuleFilter* filter) {
  if (filter->stamp == context->lineStamp) {
    int column = context->column;
    if (filter->toLineEnd && filter->lastOutside >= column) return true;
    if (!filter->required) return false;
    if (filter->nextRequired == -1) return true;
    if (filter->nextRequired >= column) return false;
  }
  return TakeRuleFilter(context, filter);
}

// The context's table for scheme, made on first use; null when memory is
// exhausted or scheme is null.
SchemeDispatch* FindDispatch(ParseContext* context, Scheme* scheme);
void FreeDispatchTables(ParseContext* context);

inline bool TestBit(const uint8_t set[32], unsigned char c) { return (set[c >> 3] >> (c & 7)) & 1; }

// Letters and digits of the 8-bit character set and "_", for the keyword
// word test; WordByteSet is the same as a 256-bit set.
bool IsWordByte(unsigned char c);
const uint8_t* WordByteSet();

// Test hook: true makes every parse of the context try all rules at every
// column and search every keyword table, as the plain algorithm does.
void SetPlainWalk(ParseContext* context, bool plain);
