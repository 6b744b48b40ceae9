// lint_test.cpp: the lint of the shipped syntax base, for what the base's
// own conventions ask beyond what tintweb --check finds (the check runs on
// the shipped base in the tintweb suite). It reads the documents (ColorSet.Hrc
// and every part it includes) with the markup reader, and the base as the
// built library loads it, and fails on: a colour that is not one of the
// palette's Defines, a Define that nothing uses or that is defined twice, a
// tag with more attributes than the reader keeps, a scheme defined twice, too
// many keyword sets, a colour for a group the pattern does not have, and a
// block that reopens at its own end.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base.h"
#include "markup.h"
#include "regexp_internal.h"
#include "platform/dynlib.h"
#include "tests/syntax/shipped_base.h"

using namespace tintrel;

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

// ---- the documents ---------------------------------------------------------

// Walks ColorSet.Hrc and its parts in the loader's order and collects findings.
class DocumentLint {
 public:
  explicit DocumentLint(std::string dir) : dir_(std::move(dir)) {}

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

  // Elements without a required attribute are the check's to report.
  static bool Require(const std::string&, const MarkupNode* n, const char* attribute) {
    return GetAttribute(n, attribute) != nullptr;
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
        if (!syntaxtest::ReadWholeFile(dir_ + name, &text) || text.empty()) continue;
        auto root = std::make_unique<MarkupNode>();
        ParseMarkup(root.get(), text.data(), static_cast<int>(text.size()));
        RootLevel(name, root->next);
      } else if (NameIs(n, "Scheme")) {
        if (!Require(file, n, "Name")) continue;
        SchemeLevel(file, n);
      } else if (NameIs(n, "Files")) {
        if (!Require(file, n, "Exts") || !Require(file, n, "Scheme")) continue;
        Colors(file, n);
      }
    }
  }

  void SchemeLevel(const std::string& file, MarkupNode* scheme) {
    for (MarkupNode* n = scheme->firstChild; n; n = n->next) {
      if (n->kind == MarkupNodeKind::TextNode || !n->name) continue;
      if (NameIs(n, "RegExp")) {
        if (!Require(file, n, "Start")) continue;
        Colors(file, n);
      } else if (NameIs(n, "Block")) {
        if (!Require(file, n, "Start") || !Require(file, n, "End") || !Require(file, n, "Scheme")) continue;
        Colors(file, n);
      } else if (NameIs(n, "KeyWords")) {
        Colors(file, n);
        for (MarkupNode* w = n->firstChild; w; w = w->next) {
          if (w->kind == MarkupNodeKind::TextNode || !w->name) continue;
          if (!NameIs(w, "Word") && !NameIs(w, "Symb")) continue;
          Colors(file, w);
        }
      }
    }
  }

  std::string dir_;
  std::map<std::string, DefineUse> defines_;
};

class SyntaxLint : public ShippedBase {};

TEST_F(SyntaxLint, DocumentsHoldOnlyWhatTheLoaderReads) {
  DocumentLint lint(platform::ExecutableDirectory());
  lint.Run();
  for (const std::string& p : lint.problems) ADD_FAILURE() << p;
}

// Rules of the loaded base, checked record by record (names that resolve to
// nothing, patterns that do not compile or match nothing are the check's).
TEST_F(SyntaxLint, EveryRuleCanColour) {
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
      if (r->kind == IncludeRule || r->kind == SwitchRule || !r->start) continue;
      // The base compiles a pattern on its first use: asking for its facts is one.
      if (!GetRegExpFacts(r->start) || (r->end && !GetRegExpFacts(r->end))) continue;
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

}  // namespace
