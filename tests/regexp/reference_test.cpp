// The matcher against a deliberately plain reference: the same compiled
// tree walked by the rules written out one by one (node references replaced
// by alternatives, every repetition through the general path, the rest of
// the pattern always matched again after a continuation test, every start
// position tried). Random patterns over a small alphabet of constructs and
// random texts must give the same answer and the same entries.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/regexp/regexp_test_util.h"

using namespace tintrel;

namespace {

// State of one walk. The node functions share r.p as the only cursor and move it as they match.
// Entries written to m are not undone when the walk backs up, so groups closed on an abandoned
// path stay recorded, and the tests compare those too.
struct Ref {
  const RegExp* re;
  const char* begin;  // lineStart
  const char* end;    // subjectEnd
  const char* p;      // position
  MatchResult* m;
};

// Reads the byte at p, so p must lie inside the text: callers rule out r.end before Word(p) and
// r.begin before Word(p - 1). The cast keeps bytes above 127 from becoming negative table indexes.
bool Word(const char* p) { return InCharTable(WordSet, static_cast<unsigned char>(*p)); }

// Handles two sorts of code: the first switch answers from the position alone and leaves r.p in
// place, while the second consumes one character when it passes.
bool RefTest(Ref& r, int code) {
  const char* p = r.p;
  switch (code) {
    case ReLineStart: return p == r.begin;
    case ReLineEnd: return p == r.end;
    // The end of the text passes this test whatever stands before it, even when the text is empty.
    // Testing it first also keeps Word(p) from reading at r.end.
    case ReWordStart: return p == r.end || (Word(p) && (p == r.begin || !Word(p - 1)));
    case ReWordEnd: return p == r.end || (!Word(p) && p > r.begin && Word(p - 1));
    case ReNoWordBefore: return p == r.end || p == r.begin || !Word(p - 1);
    // A mark always succeeds and writes entry 0 directly. ReGroup with number 0 later fills only
    // the halves of that entry that are still -1, so a mark takes precedence over the outer
    // bounds.
    case ReMarkStart: r.m->starts[0] = static_cast<short>(p - r.begin); return true;
    case ReMarkEnd: r.m->ends[0] = static_cast<short>(p - r.begin); return true;
    default: break;
  }
  // Every code that gets this far needs a character, so the negated classes fail at the end of the
  // text as well.
  if (p >= r.end) return false;
  const unsigned char c = static_cast<unsigned char>(*p);
  bool ok;
  switch (code) {
    case ReAnyChar: ok = true; break;
    case ReDigit: ok = InCharTable(DigitSet, c); break;
    case ReNotDigit: ok = !InCharTable(DigitSet, c); break;
    case ReWordChar: ok = InCharTable(WordSet, c); break;
    case ReNotWordChar: ok = !InCharTable(WordSet, c); break;
    case ReSpace: ok = c == ' ' || c == '\t'; break;
    case ReNotSpace: ok = c != ' ' && c != '\t'; break;
    case ReUpper: ok = InCharTable(UpperSet, c); break;
    case ReLower: ok = InCharTable(LowerSet, c); break;
    default:
      ok = r.re->ignoreCase ? ReFoldTable[c] == ReFoldTable[code] : c == code;
  }
  if (ok) ++r.p;
  return ok;
}

bool RefNode(Ref& r, const RegExpNode*& node);

// Walks a sibling list. RefNode takes node by reference because a matched alternative moves it
// forward; the list then goes on after the node it was left on, or ends if that is null. On
// failure r.p may stay part way along, so callers that need the old position save it themselves.
bool RefSeq(Ref& r, const RegExpNode* node) {
  while (node) {
    if (!RefNode(r, node)) return false;
    if (!node) return true;
    node = node->next;
  }
  return true;
}

bool RefOnce(Ref& r, const RegExpNode* x) { return RefSeq(r, x); }

// Tests whether everything after node c can match from r.p: the siblings after it, then those
// after each ancestor up to the root. An enclosing repeat is simply passed, with no further round
// of it tried. Both outcomes can move r.p and write entries, so callers put r.p back.
bool RefContinue(Ref& r, const RegExpNode* c) {
  for (;;) {
    // When the climb arrives at an alternative, its branch has already been chosen. The remaining
    // branches are skipped, so that c->next is what follows the whole choice.
    if (c->kind == ReAlternative)
      while (c->next && c->kind == ReAlternative) c = c->next;
    if (!RefSeq(r, c->next)) return false;
    c = c->parent;
    if (!c) return true;
  }
}

// Matches one node at r.p. Repeats choose a position for which RefContinue succeeds, put r.p there
// and return, leaving RefSeq to match the rest for real.
bool RefNode(Ref& r, const RegExpNode*& node) {
  const char* s = r.p;
  const RegExpNode* x = node->param.child;
  // The meaning of low depends on the kind: the entry number of a group, the minimum count of a
  // bounded repeat, or the distance of a look-behind.
  const int n = node->low, mx = node->high;
  switch (node->kind) {
    case ReEmpty: return true;
    case ReSingle: return RefTest(r, node->param.code);
    case ReCharSet:
    case ReNotCharSet: {
      if (s >= r.end) return false;
      bool in = InCharTable(node->param.bitmap, static_cast<unsigned char>(*s));
      if (in != (node->kind == ReCharSet)) return false;
      ++r.p;
      return true;
    }
    case ReGroup: {
      if (!RefSeq(r, x)) {
        r.p = s;
        return false;
      }
      // Entries are written only when a group closes, so a later repetition overwrites an earlier
      // one. Numbers from 16 up match but are not recorded, since the loop in RefSearch prepares
      // 16 entries.
      if (n == 0) {
        if (r.m->starts[0] == -1) r.m->starts[0] = static_cast<short>(s - r.begin);
        if (r.m->ends[0] == -1) r.m->ends[0] = static_cast<short>(r.p - r.begin);
      } else if (n < 16) {
        r.m->starts[n] = static_cast<short>(s - r.begin);
        r.m->ends[n] = static_cast<short>(r.p - r.begin);
      }
      return true;
    }
    case RePlus:
    case ReStar: {
      if (node->kind == RePlus && !RefOnce(r, x)) return false;
      // If the required first round of a plus was empty, another would not advance either, so the
      // loop is skipped.
      if (node->kind == ReStar || r.p != s) {
        for (;;) {  // repeat; an empty repetition ends the loop
          const char* before = r.p;
          if (!RefOnce(r, x) || r.p == before) break;
        }
      }
      // Gives back one character at a time, not one repetition. For (ab)* followed by b on "ab",
      // the repeat reaches 2, where b fails, then steps to 1, where b matches; the group's entry
      // still says 0 to 2.
      for (;;) {
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          return true;
        }
        r.p = q;
        // Back at the starting position the node succeeds although the continuation failed; the
        // ordinary walk then meets that failure itself.
        if (q <= s) return true;
        r.p = q - 1;
      }
    }
    // There is no continuation test here, so a character once taken is not given back: a?a fails
    // on "a".
    case ReOptional: RefOnce(r, x); return true;
    case ReLazyPlus:
    case ReLazyStar: {
      if (node->kind == ReLazyPlus && !RefOnce(r, x)) return false;
      // Takes as little as possible: the continuation is tried before each further repetition.
      // When a repetition fails or is empty, the node still succeeds at q and leaves the refusal
      // to the rest of the walk.
      for (;;) {
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          return true;
        }
        r.p = q;
        if (!RefOnce(r, x) || r.p == q) {
          r.p = q;
          return true;
        }
      }
    }
    case ReLazyOptional: {
      if (RefContinue(r, node)) {
        r.p = s;
        return true;
      }
      r.p = s;
      return RefOnce(r, x);
    }
    case ReRepeatFrom: {
      int k = 0;
      for (;;) {
        const char* before = r.p;
        if (!RefOnce(r, x)) break;
        ++k;
        // An empty repetition could be repeated without end, so it counts as meeting the minimum
        // and stops the loop.
        if (r.p == before) {
          if (k < n) k = n;
          break;
        }
      }
      if (k < n) {
        r.p = s;
        return false;
      }
      for (;;) {
        // After the decrement, k is the count left if one more repetition is given back. With {2,}
        // on "aaa", k goes from 3 to 2 and position 3 is tested, then to 1 and position 2 is
        // tested; the step to 1 then finds k below 2 and fails.
        --k;
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          return true;
        }
        if (q <= s) {
          r.p = s;
          return true;
        }
        r.p = q - 1;
        if (k < n) {
          r.p = s;
          return false;
        }
      }
    }
    case ReRepeatRange: {
      // Both counting loops are bounded by n and mx, so empty repetitions need no special exit
      // here.
      int k = 0;
      while (k < n && RefOnce(r, x)) ++k;
      if (k < n) {
        r.p = s;
        return false;
      }
      while (k < mx && RefOnce(r, x)) ++k;
      for (;;) {
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          return true;
        }
        // Unlike the open-ended form, running out of positions is a failure here. With {1,2} on
        // "aa" the continuation is tested at 2 and at 1, then k drops to 0 and the node fails.
        --k;
        if (q <= s || k < n) {
          r.p = s;
          return false;
        }
        r.p = q - 1;
      }
    }
    case ReLazyRepeatFrom: {
      int k = 0;
      for (;;) {
        const char* before = r.p;
        if (!RefOnce(r, x)) break;
        ++k;
        const bool empty = r.p == before;
        // An empty repetition satisfies the whole minimum at once, gets one continuation test, and
        // then ends the loop.
        if (empty && k < n) k = n;
        if (k < n) continue;
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          break;
        }
        r.p = q;
        if (empty) break;
      }
      if (k >= n) return true;
      r.p = s;
      return false;
    }
    case ReLazyRepeatRange: {
      int k = 0;
      while (k < n && RefOnce(r, x)) ++k;
      if (k < n) {
        r.p = s;
        return false;
      }
      for (;;) {
        const char* q = r.p;
        if (RefContinue(r, node)) {
          r.p = q;
          return true;
        }
        ++k;
        r.p = q;
        // The repetition runs before k is checked against mx, so one beyond the limit may still
        // write its groups' entries although the node then fails and r.p returns to s.
        if (!RefOnce(r, x) || k > mx) {
          r.p = s;
          return false;
        }
      }
    }
    case ReAlternative: {
      // A failed branch also returns true, with node unchanged, so RefSeq moves on to the next
      // branch. In a|b|c a match of a moves node to c, the first sibling that is not an
      // alternative, and RefSeq continues after it.
      if (RefOnce(r, x)) {
        const RegExpNode* c = node;
        while (c && c->kind == ReAlternative) c = c->next;
        node = c;
      }
      return true;
    }
    case ReLookAhead:
    case ReNotLookAhead: {
      bool ok = RefOnce(r, x);
      // Looking ahead consumes nothing, but entries written inside it remain.
      r.p = s;
      return ok == (node->kind == ReLookAhead);
    }
    case ReLookBehind:
    case ReNotLookBehind: {
      const bool positive = node->kind == ReLookBehind;
      // With fewer than n characters before s there is no place to start, so the positive form
      // fails and the negative form succeeds.
      if (s - r.begin < n) return !positive;
      r.p = s - n;
      bool ok = RefOnce(r, x);
      r.p = s;
      return ok == positive;
    }
    case ReBackRef: {
      const int a = r.m->starts[node->param.code], b = r.m->ends[node->param.code];
      // A group that has not closed yet makes the reference fail, while one that closed empty
      // matches without consuming. The comparison below is byte for byte, even when the pattern
      // ignores case.
      if (a < 0 || b < 0) return false;
      if (a >= b) return true;
      for (int i = a; i < b; ++i) {
        if (r.p >= r.end || *r.p != r.begin[i]) {
          r.p = s;
          return false;
        }
        ++r.p;
      }
      return true;
    }
  }
  return false;
}

