// line_end.cpp: the line-end form of a program: "$", alone or after one
// look-behind of one character, at the top level (the end of a directive,
// "$" not after a backslash). Entry points: AnalyseLineEnd, LineEndAttempt,
// LineEndSearch.
#include "regexp_internal.h"

namespace tintrel {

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

// The forward search of a line-end program from start. "$" holds at the
// subject's end only, so every position before it is skipped without an
// attempt (none could match, and a failed attempt writes nothing): the
// search is the one attempt at the end, and costs that attempt's steps.
int LineEndSearch(RegExpState* re, const char* start) {
  if (start > re->subjectEnd) return 0;
  return LineEndAttempt(re, re->subjectEnd) ? 1 : 0;
}

}  // namespace tintrel
