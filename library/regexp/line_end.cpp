// line_end.cpp: the line-end form of a program: "$", alone or after one
// look-behind of one character, at the top level (the end of a directive,
// "$" not after a backslash). Entry points: AnalyseLineEnd, LineEndAttempt,
// LineEndSearch.
#include "library/regexp/regexp_internal.h"

void AnalyseLineEnd(RegExpProgram* re) {
  RegExpNode* root = re->program;
  re->lineEndForm = 0;
  re->lineEndLook = nullptr;
  const RegExpNode* first = root && root->kind == ReGroup ? root->param.child : nullptr;
  const RegExpNode* look = nullptr;
  if (first && (first->kind == ReLookBehind || first->kind == ReNotLookBehind) && first->low == 1 &&
      first->param.child && IsOneCharNode(first->param.child)) {
    look = first;
    first = first->next;
  }
  if (first && first->kind == ReSingle && first->param.code == ReLineEnd && !first->next) {
    re->lineEndForm = 1;
    re->lineEndLook = look;
    re->lineEndLookSet = ByteSet{};
    if (look) ElementBytes(look->param.child, re->ignoreCase != 0, &re->lineEndLookSet);
  }
}

// An attempt of a line-end program (see AnalyseLineEnd), the same as
// Attempt without the walk: the same visits, so the same steps, in the same
// order: the look-behind (and its operand when a character stands before
// P), then "$" when the look-behind holds. The end of a directive, "$" not
// after a backslash, is searched this way from every column of its line.
bool LineEndAttempt(RegExpState* re, const char* start) {
  const RegExpNode* look = re->prog->lineEndLook;
  if (look) {
    if (!TakeStep(re)) return false;
    const bool positive = look->kind == ReLookBehind;
    bool holds = !positive;  // no character before P
    if (start > re->lineStart) {
      if (!TakeStep(re)) return false;
      holds = re->prog->lineEndLookSet.Has(SubjectByte(start - 1)) == positive;
    }
    if (!holds) return false;
  }
  if (!TakeStep(re) || start != re->subjectEnd) return false;
  RegExpMatch* m = re->result;
  m->starts[0] = SubjectOffset(re, start);  // no \m or \M in the form
  m->ends[0] = SubjectOffset(re, start);
  return true;
}

// The forward search of a line-end program from start, every position
// attempted as the search loop of match.cpp does. With steps enough for the
// most the attempts can take (three a position), nothing can run out: the
// steps are summed in one pass, and only the attempt at the end can match.
int LineEndSearch(RegExpState* re, const char* start) {
  const char* end = re->subjectEnd;
  const int64_t positions = end - start + 1;
  if (re->stepsLeft < 3 * positions) {
    for (;;) {
      if (LineEndAttempt(re, start)) return 1;
      if (re->stepsLeft < 0 || ++start > end) return 0;
    }
  }
  const RegExpNode* look = re->prog->lineEndLook;
  if (!look) {  // "$" alone: one step a position
    re->stepsLeft -= static_cast<int32_t>(positions);
  } else {
    const bool positive = look->kind == ReLookBehind;
    const ByteSet& set = re->prog->lineEndLookSet;
    int64_t steps = 0;
    bool holds = !positive;
    const char* p = start;
    if (p == re->lineStart) {  // the look-behind alone, then "$" when it holds
      steps += holds ? 2 : 1;
      ++p;
    }
    for (; p <= end; ++p) {
      holds = set.Has(SubjectByte(p - 1)) == positive;
      steps += holds ? 3 : 2;
    }
    re->stepsLeft -= static_cast<int32_t>(steps);
    if (!holds) return 0;
  }
  RegExpMatch* m = re->result;
  m->starts[0] = SubjectOffset(re, end);  // no \m or \M in the form
  m->ends[0] = SubjectOffset(re, end);
  return 1;
}