int RefSearch(const RegExp* re, const char* start, const char* begin, const char* end,
              MatchResult* m) {
  if (re->invalid) return 0;
  Ref r{re, begin, end, start, m};
  // This early refusal has to come before the entries are set to -1: it leaves m untouched,
  // whereas a failed walk leaves -1 and whatever closed groups wrote.
  if (re->noMove && re->firstHint) {
    const int h = re->firstHint;
    bool pass;
    if (h == ReLineStart) pass = start == begin;
    else if (start >= end) pass = false;
    else if (h == ReWordStart) pass = Word(start) && (start == begin || !Word(start - 1));
    else if (re->ignoreCase) pass = ReFoldTable[static_cast<unsigned char>(*start)] == ReFoldTable[h];
    else pass = static_cast<unsigned char>(*start) == h;
    if (!pass) return 0;
  }
  // Done once, not per start position, so entries from failed starts carry over into later ones.
  for (int i = 0; i < 16; ++i) m->starts[i] = m->ends[i] = -1;
  m->count = re->subMatchCount;
  for (const char* at = start;; ++at) {
    if (at > end) return at == start ? 1 : 0;
    r.p = at;
    // A local copy, because RefNode may move the pointer it is given.
    const RegExpNode* root = re->program;
    if (RefNode(r, root)) return 1;
    // Without moving, only the first position counts. Otherwise the loop also tries end itself,
    // where an empty match is still possible.
    if (re->noMove) return 0;
  }
}

