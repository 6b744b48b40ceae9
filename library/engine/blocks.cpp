// blocks.cpp: the block tree of a parse context, which records the blocks
// that span lines so that a later ParseRange can resume inside them. Entry
// points: FindBlock, TruncateBlockTree, OpenBlockRecord, CloseBlockRecord,
// FreeBlockChain.
#include <cstdlib>
#include <cstring>

#include "blocks.h"
#include "context.h"

namespace tintrel {

// Deleting a tree by rotation: a node with children hands its first child
// to the front of the chain, so the walk needs neither recursion nor a
// stack, however deep or long the tree is.
void FreeBlockChain(BlockNode* node) {
  while (node) {
    if (BlockNode* child = node->firstChild) {
      node->firstChild = child->nextSibling;
      child->nextSibling = node;
      node = child;
    } else {
      BlockNode* next = node->nextSibling;
      std::free(node->startText);
      std::free(node);
      node = next;
    }
  }
}

void DropChildrenAfter(BlockNode* parent, BlockNode* after) {
  if (after) {
    FreeBlockChain(after->nextSibling);
    after->nextSibling = nullptr;
  } else {
    FreeBlockChain(parent->firstChild);
    parent->firstChild = nullptr;
  }
  parent->lastChild = after;
}

namespace {

// Links node behind after (as the first child when after is null), in place
// of whatever followed there.
void AppendChild(BlockNode* parent, BlockNode* after, BlockNode* node) {
  DropChildrenAfter(parent, after);
  if (after) {
    after->nextSibling = node;
  } else {
    parent->firstChild = node;
  }
  parent->lastChild = node;
}

}  // namespace

// One sibling list after the other, from the list that holds the root alone:
// a node that contains the line is descended into; a node that ended before
// it is that list's insertion point. Siblings are in line order and do not
// overlap, so only the last node that starts at or before the line matters:
// the last child, when it starts there, or else the one the walk of the list
// stops before the first node that starts after the line.
BlockPosition FindBlock(ParseContext* context, int line) {
  BlockNode* root = &context->root;
  if (line < root->firstLine) return {nullptr, nullptr};
  if (line > root->lastLine) return {nullptr, root};
  BlockNode* block = root;
  for (;;) {
    BlockNode* candidate = block->lastChild;
    if (!candidate || candidate->firstLine > line) {
      candidate = nullptr;
      for (BlockNode* node = block->firstChild; node && node->firstLine <= line; node = node->nextSibling) {
        candidate = node;
      }
    }
    if (!candidate || candidate->lastLine < line) return {block, candidate};
    block = candidate;
  }
}

void TruncateBlockTree(ParseContext* context, int line) {
  BlockPosition position = FindBlock(context, line);
  BlockNode* block = position.block ? position.block : &context->root;
  BlockNode* insertion = position.block ? position.insertion : nullptr;
  DropChildrenAfter(block, insertion);
  context->currentBlock = block;
  context->insertionPoint = insertion;
}

void OpenBlockRecord(ParseContext* context, BlockOpening* opening, Rule* rule, int color,
                     const RegExpMatch* startMatch) {
  *opening = {};
  opening->outer = context->openBlocks;
  opening->rule = rule;
  opening->color = color;
  opening->startMatch = startMatch;
  opening->startText = context->lineText;
  opening->startLength = context->lineLength;
  opening->startLine = context->line;
  context->openBlocks = opening;
}

namespace {

// Makes the record of one opening at the tree's current position. The start
// text is kept only as far as the start match reaches, which is all that
// the end pattern's back-references can read of it.
void MakeRecord(ParseContext* context, BlockOpening* opening) {
  opening->recorded = true;
  opening->savedBlock = context->currentBlock;
  opening->savedInsertion = context->insertionPoint;
  auto* node = static_cast<BlockNode*>(std::calloc(1, sizeof(BlockNode)));
  if (!node) {
    context->recordLost = 1;
    return;
  }

  const RegExpMatch* start = opening->startMatch;
  int keep = 0;
  for (int i = 0; i < 16; i++) {
    if (start->ends[i] > keep) keep = start->ends[i];
  }
  if (keep > opening->startLength) keep = opening->startLength;
  node->startText = static_cast<char*>(std::malloc(static_cast<size_t>(keep) + 1));
  if (!node->startText) {
    std::free(node);
    context->recordLost = 1;
    return;
  }
  std::memcpy(node->startText, opening->startText, static_cast<size_t>(keep));
  node->startText[keep] = '\0';

  node->firstLine = opening->startLine + 1;
  node->lastLine = kLastLine;
  node->color = opening->color;
  node->scheme = opening->rule->scheme;
  node->startMatch = *start;
  node->rule = opening->rule;
  node->parent = context->currentBlock;
  AppendChild(context->currentBlock, context->insertionPoint, node);
  context->currentBlock = node;
  context->insertionPoint = nullptr;
  opening->node = node;
}

// Makes the records of opening and of the unrecorded blocks around it,
// outermost first.
void MakeRecords(ParseContext* context, BlockOpening* opening) {
  BlockOpening* chain[kMaxBlockDepth + 1];
  int count = 0;
  for (BlockOpening* o = opening; o && !o->recorded && count <= kMaxBlockDepth; o = o->outer) {
    chain[count++] = o;
  }
  while (count > 0) MakeRecord(context, chain[--count]);
}

}  // namespace

void CloseBlockRecord(ParseContext* context, BlockOpening* opening, int endLine) {
  context->openBlocks = opening->outer;
  if (!opening->recorded) {
    if (endLine == opening->startLine) return;  // never recorded, nothing to undo
    MakeRecords(context, opening);
  }
  BlockNode* node = opening->node;
  if (!node) {
    context->currentBlock = opening->savedBlock;
    context->insertionPoint = opening->savedInsertion;
    return;
  }
  if (endLine == opening->startLine) {
    // Opened and closed on one line: no record, the tree is as it was
    // (node is the last child there, so dropping what follows frees it).
    DropChildrenAfter(opening->savedBlock, opening->savedInsertion);
    context->currentBlock = opening->savedBlock;
    context->insertionPoint = opening->savedInsertion;
    return;
  }
  node->lastLine = endLine;
  context->insertionPoint = node;
  context->currentBlock = node->parent;
}

}  // namespace tintrel
