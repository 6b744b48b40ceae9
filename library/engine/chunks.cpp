// chunks.cpp: one text coloured on several threads. Entry points:
// SameParseState and ParseLinesOnThreads.
//
// The lines are cut into chunks, and each chunk is parsed on a thread of
// its own as if it began the text (from the top-level state), in a helper
// context that keeps its block tree. Then, in text order, each chunk's
// start state is compared with the true state there: the state at the end
// of the chunk before it, as settled. Where they are the same, the chunk's
// spans are the ones a single parse makes. Where not, the chunk is parsed
// again from the true state, a window at a time, until the two parses are
// in the same state at a line start; from that line on the first parse's
// spans hold (a parse from a line start depends on nothing but that state).
// A chunk whose states never meet is thus parsed sequentially.
#include <algorithm>
#include <cstring>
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

// The bytes of a block's start line that its end pattern's \yN can read: as
// far as the start match reaches (MakeRecord keeps that much).
int StartTextKept(const BlockNode* node) {
  int keep = 0;
  for (int i = 0; i < 16; ++i) keep = std::max(keep, node->startMatch.ends[i]);
  return keep;
}

// What a level inside the block and the block's end depend on: the end
// pattern, the rule's colours (for the end match), the scheme and colour
// inside, the start match's count (where the end's group colours begin),
// and, only for an end pattern with \yN, the start match and the text it
// covers. Blocks of different rules that agree on all that are alike.
bool SameBlock(const BlockNode* a, const BlockNode* b) {
  if (a->rule->end != b->rule->end || std::memcmp(a->rule->colors, b->rule->colors, sizeof a->rule->colors) != 0 ||
      a->scheme != b->scheme || a->color != b->color || a->startMatch.count != b->startMatch.count) {
    return false;
  }
  const RegExpFacts* facts = a->rule->end ? GetRegExpFacts(a->rule->end) : nullptr;
  if (!facts || !facts->refersToBackReference) return true;  // no end, or one that reads no start text
  const RegExpMatch& x = a->startMatch;
  const RegExpMatch& y = b->startMatch;
  if (std::memcmp(x.starts, y.starts, sizeof x.starts) != 0 || std::memcmp(x.ends, y.ends, sizeof x.ends) != 0) {
    return false;
  }
  const int keep = StartTextKept(a);
  if (!a->startText || !b->startText) return a->startText == b->startText;
  return std::memcmp(a->startText, b->startText, static_cast<size_t>(keep)) == 0;
}

// ---- lines served to the threads ---------------------------------------------

struct LineRef {
  const char* text;
  int length;
};

// The lines of the call, fetched once on the caller's thread (they stay valid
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

struct Chunk {
  int first;              // its first line
  int count;              // its lines
  ParseContext* context;  // its helper context: block tree and spans
};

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

void ParseChunk(const ServedText& served, const Chunk& chunk) {
  tServed = served;
  ParseRange(chunk.context, chunk.first, chunk.first, chunk.count, chunk.count);
  tServed = ServedText{nullptr, 0, 0};
}

}  // namespace

bool SameParseState(ParseContext* a, ParseContext* b, int line) {
  const BlockNode* x = OpenAt(a, line);
  const BlockNode* y = OpenAt(b, line);
  if (!x || !y) return x == y;
  // Innermost first, out to the roots; the roots' schemes are the text's.
  for (; x->parent && y->parent; x = x->parent, y = y->parent) {
    if (!SameBlock(x, y)) return false;
  }
  return !x->parent && !y->parent && x->scheme == y->scheme;
}

