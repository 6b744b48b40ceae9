// lint_test.cpp: the lint of the shipped syntax base. It reads the documents
// (ColorSet.Hrc and every part it includes) with the markup reader, and the
// base as the built library loads it, and fails on what would silently go
// wrong for a user: a pattern that does not compile, an element the loader
// ignores, a colour that is not one of the palette's Defines, a Define that
// nothing uses, a scheme name that refers to nothing (or, for Include, to a
// later scheme), a file type without a scheme, a colour for a group the
// pattern does not have, and a start pattern that can match the empty string.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/base/base.h"
#include "library/hrc/markup.h"
#include "library/regexp/regexp_internal.h"
#include "platform/dynlib.h"
#include "tests/syntax/shipped_base.h"

namespace {

using syntaxtest::ShippedBase;

std::string Lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool NameIs(const MarkupNode* node, const char* name) {
  return node->name && Lower(node->name) == Lower(name);
}

// ---- can a compiled pattern match the empty string? ------------------------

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
    case ReCharSet: case ReNotCharSet:
      return false;
    case ReSingle:
      switch (node->param.code) {
        case ReLineStart: case ReLineEnd: case ReWordStart: case ReWordEnd:
        case ReNoWordBefore: case ReMarkStart: case ReMarkEnd:
          return true;
        default:
          return false;  // a character or a one-character class
      }
    default:
      return false;
  }
}

// A run X1|X2|...|Y consumes one of its alternatives.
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

bool MatchesEmpty(const RegExp* re) {
  return re && !re->invalid && re->program && ListNullable(re->program);
}

// ---- the documents ---------------------------------------------------------

// Walks ColorSet.Hrc and its parts in the loader's order and collects findings.
class DocumentLint {
 public:
  DocumentLint(std::string dir, const RegExpTable& expressions) : dir_(std::move(dir)), re_(expressions) {}

  void Run() {
    std::string text;
    if (!syntaxtest::ReadWholeFile(dir_ + "ColorSet.Hrc", &text)) {
      problems.push_back("cannot read " + dir_ + "ColorSet.Hrc");
      return;
    }
    MarkupNode root;
    ParseMarkup(&root, text.data(), static_cast<int>(text.size()));
    bool sawRoot = false;
    for (MarkupNode* n = root.next; n && !sawRoot; n = n->next) {
      if (NameIs(n, "Tintrel")) {
        RootLevel("ColorSet.Hrc", n->firstChild);
        sawRoot = true;
      }
    }
    // Without its root element the document would pass with nothing checked.
    if (!sawRoot) problems.push_back("ColorSet.Hrc: no Tintrel root element");
    for (const auto& [name, define] : defines_) {
      if (!define.used) problems.push_back("ColorSet.Hrc: Define " + define.name + " is not used");
    }
  }

  std::vector<std::string> problems;

 private:
  struct DefineUse {
    std::string name; // as written
    bool used = false;
  };

  void Report(const std::string& file, const MarkupNode* n, const std::string& what) {
    std::string tag = "<" + std::string(n->name ? n->name : "?");
    for (int i = 0; i < n->attributeCount && i < 2; i++) {
      tag += std::string(" ") + n->attributes[i].name + "=\"" + n->attributes[i].value + "\"";
    }
    problems.push_back(file + ": " + tag + ">: " + what);
  }

  bool Require(const std::string& file, const MarkupNode* n, const char* attribute) {
    if (GetAttribute(n, attribute)) return true;
    Report(file, n, std::string("no ") + attribute + ", the loader skips it");
    return false;
  }

  void Pattern(const std::string& file, const MarkupNode* n, const char* attribute) {
    const char* text = GetAttribute(n, attribute);
    if (!text) return;
    RegExp* re = re_.NewRegExpFromPattern(text);
    if (!re || !re_.SetRegExpPattern(re, text)) Report(file, n, std::string(attribute) + " does not compile: " + text);
    if (re) re_.FreeRegExp(re);
  }

