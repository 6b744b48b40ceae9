// regexp.h: the library's own pattern engine (compiler and matcher),
// as the rest of the library sees it. Entry points: NewRegExpFromPattern /
// SetRegExpPattern compile "/body/flags"; ParseRegExp, MatchRegExp and
// FindRegExp search; GetRegExpFacts tells what the compile found out about
// the pattern (which bytes can begin a match, what it must consume, ...).
// A compiled pattern is a program that searches do not change; the state of
// a search lives in a RegExpState its caller owns (the table's RegExp object
// carries one of its own). The program tree stays inside library/regexp
// (regexp_internal.h); a RegExp is opaque here. The bit sets and ReadNumber
// come from library/support.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "tintrel.h"

namespace tintrel {

// The bytes "\w" accepts and "\b", "\B" and "\c" count as word characters.
extern const ByteSet RegExpWordChars;

// ---- pattern facts ---------------------------------------------------------

// What the first element of the pattern (reached through the openings of
// groups and of "+") tests without consuming, when it is such a test.
enum RegExpLead : uint8_t {
  RegExpLeadOther = 0,      // anything else
  RegExpLeadLineStart = 1,  // "^": an attempt succeeds only at the text's start
  RegExpLeadWordStart = 2,  // "\b": an attempt needs a word character, none before it
};

// What a compile found out about the pattern, for callers that rule out
// positions or whole lines before they search. Computed once by each
// successful compile; every set is conservative: a byte left out of it can
// never play the part the field names.
struct RegExpFacts {
  ByteSet startSet;          // when startSetKnown: the bytes an attempt at P can begin with
  int16_t startByte;         // the one byte of startSet, or -1 (several, or not known)
  bool startSetKnown;        // an attempt at P needs P before the end and its byte in startSet
  bool quietFailures;        // an attempt at a byte outside startSet writes no result entry,
                             //   so a search may begin at the first byte of startSet
  bool refersToOwnGroups;    // the pattern holds \N: an attempt may depend on earlier ones
  bool recordsOnFailure;     // the pattern holds a group, \m or \M: an attempt that fails
                             //   may leave result entries behind
  bool refersToBackReference; // the pattern holds \yN: it reads the back-reference text
  RegExpLead lead;           // what the first element tests
  bool endsAtLineEnd;        // the top level ends with a mandatory "$" and there is no
                             //   back-reference: a match from P runs to the text's end
                             //   consuming only bytes of lineEndSet
  ByteSet lineEndSet;        // with endsAtLineEnd: every byte the pattern can consume
  int16_t requiredCount;     // bytes of requiredSet; 256 when there is none
  int16_t requiredByte;      // the one byte of requiredSet, or -1
  ByteSet requiredSet;       // the bytes of a mandatory consuming element (one that does
                             //   not accept all of startSet, preferably none of it): a match
                             //   from P accepts one of them at or after P
  int16_t secondRequiredCount; // bytes of secondRequiredSet; 256 when there is none
  ByteSet secondRequiredSet; // the same for another mandatory element, the next best one
};

// ---- searches of the library's own ------------------------------------------

// The match record of the library's own searches: the entries of
// MatchResult with offsets that fit a line of any length. The table's
// MatchResult, with its 16-bit offsets, is made from one for its clients.
struct RegExpMatch {
  int32_t starts[16]; // start offsets of entries 0..15, -1 = unset
  int32_t ends[16];   // exclusive end offsets of entries 0..15, -1 = unset
  int32_t count;      // entries the pattern defines: 1 + groups, at most 16
};

struct RegExpProgram;
struct RegExpNode;

// A run of one repeated one-character element that a search of a keyed text
// found (see RegExpState::textKey): [from, end) all taken by node, end at
// the text's end or at a byte node refuses.
struct RegExpRun {
  uint64_t key;             // the text key it was found in; 0 for none
  const RegExpNode* node;   // the repeat's operand
  const char* from;         // where the run was begun
  const char* end;          // where it ended
};

// The state of searches, owned by their caller, while a compiled pattern
// stays unchanged by every search: one pattern may be searched by any number
// of threads at once, each with a state of its own. A state serves one
// search at a time and may be used for any pattern; zero-initialise it.
// The caller sets the first three fields; the rest is the matcher's.
struct RegExpState {
  uint64_t textKey;            // nonzero: the texts of the searches are one text (same
                               //   address, same bytes) for as long as the key stays the
                               //   same; keys are unique to a text for the whole process.
                               //   A run found by one search is then not scanned again by
                               //   the next one that begins inside it
  const char* backRefText;     // text for \yN, or null (\yN then fails)
  const RegExpMatch* backRefResult; // entries for \yN in backRefText, or null
  // The matcher's own: they mean nothing between searches, except runs.
  const RegExpProgram* prog;   // the pattern being searched
  const char* position;        // current position
  const char* subjectEnd;      // end of the text
  const char* lineStart;       // beginning of the text, offset 0
  RegExpMatch* result;         // record filled by the current search
  int32_t stepsLeft;           // steps the current search may still take
  int32_t restMatched;         // a repeat's continuation test has matched the rest of the pattern
  const char* restEnds[8];     // with restMatched: where the list of the enclosing group at depth d ended
  RegExpRun runs[4];           // the last long runs found in the text of textKey, by node
};

// The search of the engine: the forward search of FindRegExp (or the anchored
// one when the pattern's no-move flag is set) in state, with a budget of
// steps as ParseRegExpWithin. It changes nothing in re but compiles a pattern
// of NewRegExpOnFirstUse once, behind a guard: several threads may search
// one pattern at once, each with its own state. 0 for an invalid pattern.
int SearchRegExp(const RegExp* re, RegExpState* state, const char* start, const char* lineBegin,
                 const char* lineEnd, RegExpMatch* match, int64_t* budget);

// ---- operations ------------------------------------------------------------

RegExp* NewRegExp();
RegExp* NewRegExpFromPattern(const char* pattern);
// A pattern that keeps its text and compiles on its first use (a search,
// GetRegExpFacts, GetRegExpStartSet): a syntax base holds far more patterns
// than one text needs. Every use answers as if it had compiled at once; a
// text that does not compile stays invalid, one whose compile ran out of
// memory is compiled again at the next use. Null without memory for the
// record or the text.
RegExp* NewRegExpOnFirstUse(const char* pattern);
int FreeRegExp(RegExp* re);

// Why a pattern does not compile, for the diagnostics of a syntax base.
enum RegExpErrorCode : int32_t {
  RegExpOk = 0,              // it compiles
  RegExpNotDelimited = 1,    // not of the form "/body/flags"
  RegExpStrayClose = 2,      // "]", ")" or "}" that nothing opened
  RegExpUnclosed = 3,        // "[", "(" or "{" never closed (offset: the opening one)
  RegExpBadCount = 4,        // a bracket inside a count "{n,m}"
  RegExpNothingToRepeat = 5, // "*", "+", "?", "{n}" at the start of the body or a group
  RegExpNothingBefore = 6,   // another operator ("|", look-arounds) there
  RegExpTooDeep = 7,         // nesting past the compiler's bound
  RegExpTooComplex = 8,      // too many repeats for its nesting, or far too long
  RegExpNoMemory = 9,        // the compile ran out of memory
};
struct RegExpError {
  RegExpErrorCode code; // RegExpOk when the pattern compiles
  int offset;           // index in the pattern text of the character at fault (0 when none is)
};
// Compiles pattern once to find out whether it compiles: 1 when it does
// (error->code RegExpOk), else 0 with the reason and its offset. error may
// be null. Leaves nothing behind.
int DiagnoseRegExpPattern(const char* pattern, RegExpError* error);
// A short English phrase for code ("a bracket that is never closed").
const char* DescribeRegExpError(RegExpErrorCode code);
// 1 when the compiled pattern can match without consuming a character at
// some position (judged from its program, erring towards 1: look-arounds
// and back-references count as empty); 0 for an invalid pattern.
int RegExpMatchesEmpty(const RegExp* re);
// A few texts built from the pattern's program (each alternative, each
// optional part taken and left out), into *texts: 1 when there are any. 0
// for an invalid pattern and for one with look-arounds or back-references,
// which the sampler does not model. A text need not match the pattern (a
// "^" or "\b" inside it may fail): the caller tries them.
int SampleRegExpTexts(const RegExp* re, std::vector<std::string>* texts);
int SetRegExpPattern(RegExp* re, const char* pattern);
int SetRegExpNoMove(RegExp* re, int flag);
int SetRegExpBackReference(RegExp* re, const char* text, MatchResult* match);
int MatchRegExp(RegExp* re, const char* text, MatchResult* match);
int ParseRegExp(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                MatchResult* match, int noMove);
// ParseRegExp with a budget shared by several searches: the search takes at
// most *budget steps (and never more than a search's own bound), and *budget
// goes down by the steps it took. A null budget is ParseRegExp.
//
// The contract of steps. They bound the work of one search (its own bound,
// 2^25) and, through a shared budget, of all the searches of one line (the
// engine's line budget). A step is one visit of a pattern node, or one
// character of a back-reference compare. A shortcut of the matcher counts
// its own work, never more than the walk it stands for: an attempt of a row
// (a pattern of a few one-character tests) counts one, a search of "$" after
// at most one look-behind only its attempt at the end (the one position
// where "$" holds), a run of alternatives that all fail at the byte there
// one. A search that runs out of steps fails, whatever it would have found
// (one whose budget is 0 or below fails at once); a search that stays
// within its steps answers and fills its record exactly as the plain walk
// would. Positions the search
// skips without an attempt (no possible start there) cost no steps.
int ParseRegExpWithin(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                      MatchResult* match, int noMove, int64_t* budget);

// ParseRegExp with the pattern's own no-move flag, for a caller that reads
// the record only after a match. Its forward search first looks for a byte
// of the start set (when the facts know one) from start on: where there is
// none the answer is 0 at once and match is left as it was; where failed
// attempts write nothing it begins at the first such byte. Otherwise, and
// whenever it matches, it answers and fills match as ParseRegExp does.
int FindRegExp(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
               MatchResult* match);
// FindRegExp with a budget of steps, as ParseRegExpWithin.
int FindRegExpWithin(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                     MatchResult* match, int64_t* budget);

// Tells the pattern that the texts of its next FindRegExpWithin searches are
// one text, as RegExpState::textKey does for SearchRegExp. 0 (as at
// creation) says nothing is known. Every other search entry sets it back to 0.
void SetRegExpTextKey(RegExp* re, uint64_t key);

// The facts of the last compile, valid until the next SetRegExpPattern or
// FreeRegExp; null for a null or invalid re. Safe on several threads at once,
// like SearchRegExp.
const RegExpFacts* GetRegExpFacts(const RegExp* re);
// The no-move flag: nonzero when a search tries only its start position.
// 0 for a null re.
int GetRegExpNoMove(const RegExp* re);

}  // namespace tintrel
