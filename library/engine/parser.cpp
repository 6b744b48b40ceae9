// parser.cpp: the line parser. Entry points: ParseLines and ParseRange (the
// library table's), built from ParseLevel (the line loop of one nesting
// level), ScanLine (the columns of one line), MatchRulesAt (the rules of the
// level's scheme at one column) and MixColor.
//
// A worked example. Scheme "c" has the rule
//   <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="2"/>
// and the text is
//   0: x = 1; /* one
//   1: two */ y;
// ParseLevel for the root (no end pattern) fetches line 0, paints the root
// background over the whole line and ScanLine walks its columns. At column 7
// MatchRulesAt finds the block's start "/*": it paints [7,9), opens a block
// record for start line 0 (ParseRange only) and runs a nested ParseLevel with
// the end pattern "*/" and scheme "comment" from column 9. That level paints
// its background [9,13) on line 0, finds no end there, and steps to line 1,
// where the end matches at [4,6): it paints its background [0,4), scans
// [0,6) and, since the end matched, returns with line 1. The record gets last
// line 1 (a block ending on its start line would leave no record), the "*/"
// is painted [4,6), and MatchRulesAt answers kBlockMatched with the column at
// 6. ScanLine steps the line back by one and answers kLineAgain, so the root
// level's loop steps onto line 1 again, as a resumed visit: its spans are
// kept, the root background is painted from column 6 and the scan goes on
// there.
//
// All parse state lives in the ParseContext (its cursor, context.h); the
// functions below keep only locals, and each nesting level costs two small
// frames (ParseLevel with the scan inlined, and TryRule with RunBlock),
// under half a KiB.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "blocks.h"
#include "context.h"
#include "dispatch.h"
#include "engine.h"
#include "filters.h"
#include "keywords.h"
#include "span_store.h"
#include "regexp.h"

