// regexp_test_util.h: small helpers shared by the pattern engine suites.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "regexp_internal.h"

namespace tintrel {

struct RegExpDeleter {
  void operator()(RegExp* re) const { FreeRegExp(re); }
};
using RegExpPtr = std::unique_ptr<RegExp, RegExpDeleter>;

inline RegExpPtr Compiled(const char* pattern) { return RegExpPtr(NewRegExpFromPattern(pattern)); }

// Entries of a result as "s-e s-e ..." for the first count entries.
inline std::string Entries(const MatchResult& m) {
  std::string out;
  for (int i = 0; i < m.count && i < 16; ++i) {
    if (i) out += ' ';
    out += std::to_string(m.starts[i]) + "-" + std::to_string(m.ends[i]);
  }
  return out;
}

// The program of a compiled pattern as text, checking the list invariants on
// the way (parent links, operands without next). Nodes of a list are
// separated by spaces; a group is "(N ...)", an operator "name{operand}",
// a set "[lo-hi,...]" in hexadecimal, a character 'c', an element its name.
std::string DumpNode(const RegExpNode* node, const RegExpNode* parent, bool* consistent);

inline std::string DumpList(const RegExpNode* node, const RegExpNode* parent, bool* consistent) {
  std::string out;
  for (; node; node = node->next) {
    if (!out.empty()) out += ' ';
    out += DumpNode(node, parent, consistent);
  }
  return out;
}

inline std::string DumpSet(const unsigned char* bits) {
  std::string out;
  char buf[16];
  for (int c = 0; c < 256;) {
    if (!InCharTable(bits, static_cast<unsigned char>(c))) {
      ++c;
      continue;
    }
    int e = c;
    while (e + 1 < 256 && InCharTable(bits, static_cast<unsigned char>(e + 1))) ++e;
    if (!out.empty()) out += ',';
    if (e == c) std::snprintf(buf, sizeof buf, "%02X", c);
    else std::snprintf(buf, sizeof buf, "%02X-%02X", c, e);
    out += buf;
    c = e + 1;
  }
  return out;
}

inline std::string DumpNode(const RegExpNode* node, const RegExpNode* parent, bool* consistent) {
  if (node->parent != parent) *consistent = false;
  const RegExpNode* x = node->param.child;
  auto op = [&](const std::string& name) {
    if (x->next) *consistent = false;
    return name + "{" + DumpNode(x, node, consistent) + "}";
  };
  auto n = [](int v) { return std::to_string(v); };
  switch (node->kind) {
    case ReStar: return op("star");
    case RePlus: return op("plus");
    case ReOptional: return op("opt");
    case ReLazyStar: return op("lstar");
    case ReLazyPlus: return op("lplus");
    case ReLazyOptional: return op("lopt");
    case ReRepeatFrom: return op("from" + n(node->low));
    case ReRepeatRange: return op("range" + n(node->low) + "," + n(node->high));
    case ReLazyRepeatFrom: return op("lfrom" + n(node->low));
    case ReLazyRepeatRange: return op("lrange" + n(node->low) + "," + n(node->high));
    case ReAlternative: return op("alt");
    case ReLookBehind: return op("behind" + n(node->low));
    case ReNotLookBehind: return op("notbehind" + n(node->low));
    case ReLookAhead: return op("ahead");
    case ReNotLookAhead: return op("notahead");
    case ReEmpty: return "empty";
    case ReCharSet: return "[" + DumpSet(node->param.bitmap) + "]";
    case ReNotCharSet: return "[^" + DumpSet(node->param.bitmap) + "]";
    case ReGroup: return "(" + n(node->low) + " " + DumpList(x, node, consistent) + ")";
    case ReForeignBackRef: return "\\y" + n(node->param.code);
    case ReBackRef: return "\\" + n(node->param.code);
    case ReSingle: {
      const int code = node->param.code;
      if (code < 256) {
        if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
        char buf[8];
        std::snprintf(buf, sizeof buf, "'%02X'", code);
        return buf;
      }
      static const char* const kNames[] = {".",   "^",   "$",   "\\d", "\\D", "\\w",
                                           "\\W", "\\s", "\\S", "\\u", "\\l", "\\b",
                                           "\\B", "\\c", "\\m", "\\M"};
      if (code >= ReAnyChar && code <= ReMarkEnd) return kNames[code - ReAnyChar];
      return "?" + n(code);
    }
  }
  return "?kind" + n(node->kind);
}

// The root's list (the body) as text; "" and consistent false on a bad tree.
inline std::string DumpProgram(const RegExp* re, bool* consistent) {
  *consistent = re->program && re->program->kind == ReGroup && re->program->low == 0 &&
                re->program->next == nullptr && re->program->parent == nullptr;
  if (!*consistent) return "";
  return DumpList(re->program->param.child, nullptr, consistent);
}

}  // namespace tintrel