int ParseLinesOnThreads(ParseContext* context, int firstLine, int count, int threads, int chunkLines) {
  // A scheme switch asks the client's callback, on the client's thread; a
  // text of a few chunks' lines is not worth the threads.
  const bool switchable = firstLine == 0 && context && context->schemeSwitch;
  if (!context || threads < 2 || chunkLines < 1 || count < 2 * chunkLines || firstLine < 0 || switchable ||
      !context->lineSource || !context->fileType || !context->scheme || !context->regions) {
    return ParseLines(context, firstLine, count);
  }
  // The lines, as the parse would ask for them; it stops at the first missing
  // one. Without memory for the tables the one thread does it all.
  std::vector<LineRef> lines;
  std::vector<Chunk> parts;
  try {
    lines.reserve(static_cast<size_t>(std::min(count, 1 << 16)));
    for (int k = 0; k < count && firstLine + k <= kLastLine; ++k) {
      int length = 0;
      const char* text = context->lineSource(firstLine + k, &length);
      if (!text) break;
      lines.push_back(LineRef{text, std::max(length, 0)});
    }
    const int chunks = std::min({threads, kMaxParseThreads, static_cast<int>(lines.size()) / chunkLines});
    parts.resize(static_cast<size_t>(std::max(chunks, 0)));
  } catch (const std::bad_alloc&) {
    return ParseLines(context, firstLine, count);
  }
  const int available = static_cast<int>(lines.size());
  const int chunks = static_cast<int>(parts.size());
  if (chunks < 2) return ParseLines(context, firstLine, count);
  const ServedText served{lines.data(), firstLine, available};

  bool ready = true;
  for (int i = 0; i < chunks; ++i) {
    const int from = static_cast<int>(static_cast<int64_t>(available) * i / chunks);
    const int to = static_cast<int>(static_cast<int64_t>(available) * (i + 1) / chunks);
    parts[static_cast<size_t>(i)] = Chunk{firstLine + from, to - from, NewHelper(context, to - from)};
    ready = ready && parts[static_cast<size_t>(i)].context;
  }
  auto release = [&] {
    for (Chunk& chunk : parts) {
      if (chunk.context) FreeParseContext(chunk.context);
    }
  };
  if (!ready) {  // no memory for the helpers: the one thread does it
    release();
    return ParseLines(context, firstLine, count);
  }
  {
    std::vector<std::thread> workers;
    try {
      for (int i = 1; i < chunks; ++i) workers.emplace_back(ParseChunk, served, parts[static_cast<size_t>(i)]);
    } catch (...) {
      // Fewer threads than asked for: the chunks without one are parsed here.
    }
    ParseChunk(served, parts[0]);
    for (size_t i = workers.size() + 1; i < parts.size(); ++i) ParseChunk(served, parts[i]);
    for (std::thread& worker : workers) worker.join();
  }
  // A block record lost for want of memory leaves a tree that no longer
  // tells the states apart: the one thread does it all.
  bool lost = false;
  for (const Chunk& chunk : parts) lost = lost || chunk.context->recordLost;
  if (lost) {
    release();
    return ParseLines(context, firstLine, count);
  }

  // The spans go to the context's list as ParseLines would leave them.
  RegionList* list = context->regions;
  list->firstLine = firstLine;
  for (int k = 0; k < available; ++k) ClearLineRegions(list, firstLine + k);
  TakeRegions(list, parts[0].context->regions, parts[0].first, parts[0].first + parts[0].count);
  ParseContext* truth = parts[0].context;  // its tree holds the true state at the next chunk's start
  tServed = served;
  for (size_t i = 1; i < parts.size(); ++i) {
    const Chunk& chunk = parts[i];
    const int end = chunk.first + chunk.count;
    int line = chunk.first;
    bool met = SameParseState(truth, chunk.context, line);
    // Again from the true state, in windows of the truth's own list that
    // double from a few lines, since the states mostly meet soon. Once the
    // two parses are in the same state at a line start they stay so, so
    // each window is compared at its end only.
    int window = kFirstWindow;
    while (!met && line < end) {
      const int lines = std::min({window, truth->regions[0].count, end - line});
      ParseRange(truth, line, line, lines, lines);
      if (truth->recordLost) {  // as above; ParseLines clears every line it parses
        tServed = ServedText{nullptr, 0, 0};
        release();
        return ParseLines(context, firstLine, count);
      }
      TakeRegions(list, truth->regions, line, line + lines);
      line += lines;
      met = SameParseState(truth, chunk.context, line);
      window *= 2;
    }
    if (met) {
      TakeRegions(list, chunk.context->regions, line, end);
      truth = chunk.context;
    }
  }
  tServed = ServedText{nullptr, 0, 0};
  for (const Chunk& chunk : parts) context->stepsTaken += GetParseSteps(chunk.context);
  release();
  if (available < count) return firstLine + available;  // where the lines ran out
  return static_cast<int>(std::min<int64_t>(int64_t{firstLine} + count, int64_t{kLastLine} + 1));
}

}  // namespace tintrel