// A random pattern of at most `budget` constructs.
std::string RandomBody(std::mt19937& rng, int budget, int depth, int* groups) {
  // Listing a and b twice doubles their weight, which keeps matches frequent.
  static const char* const kAtoms[] = {"a", "b", "a", "b", ".", "\\w", "[ab]", "[^a]", "^", "$",
                                       "\\b", "\\B", "\\c", "\\m", "\\M", "A", "\\s", "\\1"};
  static const char* const kOps[] = {"*", "+", "?", "*?", "+?", "?\?", "{1,2}", "{2,}",
                                     "{0,1}?", "{1,}?", "{2}", "|", "?=", "?!", "?#1", "?~1"};
  std::string out;
  const int count = 1 + static_cast<int>(rng() % budget);
  for (int i = 0; i < count; ++i) {
    // Groups stop at depth 3, which bounds the recursion.
    if (depth < 3 && rng() % 5 == 0) {
      ++*groups;
      out += '(';
      out += RandomBody(rng, 3, depth + 1, groups);
      out += ')';
    } else {
      out += kAtoms[rng() % (sizeof kAtoms / sizeof *kAtoms)];
    }
    // Operators are attached without regard to syntax, so some patterns do not compile; the test
    // skips those.
    if (rng() % 2) out += kOps[rng() % (sizeof kOps / sizeof *kOps)];
  }
  return out;
}