  // Every colour attribute names a Define read before it.
  void Colors(const std::string& file, const MarkupNode* n) {
    if (n->attributeCount >= kMaxMarkupAttributes) Report(file, n, "too many attributes; the 17th on are lost");
    for (int i = 0; i < n->attributeCount; i++) {
      std::string name = Lower(n->attributes[i].name);
      bool color = name == "color" || name == "row" || name == "column" ||
                   (name.size() == 6 && name.compare(0, 5, "color") == 0 && std::isdigit(static_cast<unsigned char>(name[5])));
      if (name.size() > 6 && name.compare(0, 5, "color") == 0) {
        Report(file, n, "attribute " + name + ": colours are numbered 0 to 9 only");
        continue;
      }
      if (!color) continue;
      auto it = defines_.find(Lower(n->attributes[i].value));
      if (it == defines_.end()) {
        Report(file, n, std::string(n->attributes[i].name) + "=\"" + n->attributes[i].value + "\" is not a Define of the palette");
      } else {
        it->second.used = true;
      }
    }
  }

  void RootLevel(const std::string& file, MarkupNode* first) {
    for (MarkupNode* n = first; n; n = n->next) {
      if (n->kind == MarkupNodeKind::TextNode || !n->name) continue;
      if (NameIs(n, "Define")) {
        if (!Require(file, n, "Name")) continue;
        std::string key = Lower(GetAttribute(n, "Name"));
        if (defines_.count(key)) Report(file, n, "defined twice; the first one wins");
        else defines_[key] = DefineUse{GetAttribute(n, "Name")};
        // A Define whose value names another Define uses that one.
        const char* value = GetAttribute(n, "Value");
        auto it = value ? defines_.find(Lower(value)) : defines_.end();
        if (it != defines_.end() && it->first != key) it->second.used = true;
      } else if (NameIs(n, "Include")) {
        if (!Require(file, n, "Name")) continue;
        std::string name = GetAttribute(n, "Name");
        std::string text;
        if (!syntaxtest::ReadWholeFile(dir_ + name, &text) || text.empty()) {
          Report(file, n, "cannot read " + dir_ + name);
          continue;
        }
        auto root = std::make_unique<MarkupNode>();
        ParseMarkup(root.get(), text.data(), static_cast<int>(text.size()));
        RootLevel(name, root->next);
      } else if (NameIs(n, "Scheme")) {
        if (!Require(file, n, "Name")) continue;
        SchemeLevel(file, n);
      } else if (NameIs(n, "Files")) {
        if (!Require(file, n, "Exts") || !Require(file, n, "Scheme")) continue;
        Pattern(file, n, "Exts");
        Colors(file, n);
      } else {
        Report(file, n, "not an element of the root level; the loader skips it");
      }
    }
  }

  void SchemeLevel(const std::string& file, MarkupNode* scheme) {
    if (scheme->kind != MarkupNodeKind::Element) {
      Report(file, scheme, "not closed, so it has no rules");
      return;
    }
    for (MarkupNode* n = scheme->firstChild; n; n = n->next) {
      if (n->kind == MarkupNodeKind::TextNode || !n->name) continue;
      if (NameIs(n, "Include")) {
        Require(file, n, "Scheme");
      } else if (NameIs(n, "Switch")) {
        if (Require(file, n, "Scheme") && Require(file, n, "Match")) Pattern(file, n, "Match");
      } else if (NameIs(n, "RegExp")) {
        if (!Require(file, n, "Start")) continue;
        Pattern(file, n, "Start");
        Pattern(file, n, "End");
        Colors(file, n);
      } else if (NameIs(n, "Block")) {
        if (!Require(file, n, "Start") || !Require(file, n, "End") || !Require(file, n, "Scheme")) continue;
        Pattern(file, n, "Start");
        Pattern(file, n, "End");
        Colors(file, n);
      } else if (NameIs(n, "KeyWords")) {
        Colors(file, n);
        for (MarkupNode* w = n->firstChild; w; w = w->next) {
          if (w->kind == MarkupNodeKind::TextNode || !w->name) continue;
          if (!NameIs(w, "Word") && !NameIs(w, "Symb")) {
            Report(file, w, "not a Word or Symb; the loader skips it");
            continue;
          }
          const char* name = GetAttribute(w, "Name");
          if (!name || !*name) Report(file, w, "no Name, the loader skips it");
          else if (std::strlen(name) >= static_cast<size_t>(kKeywordTextSize)) Report(file, w, "longer than 63 characters");
          Colors(file, w);
        }
      } else {
        Report(file, n, "not an element of a scheme; the loader skips it");
      }
    }
  }