namespace tintrel {

int MixColor(int c, int current) {
  if (c == 255) return current;
  if (c >= 0 && c <= 15) return (current & 0xF0) + c;
  if ((c & 0xF0) == (current & 0xF0)) return c & 0x0F;
  return c;
}

void SetCurrentScheme(ParseContext* context, Scheme* scheme) {
  context->currentScheme = scheme;
  context->schemeDispatch = context->plainWalk ? nullptr : FindDispatch(context, scheme);
}

namespace {

// A key for the text of a line entered by a parse, unique in the process, so
// that the searches may keep what they found in it (RegExpState::textKey) while
// it stays the same text.
// Each thread takes its keys from a block of its own, so that threads
// parsing at once do not share one counter line by line.
uint64_t NewTextKey() {
  constexpr uint64_t kBlock = 1 << 16;
  static std::atomic<uint64_t> blocks{0};
  TINTREL_FIXED_TLS thread_local uint64_t next = 0;
  TINTREL_FIXED_TLS thread_local uint64_t end = 0;
  if (next == end) {
    next = blocks.fetch_add(1, std::memory_order_relaxed) * kBlock + 1;
    end = next + kBlock - 1;
  }
  return next++;
}

// What trying the rules at a column answers (MatchRulesAt, TryRule and the
// rule kinds' functions).
enum RuleAnswer : int {
  kNoRuleMatched = 0,     // nothing matched at the column
  kBlockMatched = 1,      // a block ran; the position is where its end match ends,
                          //   which may lie on a later line
  kLowBlockMatched = -1,  // the same for a low-priority block
  kRuleMatched = 2,       // a RegExp rule matched; the column is at its last character
  kLowRuleMatched = -2,   // the same at low priority: it never hides the level's end
  kSchemeSwitched = 3,    // a scheme switch was accepted: the parse restarts
};

// What ScanLine answers its level.
enum ScanAnswer : int {
  kLineDone = 0,     // the line is done
  kLineAgain = 1,    // the level must visit the line again at the column left
  kScanRestart = 3,  // a scheme switch: the parse restarts
};

// What ParseLevel answers.
enum LevelAnswer : int {
  kLevelEnded = 1,    // the level ended: at its end match, or where the lines ran out
  kLevelRestart = 3,  // a scheme switch: the parse restarts
};

LevelAnswer ParseLevel(ParseContext* context, RegExp* end, int levelColor, RegExpMatch* startMatch,
                       const char* startText);

// ---- matching and painting ------------------------------------------------

// A pattern search on the current line from column from (0..line length),
// with the pattern's own anchoring, in the context's search state; an end
// pattern's \yN read entries of backRef in backText (both null for a start
// pattern, whose \yN then fail). A match must report its whole extent.
// A forward search that the pattern's start set shows to be a certain miss
// does not run the matcher: the miss leaves the record as it was, and a
// missed search's record is not read.
//
// The search takes its steps from the line's budget (kLineStepBudget).
bool Search(ParseContext* context, const RegExp* re, int from, RegExpMatch* match,
            const char* backText = nullptr, const RegExpMatch* backRef = nullptr) {
  const char* text = context->lineText;
  const int64_t before = context->lineSteps;
  RegExpState& state = context->search;
  state.textKey = context->textKey;
  state.backRefText = backText;
  state.backRefResult = backRef;
  const bool found = SearchRegExp(re, &state, text + from, text, text + context->lineLength, match,
                                  &context->lineSteps) &&
                     match->starts[0] >= 0 && match->ends[0] >= 0;
  context->stepsTaken += static_cast<uint64_t>(before - context->lineSteps);
  return found;
}

void Paint(ParseContext* context, int start, int end, int color) {
  spans::AppendRegion(context->regions, context->line, start, end, color);
}

// The group spans of a match: group i (1..9, below the match's count) in
// colour number firstColor + i - 1 mixed over base; unset groups, colours
// of 255 and colour numbers above 9 paint nothing. Inlined: most calls
// paint one span or none, and a call of its own would cost as much.
[[gnu::always_inline]] inline void PaintGroups(ParseContext* context, const RegExpMatch& match, const uint8_t* colors,
                 int firstColor, int base) {
  int count = std::min(match.count, 10);
  for (int i = 1; i < count; i++) {
    int index = firstColor + i - 1;
    if (index > 9) break;
    if (match.starts[i] == -1 || colors[index] == 255) continue;
    Paint(context, match.starts[i], match.ends[i], MixColor(colors[index], base));
  }
}

// The spans of a block's end match, after its inner level ended at it.
void PaintBlockEnd(ParseContext* context, const uint8_t* colors, int blockColor, int startCount) {
  const RegExpMatch& end = context->endMatch;
  Paint(context, end.starts[0], end.ends[0], MixColor(colors[0], blockColor));
  PaintGroups(context, end, colors, startCount, blockColor);
}

bool LineInWindow(const ParseCursor& cursor) {
  return cursor.line >= cursor.colorFrom && cursor.line < cursor.colorTo;
}

// ---- rules ----------------------------------------------------------------

// A BlockRule at the current column: nests a level for the block's inside,
// which may run over many lines, and answers with line and column where the
// block's end match ends.
RuleAnswer RunBlock(ParseContext* context, Rule* rule) {
  if (context->depth >= kMaxBlockDepth) return kNoRuleMatched;
  RegExpMatch start;
  if (!Search(context, rule->start, context->column, &start)) return kNoRuleMatched;

  int startColumn = context->column;
  int startLine = context->line;
  int blockColor = MixColor(rule->colors[0], context->currentColor);
  const char* startText = context->lineText;  // valid until the parse call returns
  context->column = std::clamp<int>(start.ends[0], startColumn, context->lineLength);
  context->lineStarted = 1;

  bool record = context->recordBlocks != 0;
  BlockOpening opening;
  if (record) OpenBlockRecord(context, &opening, rule, blockColor, &start);
  if (context->colouring) {
    Paint(context, start.starts[0], start.ends[0], MixColor(rule->colors[0], blockColor));
    PaintGroups(context, start, rule->colors, 1, blockColor);
  }

  Scheme* outer = context->currentScheme;
  SchemeDispatch* outerTable = context->schemeDispatch;
  SetCurrentScheme(context, rule->scheme);
  context->depth++;
  LevelAnswer answer = ParseLevel(context, rule->end, blockColor, &start, startText);
  context->depth--;
  // After an accepted switch the new scheme stays: the whole parse restarts in it.
  if (answer != kLevelRestart) {
    context->currentScheme = outer;
    context->schemeDispatch = outerTable;
  }
  if (record) CloseBlockRecord(context, &opening, context->line);
  if (answer == kLevelRestart) return kSchemeSwitched;

  if (context->endMatched && LineInWindow(*context)) {
    PaintBlockEnd(context, rule->colors, blockColor, start.count);
  }
  int column = context->endMatch.ends[0];
  // A block that consumed nothing on its own line must not be tried again
  // at the same column.
  if (context->line == startLine && column <= startColumn) column = startColumn + 1;
  context->column = column;
  return rule->lowPriority ? kLowBlockMatched : kBlockMatched;
}

// A RegExpRule at the current column. Kept out of TryRule, which is on the
// path of every nesting level, so that its two match records do not weigh
// on the stack of deep nesting.
[[gnu::noinline]] RuleAnswer TryRegExpRule(ParseContext* context, Rule* rule) {
  int column = context->column;
  RegExpMatch start;
  if (!Search(context, rule->start, column, &start)) return kNoRuleMatched;
  if (!rule->end) {
    if (context->colouring) PaintGroups(context, start, rule->colors, 0, context->currentColor);
    context->column = std::max(column, start.ends[0] - 1);
    return rule->lowPriority ? kLowRuleMatched : kRuleMatched;
  }
  RegExpMatch end;
  int from = std::clamp<int>(start.ends[0], column, context->lineLength);
  if (!Search(context, rule->end, from, &end, context->lineText, &start)) return kNoRuleMatched;
  if (context->colouring) {
    int current = context->currentColor;
    Paint(context, start.starts[0], end.ends[0], MixColor(rule->colors[0], current));
    PaintGroups(context, start, rule->colors, 1, current);
    PaintGroups(context, end, rule->colors, start.count, current);
  }
  context->column = std::max(column, end.ends[0] - 1);
  return rule->lowPriority ? kLowRuleMatched : kRuleMatched;
}

// A SwitchRule; out of line for the same reason as TryRegExpRule.
[[gnu::noinline]] RuleAnswer TrySwitchRule(ParseContext* context, Rule* rule) {
  // Only at the very start of the text, to another scheme, while the
  // restarts of this call last, and only with a file type to switch to.
  if (context->line != 0 || context->column != 0) return kNoRuleMatched;
  if (rule->scheme == context->currentScheme || context->restarts >= kMaxSwitchRestarts) return kNoRuleMatched;
  if (!context->schemeSwitch || !context->switchFileType) return kNoRuleMatched;
  RegExpMatch match;
  if (!Search(context, rule->start, 0, &match)) return kNoRuleMatched;
  // The target's rules may wait for this first switch; without memory for
  // them the switch is not taken, as when the client refuses it.
  if (!ReadySwitchTarget(rule->scheme)) return kNoRuleMatched;
  if (!context->schemeSwitch(rule->scheme)) return kNoRuleMatched;
  context->restarts++;
  // The one change a parse makes to the configuration: the text's scheme
  // and file type are the switch's from now on.
  SetCurrentScheme(context, rule->scheme);
  context->scheme = rule->scheme;
  context->fileType = context->switchFileType;
  return kSchemeSwitched;
}

// One rule at the current column: kNoRuleMatched when it does not match
// there, else the answer of MatchRulesAt.
RuleAnswer TryRule(ParseContext* context, Rule* rule) {
  if (!rule->start) return kNoRuleMatched;
  switch (rule->kind) {
    case RegExpRule:
      return TryRegExpRule(context, rule);
    case BlockRule:
      return RunBlock(context, rule);
    case SwitchRule:
      return TrySwitchRule(context, rule);
    default:
      return kNoRuleMatched;
  }
}

// The rules of the current scheme at the current column, in walk order:
// an included rule list is walked in place of its IncludeRule, with the
// rule's successor kept on a stack of kMaxRuleIncludeDepth entries (a deeper
// include is passed over). The answer is that of the first rule that
// matches, or kNoRuleMatched.
//
// The dispatch table lists the same walk with, for each column class and
// byte, the rules that can start there, so TryListed tries only those, in
// the same order, and gets the same answer; a rule its line tests rule out
// would fail and is passed over. Switch rules are left out of it; they can
// match only at line 0, column 0, which takes the full walk.
RuleAnswer TryListed(ParseContext* context, const SchemeDispatch* table, int kind, unsigned char byte) {
  size_t row = static_cast<size_t>(kind) * 256 + byte;
  const uint64_t* mask = table->masks + row * table->words;
  for (int w = 0; w < table->words; w++) {
    uint64_t filtered = table->filtered[w];
    for (uint64_t bits = mask[w]; bits; bits &= bits - 1) {
      int i = w * 64 + std::countr_zero(bits);
      if (((filtered >> (i % 64)) & 1) && RuledOut(context, &table->filters[i])) continue;
      // Listed rules all have a start pattern. A RegExpRule, the common
      // case, is tried without the frame of TryRule, which is sized for a
      // block.
      Rule* rule = table->rules[i];
      RuleAnswer answer = rule->kind == RegExpRule ? TryRegExpRule(context, rule) : TryRule(context, rule);
      if (answer != kNoRuleMatched) return answer;
    }
  }
  return kNoRuleMatched;
}

RuleAnswer MatchRulesAt(ParseContext* context) {
  Rule** stack = context->includeStack;  // free again once a rule has matched
  WalkedLists& walked = context->walked;  // likewise
  walked.count = 0;
  int depth = 0;
  int visits = 0;  // counted as steps of the parse
  RuleAnswer answer = kNoRuleMatched;
  Rule* rule = context->currentScheme ? context->currentScheme->rules : nullptr;
  while (visits < kMaxWalkVisits) {
    if (!rule) {
      if (depth == 0) break;
      rule = stack[--depth];
      continue;
    }
    ++visits;
    if (rule->includedRules) {
      if (depth < kMaxRuleIncludeDepth && walked.Enter(rule->includedRules, depth)) {
        stack[depth++] = rule->next;
        rule = rule->includedRules;
      } else {
        rule = rule->next;
      }
      continue;
    }
    answer = TryRule(context, rule);
    if (answer != kNoRuleMatched) break;
    rule = rule->next;
  }
  context->stepsTaken += static_cast<uint64_t>(visits);
  return answer;
}

// ---- lines ----------------------------------------------------------------

bool SignatureAt(const unsigned char* text) {
  for (int i = 0; i < kSignatureLength; i++) {
    unsigned char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(kSignature[i])) return false;
  }
  return true;
}

// The columns of the current line from the current column up to limit (at
// most the line length). Answers kLineDone when the line is done, kLineAgain
// when the level must visit the line again at the column left here (the line
// number is stepped back so that the level's loop steps onto it again), and
// kScanRestart after a scheme switch.
ScanAnswer ScanLine(ParseContext* context, int limit) {
  if (context->column >= limit) return kLineDone;
  auto* text = reinterpret_cast<const unsigned char*>(context->lineText);
  // The scheme, and with it the table, changes only inside a block, after
  // which this scan ends.
  const SchemeDispatch* table = context->schemeDispatch;
  bool listed = table && table->usable;
  const uint8_t(*quiet)[256] = listed ? table->quiet[context->colouring ? 1 : 0] : nullptr;
  const uint8_t* const* quietAfter = listed ? table->quietAfter[context->colouring ? 1 : 0] : nullptr;
  int resume = -1;
  while (context->column < limit) {
    int column = context->column;
    if (quiet) {
      // Step over the columns where nothing can begin (line 0, column 0
      // always takes the full walk: switch rules live only there). Column 0
      // is settled first, so the loop over the rest has a byte before it.
      if (column == 0 && context->line != 0 && quiet[kLineStartKind][text[0]]) column = 1;
      if (column > 0 && column < limit) {
        const unsigned char* p = text + column;
        const unsigned char* end = text + limit;
        for (const uint8_t* row = quietAfter[p[-1]]; p < end && row[*p]; ++p) row = quietAfter[*p];
        column = static_cast<int>(p - text);
      }
      context->column = column;
      if (column >= limit) break;
    }
    if (context->lineSteps <= 0) break;  // out of steps: the rest keeps the level's colour
    unsigned char byte = text[column];
    if ((byte | 0x20) == kSignature[0] && column + kSignatureLength <= context->lineLength &&
        SignatureAt(text + column)) {
      if (context->colouring) Paint(context, column, column + kSignatureLength, (context->currentColor & 0xF0) + 4);
      context->column = column + kSignatureLength - 1;
    } else {
      RuleAnswer answer;
      // The kind of column, as for quiet.
      int kind = !table ? 0 : column == 0 ? kLineStartKind : table->prevKind[text[column - 1]];
      if (listed && (column != 0 || context->line != 0 || !table->switches)) {
        // Bit 0 of prevKind: the byte before is in RegExpWordChars.
        int rules = column == 0 ? AtLineStart : (kind & 1) ? AfterWordChar : AfterOtherChar;
        answer = table->anyRule[rules][byte] ? TryListed(context, table, rules, byte) : kNoRuleMatched;
      } else {
        answer = MatchRulesAt(context);
      }
      switch (answer) {
        case kBlockMatched:
        case kLowBlockMatched:
          context->line--;
          return kLineAgain;
        case kRuleMatched: {
          // The match covers the place where the level's end begins: the
          // end is searched again after it.
          int endStart = context->endMatch.starts[0];
          if (endStart >= column && endStart <= context->column) resume = context->column + 1;
          break;
        }
        case kSchemeSwitched:
          return kScanRestart;
        case kNoRuleMatched:
          // Inside a word only a Symb can begin.
          if (context->colouring && (!table || table->keywordAt[kind][byte])) MatchKeyWordAt(context);
          break;
        case kLowRuleMatched:  // a low-priority match never hides the level's end
          break;
      }
    }
    context->column++;
  }
  if (resume < 0 || context->lineSteps <= 0) return kLineDone;
  context->column = resume;
  context->line--;
  return kLineAgain;
}

// The line loop of one level: from the current line and column until the
// end pattern matches (kLevelEnded with the line where it matched, endMatched
// set), the lines run out or the parse is stopped (kLevelEnded, endMatched
// clear), or a scheme switch restarts the parse (kLevelRestart).
LevelAnswer ParseLevel(ParseContext* context, RegExp* end, int levelColor, RegExpMatch* startMatch,
                       const char* startText) {
  context->endMatched = 0;
  if (context->line >= context->parseEnd) return kLevelEnded;
  bool resumed = false;
  // A resumed visit searches the end again from a later column. When a
  // search of this visit's line from an earlier column found nothing, this
  // one cannot find anything either (its positions are a subset and, without
  // \N, no attempt depends on the ones before it), so it is not run again.
  int missLine = -1;
  int missColumn = 0;
  int repeatable = -1;  // the end pattern has no \N: -1 not known yet, 0 or 1
  // Likewise a search from an earlier column of this visit's line that found
  // the end at hit: every position before the match's start failed, so a
  // search from a column up to that start finds the same match. The record
  // is the same too when no failed attempt can leave entries in it, which a
  // pattern without groups, \m and \M ensures (a directive's end, searched
  // again after every literal on its line, is such a pattern).
  int hitLine = -1;
  int hitColumn = 0;
  int reusable = -1;  // the end pattern also writes nothing when it fails: -1 not known yet
  RegExpMatch hit;
  do {
    context->colouring = LineInWindow(*context);
    context->currentColor = levelColor;
    int length = 0;
    const char* text = context->lineSource(context->line, &length);
    if (!text) {
      context->endMatched = 0;
      return kLevelEnded;
    }
    length = std::max(length, 0);
    context->lineText = text;
    context->lineLength = length;
    if (context->line != context->budgetLine) {
      // A line new to this parse (call or restart): its own steps, and the
      // rules' line tests are taken afresh.
      context->budgetLine = context->line;
      context->lineSteps = kLineStepBudget;
      if (++context->lineStamp == 0) context->lineStamp = 1;
      context->textKey = NewTextKey();
    }
    if (context->column > length) context->column = length;
    if (context->colouring && !resumed && !context->lineStarted) {
      ClearLineRegions(context->regions, context->line);
    }
    context->lineStarted = 0;

    bool found = false;
    if (end) {
      bool known = false;
      if (resumed && context->line == missLine && context->column >= missColumn) {
        if (repeatable < 0) {
          const RegExpFacts* facts = GetRegExpFacts(end);
          repeatable = facts && !facts->refersToOwnGroups ? 1 : 0;
        }
        known = repeatable == 1;
      }
      if (!known && resumed && context->line == hitLine && context->column >= hitColumn &&
          context->column <= hit.starts[0]) {
        if (reusable < 0) {
          const RegExpFacts* facts = GetRegExpFacts(end);
          reusable = facts && !facts->refersToOwnGroups && !facts->recordsOnFailure ? 1 : 0;
        }
        if (reusable == 1) {
          context->endMatch = hit;
          known = found = true;
        }
      }
      if (!known) {
        found = Search(context, end, context->column, &context->endMatch, startText, startMatch);
        if (!found) {
          missLine = context->line;
          missColumn = context->column;
        } else {
          hitLine = context->line;
          hitColumn = context->column;
          hit = context->endMatch;
        }
      }
    }
    if (!found) {
      context->endMatch.starts[0] = length;
      context->endMatch.ends[0] = length;
    }
    if (context->colouring) Paint(context, context->column, context->endMatch.starts[0], levelColor);
    ScanAnswer scan = ScanLine(context, std::min<int>(context->endMatch.ends[0], length));

    if (context->line == context->colorTo && !context->eventSignalled) {
      context->eventSignalled = 1;
      platform::SignalEvent(context->event);
    }
    if (context->stop.load(std::memory_order_relaxed)) {
      if (!context->stopRecorded) {
        context->resultLine = context->line;
        context->stopRecorded = 1;
      }
      context->line = context->parseEnd;
    }
    if (scan == kLineAgain) {
      resumed = true;
    } else if (scan == kScanRestart) {
      return kLevelRestart;
    } else if (found) {
      context->endMatched = 1;
      return kLevelEnded;
    } else {
      resumed = false;
      context->column = 0;
    }
    context->line++;
  } while (context->line < context->parseEnd);
  context->endMatched = 0;
  return kLevelEnded;
}

// Line numbers beyond the root block's range are not parsed.
int ClampLine(long long line) {
  return static_cast<int>(std::clamp<long long>(line, -1, static_cast<long long>(kLastLine) + 1));
}

int RootColor(const ParseConfig& config) { return config.fileType->color & 0xFF; }

int BlockDepth(const BlockNode* node) {
  int depth = 0;
  for (; node && node->parent; node = node->parent) depth++;
  return depth;
}

// Steps 4 to 8 of a range parse: the level of the current block from the
// current position, then, when that block ends, the rest of its parent's
// level on the same line, up to the root's.
LevelAnswer ParseOpenBlocks(ParseContext* context) {
  int depth = BlockDepth(context->currentBlock);
  for (;; depth--) {
    BlockNode* block = context->currentBlock;
    bool root = block == &context->root;
    SetCurrentScheme(context, block->scheme);
    context->depth = depth;
    LevelAnswer answer = root ? ParseLevel(context, nullptr, RootColor(*context), nullptr, nullptr)
                              : ParseLevel(context, block->rule->end, block->color, &block->startMatch,
                                           block->startText);
    if (answer == kLevelRestart) return kLevelRestart;
    if (!root) {
      block->lastLine = context->line;
      context->lineStarted = 1;
      context->column = context->endMatch.ends[0];
      if (context->endMatched && LineInWindow(*context)) {
        PaintBlockEnd(context, block->rule->colors, block->color, block->startMatch.count);
      }
    }
    context->insertionPoint = block;
    context->currentBlock = block->parent;
    if (!block->parent) return kLevelEnded;
    DropChildrenAfter(block->parent, block);
  }
}

bool Configured(const ParseConfig& config) {
  return config.lineSource && config.fileType && config.scheme && config.regions;
}

}  // namespace

