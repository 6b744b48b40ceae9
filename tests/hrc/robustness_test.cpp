// robustness_test.cpp: hostile documents. Deep nesting must neither build
// nor destroy the tree by recursion, every prefix of a document must parse
// without reading past its end, and stray closing tags must stay cheap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/hrc/tree_dump.h"

using namespace tintrel;

using hrc_test::DumpTree;

namespace {

constexpr int kDepth = 100000;

TEST(Robustness, HundredThousandNestedElements) {
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += "<e k='v'>";
  doc += "leaf";
  for (int i = 0; i < kDepth; ++i) doc += "</e>";
  auto root = std::make_unique<MarkupNode>();
  ParseMarkup(root.get(), doc.data(), static_cast<int>(doc.size()));
  int depth = 0;
  const MarkupNode* node = root->next;
  const MarkupNode* parent = nullptr;
  while (node && node->kind == MarkupNodeKind::Element) {
    ASSERT_EQ(node->childCount, 1);
    ASSERT_EQ(node->parent, parent);
    parent = node;
    node = node->firstChild;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind, MarkupNodeKind::TextNode);
  EXPECT_STREQ(node->text, "leaf");
  root.reset();  // iterative destruction: a recursive one overflows here
}

TEST(Robustness, DestroyingADeepInnerNode) {
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += "<e>";
  for (int i = 0; i < kDepth; ++i) doc += "</e>";
  MarkupNode root;
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  MarkupNode* outer = root.next;
  ASSERT_NE(outer, nullptr);
  MarkupNode* inner = outer->firstChild;
  ASSERT_NE(inner, nullptr);
  outer->firstChild = nullptr;
  outer->childCount = 0;
  delete inner;  // the inner subtree alone, still 99,999 deep
  EXPECT_EQ(DumpTree(root), "e{}");
}

TEST(Robustness, ManyUnclosedAndStrayClosingTags) {
  // Each stray closing tag searches the open elements; this must not take
  // quadratic time.
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += "<a>";
  for (int i = 0; i < kDepth; ++i) doc += "</b>";
  doc += "</a>";
  MarkupNode root;
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  // The last "</a>" closes the latest <a>, which has nothing behind it.
  int count = 0;
  const MarkupNode* last = nullptr;
  for (const MarkupNode* node = root.next; node; node = node->next) {
    ++count;
    last = node;
  }
  EXPECT_EQ(count, kDepth);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->kind, MarkupNodeKind::Element);
  EXPECT_EQ(last->childCount, 0);
}

// A small document with every construct the reader knows.
const char kFixture[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE hrc>\n"
    "<!-- base -->\n"
    "<Tintrel>\n"
    "  <Define Name='gray' Value=\"0x07\"/>\n"
    "  <Scheme Name=\"c\" Descr='C &amp; C++'>\n"
    "    <RegExp Start=\"/\\/\\/.*$/\" Color0=\"gray\" Prior=low/>\n"
    "    <KeyWords MatchCase=\"False\"><Word Name=\"if\"/><Symb Name='>'/></KeyWords>\n"
    "    text &lt; more\n"
    "  </Scheme>\n"
    "  <Files Exts=\"/\\.c$/i\" Scheme='c' UseHt = True Row=0x1E>\n"
    "</Tintrel>\n";

TEST(Robustness, EveryPrefixOfAFixture) {
  const size_t size = sizeof kFixture - 1;
  for (size_t cut = 0; cut <= size; ++cut) {
    // An exact-size heap copy, so that reading past the cut is caught by the
    // address sanitizer.
    std::unique_ptr<char[]> copy(new char[cut ? cut : 1]);
    std::memcpy(copy.get(), kFixture, cut);
    MarkupNode root;
    EXPECT_EQ(ParseMarkup(&root, copy.get(), static_cast<int>(cut)), 1);
    std::string tree = DumpTree(root);
    if (cut == size) {
      EXPECT_NE(tree.find("Tintrel{"), std::string::npos) << tree;
      EXPECT_NE(tree.find("Scheme[Name=c Descr=C &amp; C++]{"), std::string::npos) << tree;
      EXPECT_NE(tree.find("Symb[Name=>]?"), std::string::npos) << tree;
      EXPECT_NE(tree.find("Files[Exts=/\\.c$/i Scheme=c UseHt=True Row=0x1E]?"),
                std::string::npos)
          << tree;
    }
  }
}

TEST(Robustness, ArbitraryBytes) {
  // A fixed pseudo-random stream over the bytes that matter most.
  const char alphabet[] = "<>/!-=\"' \n\tab_\0?";
  unsigned state = 12345;
  for (int round = 0; round < 200; ++round) {
    size_t length = 1 + round * 7 % 300;
    std::unique_ptr<char[]> data(new char[length]);
    for (size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      data[i] = alphabet[(state >> 16) % (sizeof alphabet - 1)];
    }
    MarkupNode root;
    EXPECT_EQ(ParseMarkup(&root, data.get(), static_cast<int>(length)), 1);
    MarkupDocument document;
    EXPECT_EQ(ParseMarkup(&document, data.get(), static_cast<int>(length)), 1);
    EXPECT_EQ(DumpTree(document), DumpTree(root));  // checks every link
  }
}

}  // namespace

// 48 MB of "<a>" is 16 M nodes: a node must not carry room for attributes
// its tag does not have. The records of a tag's attributes live in the one
// block that holds its name, in front of it.
TEST(Robustness, AttributesLiveOutsideTheNode) {
  EXPECT_LT(sizeof(MarkupNode), kMaxMarkupAttributes * sizeof(MarkupAttribute) / 2);
  MarkupNode root;
  const char doc[] = "<a><b x='1' yy='22' z><?pi k='v'?>";
  ParseMarkup(&root, doc, static_cast<int>(std::strlen(doc)));
  const MarkupNode* a = root.next;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->attributeCount, 0);
  EXPECT_EQ(a->attributes, nullptr);
  const MarkupNode* b = a->next;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->attributeCount, 2);
  EXPECT_EQ(reinterpret_cast<const char*>(b->attributes + 2), b->name);
  EXPECT_STREQ(GetAttribute(b, "YY"), "22");
  const MarkupNode* pi = b->next;  // nameless: the records come first all the same
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(pi->name, nullptr);
  ASSERT_EQ(pi->attributeCount, 1);
  EXPECT_EQ(reinterpret_cast<const char*>(pi->attributes + 1), pi->attributes[0].name);
  EXPECT_STREQ(pi->attributes[0].value, "v");
}
