// chunks.cpp: one text coloured on several threads. Entry points:
// SameParseState, ParseLinesOnThreads and StreamLinesOnThreads.
//
// The lines are cut into chunks. Worker threads parse chunks ahead of the
// calling thread, each from a guessed start state (the top-level state at
// first), in helper contexts that keep their block trees. The calling
// thread settles the chunks in text order: it compares a chunk's start
// state with the true state there (the state at the end of the chunk
// before it, as settled). Where they are the same, the chunk's spans are
// the ones a single parse makes. Where not, the chunk is parsed again from
// the true state, a window at a time, until the two parses are in the same
// state at a line start; from that line on the guessed parse's spans hold
// (a parse from a line start depends on nothing but that state). A chunk
// whose states never meet is thus parsed in order on the calling thread.
//
// Where a guess failed and the true state was the same at both ends of the
// chunk, that state becomes the guess, and the chunks after it that were
// parsed from the old one are parsed again: a text whose state at a line
// start stays away from the top level for good (C read as C++ from some
// line on, a comment never closed) is then guessed right for the rest. A
// state the text only passes through (a Python docstring open at a chunk's
// start, whose quotes the guess then reads the other way round until the
// chunk's end) does not replace the guess. A chunk no worker has started
// yet is parsed by the calling thread itself, from the true state. So the
// calling thread never parses more than one thread would, and threads that
// guess wrong only lose their own time.
//
// Settled chunks go to a sink in text order, on the calling thread, while
// the workers go on with the chunks after them; only the chunks in flight
// hold spans.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "blocks.h"
#include "context.h"
#include "dispatch.h"
#include "engine.h"
#include "regexp.h"