TEST(Reference, RandomPatternsAgree) {
  // The fixed seed gives the same patterns on every run, as the output of mt19937 is set by the
  // standard and the draws use plain remainders instead of library distributions.
  std::mt19937 rng(20241222);
  const char alphabet[] = "abA -";
  int compiled = 0, matched = 0;
  for (int round = 0; round < 3000; ++round) {
    int groups = 0;
    std::string pattern = "/";
    pattern += RandomBody(rng, 5, 0, &groups);
    pattern += rng() % 4 == 0 ? "/i" : "/";
    RegExpPtr re = Compiled(pattern.c_str());
    if (re->invalid) continue;  // an operator at the head of a group, say
    ++compiled;
    SCOPED_TRACE(pattern);
    for (int t = 0; t < 6; ++t) {
      std::string text;
      const int length = static_cast<int>(rng() % 7);
      for (int i = 0; i < length; ++i) text += alphabet[rng() % 5];
      const char* b = text.data();
      const char* e = b + text.size();
      // The start runs up to and including the end, while b stays the line start, so tests that
      // look at the previous character see real text.
      for (const char* start = b; start <= e; ++start) {
        for (int move = 0; move <= 1; ++move) {
          MatchResult got{}, want{};
          // Must precede both calls, since RefSearch reads noMove from the same compiled object.
          SetRegExpNoMove(re.get(), move);
          const int r2 = RefSearch(re.get(), start, b, e, &want);
          const int r1 = ParseRegExp(re.get(), start, b, e, &got, -1);
          ASSERT_EQ(r1, r2) << "\"" << text << "\" at " << (start - b) << " no-move " << move;
          ASSERT_EQ(Entries(got), Entries(want)) << "\"" << text << "\" at " << (start - b);
          matched += r1;
        }
      }
    }
  }
  // These floors keep the test from passing emptily if most patterns stopped compiling or hardly
  // anything matched.
  EXPECT_GT(compiled, 1500);
  EXPECT_GT(matched, 10000);
}

// Repeats inside nested groups and alternatives, without \N, over longer
// texts: the shapes where a repeat's continuation test stands in for the
// rest of the walk, and where the give-back passes over positions.
std::string RandomNested(std::mt19937& rng, int budget, int depth) {
  static const char* const kAtoms[] = {"a", "b", "[ab]", "\\w", "\\s", "$", "\\b", "\\B", "\\c",
                                       "^", ".", "\\m", "\\M", "-"};
  static const char* const kOps[] = {"*", "+", "?", "*?", "+?", "{1,2}", "{2,}", "|", "?="};
  std::string out;
  const int count = 1 + static_cast<int>(rng() % budget);
  for (int i = 0; i < count; ++i) {
    // Groups are likelier and one level deeper than in RandomBody, and two items in three get an
    // operator, so repeats often end up inside repeats.
    if (depth < 4 && rng() % 3 == 0) {
      out += '(';
      out += RandomNested(rng, 3, depth + 1);
      out += ')';
    } else {
      out += kAtoms[rng() % (sizeof kAtoms / sizeof *kAtoms)];
    }
    if (rng() % 3) out += kOps[rng() % (sizeof kOps / sizeof *kOps)];
  }
  return out;
}