  std::string dir_;
  const RegExpTable& re_;
  std::map<std::string, DefineUse> defines_;
};

class SyntaxLint : public ShippedBase {};

TEST_F(SyntaxLint, DocumentsHoldOnlyWhatTheLoaderReads) {
  DocumentLint lint(platform::ExecutableDirectory(), expressions_);
  lint.Run();
  for (const std::string& p : lint.problems) ADD_FAILURE() << p;
}

// Rules of the loaded base, checked record by record.
TEST_F(SyntaxLint, EveryReferenceResolvesAndEveryRuleCanColour) {
  std::map<std::string, int> names;
  int count = table_.GetSchemeCount(base_);
  ASSERT_GT(count, 30);
  for (int i = 0; i < count; i++) {
    const Scheme* s = table_.GetScheme(base_, i);
    ASSERT_NE(s, nullptr);
    std::string where = std::string("scheme ") + s->name;
    if (names[Lower(s->name)]++) ADD_FAILURE() << where << " is defined twice; the later one is unreachable";
    if (s->keywordSetCount > kMaxKeywordSets) ADD_FAILURE() << where << " has too many keyword sets";
    int index = 0;
    for (const Rule* r = s->rules; r && r->next; r = r->next, index++) {
      std::string rule = where + ", rule " + std::to_string(index + 1);
      switch (r->kind) {
        case IncludeRule:
          if (!r->includedRules) ADD_FAILURE() << rule << ": includes " << r->schemeName << ", which is not a scheme read before it";
          continue;
        case SwitchRule:
          if (!r->scheme) ADD_FAILURE() << rule << ": switches to " << r->schemeName << ", which is not a scheme";
          else if (MatchesEmpty(r->start)) ADD_FAILURE() << rule << ": its Match can match the empty string";
          continue;
        case BlockRule:
          if (!r->scheme) {
            ADD_FAILURE() << rule << ": a block of " << r->schemeName << ", which is not a scheme";
            continue;
          }
          break;
        case RegExpRule:
          break;
      }
      ASSERT_NE(r->start, nullptr) << rule;
      // The base compiles a pattern on its first use: asking for its facts is one.
      if (!GetRegExpFacts(r->start)) ADD_FAILURE() << rule << ": its Start does not compile";
      if (r->end && !GetRegExpFacts(r->end)) ADD_FAILURE() << rule << ": its End does not compile";
      if (MatchesEmpty(r->start)) ADD_FAILURE() << rule << ": its Start can match the empty string at a column";
      // Which colour indexes can paint anything (see the colour table of the engine).
      int startCount = r->start->subMatchCount;
      int endCount = r->end ? r->end->subMatchCount : 0;
      for (int k = 0; k < kRuleColorCount; k++) {
        if (r->colors[k] == 255) continue;
        bool paints = r->kind == RegExpRule && !r->end ? k + 1 < startCount
                                                      : k == 0 || k < startCount + endCount - 1;
        if (!paints) ADD_FAILURE() << rule << ": Color" << k << " names a group its patterns do not have";
      }
    }
  }
}

