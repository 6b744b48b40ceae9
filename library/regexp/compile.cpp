// compile.cpp: the pattern compiler. Turns a text "/body/flags" into a tree
// of RegExpNode records in two passes: the body is cut into tokens (one per
// escape, operator, marker or character), then each token range is built into
// a list, operators binding the one node before them.
// Entry points: NewRegExp, NewRegExpFromPattern, SetRegExpPattern, FreeRegExp.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "regexp_internal.h"

namespace tintrel {

namespace {

// ---- tokens ----------------------------------------------------------------
// A token is a character (0-255), an element code (0x4000-0x400f), an
// operator (its node kind; look-behinds carry their length in bits 16 up), a
// back-reference (its node kind, index in bits 16 up) or one of the markers.
// Inside a count text only the low 8 bits of a token count.
enum Marker : uint32_t {
  TokOpenGroup = 0x8001,
  TokCloseGroup = 0x8002,
  TokOpenSet = 0x8003,
  TokOpenNotSet = 0x8004,
  TokCloseSet = 0x8005,
  TokOpenCount = 0x8006,
  TokCloseCount = 0x8007,
  TokCloseLazyCount = 0x8008,
  TokRangeDash = 0x8009,
};

constexpr uint32_t TokenKind(uint32_t t) { return t & 0xFFFF; }
constexpr uint32_t TokenArg(uint32_t t) { return t >> 16; }
constexpr uint32_t WithArg(uint32_t kind, uint32_t arg) { return kind | (arg << 16); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Character i of text (length len); NUL past its end.
char CharAt(const char* text, int len, int i) { return i < len ? text[i] : '\0'; }

// The token of the escape whose backslash stands at index i of text (length
// len); *used receives the characters it takes.
uint32_t ReadEscape(const char* text, int len, int i, int* used) {
  auto at = [&](int k) { return CharAt(text, len, k); };
  const char e = at(i + 1);
  *used = 2;
  switch (e) {
    case 'd': return ReDigit;
    case 'D': return ReNotDigit;
    case 'w': return ReWordChar;
    case 'W': return ReNotWordChar;
    case 's': return ReSpace;
    case 'S': return ReNotSpace;
    case 'u': return ReUpper;
    case 'l': return ReLower;
    case 'b': return ReWordStart;
    case 'B': return ReWordEnd;
    case 'c': return ReNoWordBefore;
    case 'm': return ReMarkStart;
    case 'M': return ReMarkEnd;
    case 't': return 9;
    case 'n': return 10;
    case 'r': return 13;
    case 'x': {
      // Two hexadecimal digits, taken unchecked; a value outside 0-255
      // (from non-hex characters) keeps its low 8 bits.
      int value = 0;
      for (int k = 2; k <= 3; ++k) {
        char h = at(i + k);
        if (h >= 'a' && h <= 'z') h = static_cast<char>(h - 'a' + 'A');
        int d = static_cast<unsigned char>(h) - '0';
        if (d > 9) d -= 7;
        value = value * 16 + d;
      }
      *used = 4;
      return static_cast<uint32_t>(value) & 0xFF;
    }
    case 'y':
      if (!IsDigit(at(i + 2))) return 'y';
      *used = 3;
      return WithArg(ReForeignBackRef, static_cast<uint32_t>(at(i + 2) - '0'));
    default:
      if (IsDigit(e)) return WithArg(ReBackRef, static_cast<uint32_t>(e - '0'));
      return static_cast<unsigned char>(e);
  }
}

// Cuts body [begin, end) of text (length len) into out (room for one token
// per character) and notes, at the index of each group's open token in
// groupClose, the index of its close; returns the number of tokens, or -1
// on a syntax error. With why (a diagnosis), offsets[k] receives the text
// index of token k, and a syntax error its code and index. Reads never go
// past the text:
// an escape at the end of the body takes the closing slash, and characters
// beyond the text read as NUL.
int Tokenize(bool extended, const char* text, int len, int begin, int end, uint32_t* out, uint32_t* groupClose,
             int* offsets = nullptr, RegExpError* why = nullptr) {
  auto fail = [&](RegExpErrorCode code, int at) {
    if (why) *why = RegExpError{code, at};
    return -1;
  };
  int setAt = 0, countAt = 0;  // where the open set and the open count began
  auto at = [&](int k) { return CharAt(text, len, k); };
  int count = 0;
  bool inSet = false, inCount = false;
  int depth = 0;
  int opens[kRegExpMaxNesting];  // index of the open token of each group around
  int i = begin;
  while (i < end) {
    const char c = text[i];
    if (extended && c == ' ') {
      ++i;
      continue;
    }
    if (offsets) offsets[count] = i;
    if (c == '\\') {
      int used = 0;
      out[count++] = ReadEscape(text, len, i, &used);
      i += used;
      continue;
    }
    if (c == ']') {
      if (inCount || !inSet) return fail(inCount ? RegExpBadCount : RegExpStrayClose, i);
      inSet = false;
      out[count++] = TokCloseSet;
      ++i;
      continue;
    }
    if (inSet) {
      out[count++] = c == '-' ? static_cast<uint32_t>(TokRangeDash) : static_cast<unsigned char>(c);
      ++i;
      continue;
    }
    const char n1 = at(i + 1);
    uint32_t t;
    int used = 1;
    switch (c) {
      case '[':
        if (inCount) return fail(RegExpBadCount, i);
        inSet = true;
        setAt = i;
        if (n1 == '^') {
          t = TokOpenNotSet;
          used = 2;
        } else {
          t = TokOpenSet;
        }
        break;
      case '*':
      case '+':
        if (n1 == '?') {
          t = c == '*' ? ReLazyStar : ReLazyPlus;
          used = 2;
        } else {
          t = c == '*' ? ReStar : RePlus;
        }
        break;
      case '?':
        if (n1 == '?') {
          t = ReLazyOptional;
          used = 2;
        } else if ((n1 == '#' || n1 == '~') && IsDigit(at(i + 2))) {
          t = WithArg(n1 == '#' ? ReLookBehind : ReNotLookBehind, at(i + 2) - '0');
          used = 3;
        } else if (n1 == '=' || n1 == '!') {
          t = n1 == '=' ? ReLookAhead : ReNotLookAhead;
          used = 2;
        } else {
          t = ReOptional;
        }
        break;
      case '(':
        if (inCount) return fail(RegExpBadCount, i);
        if (depth >= kRegExpMaxNesting) return fail(RegExpTooDeep, i);
        opens[depth++] = count;
        t = TokOpenGroup;
        break;
      case ')':
        if (depth == 0 || inCount) return fail(inCount ? RegExpBadCount : RegExpStrayClose, i);
        groupClose[opens[--depth]] = static_cast<uint32_t>(count);
        t = TokCloseGroup;
        break;
      case '{':
        if (inCount) return fail(RegExpBadCount, i);
        inCount = true;
        countAt = i;
        t = TokOpenCount;
        break;
      case '}':
        if (!inCount) return fail(RegExpStrayClose, i);
        inCount = false;
        if (n1 == '?') {
          t = TokCloseLazyCount;
          used = 2;
        } else {
          t = TokCloseCount;
        }
        break;
      case '^': t = ReLineStart; break;
      case '$': t = ReLineEnd; break;
      case '.': t = ReAnyChar; break;
      case '|': t = ReAlternative; break;
      default: t = static_cast<unsigned char>(c); break;
    }
    out[count++] = t;
    i += used;
  }
  if (inSet) return fail(RegExpUnclosed, setAt);
  if (inCount) return fail(RegExpUnclosed, countAt);
  if (depth > 0) return fail(RegExpUnclosed, offsets ? offsets[opens[depth - 1]] : begin);
  return count;
}

// ---- building --------------------------------------------------------------

// The nodes and set bitmaps of one compiled program live in one block, sized
// by CountProgram before the build: the root is its first node, so the
// program is freed as one block through its root.
struct Arena {
  RegExpNode* nodes;       // node slots, the root first
  int nodeCount;           // slots handed out
  int nodeCapacity;        // slots in the block
  unsigned char* bitmaps;  // 32-byte bitmaps after the nodes
  int bitmapCount;         // bitmaps handed out
  int bitmapCapacity;      // bitmaps in the block
};

// The tokens of a compile and the arena its nodes come from.
struct Builder {
  RegExp* re;
  const uint32_t* tokens;
  const uint32_t* groupClose;  // for a group's open token: the index of its close
  Arena arena;
  int failedToken;             // an operator with nothing before it, or -1
};

// A zeroed node of the arena; null when the arena is used up (which the
// sizing of CountProgram rules out; the compile then fails rather than
// writing past the block).
RegExpNode* NewNode(Arena* arena, int32_t kind, RegExpNode* parent) {
  if (arena->nodeCount >= arena->nodeCapacity) return nullptr;
  RegExpNode* node = new (arena->nodes + arena->nodeCount++) RegExpNode{};
  node->kind = kind;
  node->parent = parent;
  return node;
}

// A zeroed bitmap of the arena; null when it is used up.
unsigned char* NewBitmap(Arena* arena) {
  if (arena->bitmapCount >= arena->bitmapCapacity) return nullptr;
  unsigned char* bitmap = arena->bitmaps + 32 * arena->bitmapCount++;
  std::memset(bitmap, 0, 32);
  return bitmap;
}

// Upper bounds of the nodes (root included) and set bitmaps that BuildList
// makes of tokens [0, count): every token outside a set or count makes at
// most one node, except a group's close, which makes none, and "()", whose
// ReEmpty takes the close's place; a set or count makes one node from its
// open to its close; an empty pattern makes the root and one ReEmpty.
void CountProgram(const uint32_t* tokens, int count, int* nodes, int* bitmaps) {
  int n = 1, sets = 0;
  if (count == 0) ++n;
  for (int i = 0; i < count; ++i) {
    const uint32_t t = tokens[i];
    if (t == TokCloseGroup) continue;
    ++n;
    if (t == TokOpenGroup) {
      if (i + 1 < count && tokens[i + 1] == TokCloseGroup) ++n;
    } else if (t == TokOpenSet || t == TokOpenNotSet) {
      ++sets;
      while (i + 1 < count && tokens[i + 1] != TokCloseSet) ++i;
      ++i;  // the close
    } else if (t == TokOpenCount) {
      while (i + 1 < count && tokens[i + 1] != TokCloseCount && tokens[i + 1] != TokCloseLazyCount) ++i;
      ++i;
    }
  }
  *nodes = n;
  *bitmaps = sets;
}

// A count text ("2", "0x10", "1e1") made of the low 8 bits of the tokens
// [from, to); read with ReadNumber, truncated toward zero and kept as a
// signed 8-bit value. A rejected, overlong or non-finite text counts 0.
int16_t ReadCount(const uint32_t* tokens, int from, int to) {
  char text[64];
  if (to - from >= static_cast<int>(sizeof text)) return 0;
  int n = 0;
  for (int i = from; i < to; ++i) text[n++] = static_cast<char>(tokens[i] & 0xFF);
  text[n] = '\0';
  double value;
  if (!ReadNumber(text, &value) || !std::isfinite(value)) return 0;
  double low8 = std::fmod(std::trunc(value), 256.0);  // keeps the sign, like an 8-bit register
  return static_cast<int8_t>(static_cast<int>(low8) & 0xFF);
}

// The count "{...}" whose open-count token stands at open: makes op the
// repeat it writes ({n}, {n,}, {n,m}, each lazy after "}?"). Returns the
// index of the closing token, or -1 when the count is not closed before to.
int ReadCountOperator(const uint32_t* tokens, int open, int to, RegExpNode* op) {
  int close = open + 1;
  while (close < to && tokens[close] != TokCloseCount && tokens[close] != TokCloseLazyCount) ++close;
  if (close >= to) return -1;
  int comma = -1;
  for (int j = open + 1; j < close; ++j)
    if (tokens[j] == ',') comma = j;
  const bool lazy = tokens[close] == TokCloseLazyCount;
  op->low = ReadCount(tokens, open + 1, comma < 0 ? close : comma);
  if (comma < 0) {
    op->kind = lazy ? ReLazyRepeatRange : ReRepeatRange;
    op->high = op->low;
  } else if (comma == close - 1) {
    op->kind = lazy ? ReLazyRepeatFrom : ReRepeatFrom;
    op->high = -1;
  } else {
    op->kind = lazy ? ReLazyRepeatRange : ReRepeatRange;
    op->high = ReadCount(tokens, comma + 1, close);
  }
  return close;
}

// Fills a set bitmap from the tokens strictly between the brackets. A member
// followed by a dash opens a range up to (not including) the token after the
// dash, which is then read as an ordinary member; only ranges between two
// characters add anything, so "[a-]" is empty and "[z-a]" is "a".
void FillSet(ByteSet* set, const uint32_t* tokens, int from, int to) {
  for (int j = from; j < to; ++j) {
    const uint32_t t = tokens[j];
    if (t == TokRangeDash) continue;  // a dash that follows no member
    if (j + 1 < to && tokens[j + 1] == TokRangeDash) {
      const uint32_t high = j + 2 < to ? tokens[j + 2] : static_cast<uint32_t>(TokCloseSet);
      if (t < 256 && high < 256)
        for (uint32_t code = t; code < high; ++code) set->Add(code);
      ++j;  // the loop moves on to the high end
      continue;
    }
    if (t < 256) {
      set->Add(t);
      continue;
    }
    switch (t) {
      case ReDigit: set->AddAll(RegExpDigitChars); break;
      case ReNotDigit: set->AddAllBut(RegExpDigitChars); break;
      case ReWordChar: set->AddAll(RegExpWordChars); break;
      case ReNotWordChar: set->AddAllBut(RegExpWordChars); break;
      case ReSpace: set->Add(' '); break;
      case ReNotSpace:  // also takes out a space listed before it
        set->Fill();
        set->Remove(' ');
        break;
      default: break;  // other elements and back-references mean nothing in a set
    }
  }
}

bool IsRepeatKind(int32_t kind) {
  return kind != ReOptional && kind != ReAlternative && kind >= ReStar && kind <= ReLazyRepeatRange;
}

// Builds tokens [from, to) into a list owned through *slot, the nodes getting
// parent as their parent. Operators bind on the fly: each takes the node
// before it out of the list as its operand, which gives the same tree as
// building the whole list first and binding from its head. *depth receives
// the nesting of the deepest node (a leaf counts 1); *repeats grows by the
// number of repeat operators (the nodes that run continuation tests).
bool BuildList(Builder* b, RegExpNode** slot, RegExpNode* parent, int from, int to, int* depth,
               int* repeats) {
  const uint32_t* tokens = b->tokens;
  RegExp* re = b->re;
  Arena* arena = &b->arena;
  RegExpNode* last = nullptr;        // last node of the list so far
  RegExpNode* beforeLast = nullptr;  // the node before it, or null
  int lastDepth = 0;                 // nesting of last
  *depth = 1;

  auto append = [&](RegExpNode* node, int nodeDepth) {
    if (last) last->next = node;
    else *slot = node;
    beforeLast = last;
    last = node;
    lastDepth = nodeDepth;
    if (nodeDepth > *depth) *depth = nodeDepth;
  };
  // Makes op an operator over the last node; false when there is none.
  auto bind = [&](RegExpNode* op) {
    RegExpNode* operand = last;
    op->param.child = operand;
    operand->parent = op;
    operand->next = nullptr;
    if (beforeLast) beforeLast->next = op;
    else *slot = op;
    last = op;
    ++lastDepth;
    if (lastDepth > *depth) *depth = lastDepth;
    if (IsRepeatKind(op->kind)) ++*repeats;
  };

  for (int i = from; i < to; ++i) {
    const uint32_t t = tokens[i];
    const uint32_t kind = TokenKind(t);
    if (IsRegExpOperator(static_cast<int32_t>(kind)) || t == TokOpenCount) {
      if (!last || lastDepth >= kRegExpMaxNesting) {
        if (!last) b->failedToken = i;
        return false;
      }
      RegExpNode* op = NewNode(arena, static_cast<int32_t>(kind), parent);
      if (!op) return false;
      if (kind == ReLookBehind || kind == ReNotLookBehind) op->low = static_cast<int16_t>(TokenArg(t));
      if (t == TokOpenCount) {
        i = ReadCountOperator(tokens, i, to, op);
        if (i < 0) return false;
      }
      bind(op);
      continue;
    }
    if (t == TokOpenSet || t == TokOpenNotSet) {
      int close = i + 1;
      while (close < to && tokens[close] != TokCloseSet) ++close;
      if (close >= to) return false;
      RegExpNode* node = NewNode(arena, t == TokOpenSet ? ReCharSet : ReNotCharSet, parent);
      if (!node) return false;
      append(node, 1);
      node->param.bitmap = NewBitmap(arena);
      if (!node->param.bitmap) return false;
      ByteSet members{};
      FillSet(&members, tokens, i + 1, close);
      std::memcpy(node->param.bitmap, members.bits, sizeof members.bits);
      i = close;
      continue;
    }
    if (t == TokOpenGroup) {
      const int close = static_cast<int>(b->groupClose[i]);  // inside [i, to): the tokens are balanced
      RegExpNode* group = NewNode(arena, ReGroup, parent);
      if (!group) return false;
      group->low = static_cast<int16_t>(re->subMatchCount);
      if (re->subMatchCount < 16) ++re->subMatchCount;
      append(group, 1);
      int inner = 0;
      if (close == i + 1) {
        group->param.child = NewNode(arena, ReEmpty, group);
        if (!group->param.child) return false;
        inner = 1;
      } else if (!BuildList(b, &group->param.child, group, i + 1, close, &inner, repeats)) {
        return false;
      }
      lastDepth = inner + 1;
      if (lastDepth > *depth) *depth = lastDepth;
      i = close;
      continue;
    }
    RegExpNode* node;
    if (kind == ReForeignBackRef || kind == ReBackRef) {
      node = NewNode(arena, static_cast<int32_t>(kind), parent);
      if (node) node->param.code = static_cast<int32_t>(TokenArg(t));
    } else {
      // A character or an element code. Stray markers cannot reach here: the
      // tokenizer rejects a close outside its construct.
      node = NewNode(arena, ReSingle, parent);
      if (node) node->param.code = static_cast<int32_t>(t);
    }
    if (!node) return false;
    append(node, 1);
  }
  if (!last) {
    *slot = NewNode(arena, ReEmpty, parent);
    if (!*slot) return false;
  }
  return true;
}

void FreeProgram(RegExp* re) {
  FreeShortcuts(re);  // they name nodes of the program
  delete[] reinterpret_cast<unsigned char*>(re->program);
  re->program = nullptr;
}

// Tokens of a pattern up to this long are cut into a buffer on the stack.
constexpr int kStackTokens = 512;

// Compiles pattern into re. On failure whatever was built stays owned by re
// (and is freed by the next compile or FreeRegExp); the caller keeps re
// invalid. *noMemory (when given) is set when the failure was an
// allocation's, so that the same text may compile later. *why (when given)
// receives what failed and where in the pattern.
bool Compile(RegExp* re, const char* pattern, bool* noMemory, RegExpError* why = nullptr) {
  auto fail = [&](RegExpErrorCode code, int at) {
    if (why) *why = RegExpError{code, at};
    if (noMemory && code == RegExpNoMemory) *noMemory = true;
    return false;
  };
  FreeProgram(re);
  re->facts = RegExpFacts{};
  re->firstHint = 0;
  if (!pattern) return fail(RegExpNotDelimited, 0);
  const size_t measured = std::strlen(pattern);
  if (measured > 0x7FFFFFF0u / sizeof(uint32_t)) return fail(RegExpTooComplex, 0);
  const int len = static_cast<int>(measured);
  re->ignoreCase = 0;
  re->extended = 0;

  if (len == 0 || pattern[0] != '/') return fail(RegExpNotDelimited, 0);
  int close = len - 1;
  while (close >= 1 && pattern[close] != '/') --close;
  if (close < 1) return fail(RegExpNotDelimited, len);
  for (int i = close + 1; i < len; ++i) {
    if (pattern[i] == 'i') re->ignoreCase = 1;
    if (pattern[i] == 'x') re->extended = 1;
  }
  uint32_t stackTokens[2 * kStackTokens];
  std::unique_ptr<uint32_t[]> heapTokens;
  uint32_t* tokens = stackTokens;  // len tokens, then len group closes
  if (len > kStackTokens) {
    heapTokens.reset(new (std::nothrow) uint32_t[2 * static_cast<size_t>(len)]);
    if (!heapTokens) return fail(RegExpNoMemory, 0);
    tokens = heapTokens.get();
  }
  uint32_t* groupClose = tokens + len;
  // A diagnosis keeps where each token began, to say where the fault lies.
  std::unique_ptr<int[]> offsets;
  if (why) {
    offsets.reset(new (std::nothrow) int[static_cast<size_t>(len)]);
    if (!offsets) return fail(RegExpNoMemory, 0);
  }
  const int count =
      Tokenize(re->extended != 0, pattern, len, 1, close, tokens, groupClose, offsets.get(), why);
  if (count < 0) return false;

  int nodes = 0, bitmaps = 0;
  CountProgram(tokens, count, &nodes, &bitmaps);
  // The block would not fit the address space (a 32-bit one, for a pattern
  // of some hundred million characters): as a failed allocation.
  if (static_cast<size_t>(nodes) > (SIZE_MAX / 2) / sizeof(RegExpNode)) return fail(RegExpNoMemory, 0);
  const size_t nodeBytes = sizeof(RegExpNode) * static_cast<size_t>(nodes);
  unsigned char* block = new (std::nothrow) unsigned char[nodeBytes + 32 * static_cast<size_t>(bitmaps)];
  if (!block) return fail(RegExpNoMemory, 0);
  Builder b{re, tokens, groupClose, Arena{reinterpret_cast<RegExpNode*>(block), 0, nodes, block + nodeBytes, 0, bitmaps}, -1};
  RegExpNode* root = NewNode(&b.arena, ReGroup, nullptr);
  re->program = root;  // the block's first node: freeing the program frees the block
  re->subMatchCount = 1;
  int depth = 0, repeats = 0;
  if (count == 0) {
    root->param.child = NewNode(&b.arena, ReEmpty, nullptr);
    if (!root->param.child) return false;
    depth = 1;
  } else if (!BuildList(&b, &root->param.child, nullptr, 0, count, &depth, &repeats)) {
    if (b.failedToken < 0) return fail(RegExpTooDeep, 0);
    const int at = offsets ? offsets[b.failedToken] : 0;
    return fail(b.tokens[b.failedToken] == TokOpenCount || IsRepeatKind(static_cast<int32_t>(TokenKind(b.tokens[b.failedToken])))
                    ? RegExpNothingToRepeat : RegExpNothingBefore, at);
  }
  // The matcher recurses at most about (repeats + 1) * 2 * (depth + 1) calls
  // deep: each active continuation test belongs to a later repeat than the
  // one before it, and between two of them the walk nests at most depth deep.
  if (depth > kRegExpMaxNesting) return fail(RegExpTooDeep, 0);
  if ((repeats + 1) * (depth + 1) > kRegExpMaxWeight) return fail(RegExpTooComplex, 0);
  AnalyseRegExp(re);
  return true;
}

}  // namespace

RegExp* NewRegExp() {
  RegExp* re = new (std::nothrow) RegExp{};
  if (re) re->invalid = 1;
  return re;
}

RegExp* NewRegExpFromPattern(const char* pattern) {
  RegExp* re = NewRegExp();
  if (re && pattern) SetRegExpPattern(re, pattern);
  return re;
}

RegExp* NewRegExpOnFirstUse(const char* pattern) {
  if (!pattern) return nullptr;
  RegExp* re = NewRegExp();
  if (!re) return nullptr;
  const size_t length = std::strlen(pattern);
  re->pendingPattern = new (std::nothrow) char[length + 1];
  if (!re->pendingPattern) {
    delete re;
    return nullptr;
  }
  std::memcpy(re->pendingPattern, pattern, length + 1);
  re->pending.store(true, std::memory_order_release);
  return re;
}

namespace {

// Held by the first-use compiles of every pattern: each runs once however
// many threads reach it, and none of them is on the path of a search after.
std::mutex& PendingLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool CompilePending(const RegExp* pattern) {
  std::lock_guard<std::mutex> hold(PendingLock());
  // The object changes here, once, as if it had compiled at creation.
  RegExp* re = const_cast<RegExp*>(pattern);
  if (!re->pending.load(std::memory_order_relaxed)) return !re->invalid;  // another thread compiled it
  if (!re->pendingPattern) return false;
  bool noMemory = false;
  const bool ok = Compile(re, re->pendingPattern, &noMemory);
  re->invalid = ok ? 0 : 1;
  if (!ok && noMemory) return false;  // the text stays for the next use
  delete[] re->pendingPattern;
  re->pendingPattern = nullptr;
  re->pending.store(false, std::memory_order_release);
  return ok;
}

int SetRegExpPattern(RegExp* re, const char* pattern) {
  if (!re) return 0;
  delete[] re->pendingPattern;  // the new pattern replaces one not yet compiled
  re->pendingPattern = nullptr;
  re->pending.store(false, std::memory_order_relaxed);
  re->invalid = 1;
  re->subMatchCount = 0;
  const bool ok = Compile(re, pattern, nullptr);
  re->invalid = ok ? 0 : 1;
  return ok ? 1 : 0;
}

int DiagnoseRegExpPattern(const char* pattern, RegExpError* error) {
  RegExpError why{RegExpOk, 0};
  RegExp* re = NewRegExp();
  const bool ok = re ? Compile(re, pattern, nullptr, &why) : false;
  if (!re) why = RegExpError{RegExpNoMemory, 0};
  FreeRegExp(re);
  if (error) *error = ok ? RegExpError{RegExpOk, 0} : why;
  return ok ? 1 : 0;
}

const char* DescribeRegExpError(RegExpErrorCode code) {
  switch (code) {
    case RegExpOk: return "no error";
    case RegExpNotDelimited: return "a pattern is written /body/flags";
    case RegExpStrayClose: return "a closing bracket that nothing opened";
    case RegExpUnclosed: return "a bracket that is never closed";
    case RegExpBadCount: return "a bracket inside a count {n,m}";
    case RegExpNothingToRepeat: return "a repeat with nothing before it";
    case RegExpNothingBefore: return "an operator with nothing before it";
    case RegExpTooDeep: return "groups and operators nested too deep";
    case RegExpTooComplex: return "too many repeats for its nesting";
    case RegExpNoMemory: return "no memory to compile it";
  }
  return "unknown error";
}

int FreeRegExp(RegExp* re) {
  if (!re) return 0;
  FreeProgram(re);
  delete[] re->pendingPattern;
  delete re;
  return 1;
}

}  // namespace tintrel
