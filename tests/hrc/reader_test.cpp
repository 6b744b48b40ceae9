// reader_test.cpp: tree shapes that ParseMarkup builds from small documents.
#include <gtest/gtest.h>

#include <string>

#include "tests/hrc/tree_dump.h"

using namespace tintrel;

using hrc_test::DumpTree;
using hrc_test::Parse;
using hrc_test::ParseDocument;

namespace {

struct ShapeCase {
  const char* document;
  const char* tree;
};

class TreeShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TreeShape, Builds) { EXPECT_EQ(Parse(GetParam().document), GetParam().tree); }
TEST_P(TreeShape, BuildsTheSameInADocument) {
  EXPECT_EQ(ParseDocument(GetParam().document), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, TreeShape,
    ::testing::Values(
        ShapeCase{"", ""}, ShapeCase{" \t\r\n ", ""},
        // Nesting and closing.
        ShapeCase{"<a><b></a>", "a{b?}"}, ShapeCase{"<a></A>", "a{}"},
        ShapeCase{"<a></a></a>", "a{}"}, ShapeCase{"<a><b></b><c/></a><d>", "a{b{} c?} d?"},
        ShapeCase{"<a><a></a></a>", "a{a{}}"}, ShapeCase{"<a><b></a></b>", "a{b?}"},
        ShapeCase{"<a></b>", "a?"}, ShapeCase{"</x><y>", "y?"},
        ShapeCase{"< Word></ Word>", "Word{}"}, ShapeCase{"<Foo_Bar>", "Foo?"},
        ShapeCase{"<a.b-c+d#e>", "a.b-c+d#e?"},
        ShapeCase{"<Word Name='if'/>", "Word[Name=if]?"},
        // A nameless tag: a declaration or processing instruction.
        ShapeCase{"<?xml version='1.0'?><r/>", "~[version=1.0]? r?"},
        ShapeCase{"<!DOCTYPE x><r/>", "~? r?"}, ShapeCase{"<></><a>", "~? a?"},
        // Character data.
        ShapeCase{"<a>  two  words \r\n</a>", "a{\"two  words\"}"},
        ShapeCase{"text only", "\"text only\""}, ShapeCase{"x > y", "\"x > y\""},
        // Comments carry the character data after them.
        ShapeCase{"<!-- c --> hello <x>", "\"<!-- c --> hello\" x?"},
        ShapeCase{"<!--><a>", "\"<!-->\" a?"}, ShapeCase{"<!---><a>", "\"<!--->\" a?"},
        ShapeCase{"<!-- <a> --><b>", "\"<!-- <a> -->\" b?"},
        ShapeCase{"<!-- open <a> <b>", "\"<!-- open <a> <b>\""},
        ShapeCase{"<a><!-- x --></a>", "a{\"<!-- x -->\"}"}, ShapeCase{"<!-", "~?"},
        // Unterminated tags and quotes run to the end.
        ShapeCase{"<a b='x>", "a[b=x>]?"}, ShapeCase{"<a", "a?"}, ShapeCase{"<", "~?"},
        ShapeCase{"</", ""}, ShapeCase{"<a></a", "a{}"}));

TEST(Reader, RootKindAndTopLevelChain) {
  MarkupNode root;
  ParseMarkup(&root, "<a/><b/>", 8);
  EXPECT_EQ(root.kind, MarkupNodeKind::Root);
  EXPECT_EQ(root.firstChild, nullptr);
  ASSERT_NE(root.next, nullptr);
  EXPECT_EQ(root.next->prev, &root);
  EXPECT_EQ(root.next->parent, nullptr);
}

TEST(Reader, NegativeOrZeroLengthLeavesRootEmpty) {
  MarkupNode root;
  ParseMarkup(&root, "<a>", 0);
  EXPECT_EQ(root.next, nullptr);
  ParseMarkup(&root, "<a>", -5);
  EXPECT_EQ(root.next, nullptr);
  ParseMarkup(&root, nullptr, 10);
  EXPECT_EQ(root.next, nullptr);
  EXPECT_EQ(ParseMarkup(nullptr, "<a>", 3), 1);
}

TEST(Reader, NulBytesStayInsideText) {
  const char data[] = {'<', 'a', '>', 'x', '\0', 'y', '<', '/', 'a', '>'};
  MarkupNode root;
  ParseMarkup(&root, data, sizeof data);
  ASSERT_NE(root.next, nullptr);
  const MarkupNode* text = root.next->firstChild;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textLength, 3);
  EXPECT_EQ(std::string(text->text, 3), std::string("x\0y", 3));
}

