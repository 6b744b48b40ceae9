// alt_runs.cpp: runs of alternatives that fail together. A run whose every
// alternative begins by testing one character fails at once at a byte that
// none of those tests accepts; the walk (RunMisses in match.cpp) then skips
// the run for the one step of that test. Entry point: AnalyseAltRuns.
#include <new>

#include "regexp_internal.h"

namespace tintrel {

namespace {

// The first character of alternative x, when the walk tests one before
// anything else: x itself, or the first node of x's list when x is a group.
// Null when neither.
const RegExpNode* FirstTested(const RegExpNode* x) {
  if (IsOneCharNode(x)) return x;
  if (x->kind == ReGroup && x->param.child && IsOneCharNode(x->param.child)) return x->param.child;
  return nullptr;
}

// Takes the run marks of MarkAlternatives off every ReAlternative below node.
void ClearRunMarks(RegExpNode* node) {
  for (; node; node = node->next) {
    if (node->kind == ReAlternative) node->high = 0;
    if ((node->kind == ReGroup || IsRegExpOperator(node->kind)) && node->param.child) {
      ClearRunMarks(node->param.child);
    }
  }
}

// Marks the runs of alternatives in list (and in the lists below it) whose
// every alternative, the last one (the node after the last ReAlternative)
// included, begins by testing one character: at a byte that none of those
// tests accepts the whole run fails at once (RunMisses). At most four runs,
// counted in *count.
void MarkAlternatives(const RegExpProgram* re, RegExpNode* list, RegExpAltRuns* runs, int* count) {
  const RegExpNode* before = nullptr;
  for (RegExpNode* node = list; node; before = node, node = node->next) {
    const int32_t kind = node->kind;
    if (kind == ReGroup || IsRegExpOperator(kind)) {
      if (kind == ReAlternative) node->high = 0;
      if (node->param.child) MarkAlternatives(re, node->param.child, runs, count);
    }
    if (kind != ReAlternative || (before && before->kind == ReAlternative) || *count >= 4) continue;
    ByteSet first{};
    const RegExpNode* alt = node;
    bool usable = true;
    for (;; alt = alt->next) {
      const RegExpNode* x = alt && alt->kind == ReAlternative ? alt->param.child : alt;
      const RegExpNode* test = x ? FirstTested(x) : nullptr;
      if (!test) {
        usable = false;
        break;
      }
      ByteSet accepted;
      ElementBytes(test, re->ignoreCase != 0, &accepted);
      first.AddAll(accepted);
      if (alt->kind != ReAlternative) break;  // the last alternative
    }
    if (!usable) continue;
    const int i = (*count)++;
    runs->first[i] = first;
    node->high = static_cast<int16_t>(i + 1);
  }
}

}  // namespace

// The runs get a record of their own only when the pattern has some;
// without memory for it the marks come off, and the walk does the work.
void AnalyseAltRuns(RegExpProgram* re) {
  RegExpNode* root = re->program;
  RegExpAltRuns runs{};
  int runCount = 0;
  if (root && root->kind == ReGroup && root->param.child) {
    MarkAlternatives(re, root->param.child, &runs, &runCount);
  }
  if (runCount > 0) {
    re->altRuns = new (std::nothrow) RegExpAltRuns(runs);
    if (re->altRuns) {
      re->altRunCount = runCount;
    } else {
      ClearRunMarks(root);  // no record for RunMisses to read
    }
  }
}

}  // namespace tintrel
