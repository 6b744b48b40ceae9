// blocks.h: the engine's block records. BlockNode is the tree of multi-line
// blocks a ParseRange leaves behind for later ones to resume in; BlockOpening
// is a block opened by the running parse, recorded only once it needs to be.
// Operations in blocks.cpp. Not part of the library's interface.
#pragma once

#include "base.h"
#include "regexp.h"
#include "tintrel.h"

namespace tintrel {

struct ParseContext;

constexpr int kLastLine = 134217727;  // the root block's last line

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
  RegExpMatch startMatch;  // copy of the start pattern's match on line firstLine - 1
  Rule* rule;              // the BlockRule; its end pattern ends the block
  char* startText;         // owned copy of the start line, as far as startMatch reaches
  BlockNode* firstChild;   // first block opened inside this one
  BlockNode* nextSibling;  // next block at this depth, opened after this one ended
  BlockNode* parent;       // the enclosing block; null for the root
  BlockNode* lastChild;    // last node of the child chain, or null when unknown
};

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
  const RegExpMatch* startMatch; // the start match, in the opener's frame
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
                     const RegExpMatch* startMatch);
// Closes the innermost open block, which ended on endLine.
void CloseBlockRecord(ParseContext* context, BlockOpening* opening, int endLine);

}  // namespace tintrel
