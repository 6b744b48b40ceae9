// tree_dump.h: renders a markup tree as a short string for the reader's
// tests, checking the links of every node on the way.
//
// Element: name[attr=value ...]{children}; OpenElement: name[...]? ;
// TextNode: "text"; nameless tags print as "~". Nodes are separated by spaces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup.h"

namespace tintrel {

namespace hrc_test {

// Walks the tree without recursion, so it also serves deep trees.
inline std::string DumpTree(const MarkupNode& root) {
  std::string out;
  struct Level {
    const MarkupNode* node;    // next node to print at this level
    const MarkupNode* parent;  // expected parent of the level's nodes
    const MarkupNode* prev;    // expected prev of the next node
  };
  std::vector<Level> stack;
  stack.push_back({root.next, nullptr, &root});
  while (!stack.empty()) {
    Level& level = stack.back();
    const MarkupNode* node = level.node;
    if (!node) {
      stack.pop_back();
      if (!stack.empty()) out += "}";
      continue;
    }
    EXPECT_EQ(node->parent, level.parent);
    EXPECT_EQ(node->prev, level.prev);
    level.prev = node;
    level.node = node->next;
    if (!out.empty() && out.back() != '{') out += " ";
    if (node->kind == MarkupNodeKind::TextNode) {
      out += '"';
      out.append(node->text, static_cast<size_t>(node->textLength));
      out += '"';
      EXPECT_EQ(node->firstChild, nullptr);
      continue;
    }
    out += node->name ? node->name : "~";
    if (node->attributeCount) {
      out += "[";
      for (int i = 0; i < node->attributeCount; ++i) {
        if (i) out += " ";
        out += node->attributes[i].name;
        out += '=';
        out += node->attributes[i].value;
      }
      out += "]";
    }
    if (node->kind == MarkupNodeKind::OpenElement) {
      out += "?";
      EXPECT_EQ(node->firstChild, nullptr);
      EXPECT_EQ(node->childCount, 0);
      continue;
    }
    EXPECT_EQ(node->kind, MarkupNodeKind::Element);
    int count = 0;
    for (const MarkupNode* child = node->firstChild; child; child = child->next) ++count;
    EXPECT_EQ(count, node->childCount);
    out += "{";
    stack.push_back({node->firstChild, node, nullptr});
  }
  return out;
}

inline std::string Parse(const std::string& text) {
  MarkupNode root;
  EXPECT_EQ(ParseMarkup(&root, text.data(), static_cast<int>(text.size())), 1);
  return DumpTree(root);
}

// The same through a MarkupDocument, whose nodes live in its blocks.
inline std::string ParseDocument(const std::string& text) {
  MarkupDocument root;
  EXPECT_EQ(ParseMarkup(&root, text.data(), static_cast<int>(text.size())), 1);
  return DumpTree(root);
}

}  // namespace hrc_test

}  // namespace tintrel
