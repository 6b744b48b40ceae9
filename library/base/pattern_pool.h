// pattern_pool.h: the patterns of one base. Rules whose pattern text and
// anchoring are the same share one RegExp: a shipped base repeats many (end
// patterns such as "/$/" and the here-document ends in dozens of schemes),
// and each compile costs time and a kilobyte or more.
//
// Sharing is sound because a search changes nothing in a pattern: its state,
// the back-reference of an end pattern included, lives in the searcher's
// RegExpState, and a pattern compiles once on its first use, whichever rule
// or thread uses it first.
//
// Entry points: PatternPool::Get, PatternPool::EndOfLoad, PatternPool::SetLog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "regexp.h"

namespace tintrel {

class PatternPool {
 public:
  PatternPool() = default;
  PatternPool(const PatternPool&) = delete;
  PatternPool& operator=(const PatternPool&) = delete;
  ~PatternPool();  // frees every pattern it handed out

  // The pattern of text, searching at its start position only when noMove
  // is 1, as SetRegExpNoMove makes it. It compiles on its first use
  // (NewRegExpOnFirstUse): a text needs the rules of a few schemes of the
  // base. Null without memory: nothing is then kept. The pool owns what it
  // returns.
  RegExp* Get(const char* text, int noMove);

  // The load is over: the texts and the index go, the patterns stay.
  void EndOfLoad();

  // What Get handed out, in the order it was asked, with the text and the
  // anchoring: for a pool that tells a reader's patterns back.
  struct Handed {
    const RegExp* re;
    const char* text;  // the pool's copy, while the load lasts
    int noMove;
  };
  // From now on each Get that answers appends to log (null: stops).
  void SetLog(std::vector<Handed>* log) { log_ = log; }

 private:
  struct Slot {
    uint64_t hash;  // of the text and noMove
    char* text;     // owned copy; null once the load is over
    RegExp* re;     // owned; null for a free slot
  };
  bool Grow();

  Slot* slots_ = nullptr;  // open addressing, linear probing; at most half used
  size_t capacity_ = 0;    // a power of two, or 0
  size_t used_ = 0;
  RegExp** kept_ = nullptr;  // after EndOfLoad: the used_ patterns, when the copy fitted
  std::vector<Handed>* log_ = nullptr;
};

}  // namespace tintrel