int ParseLines(ParseContext* context, int firstLine, int count) {
  if (!Configured(*context)) return 0;
  context->stop.store(false, std::memory_order_relaxed);
  context->restarts = 0;
  context->eventSignalled = 1;  // ParseLines never signals the progress event
  int end = ClampLine(static_cast<long long>(firstLine) + count);
  for (;;) {
    context->colouring = 1;
    context->recordBlocks = 0;
    context->lineStarted = 0;
    context->stopRecorded = 0;
    context->regions->firstLine = firstLine;
    ClearAllLineRegions(context->regions);
    context->column = 0;
    context->line = firstLine;
    context->parseEnd = end;
    context->colorTo = end;
    context->resultLine = end;
    context->colorFrom = firstLine;
    context->depth = 0;
    context->budgetLine = -1;
    SetCurrentScheme(context, context->scheme);
    if (ParseLevel(context, nullptr, RootColor(*context), nullptr, nullptr) != kLevelRestart) break;
  }
  return context->stopRecorded ? context->resultLine : context->line;
}

int ParseRange(ParseContext* context, int from, int windowFirst, int windowCount, int parseCount) {
  if (!Configured(*context)) return 0;
  if (from < 0 || from > kLastLine) return 0;
  context->stop.store(false, std::memory_order_relaxed);
  context->restarts = 0;
  context->eventSignalled = 0;
  int end = ClampLine(static_cast<long long>(from) + parseCount);
  int colorTo = ClampLine(static_cast<long long>(windowFirst) + windowCount);
  for (;;) {
    context->colouring = 0;
    context->recordBlocks = 1;
    context->regions->firstLine = windowFirst;
    ClearAllLineRegions(context->regions);
    context->colorFrom = windowFirst;
    context->stopRecorded = 0;
    context->lineStarted = 0;
    context->column = 0;
    context->line = from;
    context->parseEnd = end;
    context->resultLine = end;
    context->colorTo = std::min(colorTo, end);
    context->root.scheme = context->scheme;
    context->openBlocks = nullptr;
    context->budgetLine = -1;
    TruncateBlockTree(context, from);
    if (ParseOpenBlocks(context) != kLevelRestart) break;
  }
  if (!context->eventSignalled) {
    context->eventSignalled = 1;
    platform::SignalEvent(context->event);
  }
  return context->resultLine;
}

uint64_t GetParseSteps(const ParseContext* context) { return context ? context->stepsTaken : 0; }

}  // namespace tintrel