TEST(Reference, NestedRepeatsAgree) {
  std::mt19937 rng(20261222);
  const char alphabet[] = "ab -";
  int compiled = 0, matched = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string pattern = "/" + RandomNested(rng, 5, 0) + "/";
    RegExpPtr re = Compiled(pattern.c_str());
    if (re->invalid) continue;
    ++compiled;
    SCOPED_TRACE(pattern);
    for (int t = 0; t < 4; ++t) {
      std::string text;
      const int length = static_cast<int>(rng() % 11);
      for (int i = 0; i < length; ++i) text += alphabet[rng() % 4];
      const char* b = text.data();
      const char* e = b + text.size();
      for (const char* start = b; start <= e; ++start) {
        for (int move = 0; move <= 1; ++move) {
          MatchResult got{}, want{};
          SetRegExpNoMove(re.get(), move);
          const int r2 = RefSearch(re.get(), start, b, e, &want);
          const int r1 = ParseRegExp(re.get(), start, b, e, &got, -1);
          ASSERT_EQ(r1, r2) << "\"" << text << "\" at " << (start - b) << " no-move " << move;
          ASSERT_EQ(Entries(got), Entries(want)) << "\"" << text << "\" at " << (start - b);
          matched += r1;
        }
      }
    }
  }
  EXPECT_GT(compiled, 700);
  EXPECT_GT(matched, 5000);
}

// Greedy repeats followed by a one-character node or a position test, every
// text over "a -" up to six characters: the give-back passes over the
// positions where that node surely fails, and must not pass over others.
void ExpectAgreeOnShortTexts(const char* const* patterns, size_t count) {
  // The list grows while it is read, shortest texts first, so the loop can stop at the first text
  // of six characters. That gives 1 + 3 + 9 + 27 + 81 + 243 + 729 = 1093 texts.
  std::vector<std::string> texts = {""};
  for (size_t i = 0; i < texts.size() && texts[i].size() < 6; ++i) {
    for (char c : std::string("a -")) texts.push_back(texts[i] + c);
  }
  for (size_t p = 0; p < count; ++p) {
    SCOPED_TRACE(patterns[p]);
    RegExpPtr re = Compiled(patterns[p]);
    // These patterns are written by hand, so one that does not compile is an error here and not a
    // case to skip.
    ASSERT_FALSE(re->invalid);
    for (const std::string& text : texts) {
      const char* b = text.data();
      const char* e = b + text.size();
      for (const char* start = b; start <= e; ++start) {
        for (int move = 0; move <= 1; ++move) {
          MatchResult got{}, want{};
          SetRegExpNoMove(re.get(), move);
          const int r2 = RefSearch(re.get(), start, b, e, &want);
          const int r1 = ParseRegExp(re.get(), start, b, e, &got, -1);
          ASSERT_EQ(r1, r2) << "\"" << text << "\" at " << (start - b) << " no-move " << move;
          ASSERT_EQ(Entries(got), Entries(want)) << "\"" << text << "\" at " << (start - b);
        }
      }
    }
  }
}

// Rows of one-character nodes (some under "?") inside groups, matched
// without the walk: the entries of the groups closed before a refusal stay
// written.
TEST(Reference, RowsAgree) {
  // Failures matter as much as matches. On "a a" from 0 without moving, (a)( )- is refused at the
  // last character, yet its groups keep 0 to 1 and 1 to 2. The rows of eight and nine groups need
  // more than six characters, so they check only what a refusal leaves behind.
  static const char* const kPatterns[] = {"/(a)( )-/", "/((a)-)(a)/", "/a(-)()a/", "/(A)/i",
                                          "/()(.)[^a]/", "/((((\\s))))a/", "/(a)(a)(a)(a)(a)(a)(a)(a)/",
                                          "/(a)(a)(a)(a)(a)(a)(a)(a)(a)/", "/-/", "/([a-]=?)/",
                                          "/(a?)(-?)( )/", "/a?-?/", "/((a)?-)?/", "/(-?a)(a?)(-)/"};
  ExpectAgreeOnShortTexts(kPatterns, sizeof kPatterns / sizeof *kPatterns);
}

TEST(Reference, GiveBackBeforeTestsAgrees) {
  // Each pattern puts a greedy repeat before something that may hold only further back. For .*^ on
  // "a -" the repeat reaches 3 and must return to 0; for (.+)a on "aa-" it must stop at 1.
  static const char* const kPatterns[] = {
      "/[a ]*\\B/", "/[a ]*\\b/", "/[a-]+\\c/", "/.*$/",   "/(\\s+)$/",   "/.*^/",
      "/(.*)\\B-/", "/[a -]{1,}\\b/", "/.{0,5}\\B/", "/(a|[ -]+)\\b/", "/((.+)a)/", "/.+[ -]a/"};
  ExpectAgreeOnShortTexts(kPatterns, sizeof kPatterns / sizeof *kPatterns);
}

}  // namespace
