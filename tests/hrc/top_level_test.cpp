// top_level_test.cpp: a reading for the top level only builds the tree a
// whole reading builds, node for node, with attributes on the top-level
// elements alone and no text in text nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "markup.h"

using namespace tintrel;

namespace {

// Walks both trees in step and reports the first difference, or "".
std::string Compare(const MarkupDocument& whole, const MarkupDocument& top) {
  // Each entry pairs the heads of two sibling chains at the same place in both trees. The explicit
  // stack keeps deep nesting off the call stack.
  std::vector<std::pair<const MarkupNode*, const MarkupNode*>> work{{whole.next, top.next}};
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    // Going on while either chain has a node lets the next check catch a chain that ends early;
    // past it both pointers are non-null.
    for (; a || b; a = a->next, b = b->next) {
      if (!a || !b) return "the chains differ in length";
      const std::string at = std::to_string(a->line + 1) + ":" + std::to_string(a->column + 1);
      if (a->kind != b->kind) return "kind at " + at;
      if (a->line != b->line || a->column != b->column) return "place at " + at;
      // Nullness is compared first, because building a std::string from a null name is undefined.
      if ((a->name == nullptr) != (b->name == nullptr) || (a->name && std::string(a->name) != b->name)) {
        return "name at " + at;
      }
      if (a->childCount != b->childCount) return "children at " + at;
      // The parents belong to different trees, so only their presence can be compared.
      if ((a->parent == nullptr) != (b->parent == nullptr)) return "parent at " + at;
      if (a->kind == MarkupNodeKind::TextNode) {
        if (b->text) return "text kept at " + at;
        continue;
      }
      // No parent means a top-level element. Equal counts must be established before the loop,
      // which indexes both arrays by a's count.
      if (!a->parent) {
        if (a->attributeCount != b->attributeCount) return "attribute count at " + at;
        for (int i = 0; i < a->attributeCount; ++i) {
          if (std::string(a->attributes[i].name) != b->attributes[i].name ||
              std::string(a->attributes[i].value) != b->attributes[i].value) {
            return "attribute " + std::to_string(i) + " at " + at;
          }
        }
      } else if (b->attributeCount != 0) {
        return "attributes below the top at " + at;
      }
      // b's first child may be null here; the chain loop then reports the difference in length.
      if (a->firstChild) work.push_back({a->firstChild, b->firstChild});
    }
  }
  return "";
}

std::string CompareText(const std::string& text) {
  MarkupDocument whole, top;
  ParseMarkup(&whole, text.data(), static_cast<int>(text.size()));
  EXPECT_TRUE(ParseMarkupTopLevel(&top, text.data(), static_cast<int>(text.size())));
  return Compare(whole, top);
}

TEST(TopLevelReading, BuildsTheTreeOfAWholeReading) {
  // Quoted '>' as in '/a>b/' matters below the top too: a reading that drops those attributes must
  // still find where the tag ends.
  const char* const documents[] = {
      "",
      "   \r\n ",
      "<a><b></a>",
      "<a></A></a>",
      ("<Scheme Name='s' Descr=\"d\"><RegExp Start='/a>b/' Color0='x'/><KeyWords><Word Name='if'/></KeyWords></Scheme>"
       "<Files Exts='/\\.c$/' Scheme='s'/>"),  // one document of two elements
      "<!-- c --> hello <x a = 'q>r' b='s'>text</x><y c=1>",
      "<Define Name='a' Value='1'><Scheme Name='open'><RegExp Start='/o/'/>",
      "<Scheme Name='t'><RegExp Start='/t/'></Block></Scheme></Scheme> stray <? pi a='1' ?><!DOCTYPE x>",
      "<x a='unterminated",
      "<x a=\"1\" b='\"' c=\"'\" d=e f= g='h'/><y>",
      "<Foo_Bar x='1'>< Word Name='w'></ Word></Foo>",
      "<!--> <!---> <a n='1'><!-- never closed",
  };
  for (const char* document : documents) EXPECT_EQ(CompareText(document), "") << document;
}

TEST(TopLevelReading, BuildsTheTreeOfAWholeReadingForEveryShippedPart) {
  const std::filesystem::path parts = std::filesystem::path(TINTREL_SOURCE_DIR) / "syntax" / "parts";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(parts)) {
    // Binary mode keeps line endings as stored, so both readings get the file's exact bytes.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(CompareText(bytes.str()), "") << entry.path();
    ++files;
  }
  // Without this, an empty directory would pass with nothing compared.
  EXPECT_GT(files, 10);
}

}  // namespace