namespace tintrel {

namespace {

// ---- the state at a line start ----------------------------------------------

// The innermost block record open at the start of line: the chain up from
// it is the state a parse resumes in there.
const BlockNode* OpenAt(ParseContext* context, int line) {
  return FindBlock(context, line).block;
}

// One open block as the compare reads it: from a record of a tree, or from
// a chain carried between contexts.
struct BlockView {
  const Rule* rule;
  const Scheme* scheme;
  int color;
  const RegExpMatch* startMatch;
  const char* startText;
};

BlockView ViewOf(const BlockNode* node) {
  return BlockView{node->rule, node->scheme, node->color, &node->startMatch, node->startText};
}

// The bytes of a start line that an end pattern's \yN can read: as far as
// the start match reaches (MakeRecord keeps that much).
int KeptOf(const RegExpMatch& match) {
  int keep = 0;
  for (int i = 0; i < 16; ++i) keep = std::max(keep, match.ends[i]);
  return keep;
}

// What a level inside the block and the block's end depend on: the end
// pattern, the rule's colours (for the end match), the scheme and colour
// inside, the start match's count (where the end's group colours begin),
// and, only for an end pattern with \yN, the start match and the text it
// covers. Blocks of different rules that agree on all that are alike.
bool SameBlock(const BlockView& a, const BlockView& b) {
  if (a.rule->end != b.rule->end || std::memcmp(a.rule->colors, b.rule->colors, sizeof a.rule->colors) != 0 ||
      a.scheme != b.scheme || a.color != b.color || a.startMatch->count != b.startMatch->count) {
    return false;
  }
  const RegExpFacts* facts = a.rule->end ? GetRegExpFacts(a.rule->end) : nullptr;
  if (!facts || !facts->refersToBackReference) return true;  // no end, or one that reads no start text
  const RegExpMatch& x = *a.startMatch;
  const RegExpMatch& y = *b.startMatch;
  if (std::memcmp(x.starts, y.starts, sizeof x.starts) != 0 || std::memcmp(x.ends, y.ends, sizeof x.ends) != 0) {
    return false;
  }
  if (!a.startText || !b.startText) return a.startText == b.startText;
  return std::memcmp(a.startText, b.startText, static_cast<size_t>(KeptOf(x))) == 0;
}

// ---- a state carried from one context to another ------------------------------

// The blocks open at a line start, outermost first, as records of their own:
// what a parse resumes in there.
struct OpenBlock {
  Rule* rule;
  Scheme* scheme;
  int color;
  int firstLine;
  RegExpMatch startMatch;
  std::vector<char> startText;  // as far as the start match reaches
};
using OpenChain = std::vector<OpenBlock>;

// Whether two chains are the same state, as SameParseState compares trees.
bool SameChain(const OpenChain& a, const OpenChain& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const OpenBlock& x = a[i];
    const OpenBlock& y = b[i];
    if (!SameBlock(BlockView{x.rule, x.scheme, x.color, &x.startMatch, x.startText.data()},
                   BlockView{y.rule, y.scheme, y.color, &y.startMatch, y.startText.data()})) {
      return false;
    }
  }
  return true;
}

// The chain open at line in context's tree. Throws bad_alloc.
OpenChain ChainAt(ParseContext* context, int line) {
  OpenChain chain;
  for (const BlockNode* node = OpenAt(context, line); node && node->parent; node = node->parent) {
    const int keep = KeptOf(node->startMatch);
    OpenBlock block{node->rule, node->scheme, node->color, node->firstLine, node->startMatch, {}};
    if (node->startText) block.startText.assign(node->startText, node->startText + keep);
    chain.push_back(std::move(block));
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A record of block, starting at firstLine and open to the end of the
// text, inside parent (not linked yet); null without memory.
BlockNode* NewRecord(const OpenBlock& block, int firstLine, BlockNode* parent) {
  auto* node = static_cast<BlockNode*>(std::calloc(1, sizeof(BlockNode)));
  char* text = node ? static_cast<char*>(std::malloc(block.startText.size() + 1)) : nullptr;
  if (!text) {
    std::free(node);
    return nullptr;
  }
  if (!block.startText.empty()) std::memcpy(text, block.startText.data(), block.startText.size());
  text[block.startText.size()] = '\0';
  node->firstLine = firstLine;
  node->lastLine = kLastLine;
  node->color = block.color;
  node->scheme = block.scheme;
  node->startMatch = block.startMatch;
  node->rule = block.rule;
  node->startText = text;
  node->parent = parent;
  return node;
}

// Links chain's records below parent, behind after (first when null), each
// inside the one before, all starting at firstLine (their own first lines
// when firstLine is negative). False without memory; what was linked stays.
bool LinkChain(const OpenChain& chain, int firstLine, BlockNode* parent, BlockNode* after) {
  for (const OpenBlock& block : chain) {
    BlockNode* node = NewRecord(block, firstLine < 0 ? block.firstLine : firstLine, parent);
    if (!node) return false;
    if (after) {
      after->nextSibling = node;
    } else {
      parent->firstChild = node;
    }
    parent->lastChild = node;
    parent = node;
    after = nullptr;
  }
  return true;
}

// Makes context's block tree the chain alone, every block open to the end
// of the text, so that a ParseRange from a line after their starts resumes
// in them. False without memory (the tree is then the root alone).
bool Plant(ParseContext* context, const OpenChain& chain) {
  ClearBlockTree(context);
  if (LinkChain(chain, -1, &context->root, nullptr)) return true;
  ClearBlockTree(context);
  return false;
}

// ---- lines served to the threads ---------------------------------------------

struct LineRef {
  const char* text;
  int length;
};

// The lines of one chunk, fetched on the caller's thread (they stay valid
// until the call returns), served to the helper contexts on any thread.
struct ServedText {
  const LineRef* lines;
  int first;
  int count;
};
TINTREL_FIXED_TLS thread_local ServedText tServed{nullptr, 0, 0};

const char* TINTREL_CALL ServedLine(int line, int* length) {
  const ServedText& served = tServed;
  if (line < served.first || line - served.first >= served.count) return nullptr;
  const LineRef& ref = served.lines[line - served.first];
  *length = ref.length;
  return ref.text;
}

// Threads one parse uses at most, whatever it is asked for.
constexpr int kMaxParseThreads = 64;
// Lines of the first window a chunk is parsed again in from the true state.
constexpr int kFirstWindow = 16;

// A helper context configured as context is, with a list of lines records.
ParseContext* NewHelper(const ParseContext* context, int lines) {
  ParseContext* helper = CreateParseContext();
  if (!helper) return nullptr;
  SetLineSource(helper, ServedLine, nullptr);
  SetContextFileType(helper, context->fileType, context->switchFileType, context->scheme);
  SetPlainWalk(helper, context->plainWalk != 0);
  if (!CreateRegionList(helper, lines)) {
    FreeParseContext(helper);
    return nullptr;
  }
  return helper;
}

// ---- the chunks in flight ------------------------------------------------------

// The place of one chunk in flight; chunk k takes slot k mod slots. A
// queued chunk waits for a worker (or the caller's thread), a running one
// is parsed by a worker, a done one waits to be settled, the caller's is
// being settled and handed over.
struct Slot {
  enum State { kEmpty, kQueued, kRunning, kDone, kCaller };
  State state = kEmpty;
  int first = 0;                // its first line
  int count = 0;                // its lines
  std::vector<LineRef> lines;   // its lines' texts
  ParseContext* context = nullptr;  // its helper: block tree and spans
  int generation = 0;           // the guess it was parsed from
  bool guessed = false;         // parsed from the guess, its tree whole (no record lost)
  bool redo = false;            // the guess was replaced while it ran: parse again
  ServedText Served() const { return ServedText{lines.data(), first, count}; }
};

// What a pipeline parses and how.
struct Plan {
  int firstLine;
  int count;
  int chunkLines;
  int slots;               // chunks in flight
  int workers;             // threads parsing ahead
  bool finish;             // spans finished before they are handed over
  bool colour;             // spans made at all (else only the state is carried)
  const OpenChain* start;  // the true state at firstLine
};

// Parses lines [first, first + count) in context, colouring them or not.
void ParseLinesOf(ParseContext* context, int first, int count, bool colour) {
  ParseRange(context, first, first, colour ? count : 0, count);
}

// Parses slot's chunk in its context from chain. False without memory.
bool ParseFrom(Slot* slot, const OpenChain& chain, const Plan& plan) {
  ParseContext* context = slot->context;
  // A fresh list carves its spans in order from new blocks; a list used
  // again hands them out in the order finishing freed them, all over
  // memory, which costs more than the allocation.
  if ((plan.colour && !CreateRegionList(context, slot->count)) || !Plant(context, chain)) return false;
  tServed = slot->Served();
  ParseLinesOf(context, slot->first, slot->count, plan.colour);
  tServed = ServedText{nullptr, 0, 0};
  if (plan.finish) FinishRegions(context);
  return !context->recordLost;
}

class Pipeline {
 public:
  Pipeline(ParseContext* context, const Plan& plan)
      : context_(context), plan_(plan), next_(plan.firstLine), end_(plan.firstLine + plan.count),
        chunkLines_(plan.chunkLines), finish_(plan.finish) {}
  ~Pipeline() {
    Stop();
    for (Slot& slot : slots_) {
      if (slot.context) FreeParseContext(slot.context);
    }
    if (truth_) FreeParseContext(truth_);
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Helpers for slots chunks in flight and the true parse; false without
  // memory. Throws bad_alloc.
  bool Start() {
    truth_ = NewHelper(context_, plan_.colour ? chunkLines_ : 1);
    if (!truth_ || !Plant(truth_, *plan_.start)) return false;
    guess_ = std::make_shared<const OpenChain>(*plan_.start);
    slots_.resize(static_cast<size_t>(plan_.slots));
    for (Slot& slot : slots_) {
      slot.context = NewHelper(context_, plan_.colour ? chunkLines_ : 1);
      if (!slot.context) return false;
      slot.lines.reserve(static_cast<size_t>(chunkLines_));
    }
    // Each chunk is queued as soon as its lines are fetched, and a worker
    // started behind each of the first ones (no more workers than chunks),
    // so that the first chunk is parsed while the lines of the later ones
    // are being fetched.
    bool spawn = true;
    for (size_t i = 0; i < slots_.size() && Fill(&slots_[i]); ++i) {
      if (!spawn || static_cast<int>(workers_.size()) >= plan_.workers) continue;
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        spawn = false;  // fewer threads than asked for; the caller's thread takes what they leave
      }
    }
    return true;
  }

  // Settles every chunk in order and hands each to sink(list, first, count);
  // the line after the last one handed over, or -1 when memory ran out.
  template <typename Sink>
  int Run(Sink&& sink) {
    int done = slots_.empty() ? end_ : slots_[0].first;
    for (size_t k = 0;; ++k) {
      Slot& slot = slots_[k % slots_.size()];
      std::unique_lock<std::mutex> lock(mutex_);
      doneCv_.wait(lock, [&] { return slot.state != Slot::kRunning; });
      if (slot.state == Slot::kEmpty) break;
      const bool mine = slot.state == Slot::kQueued;
      slot.state = Slot::kCaller;
      lock.unlock();
      RegionList* list = mine ? ParseHere(slot) : Settle(slot);
      if (!list) return -1;
      sink(list, slot.first, slot.count);
      done = slot.first + slot.count;
      lock.lock();
      slot.state = Slot::kEmpty;
      lock.unlock();
      Fill(&slot);
    }
    for (Slot& slot : slots_) context_->stepsTaken += GetParseSteps(slot.context);
    context_->stepsTaken += GetParseSteps(truth_);
    return done;
  }

  // The lines ran out before the count: the last chunk ended early.
  bool RanOut() const { return ranOut_; }
  // After Run: the true state where the last chunk ended. Throws bad_alloc.
  OpenChain Reached(int line) { return ChainAt(truth_, line); }

 private:
  // Gives slot the next chunk, its lines fetched here (the caller's thread,
  // outside the lock: the workers leave an empty slot alone), and queues it
  // for the workers; false when no lines are left.
  bool Fill(Slot* slot) {
    slot->lines.clear();
    const int first = next_;
    while (next_ < end_ && next_ - first < chunkLines_ && !ranOut_) {
      int length = 0;
      const char* text = context_->lineSource(next_, &length);
      if (!text) {
        ranOut_ = true;
        break;
      }
      slot->lines.push_back(LineRef{text, std::max(length, 0)});
      ++next_;
    }
    slot->first = first;
    slot->count = next_ - first;
    slot->redo = false;
    if (slot->count == 0) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot->state = Slot::kQueued;
    }
    workCv_.notify_one();
    return true;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Slot* pick = nullptr;
      workCv_.wait(lock, [&] {
        pick = nullptr;
        for (Slot& slot : slots_) {
          if (slot.state == Slot::kQueued && (!pick || slot.first < pick->first)) pick = &slot;
        }
        return quit_ || pick;
      });
      if (quit_) return;
      pick->state = Slot::kRunning;
      pick->redo = false;
      std::shared_ptr<const OpenChain> guess = guess_;
      const int generation = generation_;
      lock.unlock();
      const bool guessed = ParseFrom(pick, *guess, plan_);
      lock.lock();
      if (pick->redo) {
        pick->state = Slot::kQueued;
      } else {
        pick->state = Slot::kDone;
        pick->generation = generation;
        pick->guessed = guessed;
      }
      doneCv_.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    workCv_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  // The true state at line, from the context holding it, planted in the
  // true parse's tree (so that it stays one chain long). False without memory.
  bool Carry(ParseContext* from, int line) {
    try {
      return Plant(truth_, ChainAt(from, line));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // A chunk nobody has started: parsed from the true state, its spans the
  // true parse's. Null without memory.
  RegionList* ParseHere(Slot& slot) {
    if (plan_.colour && !CreateRegionList(truth_, chunkLines_)) return nullptr;
    tServed = slot.Served();
    ParseLinesOf(truth_, slot.first, slot.count, plan_.colour);
    tServed = ServedText{nullptr, 0, 0};
    if (finish_) FinishRegions(truth_);
    if (truth_->recordLost || !Carry(truth_, slot.first + slot.count)) return nullptr;
    return truth_->regions;
  }

  // A chunk parsed from a guess: its spans from where the guess meets the
  // true state, the true parse's before. Null without memory.
  RegionList* Settle(Slot& slot) {
    ParseContext* chunk = slot.context;
    RegionList* list = chunk->regions;
    const int end = slot.first + slot.count;
    int line = slot.first;
    bool met = slot.guessed && SameParseState(truth_, chunk, line);
    if (met) return Carry(chunk, end) ? list : nullptr;
    OpenChain before;
    try {
      before = ChainAt(truth_, line);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // Again from the true state, in windows that double from a few lines,
    // since the states mostly meet soon. Once the two parses are in the
    // same state at a line start they stay so, so each window is compared
    // at its end only.
    int window = kFirstWindow;
    tServed = slot.Served();
    while (!met && line < end) {
      const int lines = std::min(window, end - line);
      ParseLinesOf(truth_, line, lines, plan_.colour);
      if (truth_->recordLost) break;
      if (finish_) FinishRegions(truth_);
      for (int k = line; k < line + lines; ++k) ClearLineRegions(list, k);
      TakeRegions(list, truth_->regions, line, line + lines);
      line += lines;
      met = slot.guessed && SameParseState(truth_, chunk, line);
      window *= 2;
    }
    tServed = ServedText{nullptr, 0, 0};
    if (truth_->recordLost) return nullptr;
    OpenChain after;
    try {
      after = ChainAt(met ? chunk : truth_, end);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // A state that held at both ends of a chunk the guess missed (C read as
    // C++ from some line on, a comment left open) is the better guess for
    // the chunks after it; a state the text only passed through at the
    // chunk's start (a string open there) is not.
    if (SameChain(before, after) && !Reguess(slot, after)) return nullptr;
    return Plant(truth_, after) ? list : nullptr;
  }

  // The guess failed for slot's chunk: chain becomes the guess for the
  // chunks after it, and those parsed from an older guess are parsed again.
  // False without memory.
  bool Reguess(const Slot& slot, const OpenChain& chain) {
    std::shared_ptr<const OpenChain> guess;
    try {
      guess = std::make_shared<const OpenChain>(chain);
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    guess_ = std::move(guess);
    ++generation_;
    for (Slot& other : slots_) {
      if (other.first <= slot.first) continue;
      if (other.state == Slot::kDone && other.generation < generation_) {
        other.state = Slot::kQueued;
      } else if (other.state == Slot::kRunning) {
        other.redo = true;
        StopParse(other.context);
      }
    }
    workCv_.notify_all();
    return true;
  }

  ParseContext* context_;
  Plan plan_;
  int next_;                  // the first line no slot has taken yet
  int end_;
  int chunkLines_;
  bool finish_;
  bool ranOut_ = false;
  ParseContext* truth_ = nullptr;  // the true parse; its tree the true state at the chunk being settled
  std::vector<Slot> slots_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable workCv_;  // a slot was queued, or quit
  std::condition_variable doneCv_;  // a worker finished a slot
  std::shared_ptr<const OpenChain> guess_;  // the start state workers parse from
  int generation_ = 0;        // counts the guesses
  bool quit_ = false;
};

// Whether a parse on threads may run for context: configured, and with no
// scheme switch to ask about (the client's callback runs on its thread).
bool Threadable(const ParseContext* context, int firstLine) {
  return context && context->lineSource && context->fileType && context->scheme && firstLine >= 0 &&
         !(firstLine == 0 && context->schemeSwitch);
}

// Joins chain, the true state at line at, onto context's tree as a parse
// from from (before at) left it: the records after the blocks open at from
// are dropped, those end at from, and chain's blocks follow them as records
// from at on. A ParseRange from at resumes in chain then; one from from (or
// before) finds the blocks open there, and its end drops chain's records as
// any later records. Lines between from and at have no true records. False
// without memory (the tree is then as a parse from from leaves it).
bool Graft(ParseContext* context, int from, int at, const OpenChain& chain) {
  TruncateBlockTree(context, from);
  BlockNode* root = &context->root;
  for (BlockNode* node = FindBlock(context, from).block; node && node != root; node = node->parent) {
    node->lastLine = std::min(node->lastLine, from);
    DropChildrenAfter(node->parent, node);
  }
  BlockNode* last = root->firstChild;
  while (last && last->nextSibling) last = last->nextSibling;
  context->currentBlock = root;
  context->insertionPoint = nullptr;
  if (LinkChain(chain, at, root, last)) return true;
  DropChildrenAfter(root, last);
  return false;
}

// The pipeline of plan; sink gets the settled chunks. -2 when it could not
// start (no memory for its helpers: nothing was handed over), -1 when
// memory ran out later, else the line after the last one handed over; then
// *ranOut tells whether the lines ran out before the count, and *reached
// (when not null) is the true state there.
template <typename Sink>
int RunPipeline(ParseContext* context, const Plan& plan, bool* ranOut, OpenChain* reached, Sink&& sink) {
  try {
    Pipeline pipeline(context, plan);
    if (!pipeline.Start()) return -2;
    const int line = pipeline.Run(sink);
    *ranOut = pipeline.RanOut();
    if (line >= 0 && reached) *reached = pipeline.Reached(line);
    return line;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

}  // namespace

bool SameParseState(ParseContext* a, ParseContext* b, int line) {
  const BlockNode* x = OpenAt(a, line);
  const BlockNode* y = OpenAt(b, line);
  if (!x || !y) return x == y;
  // Innermost first, out to the roots; the roots' schemes are the text's.
  for (; x->parent && y->parent; x = x->parent, y = y->parent) {
    if (!SameBlock(ViewOf(x), ViewOf(y))) return false;
  }
  return !x->parent && !y->parent && x->scheme == y->scheme;
}

int ParseLinesOnThreads(ParseContext* context, int firstLine, int count, int threads, int chunkLines) {
  // A text of a few chunks' lines is not worth the threads.
  if (!Threadable(context, firstLine) || !context->regions || threads < 2 || chunkLines < 1 ||
      count < 2 * chunkLines) {
    return ParseLines(context, firstLine, count);
  }
  // The whole text is held here anyway: one chunk a thread, all in flight.
  const int chunks = std::min({threads, kMaxParseThreads, count / chunkLines});
  const int lines = static_cast<int>((static_cast<int64_t>(count) + chunks - 1) / chunks);
  RegionList* list = context->regions;
  list->firstLine = firstLine;
  ClearAllLineRegions(list);
  bool ranOut = false;
  const OpenChain top;
  const Plan plan{firstLine, count, lines, chunks, chunks - 1, false, true, &top};
  const int line = RunPipeline(context, plan, &ranOut, nullptr,
                               [&](RegionList* spans, int first, int n) { TakeRegions(list, spans, first, first + n); });
  // Without memory for the helpers or the block records, the one thread
  // does it all (ParseLines clears every line it parses).
  if (line < 0) return ParseLines(context, firstLine, count);
  if (ranOut) return line;  // where the lines ran out
  return static_cast<int>(std::min<int64_t>(int64_t{firstLine} + count, int64_t{kLastLine} + 1));
}

int StreamLinesOnThreads(ParseContext* context, int firstLine, int count, int threads, bool finish,
                         SpanSinkProc sink, void* data, int chunkLines) {
  if (!context || !sink || count < 0 || chunkLines < 1) return 0;
  count = static_cast<int>(std::min<int64_t>(count, int64_t{kLastLine} + 1 - firstLine));
  if (!Threadable(context, firstLine)) {
    // The scheme switch's callback runs on this thread: one parse of all.
    if (!context || !context->lineSource || !context->fileType || !context->scheme) return 0;
    if (!CreateRegionList(context, count)) return -1;
    const int line = ParseLines(context, firstLine, count);
    if (finish) FinishRegions(context);
    sink(data, context->regions, firstLine, line - firstLine);
    return line;
  }
  threads = std::clamp(threads, 1, kMaxParseThreads);
  bool ranOut = false;
  const OpenChain top;
  const Plan plan{firstLine, count, chunkLines, 2 * threads, threads, finish, true, &top};
  const int line = RunPipeline(context, plan, &ranOut, nullptr,
                               [&](RegionList* spans, int first, int n) { sink(data, spans, first, n); });
  return line < 0 ? -1 : line;
}

int ParseRangeOnThreads(ParseContext* context, int from, int windowFirst, int windowCount, int parseCount,
                        int threads, int chunkLines) {
  // The lines before the window are parsed on threads only when there are
  // chunks of them; the window itself as ParseRange parses it.
  const int64_t ahead = int64_t{windowFirst} - from;
  if (!Threadable(context, from) || !context->regions || threads < 2 || chunkLines < 1 || from > kLastLine ||
      ahead < 2 * int64_t{chunkLines} || parseCount < ahead) {
    return ParseRange(context, from, windowFirst, windowCount, parseCount);
  }
  threads = std::min(threads, kMaxParseThreads);
  OpenChain reached;
  int line = -1;
  bool ranOut = false;
  try {
    const OpenChain start = ChainAt(context, from);
    const Plan plan{from, static_cast<int>(ahead), chunkLines, 2 * threads, threads, false, false, &start};
    line = RunPipeline(context, plan, &ranOut, &reached, [](RegionList*, int, int) {});
  } catch (const std::bad_alloc&) {
    line = -1;
  }
  // Without memory, or where the lines ran out before the window, one
  // parse does it all.
  if (line != windowFirst || ranOut || !Graft(context, from, windowFirst, reached)) {
    return ParseRange(context, from, windowFirst, windowCount, parseCount);
  }
  return ParseRange(context, windowFirst, windowFirst, windowCount, parseCount - static_cast<int>(ahead));
}

}  // namespace tintrel
