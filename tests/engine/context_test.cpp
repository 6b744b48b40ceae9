// context_test.cpp: parse contexts: creation and freeing, the region list
// they own, the block tree's search and truncation, the progress event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/event.h"
#include "tests/engine/harness.h"

using namespace tintrel;

namespace {

using enginetest::Bench;

// Builds a zero-filled node, so its child and sibling links start null. Only the parent pointer is
// set: the caller must hook the node into the parent's firstChild or a sibling's nextSibling, or
// the tree's search and freeing won't reach it.
BlockNode* NewNode(BlockNode* parent, int first, int last) {
  auto* node = static_cast<BlockNode*>(std::calloc(1, sizeof(BlockNode)));
  node->firstLine = first;
  node->lastLine = last;
  node->parent = parent;
  return node;
}

TEST(ParseContext, NewContextIsEmpty) {
  ParseContext* context = CreateParseContext();
  ASSERT_NE(context, nullptr);
  EXPECT_NE(GetContextEvent(context), nullptr);
  EXPECT_EQ(context->regions, nullptr);
  EXPECT_EQ(context->regionLines, 0);
  EXPECT_EQ(context->root.firstLine, 0);
  EXPECT_EQ(context->root.lastLine, kLastLine);
  EXPECT_EQ(context->root.firstChild, nullptr);
  // With no children the root answers for every line, and there is no earlier sibling to insert
  // after, so insertion stays null.
  for (int line : {0, 1, 5000, kLastLine}) {
    BlockPosition found = FindBlock(context, line);
    EXPECT_EQ(found.block, &context->root) << line;
    EXPECT_EQ(found.insertion, nullptr) << line;
  }
  // Not signalled at creation.
  EXPECT_FALSE(platform::WaitEvent(platform::EventFromHandle(GetContextEvent(context)), 0));
  // Without a line source, file type, scheme or list nothing is parsed.
  EXPECT_EQ(ParseLines(context, 0, 10), 0);
  EXPECT_EQ(ParseRange(context, 0, 0, 10, 10), 0);
  // The answer is 0 without a region list; the next test gets 1 from the same call once a list
  // exists.
  EXPECT_EQ(FinishRegions(context), 0);
  EXPECT_EQ(FreeParseContext(context), 1);
}

TEST(ParseContext, CreateRegionListReplacesTheList) {
  ParseContext* context = CreateParseContext();
  RegionList* first = CreateRegionList(context, 4);
  ASSERT_NE(first, nullptr);
  // Gives the first list a span, so that replacing the list has more to free than the list itself.
  AddRegion(first, 2, 0, 3, 7);
  EXPECT_EQ(context->regionLines, 4);
  RegionList* second = CreateRegionList(context, 9);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(context->regions, second);
  EXPECT_EQ(context->regionLines, 9);
  EXPECT_EQ(second[0].count, 9);
  EXPECT_EQ(second[0].firstLine, 0);
  EXPECT_EQ(FinishRegions(context), 1);
  FreeParseContext(context);  // the sanitizers see the first list and its span freed
}

// Builds the tree by hand: A (5-9) and B (20-30) under the root, inner (22-24) under B. Line
// ranges include both ends.
TEST(BlockTree, FindBlockAndTruncation) {
  ParseContext* context = CreateParseContext();
  BlockNode* root = &context->root;
  BlockNode* a = NewNode(root, 5, 9);
  BlockNode* b = NewNode(root, 20, 30);
  BlockNode* inner = NewNode(b, 22, 24);
  root->firstChild = a;
  a->nextSibling = b;
  b->firstChild = inner;

  struct Case {
    int line;
    BlockNode* block;
    BlockNode* insertion;
  } cases[] = {
      {0, root, nullptr}, {5, a, nullptr}, {9, a, nullptr}, {12, root, a}, {21, b, nullptr},
      {23, inner, nullptr}, {25, b, inner}, {30, b, inner}, {31, root, b},
  };
  for (const Case& c : cases) {
    BlockPosition found = FindBlock(context, c.line);
    EXPECT_EQ(found.block, c.block) << c.line;
    EXPECT_EQ(found.insertion, c.insertion) << c.line;
  }

  // From line 12 the parse rebuilds everything after A, B with its child too.
  TruncateBlockTree(context, 12);
  EXPECT_EQ(context->currentBlock, root);
  EXPECT_EQ(context->insertionPoint, a);
  EXPECT_EQ(a->nextSibling, nullptr);
  EXPECT_EQ(root->firstChild, a);

  // From line 6, inside A with no child before it: A's children go.
  a->firstChild = NewNode(a, 7, 8);
  TruncateBlockTree(context, 6);
  EXPECT_EQ(context->currentBlock, a);
  EXPECT_EQ(context->insertionPoint, nullptr);
  EXPECT_EQ(a->firstChild, nullptr);

  EXPECT_EQ(ClearBlockTree(context), 1);
  EXPECT_EQ(root->firstChild, nullptr);
  EXPECT_EQ(root->lastLine, kLastLine);
  EXPECT_EQ(FindBlock(context, 7).block, root);
  FreeParseContext(context);
}

TEST(BlockTree, FreesLongAndDeepTreesWithoutRecursion) {
  ParseContext* context = CreateParseContext();
  // A chain 200,000 deep and a sibling list 200,000 long.
  BlockNode* parent = &context->root;
  // Each node is the only child of the one before, so a recursive free would need a stack frame
  // per level.
  for (int i = 0; i < 200000; i++) {
    BlockNode* node = NewNode(parent, i + 1, kLastLine);
    parent->firstChild = node;
    parent = node;
  }
  BlockNode* last = nullptr;
  for (int i = 0; i < 200000; i++) {
    // These siblings hang from the deepest node of the chain, so one clear meets both shapes.
    // Their ranges don't fit inside that parent, which does no harm as no line is searched for
    // here.
    BlockNode* node = NewNode(parent, i + 1, i + 1);
    if (last) last->nextSibling = node; else parent->firstChild = node;
    last = node;
  }
  EXPECT_EQ(ClearBlockTree(context), 1);
  EXPECT_EQ(context->root.firstChild, nullptr);
  FreeParseContext(context);
}

TEST(ProgressEvent, AutoResetAndWaitableFromAnotherThread) {
  platform::Event* event = platform::CreateAutoResetEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(platform::WaitEvent(event, 0));
  platform::SignalEvent(event);
  platform::SignalEvent(event);  // a second signal on a signalled event adds nothing
  EXPECT_TRUE(platform::WaitEvent(event, 0));
  // The successful wait before this one reset the event, using up both signals at once.
  EXPECT_FALSE(platform::WaitEvent(event, 0));
  EXPECT_EQ(platform::EventFromHandle(platform::EventHandle(event)), event);

  bool woke = false;
  // The signal may come before the thread starts waiting; the event stays signalled until a wait
  // takes it, so either order works. The time limit turns a lost signal into a failed check, not a
  // hang.
  std::thread waiter([&] { woke = platform::WaitEvent(event, 20000); });
  platform::SignalEvent(event);
  waiter.join();
  // Read only after the join, which is what makes the plain bool safe to share between the
  // threads.
  EXPECT_TRUE(woke);
  EXPECT_FALSE(platform::WaitEvent(event, 0));
  platform::DestroyEvent(event);
}

TEST(ProgressEvent, ParseRangeSignalsAWaitingThread) {
  Bench bench("<Scheme Name='main'/>", {"a", "b", "c"});
  ASSERT_TRUE(bench.Ready());
  platform::Event* event = platform::EventFromHandle(GetContextEvent(bench.context));
  bool woke = false;
  std::thread waiter([&] { woke = platform::WaitEvent(event, 20000); });
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 3, 3), 3);
  waiter.join();
  EXPECT_TRUE(woke);
  // ParseLines never signals.
  EXPECT_EQ(ParseLines(bench.context, 0, 3), 3);
  // The waiter has already taken the signal from ParseRange, so one left over here would make the
  // wait succeed and fail the test.
  EXPECT_FALSE(platform::WaitEvent(event, 0));
}

TEST(ParseContext, StopBeforeAParseHasNoEffect) {
  Bench bench("<Scheme Name='main'/>", {"a", "b", "c", "d"});
  ASSERT_TRUE(bench.Ready());
  StopParse(bench.context);
  EXPECT_EQ(ParseLines(bench.context, 0, 4), 4);
  StopParse(bench.context);
  EXPECT_EQ(ParseRange(bench.context, 0, 0, 4, 4), 4);
}

}  // namespace
