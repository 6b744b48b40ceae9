// diagnose.cpp: questions a syntax base's check asks of compiled patterns.
// Entry points: RegExpMatchesEmpty (can the pattern match without consuming
// anything?) and SampleRegExpTexts (a few texts built from the pattern, one
// per alternative where possible). Both walk the program tree only; neither
// searches.
#include <string>
#include <vector>

#include "regexp_internal.h"

namespace tintrel {

namespace {

// ---- can a list match the empty string? -------------------------------------

bool ListNullable(const RegExpNode* node);

bool NodeNullable(const RegExpNode* node) {
  switch (node->kind) {
    case ReStar: case ReOptional: case ReLazyStar: case ReLazyOptional:
    case ReLookBehind: case ReNotLookBehind: case ReLookAhead: case ReNotLookAhead:
    case ReEmpty: case ReBackRef: case ReForeignBackRef:
      return true;
    case RePlus: case ReLazyPlus:
      return ListNullable(node->param.child);
    case ReRepeatFrom: case ReRepeatRange: case ReLazyRepeatFrom: case ReLazyRepeatRange:
      return node->low <= 0 || ListNullable(node->param.child);
    case ReGroup:
      return ListNullable(node->param.child);
    case ReSingle:
      switch (node->param.code) {
        case ReLineStart: case ReLineEnd: case ReWordStart: case ReWordEnd:
        case ReNoWordBefore: case ReMarkStart: case ReMarkEnd:
          return true;
        default:
          return false;  // a character or a one-character class
      }
    default:
      return false;  // the sets
  }
}

// "X1|X2|...|Y" (each "|" holding the alternative before it, Y the node after
// the last one) consumes one of its alternatives.
bool ListNullable(const RegExpNode* node) {
  while (node) {
    if (node->kind == ReAlternative) {
      bool any = false;
      while (node && node->kind == ReAlternative) {
        any = any || ListNullable(node->param.child);
        node = node->next;
      }
      if (node) {
        any = any || NodeNullable(node);
        node = node->next;
      }
      if (!any) return false;
      continue;
    }
    if (!NodeNullable(node)) return false;
    node = node->next;
  }
  return true;
}

// ---- sample texts --------------------------------------------------------------

constexpr size_t kMaxSamples = 12;  // texts kept per list; enough to try each alternative

using Samples = std::vector<std::string>;

void AddSample(Samples* out, const std::string& text) {
  if (out->size() >= kMaxSamples) return;
  for (const std::string& s : *out) {
    if (s == text) return;
  }
  out->push_back(text);
}

// Every a followed by one b, then one a followed by every b: each sample of
// either side shows up without the product growing.
Samples Concatenate(const Samples& a, const Samples& b) {
  Samples out;
  if (a.empty() || b.empty()) return out;
  for (const std::string& x : a) AddSample(&out, x + b[0]);
  for (const std::string& y : b) AddSample(&out, a[0] + y);
  return out;
}

// A byte the bitmap holds (or lacks, for a negated set), letters and digits first.
bool PickSetByte(const unsigned char* bitmap, bool negated, char* out) {
  auto fits = [&](int c) { return HasBit(bitmap, static_cast<size_t>(c)) != negated; };
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = 1; c < 256; ++c) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
      if ((pass == 0) != plain) continue;
      if (pass == 1 && (c < 0x21 || c > 0x7E)) continue;
      if (fits(c)) {
        *out = static_cast<char>(c);
        return true;
      }
    }
  }
  return false;
}

bool SampleList(const RegExpNode* node, Samples* out);

// The texts one node can consume; false when the node is one the sampler
// does not model (look-arounds, back-references).
bool SampleNode(const RegExpNode* node, Samples* out) {
  out->clear();
  switch (node->kind) {
    case ReEmpty:
      out->push_back("");
      return true;
    case ReGroup:
      return SampleList(node->param.child, out);
    case ReCharSet: case ReNotCharSet: {
      char c;
      if (!PickSetByte(node->param.bitmap, node->kind == ReNotCharSet, &c)) return true;  // an empty set
      out->push_back(std::string(1, c));
      return true;
    }
    case ReSingle: {
      const int32_t code = node->param.code;
      if (code >= 0 && code < 256) {
        out->push_back(std::string(1, static_cast<char>(code)));
        return true;
      }
      switch (code) {
        case ReAnyChar: case ReWordChar: case ReNotSpace: case ReNotDigit: case ReLower:
          out->push_back("a");
          return true;
        case ReDigit: out->push_back("0"); return true;
        case ReNotWordChar: out->push_back("."); return true;
        case ReSpace: out->push_back(" "); return true;
        case ReUpper: out->push_back("A"); return true;
        default:
          out->push_back("");  // a test between characters
          return true;
      }
    }
    case ReStar: case ReLazyStar: case ReOptional: case ReLazyOptional: {
      Samples inner;
      if (!SampleList(node->param.child, &inner)) return false;
      out->push_back("");
      for (const std::string& s : inner) AddSample(out, s);
      return true;
    }
    case RePlus: case ReLazyPlus:
      return SampleList(node->param.child, out);
    case ReRepeatFrom: case ReRepeatRange: case ReLazyRepeatFrom: case ReLazyRepeatRange: {
      Samples inner;
      if (!SampleList(node->param.child, &inner)) return false;
      const int times = node->low > 0 ? node->low : 0;
      for (const std::string& s : inner) {
        std::string repeated;
        for (int i = 0; i < times; ++i) repeated += s;
        AddSample(out, repeated);
      }
      return true;
    }
    default:
      return false;
  }
}

bool SampleList(const RegExpNode* node, Samples* out) {
  Samples sofar{""};
  Samples part;
  while (node) {
    if (node->kind == ReAlternative) {
      Samples choices;
      while (node && node->kind == ReAlternative) {
        if (!SampleList(node->param.child, &part)) return false;
        for (const std::string& s : part) AddSample(&choices, s);
        node = node->next;
      }
      if (node) {
        if (!SampleNode(node, &part)) return false;
        for (const std::string& s : part) AddSample(&choices, s);
        node = node->next;
      }
      sofar = Concatenate(sofar, choices);
      continue;
    }
    if (!SampleNode(node, &part)) return false;
    sofar = Concatenate(sofar, part);
    node = node->next;
  }
  *out = sofar;
  return true;
}

}  // namespace

int RegExpMatchesEmpty(const RegExp* re) {
  if (!GetRegExpFacts(re)) return 0;  // compiles a pending pattern; an invalid one matches nothing
  return re->program && ListNullable(re->program) ? 1 : 0;
}

int SampleRegExpTexts(const RegExp* re, std::vector<std::string>* texts) {
  texts->clear();
  if (!GetRegExpFacts(re) || !re->program) return 0;
  Samples samples;
  if (!SampleNode(re->program, &samples)) return 0;
  *texts = samples;
  return texts->empty() ? 0 : 1;
}

}  // namespace tintrel
