// blocks.cpp: the block tree of a parse context, which records the blocks
// that span lines so that a later ParseRange can resume inside them. Entry
// points: FindBlock, TruncateBlockTree, OpenBlockRecord, CloseBlockRecord,
// FreeBlockChain.
#include <cstdlib>
#include <cstring>

#include "library/engine/context.h"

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

// One sibling list after the other, from the list that holds the root alone:
// a node that contains the line is descended into; a node that ended before
// it is that list's insertion point. Siblings are in line order, so the walk
// of a list stops at the first node that starts after the line.
BlockPosition FindBlock(ParseContext* context, int line) {
  BlockPosition found = {nullptr, nullptr};
  BlockNode* list = &context->root;
  for (;;) {
    BlockNode* insertion = nullptr;
    BlockNode* hit = nullptr;
    for (BlockNode* node = list; node; node = node->nextSibling) {
      if (node->firstLine > line) break;
      if (node->lastLine >= line) {
        hit = node;
        break;
      }
      insertion = node;
    }
    if (!hit) {
      found.insertion = insertion;
      return found;
    }
    found.block = hit;
    list = hit->firstChild;
  }
}

void TruncateBlockTree(ParseContext* context, int line) {
  BlockPosition position = FindBlock(context, line);
  BlockNode* block = position.block ? position.block : &context->root;
  BlockNode* insertion = position.block ? position.insertion : nullptr;
  if (insertion) {
    FreeBlockChain(insertion->nextSibling);
    insertion->nextSibling = nullptr;
  } else {
    FreeBlockChain(block->firstChild);
    block->firstChild = nullptr;
  }
  context->currentBlock = block;
  context->insertionPoint = insertion;
}

// The start text is kept only as far as the start match reaches, which is
// all that the end pattern's back-references can read of it.
BlockOpening OpenBlockRecord(ParseContext* context, Rule* rule, int color,
                             const MatchResult* startMatch, int startLine) {
  BlockOpening opening = {context->currentBlock, context->insertionPoint, nullptr, startLine};
  auto* node = static_cast<BlockNode*>(std::calloc(1, sizeof(BlockNode)));
  if (!node) return opening;

  int keep = 0;
  for (int i = 0; i < 16; i++) {
    if (startMatch->ends[i] > keep) keep = startMatch->ends[i];
  }
  if (keep > context->lineLength) keep = context->lineLength;
  node->startText = static_cast<char*>(std::malloc(static_cast<size_t>(keep) + 1));
  if (!node->startText) {
    std::free(node);
    return opening;
  }
  std::memcpy(node->startText, context->lineText, static_cast<size_t>(keep));
  node->startText[keep] = '\0';

  node->firstLine = startLine + 1;
  node->lastLine = kLastLine;
  node->color = color;
  node->scheme = rule->scheme;
  node->startMatch = *startMatch;
  node->rule = rule;
  node->parent = context->currentBlock;
  if (BlockNode* insertion = context->insertionPoint) {
    FreeBlockChain(insertion->nextSibling);
    insertion->nextSibling = node;
  } else {
    FreeBlockChain(context->currentBlock->firstChild);
    context->currentBlock->firstChild = node;
  }
  context->currentBlock = node;
  context->insertionPoint = nullptr;
  opening.node = node;
  return opening;
}

void CloseBlockRecord(ParseContext* context, const BlockOpening& opening, int endLine) {
  BlockNode* node = opening.node;
  if (!node) {
    context->currentBlock = opening.savedBlock;
    context->insertionPoint = opening.savedInsertion;
    return;
  }
  if (endLine == opening.startLine) {
    // Opened and closed on one line: no record, the tree is as it was.
    if (opening.savedInsertion) {
      opening.savedInsertion->nextSibling = nullptr;
    } else {
      opening.savedBlock->firstChild = nullptr;
    }
    node->nextSibling = nullptr;
    FreeBlockChain(node);
    context->currentBlock = opening.savedBlock;
    context->insertionPoint = opening.savedInsertion;
    return;
  }
  node->lastLine = endLine;
  context->insertionPoint = node;
  context->currentBlock = node->parent;
}