TEST(Reader, StopsAtTheLengthGiven) {
  // Only the first 4 bytes are the document.
  EXPECT_EQ(Parse(std::string("<ab><cd>", 4)), "ab?");
  MarkupNode root;
  ParseMarkup(&root, "<a b='xyz'>", 7);
  ASSERT_NE(root.next, nullptr);
  EXPECT_STREQ(GetAttribute(root.next, "b"), "x");
}

// A root of a derived type decides what nodes are made: every node comes
// from the root's CreateNode, and each one is completed once.
struct CompletingNode : MarkupNode {
  static int completed;
  MarkupNode* CreateNode(MarkupNodeKind k, MarkupNode* p, MarkupNode* after) override {
    CompletingNode* node = new CompletingNode;
    node->kind = k;
    node->prev = after;
    node->next = after->next;
    if (node->next) node->next->prev = node;
    after->next = node;
    (void)p;
    return node;
  }
  int NodeComplete() override {
    ++completed;
    return 1;
  }
  ~CompletingNode() override { ++destroyed; }
  static int destroyed;
};
int CompletingNode::completed = 0;
int CompletingNode::destroyed = 0;

TEST(Reader, DerivedRootMakesAndCompletesEveryNode) {
  CompletingNode::completed = 0;
  CompletingNode::destroyed = 0;
  {
    CompletingNode root;
    std::string doc = "<a>one<b/>two</a></a><c/>";
    ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
    EXPECT_EQ(DumpTree(root), "a{\"one\" b? \"two\"} c?");
    EXPECT_EQ(CompletingNode::completed, 5);
  }
  EXPECT_EQ(CompletingNode::destroyed, 6);  // five nodes and the root
}

// A document's blocks hold nodes and strings of any size: many small tags
// fill several blocks, and a value or a text larger than the largest block
// gets a block of its own. The tree is the one a plain root gets.
TEST(Document, SameTreeAsAPlainRootAcrossBlocks) {
  std::string doc = "<r>";
  for (int i = 0; i < 30000; ++i) doc += "<Word Name='w" + std::to_string(i) + "'/>";
  doc += "<Big Value='" + std::string(3 << 20, 'v') + "'/>";
  doc += std::string(2 << 20, 't') + "</r><!-- end --> tail";
  std::string plain = Parse(doc);
  EXPECT_EQ(ParseDocument(doc), plain);
  EXPECT_NE(plain.find("Word[Name=w29999]?"), std::string::npos);
  MarkupDocument root;
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  const MarkupNode* r = root.next;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->childCount, 30002);
  const MarkupNode* big = r->firstChild;
  while (big && !(big->name && EqualNoCase(big->name, "Big"))) big = big->next;
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(std::string(GetAttribute(big, "value")), std::string(3 << 20, 'v'));
  ASSERT_NE(big->next, nullptr);
  EXPECT_EQ(big->next->textLength, 2 << 20);
}

TEST(CreateNode, UnderAParentBecomesFirstChild) {
  MarkupNode root;
  MarkupNode* a = root.CreateNode(MarkupNodeKind::OpenElement, nullptr, &root);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(root.next, a);
  MarkupNode* first = root.CreateNode(MarkupNodeKind::TextNode, a, nullptr);
  MarkupNode* second = root.CreateNode(MarkupNodeKind::TextNode, a, nullptr);
  EXPECT_EQ(a->kind, MarkupNodeKind::Element);
  EXPECT_EQ(a->childCount, 2);
  EXPECT_EQ(a->firstChild, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->prev, second);
  EXPECT_EQ(first->parent, a);
  // Linked behind a child: same parent, counted.
  MarkupNode* third = root.CreateNode(MarkupNodeKind::TextNode, nullptr, second);
  EXPECT_EQ(third->parent, a);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->next, first);
  EXPECT_EQ(a->childCount, 3);
}

TEST(Destroy, NodeTakesItsChildrenButNotItsSiblings) {
  MarkupNode root;
  std::string doc = "<a><b><c/></b></a><d/>";
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  MarkupNode* a = root.next;
  ASSERT_NE(a, nullptr);
  MarkupNode* d = a->next;
  ASSERT_NE(d, nullptr);
  root.next = d;  // unlink a, then destroy it alone
  d->prev = &root;
  delete a;
  EXPECT_EQ(DumpTree(root), "d?");
}

}  // namespace
