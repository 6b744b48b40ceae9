// loader.h: internal steps of the colour base loader, shared by its files
// and by the tests. Entry points: BuildColorBase and the steps it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base.h"
#include "name_index.h"
#include "markup.h"

namespace tintrel {

constexpr int kMaxDocumentIncludeDepth = 16;  // nested root-level includes below the main document
constexpr int kMaxIncludedFiles = 4096;       // root-level includes read in one load, all depths

// What one load call carries besides the base: the records to fill next and
// the chain of files being read (the main document first, each path in the
// spelling of IncludePathKey), which stops include cycles. Files that include
// others several times can still fan out, so the number of files read in one
// load is bounded as well.
struct LoadState {
  ColorBase* base;                       // the base being filled
  Define* defineToFill;                  // the trailing empty define
  Scheme* schemeToFill;                  // the trailing empty scheme record
  FileType* fileTypeToFill;              // the trailing empty file type
  std::vector<std::string> includeChain; // keys of the files being read, outermost first
  int includedFiles;                     // root-level includes read so far in this load
  bool outOfMemory;                      // sticky: stop reading, keep what was read
  std::vector<int32_t> fileStack;        // lazy loads: the base's top-level-only files being read, innermost last
};

// Reads the document in [data, data + length) into the (empty) base; false
// when it has no root element, and the base then holds no records.
bool BuildColorBase(ColorBase* base, const char* data, int length);
// The empty lists and the pattern pool a load starts from; false without
// memory (what was made stays for ReleaseLists).
bool SetUpLists(ColorBase* base);
// The end of a load that read every element: names resolved, and what only
// the load needed released unless schemes wait to be read.
void FinishBaseLists(ColorBase* base);
// Frees every list of base (schemes, file types, patterns, defines) and
// leaves them empty; the record itself stays.
void ReleaseLists(ColorBase* base);
// Frees the defines and their index (once nothing is left to read).
void ReleaseDefines(ColorBase* base);

// The spelling of a path that include cycles are found by: "\\" read as "/",
// empty and "." segments dropped, "dir/.." taken out. "part.hrc",
// "./part.hrc" and "a/../part.hrc" all give "part.hrc".
std::string IncludePathKey(const std::string& path);

// Reads the root-level elements of a chain into the base.
void ReadBaseElements(LoadState* state, const MarkupNode* first);
bool ReadScheme(LoadState* state, const MarkupNode* element, Scheme* scheme);
// ReadScheme past the name and the description: the rules and keyword tables.
bool ReadSchemeBody(LoadState* state, const MarkupNode* element, Scheme* scheme);
bool ReadFileType(LoadState* state, const MarkupNode* element, FileType* fileType);
// The schemes of a base by name: the first scheme of the name, and for an
// Include only when it lies before position (the including scheme's place).
class SchemeNames {
 public:
  explicit SchemeNames(ColorBase* base);
  Scheme* Find(const char* name) const;
  Scheme* FindBefore(const char* name, const Scheme* scheme, int32_t position) const;

 private:
  ColorBase* base_;
  NameIndex index_;
};

// Gives file types, blocks, switches and includes their schemes and merges
// the keyword table sets of included schemes. Schemes still to be read
// (lazySlot set) are left to ResolveSchemeRules, once their rules are read.
void ResolveSchemeNames(ColorBase* base, const SchemeNames& names);
// The same for the rules of one scheme at position in the list; the schemes
// it includes must be resolved already.
void ResolveSchemeRules(ColorBase* base, const SchemeNames& names, Scheme* scheme, int32_t position);

// A colour value: the earliest Define of that name (ASCII case folded), else
// the text read as a number (0 when it is not one).
int32_t ResolveColorValue(const ColorBase* base, const char* value);
// The attribute resolved as a colour value into *out; false (and *out
// untouched) when the element has no such attribute.
bool GetColorAttribute(const ColorBase* base, const MarkupNode* element, const char* name,
                       int32_t* out);
// Row and Column colours against the file type's colour.
int32_t NormaliseLineColor(int32_t value, int32_t color);

// Stable sort of a keyword table by text: unsigned bytes, or with the ASCII
// letters folded to lower case.
void SortKeywords(KeywordEntry* table, int count, bool caseSensitive);
int CompareKeywordText(const char* a, const char* b, bool caseSensitive);

// The first node of the chain a file's elements lie in: the top level of an
// included part, the root element's children in the main document.
const MarkupNode* FirstBaseElement(const MarkupNode* root, bool mainDocument);

// True when the element's name equals name without regard to ASCII case.
// Inline: the loader asks it several times of every element it reads.
inline bool IsElement(const MarkupNode* node, const char* name) {
  return node && node->name &&
         (node->kind == MarkupNodeKind::Element || node->kind == MarkupNodeKind::OpenElement) &&
         EqualNoCase(node->name, name);
}
// For a check (base->diagnostics set): notes a colour value that is
// neither a Define nor a number. Nothing happens on a plain load.
void NoteColorValue(const ColorBase* base, const MarkupNode* element, const char* attribute,
                    const char* value);
// For a check: notes a pattern attribute that does not compile.
void NotePattern(const ColorBase* base, const MarkupNode* element, const char* attribute,
                 const char* pattern);
// For a check: notes an element the loader skips for want of an attribute.
void NoteMissing(const ColorBase* base, const MarkupNode* element, const char* attribute);

// True when the flag attribute equals word without regard to case.
bool FlagIs(const MarkupNode* node, const char* attribute, const char* word);
char* CopyString(const char* text);

// Frees the rules and keyword tables of a scheme and leaves it as a scheme
// of no rules and no tables; its name, description and place stay.
void ReleaseSchemeBody(Scheme* scheme);
// Frees what a scheme record / file type record owns, and the record.
void DestroyScheme(Scheme* scheme);
void DestroyFileType(FileType* fileType);

}  // namespace tintrel