// The rules of a scheme in the order the engine tries them, through includes.
void WalkRules(const Rule* rule, std::vector<const Rule*>* out, int depth = 0) {
  for (; rule && rule->next && depth < 64; rule = rule->next) {
    if (rule->kind == IncludeRule) WalkRules(rule->includedRules, out, depth + 1);
    else out->push_back(rule);
  }
}

bool Intersect(const unsigned char* a, const unsigned char* b, unsigned char* both) {
  bool any = false;
  for (int i = 0; i < 32; i++) {
    both[i] = a[i] & b[i];
    any = any || both[i];
  }
  return any;
}

// Rules are still tried inside a level's own end match, so a block whose
// inner scheme can open a block where the end begins (a closing backquote
// that opens another backquoted string, say) never ends, unless an earlier
// rule of the inner scheme takes those bytes first.
TEST_F(SyntaxLint, NoBlockReopensAtItsOwnEnd) {
  int count = table_.GetSchemeCount(base_);
  for (int i = 0; i < count; i++) {
    const Scheme* s = table_.GetScheme(base_, i);
    int index = 0;
    for (const Rule* r = s->rules; r && r->next; r = r->next, index++) {
      if (r->kind != BlockRule || !r->scheme || !r->end) continue;
      unsigned char endSet[32];
      if (!GetRegExpStartSet(r->end, endSet)) continue;
      std::vector<const Rule*> inner;
      WalkRules(r->scheme->rules, &inner);
      unsigned char open[32] = {};  // end bytes not yet taken by an earlier rule
      std::memcpy(open, endSet, sizeof open);
      for (const Rule* q : inner) {
        unsigned char set[32], both[32];
        if (!q->start || !GetRegExpStartSet(q->start, set)) continue;
        if (!Intersect(open, set, both)) continue;
        if (q->kind == BlockRule) {
          ADD_FAILURE() << "scheme " << s->name << ", rule " << index + 1 << ": a block of " << r->schemeName
                        << " whose rules can open another block where its end begins";
          break;
        }
        for (int k = 0; k < 32; k++) open[k] &= static_cast<unsigned char>(~set[k]);
      }
    }
  }
}

TEST_F(SyntaxLint, EveryFileTypeHasAScheme) {
  int count = 0;
  for (const FileType* f = table_.GetFirstFileType(base_)->next; f && f->pattern; f = f->next, count++) {
    EXPECT_NE(f->scheme, nullptr) << "Files for scheme " << f->schemeName;
    EXPECT_FALSE(f->pattern->invalid) << "Files for scheme " << f->schemeName;
    EXPECT_FALSE(MatchesEmpty(f->pattern)) << "Files for scheme " << f->schemeName;
  }
  EXPECT_EQ(count, table_.GetFileTypeCount(base_));
}

// The lint's own emptiness test on patterns whose answer is known.
TEST_F(SyntaxLint, EmptinessTestKnowsTheDialect) {
  struct Case {
    const char* pattern;
    bool empty;
  };
  const Case cases[] = {
      {"/a/", false},         {"/a*/", true},          {"/\\b/", true},
      {"/(ab)|c/", false},    {"/a|b*/", true},        {"/x?(y)?=/", true},
      {"/(\\s*-)?\\w+/", false}, {"/[]/", false},      {"/a{0,3}/", true},
      {"/a{2}/", false},      {"/(a)|(b*)/", true},    {"/\\y1/", true},
      {"/^(#!.*)$/", false},  {"/\\S?~1([a-z]\\w*)/", false},
  };
  for (const Case& c : cases) {
    RegExp* re = expressions_.NewRegExpFromPattern(c.pattern);
    ASSERT_NE(re, nullptr);
    EXPECT_FALSE(re->invalid) << c.pattern;
    EXPECT_EQ(MatchesEmpty(re), c.empty) << c.pattern;
    expressions_.FreeRegExp(re);
  }
}

}  // namespace
