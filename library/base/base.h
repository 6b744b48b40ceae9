// base.h: the colour base (schemes, rules, keyword tables, file types), its
// loader and its queries. Entry points: LoadColorBase / LoadColorBaseFromMemory
// build a base, FreeColorBase destroys it, the Find/Get functions read it.
#pragma once

#include <cstdint>

#include "tintrel.h"

namespace tintrel {

struct RegExp;
class NameIndex;
struct BaseCheck;

// Limits of the records below.
constexpr int kMaxKeywordSets = 64;  // keyword table sets per scheme
constexpr int kKeywordTextSize = 64; // bytes of KeywordEntry::text, NUL included
constexpr int kRuleColorCount = 10;  // Color0 .. Color9

// Kind of a scheme rule.
enum RuleKind : int32_t {
  RegExpRule = 0,  // a pattern with an optional end pattern
  BlockRule = 1,   // start and end patterns around a region of another scheme
  IncludeRule = 2, // the rules and keywords of an earlier scheme
  SwitchRule = 3,  // switches the whole text to another scheme
};

// One word or symbol of a keyword table.
struct KeywordEntry {
  char text[kKeywordTextSize]; // the word, NUL-terminated; at most 63 characters
  int32_t kind;                // 0 for a Word element, 1 for a Symb element
  int32_t matchCase;           // 1 in the case-sensitive table, 0 in the other
  int32_t length;              // length of text
  int32_t color;               // colour of the word; -1 when none was given
};

// One element of a scheme. A rule whose start is null never matches.
struct Rule {
  RuleKind kind;                   // RegExpRule, BlockRule, IncludeRule or SwitchRule
  RegExp* start;                   // in the base's pool; Start (RegExp, Block) or Match (Switch); null for Include
  RegExp* end;                     // in the base's pool; End of RegExp (may be null) and Block; null otherwise
  int32_t lowPriority;             // RegExp, Block: 1 when Prior is "Low"
  Scheme* scheme;                  // Block, Switch: the scheme named by schemeName, or null
  char* schemeName;                // owned; Block, Include, Switch: attribute Scheme
  uint8_t colors[kRuleColorCount]; // RegExp, Block: Color0 .. Color9, 255 when not given
  Rule* next;                      // next rule of the scheme
  Rule* includedRules;             // Include: first rule of the included scheme, or null
};

// One scheme: its rules and its keyword table sets. Set 0 is owned by the
// scheme; sets 1 .. keywordSetCount-1 point into tables of included schemes.
struct Scheme {
  char* description;                           // owned; attribute Descr, or null
  char* name;                                  // owned; attribute Name; null only in the trailing empty record
  Rule* rules;                                 // first rule, in document order; all in one array
  int32_t ruleCount;                           // rules read (the trailing empty rule not counted)
  int32_t switchCount;                         // SwitchRule rules among them
  KeywordEntry* caseTables[kMaxKeywordSets];   // case-sensitive table of each set
  KeywordEntry* nocaseTables[kMaxKeywordSets]; // case-insensitive table of each set
  int32_t caseCounts[kMaxKeywordSets];         // entries of each case-sensitive table
  int32_t nocaseCounts[kMaxKeywordSets];       // entries of each case-insensitive table
  int32_t keywordSetCount;                     // sets in use
  Scheme* next;                                // next scheme
  int32_t lazySlot;                            // 1 + its entry in the base's LazySchemes; 0 when read at load
  ColorBase* owner;                            // with lazySlot: the base that reads its rules on first use
};

// One file type: a file-name pattern, the scheme and the default colours.
struct FileType {
  RegExp* pattern;     // owned; attribute Exts; null in the default and trailing entries
  int32_t color;       // colour of plain text: Color, else the base's defaultColor
  int32_t rowColor;    // Row: colour of the current line in the editor; 0 for none
  int32_t columnColor; // Column: colour of the current column in the editor; 0 for none
  int32_t useHt;       // 1 when UseHt is "True": syntax colours stay on the current line
  Scheme* scheme;      // the scheme named by schemeName, or null
  char* schemeName;    // owned; attribute Scheme
  FileType* next;      // next file type
  char* patternText;   // owned; attribute Exts as written, for listings; null where pattern is
};

// A named colour value; lives only while a base is loaded.
struct Define {
  char* name;    // owned
  int32_t value; // the resolved colour value
  Define* next;  // next define
};

class PatternPool;
struct LazySchemes;
struct BaseCacheRecorder;

// The syntax base read from one HRC document.
struct ColorBase {
  Scheme* schemes;       // first scheme, in document order
  FileType* fileTypes;   // first file type: after a load always the default entry
  PatternPool* patterns; // owned; the rules' patterns, one per distinct text and anchoring
  int32_t schemeCount;   // schemes read
  int32_t fileTypeCount; // file types read from Files elements
  Define* defines;       // the named colour values: while loading and while schemes are unread
  int32_t defineCount;   // defines read
  NameIndex* defineIndex; // the defines by folded name (order: place in the list), or null
  int32_t defaultColor;  // the default colour given to the load call
  uint8_t loaded;        // 1 when the document was read and had a root element
  const char* basePath;  // borrowed, load time only: path of the document; null from memory
  BaseCheck* diagnostics; // borrowed, load time only: where a check notes problems; null otherwise
  LazySchemes* lazy;     // owned: the schemes whose rules are read on first use, or null
  uint8_t readEagerly;   // set before a load: every scheme is read during the load
  uint8_t limitDefines;  // while a scheme is read late: only the first visibleDefines count
  int32_t visibleDefines; // the defines read before that scheme's element
  BaseCacheRecorder* recorder; // borrowed, load time only: notes what a cache of this load holds; or null
};

// Load workers, for callers inside the library that keep a base even when
// it could not be read (the editor plug-in). NewColorBase gives an empty,
// unloaded base (null only without memory); the Read functions fill a fresh
// base and return its loaded flag. The path is used only during the call.
ColorBase* NewColorBase();
bool ReadColorBaseFile(ColorBase* base, const char* path, int defaultColor);
bool ReadColorBaseMemory(ColorBase* base, const char* data, int length, int defaultColor);

// Reads the rules of a switch target on its first use, once, through the
// base that holds it, for the parse that takes the switch. True when the
// target is ready (null, or read at load: at once); false when memory ran
// out, and the target stays unread for a later call.
bool ReadySwitchTarget(Scheme* target);

// Library table slots 1 to 11 (the table checks the base for null first; these
// check their other arguments).
ColorBase* LoadColorBase(const char* path, int defaultColor);
ColorBase* LoadColorBaseFromMemory(const char* data, int length, int defaultColor);
int FreeColorBase(ColorBase* base);
FileType* FindFileType(ColorBase* base, const char* fileName, int n);
FileType* GetFirstFileType(ColorBase* base);
Scheme* GetScheme(ColorBase* base, int index);
Scheme* FindScheme(ColorBase* base, const char* name);
int GetSchemeInfo(Scheme* scheme, SchemeInfo* info);
int GetFileTypeInfo(FileType* fileType, FileTypeInfo* info);
int GetSchemeCount(ColorBase* base);
int GetFileTypeCount(ColorBase* base);
bool IsColorBaseLoaded(const ColorBase* base);

// Entries after the 22 standard ones. GetFileType: the index-th file type read
// from a Files element (0 to fileTypeCount - 1), else null. GetFileTypeFacts:
// its Exts and Scheme as written, borrowed from the base.
FileType* GetFileType(ColorBase* base, int index);
int GetFileTypeFacts(FileType* fileType, FileTypeFacts* facts);

}  // namespace tintrel
