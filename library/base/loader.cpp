// loader.cpp: reading an HRC document into a ColorBase. Entry points:
// NewColorBase, ReadColorBaseFile, ReadColorBaseMemory, BuildColorBase,
// ReadBaseElements (root level: Define, Include, Scheme, Files).
//
// The document is parsed into a markup tree, the root element's children are
// read in document order into the base's lists (each list ends with the empty
// record the next element would fill) and names are resolved once everything
// is read. A base that reads its schemes late (lazy.h) keeps the trees, the
// defines and the files' bytes while schemes are pending; otherwise the tree
// and the defines are thrown away at the end of the load.
#include <cstdlib>
#include <cstring>
#include <new>

#include "cache.h"
#include "diagnostics.h"
#include "lazy.h"
#include "loader.h"
#include "name_index.h"
#include "pattern_pool.h"
#include "regexp.h"
#include "platform/file.h"
#include "platform/stamp.h"

namespace tintrel {

// ---- small helpers ------------------------------------------------------------

char* CopyString(const char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

bool FlagIs(const MarkupNode* node, const char* attribute, const char* word) {
  const char* value = GetAttribute(node, attribute);
  return value && EqualNoCase(value, word);
}

// ---- colour values -------------------------------------------------------------

int32_t ResolveColorValue(const ColorBase* base, const char* value) {
  if (!value) return 0;
  if (base && base->defineIndex && base->defineIndex->Usable()) {
    void* found = nullptr;
    int32_t order = 0;
    // The first define of the name; when it comes after the scheme being
    // read late, no define of that name was there when the scheme was.
    if (base->defineIndex->Find(value, &found, &order) &&
        (!base->limitDefines || order < base->visibleDefines)) {
      return static_cast<Define*>(found)->value;
    }
  } else {
    int32_t place = 0;
    for (const Define* define = base ? base->defines : nullptr; define; define = define->next, ++place) {
      if (base->limitDefines && place >= base->visibleDefines) break;
      g_nameCompares.fetch_add(1, std::memory_order_relaxed);
      if (define->name && EqualNoCase(define->name, value)) return define->value;
    }
  }
  double number = 0;
  return ReadNumber(value, &number) ? TruncateToInt32(number) : 0;
}

bool GetColorAttribute(const ColorBase* base, const MarkupNode* element, const char* name,
                       int32_t* out) {
  const char* value = GetAttribute(element, name);
  if (!value) return false;
  if (base->diagnostics) NoteColorValue(base, element, name, value);
  *out = ResolveColorValue(base, value);
  return true;
}

// Same background as the file type's colour: keep the foreground only. No
// background given: take the colour's. Otherwise the value stands.
int32_t NormaliseLineColor(int32_t value, int32_t color) {
  uint32_t v = static_cast<uint32_t>(value), c = static_cast<uint32_t>(color);
  if ((v & ~0xFu) == (c & ~0xFu)) return static_cast<int32_t>(v & 0xFu);
  if ((v & ~0xFu) == 0) return static_cast<int32_t>((c & 0xF0u) | v);
  return value;
}

// ---- root level ----------------------------------------------------------------

namespace {

void ReadDefine(LoadState* state, const MarkupNode* element) {
  const char* name = GetAttribute(element, "Name");
  if (!name) {
    NoteMissing(state->base, element, "Name");
    return;  // nothing is stored for a Define without a name
  }
  if (BaseCheck* check = state->base->diagnostics) {
    void* found = nullptr;
    int32_t order = 0;
    if (state->base->defineIndex && state->base->defineIndex->Find(name, &found, &order))
      check->Note(element, "Define " + std::string(name) + " is defined twice; the first one wins");
  }
  Define* next = static_cast<Define*>(std::calloc(1, sizeof(Define)));
  char* copy = CopyString(name);
  if (!next || !copy) {
    std::free(next);
    std::free(copy);
    state->outOfMemory = true;
    return;
  }
  // The entry carries its name (value 0) while its own Value is resolved, so
  // a Value naming the Define itself gives 0.
  Define* define = state->defineToFill;
  define->name = copy;
  define->value = 0;
  if (state->base->defineIndex) state->base->defineIndex->Add(copy, define, state->base->defineCount);
  int32_t value = -1;
  GetColorAttribute(state->base, element, "Value", &value);
  define->value = value;
  if (state->base->recorder) state->base->recorder->Define(copy, value);
  define->next = next;
  state->defineToFill = next;
  state->base->defineCount++;
}

// The directory part of the main document's path (through its last "\" or
// "/") followed by name.
std::string JoinIncludePath(const char* basePath, const char* name) {
  const char* slash = nullptr;
  for (const char* p = basePath; *p; ++p) {
    if (*p == '/' || *p == '\\') slash = p;
  }
  std::string path;
  if (slash) path.assign(basePath, static_cast<size_t>(slash - basePath) + 1);
  path += name;
  return path;
}

}  // namespace

std::string IncludePathKey(const std::string& path) {
  std::vector<std::string> segments;
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find_first_of("/\\", i);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(i, end - i);
    if (segment == "..") {
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (!absolute) {
        segments.push_back(segment);  // above the start: kept, it names another place
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    i = end + 1;
  }
  std::string key = absolute ? "/" : "";
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k) key += '/';
    key += segments[k];
  }
  return key;
}

namespace {

void ReadInclude(LoadState* state, const MarkupNode* element) {
  const char* name = GetAttribute(element, "Name");
  const char* basePath = state->base->basePath;
  BaseCheck* check = state->base->diagnostics;
  if (!name) NoteMissing(state->base, element, "Name");
  if (!name || !basePath) return;
  // Files already being read (a cycle, however the path is spelt), nesting
  // past the bound and files past the load's total are ignored.
  if (static_cast<int>(state->includeChain.size()) > kMaxDocumentIncludeDepth) {
    if (check) check->Note(element, "includes nested more than 16 deep; the Include is cut");
    return;
  }
  if (state->includedFiles >= kMaxIncludedFiles) {
    if (check) check->Note(element, "more than 4096 included files; the Include is cut");
    return;
  }
  std::string path = JoinIncludePath(basePath, name);
  std::string key = IncludePathKey(path);
  for (const std::string& open : state->includeChain) {
    if (open == key) {
      if (check) check->Note(element, "include cycle: " + path + " is already being read; the Include is cut");
      return;
    }
  }
  state->includedFiles++;
  char* bytes = nullptr;
  size_t size = 0;
  BaseCacheRecorder* recorder = state->base->recorder;
  platform::FileStamp stamp;
  if (!platform::ReadWholeFileStamped(path.c_str(), platform::FileSharing::ReadWrite, &bytes, &size, &stamp)) {
    if (check) check->Note(element, "included file " + path + " cannot be read");
    // A cache holds what was missing too: it is stale once that appears.
    if (recorder) recorder->AddFile(path, platform::StampFile(path.c_str(), &stamp), false, stamp, nullptr, 0, false);
    return;
  }
  if (size > 0 && bytes) {
    // Schemes read late need their elements: their tree stays with the
    // base. It is read for its top level, and whole once a scheme of it is
    // asked for; the bytes stay until then.
    MarkupDocument local;
    MarkupDocument* root = &local;
    LazySchemes* lazy = state->base->lazy;
    if (lazy) {
      try {
        lazy->trees.push_back(std::make_unique<MarkupDocument>());
        root = lazy->trees.back().get();
        lazy->files.push_back(LazySchemes::TopLevelFile{bytes, size, root, {}});
      } catch (const std::bad_alloc&) {
        platform::FreeFileBytes(bytes);
        throw;
      }
      bytes = nullptr;  // the base's now
      if (!ParseMarkupTopLevel(root, lazy->files.back().bytes, static_cast<int>(size))) {
        state->outOfMemory = true;
        return;
      }
    }
    std::vector<MarkupRepair> repairs;
    if (!lazy) ParseMarkup(root, bytes, static_cast<int>(size), check ? &repairs : nullptr);
    if (check) {
      check->EnterFile(path);
      check->NoteRepairs(repairs);
    }
    state->includeChain.push_back(key);
    if (lazy) state->fileStack.push_back(static_cast<int32_t>(lazy->files.size()) - 1);
    if (recorder && lazy) recorder->AddFile(path, true, true, stamp, lazy->files.back().bytes, size, false);
    ReadBaseElements(state, root->next);
    if (recorder && lazy) recorder->reading.pop_back();
    if (lazy) state->fileStack.pop_back();
    state->includeChain.pop_back();
    if (check) check->LeaveFile();
  } else {
    if (check) check->Note(element, "included file " + path + " is empty");
    if (recorder) recorder->AddFile(path, true, true, stamp, nullptr, 0, false);
    if (recorder) recorder->reading.pop_back();
  }
  platform::FreeFileBytes(bytes);
}

// A scheme read late gets its name and description now (the list, the
// counts and the names answer at once) and its place among the pending.
bool ReadSchemeHead(LoadState* state, const MarkupNode* element, Scheme* scheme) {
  LazySchemes* lazy = state->base->lazy;
  const char* name = GetAttribute(element, "Name");
  if (!name) return false;
  scheme->name = CopyString(name);
  scheme->description = CopyString(GetAttribute(element, "Descr"));
  if (!scheme->name) {
    state->outOfMemory = true;
    return false;
  }
  // Inside an included file read for its top level only, the file being
  // read is the last one entered.
  const int32_t file = state->fileStack.empty() ? -1 : state->fileStack.back();
  lazy->pending.push_back(LazySchemes::Pending{element, file, state->base->defineCount,
                                               state->base->schemeCount, false, false, -1, 0});
  if (state->base->recorder) state->base->recorder->Scheme(scheme->name, scheme->description, state->base->defineCount);
  scheme->lazySlot = static_cast<int32_t>(lazy->pending.size());
  if (file >= 0) lazy->files[static_cast<size_t>(file)].slots.push_back(scheme->lazySlot - 1);
  return true;
}

void ReadSchemeElement(LoadState* state, const MarkupNode* element) {
  Scheme* scheme = state->schemeToFill;
  if (state->base->lazy ? !ReadSchemeHead(state, element, scheme) : !ReadScheme(state, element, scheme)) return;
  if (state->base->diagnostics) state->base->diagnostics->Remember(scheme, element);
  Scheme* next = static_cast<Scheme*>(std::calloc(1, sizeof(Scheme)));
  if (!next) {
    state->outOfMemory = true;
    return;
  }
  scheme->next = next;
  state->schemeToFill = next;
  state->base->schemeCount++;
}

void ReadFilesElement(LoadState* state, const MarkupNode* element) {
  FileType* fileType = state->fileTypeToFill;
  if (!ReadFileType(state, element, fileType)) return;
  if (state->base->recorder) state->base->recorder->FileType(state->base, element);
  if (state->base->diagnostics) state->base->diagnostics->Remember(fileType, element);
  FileType* next = static_cast<FileType*>(std::calloc(1, sizeof(FileType)));
  if (!next) {
    state->outOfMemory = true;
    return;
  }
  fileType->next = next;
  state->fileTypeToFill = next;
  state->base->fileTypeCount++;
}

}  // namespace

void ReadBaseElements(LoadState* state, const MarkupNode* first) {
  int32_t place = 0;
  for (const MarkupNode* node = first; node && !state->outOfMemory; node = node->next, ++place) {
    if (state->base->recorder) state->base->recorder->chainIndex = place;
    if (IsElement(node, "Define")) {
      ReadDefine(state, node);
    } else if (IsElement(node, "Include")) {
      ReadInclude(state, node);
    } else if (IsElement(node, "Scheme")) {
      ReadSchemeElement(state, node);
    } else if (IsElement(node, "Files")) {
      ReadFilesElement(state, node);
    } else if (state->base->diagnostics && node->name && node->kind != MarkupNodeKind::TextNode) {
      state->base->diagnostics->Note(
          node, "<" + std::string(node->name) + "> is not an element of the root level; the loader skips it");
    }
  }
}

// ---- whole documents -------------------------------------------------------------

const MarkupNode* FirstBaseElement(const MarkupNode* root, bool mainDocument) {
  const MarkupNode* node = root->next;
  if (!mainDocument) return node;
  while (node && !IsElement(node, "Tintrel")) node = node->next;
  return node ? node->firstChild : nullptr;
}

void ReleaseDefines(ColorBase* base) {
  delete base->defineIndex;
  base->defineIndex = nullptr;
  Define* define = base->defines;
  while (define) {
    Define* next = define->next;
    std::free(define->name);
    std::free(define);
    define = next;
  }
  base->defines = nullptr;
  base->defineCount = 0;
}

// The empty lists a load starts from; false without memory.
bool SetUpLists(ColorBase* base) {
  base->defines = static_cast<Define*>(std::calloc(1, sizeof(Define)));
  base->schemes = static_cast<Scheme*>(std::calloc(1, sizeof(Scheme)));
  base->fileTypes = static_cast<FileType*>(std::calloc(1, sizeof(FileType)));
  FileType* empty = static_cast<FileType*>(std::calloc(1, sizeof(FileType)));
  if (!base->defines || !base->schemes || !base->fileTypes || !empty) {
    std::free(empty);
    return false;
  }
  base->fileTypes->color = base->defaultColor;  // the default entry
  base->fileTypes->next = empty;
  base->patterns = new (std::nothrow) PatternPool;
  return base->patterns != nullptr;
}

void ReleaseLists(ColorBase* base) {
  ReleaseLazySchemes(base);  // its name table borrows the schemes' names
  ReleaseDefines(base);
  while (Scheme* scheme = base->schemes) {
    base->schemes = scheme->next;
    DestroyScheme(scheme);
  }
  while (FileType* fileType = base->fileTypes) {
    base->fileTypes = fileType->next;
    DestroyFileType(fileType);
  }
  delete base->patterns;  // after the schemes whose rules borrowed from it
  base->patterns = nullptr;
  base->schemeCount = 0;
  base->fileTypeCount = 0;
}

bool BuildColorBase(ColorBase* base, const char* data, int length) {
  base->defines = nullptr;
  base->defineCount = 0;
  base->defineIndex = nullptr;
  // A file's schemes are read when first asked for. A check reads
  // everything (it judges the records the load builds), and so does a load
  // from memory, whose caller's buffer is one small document.
  const bool lazy = base->basePath && !base->diagnostics && !base->readEagerly;
  if (lazy) {
    base->lazy = new (std::nothrow) LazySchemes;
    if (base->lazy) base->lazy->trees.push_back(std::unique_ptr<MarkupDocument>(new (std::nothrow) MarkupDocument));
    if (!base->lazy || !base->lazy->trees.back()) {
      ReleaseLazySchemes(base);
      return false;
    }
  }
  MarkupDocument local;
  MarkupDocument* root = lazy ? base->lazy->trees.back().get() : &local;
  std::vector<MarkupRepair> repairs;
  ParseMarkup(root, data, length, base->diagnostics ? &repairs : nullptr);
  if (base->diagnostics) base->diagnostics->NoteRepairs(repairs);
  const MarkupNode* element = root->next;
  while (element && !IsElement(element, "Tintrel")) element = element->next;
  if (!element) {
    if (base->diagnostics) base->diagnostics->NoteFile("no <Tintrel> root element; the base is not loaded");
    ReleaseLazySchemes(base);
    return false;
  }
  if (!SetUpLists(base)) {
    ReleaseLists(base);
    return false;
  }
  // Without memory for the index the defines are searched one by one.
  base->defineIndex = new (std::nothrow) NameIndex;
  LoadState state{base, base->defines, base->schemes, base->fileTypes->next, {}, 0, false, {}};
  try {
    if (base->basePath) state.includeChain.push_back(IncludePathKey(base->basePath));
    ReadBaseElements(&state, element->firstChild);
  } catch (const std::bad_alloc&) {
    state.outOfMemory = true;
  }
  if (!state.outOfMemory && base->lazy && !FinishLazySchemes(base)) state.outOfMemory = true;
  if (state.outOfMemory) {
    // What was read stops short of the document: that is no base of it, so
    // the load fails and the half-built base goes.
    ReleaseLists(base);
    return false;
  }
  FinishBaseLists(base);
  return true;
}

void FinishBaseLists(ColorBase* base) {
  if (base->lazy && base->lazy->unread > 0) {
    ResolveSchemeNames(base, *base->lazy->names);
    return;  // the defines, the pool's texts and the trees wait for the pending schemes
  }
  ReleaseLazySchemes(base);  // nothing pending
  {
    const SchemeNames names(base);
    ResolveSchemeNames(base, names);
  }
  base->patterns->EndOfLoad();
  ReleaseDefines(base);
}

// ---- load workers ------------------------------------------------------------------

ColorBase* NewColorBase() { return static_cast<ColorBase*>(std::calloc(1, sizeof(ColorBase))); }

bool ReadColorBaseFile(ColorBase* base, const char* path, int defaultColor) {
  if (!base) return false;
  base->loaded = 0;
  if (!path) return false;
  base->basePath = path;
  char* bytes = nullptr;
  size_t size = 0;
  BaseCheck* check = base->diagnostics;
  if (check) check->EnterFile(path);
  // A load that reads schemes on first use may take its top level from a
  // cache, and writes one when there was none to take.
  std::string absolute, cachePath;
  if (!check && !base->readEagerly) {
    absolute = platform::AbsolutePath(path);
    if (!absolute.empty()) cachePath = BaseCachePath(absolute);
  }
  if (!cachePath.empty() && LoadBaseFromCache(base, cachePath, absolute, defaultColor)) {
    base->loaded = 1;
    base->basePath = nullptr;
    return true;
  }
  BaseCacheRecorder recorder;
  platform::FileStamp stamp;
  const bool read = platform::ReadWholeFileStamped(path, platform::FileSharing::None, &bytes, &size, &stamp);
  if (read && size > 0) {
    base->defaultColor = defaultColor;
    if (!cachePath.empty()) {
      recorder.AddFile(path, true, true, stamp, bytes, size, true);
      base->recorder = &recorder;
    }
    base->loaded = BuildColorBase(base, bytes, static_cast<int>(size)) ? 1 : 0;
    base->recorder = nullptr;
    if (base->loaded && base->lazy && !cachePath.empty()) WriteBaseCache(recorder, base, cachePath, absolute);
  } else if (check) {
    check->NoteFile(read ? "the file is empty" : "the file cannot be read");
  }
  if (check) check->LeaveFile();
  platform::FreeFileBytes(bytes);
  base->basePath = nullptr;  // borrowed for this call only
  return base->loaded != 0;
}

bool ReadColorBaseMemory(ColorBase* base, const char* data, int length, int defaultColor) {
  if (!base) return false;
  base->basePath = nullptr;
  base->defaultColor = defaultColor;
  base->loaded = BuildColorBase(base, data, length) ? 1 : 0;
  return base->loaded != 0;
}

}  // namespace tintrel
