// row.cpp: the row form of a program. A row program always takes one
// character per node, so an attempt at P either matches the row or fails at
// its first refusing node, with the entries of the groups closed before it:
// RowAttempt computes that directly. Patterns like "(;)", "(->)", "\/\*",
// "([+\-]=?)" are rows. Entry points: AnalyseRow, RowAttempt.
#include <new>

#include "regexp_internal.h"

namespace tintrel {

namespace {

// Lays out a list for the row: false when some node is neither a
// one-character node, such a node under "?", nor a numbered group, or the
// row would be too long.
bool LayRow(RegExpRow* row, int* length, const RegExpNode* node) {
  for (; node; node = node->next) {
    if (node->kind == ReGroup) {
      // Groups past the fifteenth record nothing; group 0 inside is left to the walk.
      if (node->low <= 0 || node->low >= 16 || row->groupCount >= 15) return false;
      const int16_t first = static_cast<int16_t>(*length);
      if (!LayRow(row, length, node->param.child)) return false;
      int16_t* group = row->groups[row->groupCount++];
      group[0] = node->low;
      group[1] = first;
      group[2] = static_cast<int16_t>(*length);
    } else if (IsOneCharNode(node) || (node->kind == ReOptional && IsOneCharNode(node->param.child))) {
      if (*length >= 8) return false;
      // "X?" takes X when it matches and never gives it back.
      if (node->kind == ReOptional) {
        row->optional |= 1u << *length;
        row->nodes[(*length)++] = node->param.child;
      } else {
        row->nodes[(*length)++] = node;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// The row gets a record of its own only when the pattern is one; without
// memory for it, the walk does the work (the same answers, at the walk's
// steps).
void AnalyseRow(RegExpProgram* re) {
  RegExpNode* root = re->program;
  RegExpRow row{};
  int length = 0;
  if (root && root->kind == ReGroup && LayRow(&row, &length, root->param.child) && length > 0) {
    // Each node's test as the set of the bytes it accepts.
    for (int k = 0; k < length; ++k) ElementBytes(row.nodes[k], re->ignoreCase != 0, &row.sets[k]);
    re->row = new (std::nothrow) RegExpRow(row);
    if (re->row) re->rowLength = length;
  }
}

// An attempt of a row program (see AnalyseRow), the same as Attempt
// without the walk: the nodes are tested in order up to the first that
// refuses (an optional one that refuses is passed over, as "?" never gives
// back), and every group whose nodes were all passed has its entry
// written, as its list would have completed before that refusal.
bool RowAttempt(RegExpState* re, const char* start) {
  const int n = re->prog->rowLength;
  const RegExpRow& row = *re->prog->row;
  const char* end = re->subjectEnd;
  const char* at[9];  // at[i]: P before node i
  const char* p = start;
  int k = 0;
  for (; k < n; ++k) {
    at[k] = p;
    if (p < end && row.sets[k].Has(SubjectByte(p))) ++p;
    else if (!((row.optional >> k) & 1)) break;
  }
  at[k] = p;
  RegExpMatch* m = re->result;
  for (int i = 0; i < row.groupCount; ++i) {
    const int16_t* group = row.groups[i];
    if (group[2] > k) continue;
    m->starts[group[0]] = SubjectOffset(re, at[group[1]]);
    m->ends[group[0]] = SubjectOffset(re, at[group[2]]);
  }
  if (k < n) return false;
  m->starts[0] = SubjectOffset(re, start);  // no \m or \M in a row
  m->ends[0] = SubjectOffset(re, p);
  return true;
}

}  // namespace tintrel
