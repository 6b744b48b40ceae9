// Where the reader found each node (line and column, from 0), and the
// repairs it notes when asked: a table of small documents with every repair
// each must give. Asking for repairs never changes the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup.h"
#include "tests/hrc/tree_dump.h"

using namespace tintrel;

namespace {

struct Place {
  int line;
  int column;
};

// Walks in document order: a node goes in before its children, and its children before its next
// sibling. Siblings are looped over and only nesting recurses. Both vectors get one entry per
// node, so an index means the same node in each.
void Collect(const MarkupNode* node, std::vector<Place>* out, std::vector<std::string>* keep) {
  for (; node; node = node->next) {
    // A node without a name is listed by its text, and one with neither as an empty string, so a
    // null pointer never reaches std::string.
    keep->push_back(node->name ? node->name : std::string(node->text ? node->text : ""));
    out->push_back(Place{node->line, node->column});
    Collect(node->firstChild, out, keep);
  }
}

TEST(MarkupPositions, EveryNodeKnowsWhereItBegan) {
  const std::string doc =
      "<!-- head -->\n"
      "<Tintrel>\n"
      "\t<Scheme Name='a\nb'>\n"
      "  <Word/><Symb/>\r\n"
      "x</Scheme>\n"
      "</Tintrel>";
  MarkupNode root;
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
  std::vector<Place> places;
  std::vector<std::string> names;
  // Starting at root.next leaves the caller's own root node out of the lists.
  Collect(root.next, &places, &names);
  const std::vector<std::pair<std::string, std::pair<int, int>>> want = {
      {"<!-- head -->", {0, 0}}, {"Tintrel", {1, 0}}, {"Scheme", {2, 1}},
      {"Word", {4, 2}},          {"Symb", {4, 9}},    {"x", {5, 0}},
  };
  // Stops the test on a size mismatch, as the loop below indexes all three vectors by the same i.
  ASSERT_EQ(places.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(names[i], want[i].first) << i;
    EXPECT_EQ(places[i].line, want[i].second.first) << names[i];
    EXPECT_EQ(places[i].column, want[i].second.second) << names[i];
  }
}

struct RepairCase {
  const char* document;
  std::vector<const char*> repairs;  // "LINE:COL message", both from 1
};

std::vector<std::string> Repairs(const std::string& doc) {
  MarkupNode root;
  std::vector<MarkupRepair> repairs;
  ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()), &repairs);
  std::vector<std::string> out;
  for (const MarkupRepair& r : repairs)
    out.push_back(std::to_string(r.line + 1) + ":" + std::to_string(r.column + 1) + " " + r.message);
  return out;
}

TEST(MarkupRepairs, EachRepairIsNotedWhereItLies) {
  // Repairs are compared in order, so of several unclosed tags the outer one must come first.
  // Stray text is placed at its first non-blank character: three characters of <a>, ten of comment
  // and two blanks give column 16.
  const RepairCase cases[] = {
      {"<a><b/></a>", {}},
      {"<?xml version='1.0'?><!DOCTYPE x><a></A>", {}},
      {"<a>\n<b></a>", {"2:1 <b> has no closing tag before </a> at 2:4"}},
      {"<a><b><c></a>", {"1:4 <b> has no closing tag before </a> at 1:10", "1:7 <c> has no closing tag before </a> at 1:10"}},
      {"<a></a></a>", {"1:8 stray closing tag </a>: no such element is open"}},
      {"</>", {"1:1 stray closing tag </>: no such element is open"}},
      {"<a>\n  <b>", {"1:1 <a> has no closing tag", "2:3 <b> has no closing tag"}},
      {"<a>text</a>", {"1:4 stray text \"text\" outside any tag"}},
      {"<a/>>", {"1:5 stray text \">\" outside any tag"}},
      {"<a><!-- c -->  left over\nmore</a>", {"1:16 stray text \"left over...\" outside any tag"}},
      {"<!-- open", {"1:1 comment not closed by \"-->\""}},
      {"<a x='>", {"1:1 tag not closed by \">\"", "1:1 <a> has no closing tag"}},
      {"<a b='x/'>", {"1:1 <a> has no closing tag"}},
      {"<a b='x' />", {}},
  };
  for (const RepairCase& c : cases) {
    std::vector<std::string> want(c.repairs.begin(), c.repairs.end());
    EXPECT_EQ(Repairs(c.document), want) << c.document;
  }
}

// The same document read with and without repairs gives the same tree.
TEST(MarkupRepairs, NotingChangesNothingInTheTree) {
  // Mixes unclosed and stray tags, loose text and a comment, so that several kinds of repair meet
  // in one tree.
  const std::string doc = "<r><a><b></a></r>stray</x><!-- c --> t<q x='1'/><q>";
  MarkupNode plain, noted;
  ParseMarkup(&plain, doc.data(), static_cast<int>(doc.size()));
  std::vector<MarkupRepair> repairs;
  ParseMarkup(&noted, doc.data(), static_cast<int>(doc.size()), &repairs);
  EXPECT_EQ(hrc_test::DumpTree(plain), hrc_test::DumpTree(noted));
  // Without a repair noted, the comparison above would prove nothing.
  EXPECT_FALSE(repairs.empty());
}

}  // namespace

namespace {

// Documents of markup fragments in random order: noting repairs never
// changes the tree, and every repair lies inside the document.
TEST(MarkupRepairs, RandomDocumentsReadTheSameWithRepairsNoted) {
  const char* const pieces[] = {"<a>", "</a>", "<b x='>'>", "</b>", "<c/>", "</>", "<!-- n -->", "<!--",
                                "text", "\n", "\r\n", " ", "<", ">", "'", "\"", "<?p?>", "</A >"};
  // A fixed seed gives the same documents on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The comma steps the seed first, then bits 16 to 30 are returned, 0 to 32767. The first call
  // gives 21468, hence 18 pieces in the first document.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 400; ++round) {
    std::string doc;
    int count = static_cast<int>(next() % 30);
    for (int i = 0; i < count; ++i) doc += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    MarkupNode plain, noted;
    ParseMarkup(&plain, doc.data(), static_cast<int>(doc.size()));
    std::vector<MarkupRepair> repairs;
    ParseMarkup(&noted, doc.data(), static_cast<int>(doc.size()), &repairs);
    ASSERT_EQ(hrc_test::DumpTree(plain), hrc_test::DumpTree(noted)) << doc;
    // One more than the newlines, so a line counted from 0 must stay below it.
    int lines = 1;
    for (char c : doc) lines += c == '\n';
    for (const MarkupRepair& r : repairs) {
      EXPECT_GE(r.line, 0) << doc;
      EXPECT_LT(r.line, lines) << doc;
      EXPECT_GE(r.column, 0) << doc;
      // A loose bound: the column is held against the whole document's length, not its own line's.
      EXPECT_LT(static_cast<size_t>(r.column), doc.size()) << doc;
      EXPECT_FALSE(r.message.empty());
    }
  }
}

}  // namespace
