// cache.cpp: writing and reading the cache of a base's top level and of its
// schemes' rules. Entry points: BaseCachePath, LoadBaseFromCache,
// BaseCacheRecorder, WriteBaseCache, ReadCachedBody, ReadCachedText.
//
// The file: a header (a magic word, the format's version, a word that tells
// the byte order, the lengths of the index and of the scheme records, the
// index's checksum), the index (the base's path, every file the load tried
// with its stamp and its text's length and checksum, the top-level records in
// document order, where each scheme's record lies), then the scheme records.
// Numbers are in the writer's byte order; a reader of another order sees a
// wrong order word and ignores the file. Each scheme record has a checksum of
// its own, checked when it is read.
#include "cache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>

#include "lazy.h"
#include "loader.h"
#include "name_index.h"
#include "pattern_pool.h"
#include "regexp.h"
#include "platform/file.h"
#include "platform/target.h"

namespace tintrel {

namespace {

constexpr char kMagic[8] = {'T', 'i', 'n', 't', 'r', 'e', 'l', 'B'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kByteOrder = 0x01020304u;
constexpr uint64_t kMaxIndex = 64u << 20;  // an index past this is no cache of ours
// A file modified this recently may change again within its time stamp's
// step without its times showing it; a cache of it is not written.
constexpr int64_t kSettledNanoseconds = 2000000000;

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t byteOrder;
  uint64_t indexLength;
  uint64_t indexChecksum;
  uint64_t bodyLength;
  uint64_t reserved;
};
static_assert(sizeof(Header) == 48, "the header has no padding");

enum RecordKind : uint8_t { DefineRecord = 1, SchemeRecord = 2, FileTypeRecord = 3 };
enum FileTypeFlags : uint8_t { HasColor = 1, HasRow = 2, HasColumn = 4, UsesHt = 8 };

// A 64-bit checksum of bytes, eight at a time: it tells a damaged or
// truncated file, not a forged one.
uint64_t Checksum(const char* data, size_t length) {
  uint64_t hash = 0x6A09E667F3BCC909ull ^ (length * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, data + i, length - i);
  hash = (hash ^ tail) * 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 31;
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 32);
}

template <typename T>
void Put(std::string* out, T value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutText(std::string* out, const char* text) {
  const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0xFFFFFFFFu;
  Put(out, length);
  if (text) out->append(text, length);
}
void PutStamp(std::string* out, const platform::FileStamp& stamp) {
  Put(out, stamp.size);
  Put(out, stamp.modified);
  Put(out, stamp.changed);
  Put(out, stamp.device);
  Put(out, stamp.index);
  Put(out, stamp.kind);
}

// Reads what Put wrote; once anything runs past the end, every later read
// fails too.
class Cursor {
 public:
  Cursor(const char* data, size_t length) : at_(data), end_(data + length) {}
  template <typename T>
  bool Get(T* value) {
    if (static_cast<size_t>(end_ - at_) < sizeof *value) return Fail();
    std::memcpy(value, at_, sizeof *value);
    at_ += sizeof *value;
    return true;
  }
  // A text as it lies in the index (not NUL-terminated), or null for none.
  bool GetText(const char** text, uint32_t* length) {
    if (!Get(length)) return false;
    if (*length == 0xFFFFFFFFu) {
      *text = nullptr;
      *length = 0;
      return true;
    }
    if (static_cast<size_t>(end_ - at_) < *length) return Fail();
    *text = at_;
    at_ += *length;
    return true;
  }
  bool GetText(std::string* text, bool* present) {
    const char* bytes;
    uint32_t length;
    if (!GetText(&bytes, &length)) return false;
    *present = bytes != nullptr;
    text->assign(bytes ? bytes : "", length);
    return true;
  }
  bool GetBytes(void* into, size_t length) {
    if (static_cast<size_t>(end_ - at_) < length) return Fail();
    std::memcpy(into, at_, length);
    at_ += length;
    return true;
  }
  bool GetStamp(platform::FileStamp* stamp) {
    return Get(&stamp->size) && Get(&stamp->modified) && Get(&stamp->changed) && Get(&stamp->device) &&
           Get(&stamp->index) && Get(&stamp->kind);
  }
  bool AtEnd() const { return ok_ && at_ == end_; }

 private:
  bool Fail() {
    ok_ = false;
    at_ = end_;
    return false;
  }
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

// A copy of a text of the index as a C string; null for none. Sets
// *outOfMemory when a copy cannot be had.
char* CopyIndexText(const char* text, uint32_t length, bool* outOfMemory) {
  if (!text) return nullptr;
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) {
    *outOfMemory = true;
    return nullptr;
  }
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  if (std::memchr(copy, '\0', length)) {
    std::free(copy);
    *outOfMemory = true;  // a text of the index holds no NUL: the file is not ours
    return nullptr;
  }
  return copy;
}

// The records of the index after the file table, into the empty base.
// False when the index does not read or memory ran out: the caller then
// releases what was built.
bool BuildFromRecords(ColorBase* base, Cursor* in, std::vector<LazySchemes::CachedFile>* files) {
  LoadState state{base, base->defines, base->schemes, base->fileTypes->next, {}, 0, false, {}};
  LazySchemes* lazy = base->lazy;
  uint32_t count = 0;
  if (!in->Get(&count)) return false;
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t kind = 0;
    const char* name = nullptr;
    uint32_t nameLength = 0;
    if (!in->Get(&kind) || !in->GetText(&name, &nameLength) || !name) return false;
    bool failed = false;
    char* copy = CopyIndexText(name, nameLength, &failed);
    if (failed) return false;
    if (kind == DefineRecord) {
      int32_t value = 0;
      Define* next = static_cast<Define*>(std::calloc(1, sizeof(Define)));
      if (!in->Get(&value) || !next) {
        std::free(copy);
        std::free(next);
        return false;
      }
      Define* define = state.defineToFill;
      define->name = copy;
      define->value = value;
      define->next = next;
      if (base->defineIndex) base->defineIndex->Add(copy, define, base->defineCount);
      state.defineToFill = next;
      base->defineCount++;
    } else if (kind == SchemeRecord) {
      Scheme* scheme = state.schemeToFill;
      scheme->name = copy;
      const char* description = nullptr;
      uint32_t descriptionLength = 0;
      uint32_t file = 0;
      int32_t chainIndex = 0;
      if (!in->GetText(&description, &descriptionLength) || !in->Get(&file) || !in->Get(&chainIndex) ||
          file >= files->size()) {
        return false;
      }
      scheme->description = CopyIndexText(description, descriptionLength, &failed);
      Scheme* next = static_cast<Scheme*>(std::calloc(1, sizeof(Scheme)));
      if (failed || !next) {
        std::free(next);
        return false;
      }
      lazy->pending.push_back(LazySchemes::Pending{nullptr, -1, base->defineCount, base->schemeCount, false, false,
                                                   static_cast<int32_t>(file), chainIndex});
      scheme->lazySlot = static_cast<int32_t>(lazy->pending.size());
      (*files)[file].slots.push_back(scheme->lazySlot - 1);
      scheme->next = next;
      state.schemeToFill = next;
      base->schemeCount++;
    } else if (kind == FileTypeRecord) {
      FileType* fileType = state.fileTypeToFill;
      fileType->schemeName = copy;
      const char* exts = nullptr;
      uint32_t extsLength = 0;
      uint8_t flags = 0;
      int32_t color = 0, row = 0, column = 0;
      if (!in->GetText(&exts, &extsLength) || !exts || !in->Get(&flags) || !in->Get(&color) || !in->Get(&row) ||
          !in->Get(&column)) {
        return false;
      }
      fileType->patternText = CopyIndexText(exts, extsLength, &failed);
      FileType* next = static_cast<FileType*>(std::calloc(1, sizeof(FileType)));
      if (failed || !next) {
        std::free(next);
        return false;
      }
      fileType->pattern = NewRegExpOnFirstUse(fileType->patternText);
      fileType->color = (flags & HasColor) ? color : base->defaultColor;
      fileType->useHt = (flags & UsesHt) ? 1 : 0;
      fileType->rowColor = (flags & HasRow) ? NormaliseLineColor(row, fileType->color) : 0;
      fileType->columnColor = (flags & HasColumn) ? NormaliseLineColor(column, fileType->color) : 0;
      fileType->next = next;
      state.fileTypeToFill = next;
      base->fileTypeCount++;
      if (!fileType->pattern) return false;
    } else {
      std::free(copy);
      return false;
    }
  }
  return true;
}

// The rules and keywords ReadSchemeBody reads from element, seeing the first
// visibleDefines defines, appended to out. The base's own patterns are not
// touched: the reading asks pool, which tells the texts back in the order
// the rules asked for them. False without memory.
bool EncodeBody(ColorBase* base, PatternPool* pool, const MarkupNode* element, int32_t visibleDefines,
                std::string* out) {
  Scheme scheme{};
  std::vector<PatternPool::Handed> handed;
  PatternPool* patterns = base->patterns;
  base->patterns = pool;
  pool->SetLog(&handed);
  base->limitDefines = 1;
  base->visibleDefines = visibleDefines;
  LoadState state{base, nullptr, nullptr, nullptr, {}, 0, false, {}};
  try {
    ReadSchemeBody(&state, element, &scheme);
  } catch (const std::bad_alloc&) {
    state.outOfMemory = true;
  }
  pool->SetLog(nullptr);
  base->limitDefines = 0;
  base->patterns = patterns;
  bool ok = !state.outOfMemory;
  Put(out, static_cast<uint32_t>(scheme.ruleCount));
  Put(out, static_cast<uint32_t>(scheme.switchCount));
  size_t next = 0;
  for (int32_t i = 0; ok && i < scheme.ruleCount; ++i) {
    const Rule& rule = scheme.rules[i];
    Put(out, static_cast<int32_t>(rule.kind));
    Put(out, rule.lowPriority);
    out->append(reinterpret_cast<const char*>(rule.colors), kRuleColorCount);
    PutText(out, rule.schemeName);
    for (const RegExp* re : {rule.start, rule.end}) {
      const PatternPool::Handed* text = nullptr;
      if (re) {
        // A rule skipped for a missing attribute may have asked for one.
        while (next < handed.size() && handed[next].re != re) ++next;
        if (next == handed.size()) ok = false;
        if (ok) text = &handed[next++];
      }
      Put(out, static_cast<int32_t>(text ? text->noMove : 0));
      PutText(out, text ? text->text : nullptr);
      if (text) *out += '\0';  // read in place, as a C string
    }
  }
  for (int table = 0; ok && table < 2; ++table) {
    const int32_t count = table == 0 ? scheme.caseCounts[0] : scheme.nocaseCounts[0];
    const KeywordEntry* entries = table == 0 ? scheme.caseTables[0] : scheme.nocaseTables[0];
    Put(out, count);
    if (count > 0) out->append(reinterpret_cast<const char*>(entries), sizeof(KeywordEntry) * static_cast<size_t>(count));
  }
  ReleaseSchemeBody(&scheme);
  return ok;
}

// The scheme records of every file the recorder read, appended to bodies,
// and where each lies (by scheme, in the recorder's order) to table. False
// without memory, or when an element is not where the recorder saw it.
bool EncodeBodies(const BaseCacheRecorder& recorder, ColorBase* base, std::string* bodies, std::string* table) {
  std::vector<std::vector<size_t>> byFile(recorder.files.size());
  for (size_t k = 0; k < recorder.schemes.size(); ++k) {
    byFile[static_cast<size_t>(recorder.schemes[k].file)].push_back(k);
  }
  std::vector<uint64_t> where(recorder.schemes.size() * 3, 0);
  PatternPool pool;
  bodies->reserve(1u << 20);
  for (size_t f = 0; f < recorder.files.size(); ++f) {
    const BaseCacheRecorder::File& file = recorder.files[f];
    if (byFile[f].empty()) continue;
    MarkupDocument tree;
    ParseMarkup(&tree, file.bytes, static_cast<int>(file.size));
    const MarkupNode* node = FirstBaseElement(&tree, file.main);
    int32_t place = 0;
    for (size_t k : byFile[f]) {
      const BaseCacheRecorder::SchemeAt& at = recorder.schemes[k];
      for (; node && place < at.chainIndex; node = node->next) ++place;
      if (!IsElement(node, "Scheme")) return false;
      const size_t start = bodies->size();
      if (!EncodeBody(base, &pool, node, at.visibleDefines, bodies)) return false;
      where[k * 3] = start;
      where[k * 3 + 1] = bodies->size() - start;
      where[k * 3 + 2] = Checksum(bodies->data() + start, bodies->size() - start);
    }
  }
  Put(table, static_cast<uint32_t>(recorder.schemes.size()));
  for (uint64_t value : where) Put(table, value);
  return true;
}

// Where each scheme's record lies: within the records' bytes, placed at
// start in the file.
bool ReadBodyTable(Cursor* in, uint64_t length, uint64_t start, std::vector<LazySchemes::CachedBody>* bodies) {
  uint32_t count = 0;
  if (!in->Get(&count)) return false;
  for (uint32_t k = 0; k < count; ++k) {
    LazySchemes::CachedBody body;
    if (!in->Get(&body.offset) || !in->Get(&body.length) || !in->Get(&body.checksum) || body.offset > length ||
        body.length > length - body.offset) {
      return false;
    }
    body.offset += start;
    bodies->push_back(body);
  }
  return true;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string BaseCachePath(const std::string& absolutePath) {
  if (const char* off = std::getenv("TINTREL_NO_CACHE"); off && *off && std::strcmp(off, "0") != 0) return {};
  std::string directory;
  if (const char* chosen = std::getenv("TINTREL_CACHE_DIR"); chosen && *chosen) {
    directory = chosen;
  } else {
    directory = platform::UserCacheDirectory();
    if (directory.empty()) return {};
  }
  return directory + "/base-" + Hex(Checksum(absolutePath.data(), absolutePath.size())) + ".cache";
}

void BaseCacheRecorder::AddFile(const std::string& path, bool present, bool wasRead, const platform::FileStamp& stamp,
                                const char* text, size_t length, bool isMain) {
  File file;
  file.path = path;
  file.present = present;
  file.read = wasRead;
  file.main = isMain;
  if (present) file.stamp = stamp;
  file.bytes = text;
  file.size = length;
  file.checksum = Checksum(text ? text : "", length);
  files.push_back(std::move(file));
  if (wasRead) reading.push_back(static_cast<int32_t>(files.size()) - 1);
}

void BaseCacheRecorder::Define(const char* name, int32_t value) {
  records += static_cast<char>(DefineRecord);
  PutText(&records, name);
  Put(&records, value);
  recordCount++;
}

void BaseCacheRecorder::Scheme(const char* name, const char* description, int32_t visibleDefines) {
  const int32_t file = reading.empty() ? 0 : reading.back();
  records += static_cast<char>(SchemeRecord);
  PutText(&records, name);
  PutText(&records, description);
  Put(&records, static_cast<uint32_t>(file));
  Put(&records, chainIndex);
  schemes.push_back(SchemeAt{file, chainIndex, visibleDefines});
  recordCount++;
}

void BaseCacheRecorder::FileType(const ColorBase* base, const MarkupNode* element) {
  // The colours as written, resolved against the defines read so far; the
  // load's default colour and the line colours' forms are applied when the
  // cache is read.
  uint8_t flags = FlagIs(element, "UseHt", "True") ? UsesHt : 0;
  int32_t values[3] = {0, 0, 0};
  const char* const names[3] = {"Color", "Row", "Column"};
  const uint8_t bits[3] = {HasColor, HasRow, HasColumn};
  for (int k = 0; k < 3; ++k) {
    if (const char* value = GetAttribute(element, names[k])) {
      flags = static_cast<uint8_t>(flags | bits[k]);
      values[k] = ResolveColorValue(base, value);
    }
  }
  records += static_cast<char>(FileTypeRecord);
  PutText(&records, GetAttribute(element, "Scheme"));
  PutText(&records, GetAttribute(element, "Exts"));
  Put(&records, flags);
  for (int32_t value : values) Put(&records, value);
  recordCount++;
}

void WriteBaseCache(const BaseCacheRecorder& recorder, ColorBase* base, const std::string& cachePath,
                    const std::string& absolutePath) {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  for (const BaseCacheRecorder::File& file : recorder.files) {
    if (file.present && file.stamp.modified > now - kSettledNanoseconds) return;
  }
  std::string index, bodies;
  try {
    PutText(&index, absolutePath.c_str());
    Put(&index, static_cast<uint32_t>(recorder.files.size()));
    for (const BaseCacheRecorder::File& file : recorder.files) {
      PutText(&index, file.path.c_str());
      Put(&index, static_cast<uint8_t>((file.present ? 1 : 0) | (file.read ? 2 : 0) | (file.main ? 4 : 0)));
      PutStamp(&index, file.stamp);
      Put(&index, static_cast<uint64_t>(file.size));
      Put(&index, file.checksum);
    }
    Put(&index, static_cast<uint32_t>(recorder.recordCount));
    index += recorder.records;
    if (!EncodeBodies(recorder, base, &bodies, &index)) return;
  } catch (const std::bad_alloc&) {
    return;
  }
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.byteOrder = kByteOrder;
  header.indexLength = index.size();
  header.indexChecksum = Checksum(index.data(), index.size());
  header.bodyLength = bodies.size();

  const size_t slash = cachePath.find_last_of("/\\");
  if (slash == std::string::npos || !platform::MakeDirectories(cachePath.substr(0, slash))) return;
  // A temporary of a name nobody else uses, beside the cache, then renamed
  // over it: readers see the old cache or the new one, never a part.
  std::random_device device;
  std::FILE* out = nullptr;
  std::string temporary;
  for (int attempt = 0; attempt < 8 && !out; ++attempt) {
    const uint64_t token = (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device()) ^
                           static_cast<uint64_t>(now) ^ static_cast<uint64_t>(attempt);
    temporary = cachePath + ".tmp-" + Hex(token);
    out = platform::CreateNewFile(temporary.c_str());
  }
  if (!out) return;
  const bool ok = std::fwrite(&header, sizeof header, 1, out) == 1 &&
                  std::fwrite(index.data(), 1, index.size(), out) == index.size() &&
                  std::fwrite(bodies.data(), 1, bodies.size(), out) == bodies.size();
  const bool closed = std::fclose(out) == 0;
  if (!ok || !closed || !platform::RenameOver(temporary.c_str(), cachePath.c_str())) std::remove(temporary.c_str());
}

bool LoadBaseFromCache(ColorBase* base, const std::string& cachePath, const std::string& absolutePath,
                       int defaultColor) {
  std::unique_ptr<platform::ReadOnlyFile> cache(platform::ReadOnlyFile::Open(cachePath.c_str()));
  Header header;
  if (!cache || !cache->ReadAt(0, &header, sizeof header)) return false;
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
      header.byteOrder != kByteOrder || header.indexLength > kMaxIndex || header.bodyLength > cache->Size() ||
      cache->Size() != sizeof header + header.indexLength + header.bodyLength) {
    return false;
  }
  const size_t indexLength = static_cast<size_t>(header.indexLength);
  std::unique_ptr<char[]> index(new (std::nothrow) char[indexLength > 0 ? indexLength : 1]);
  if (!index || !cache->ReadAt(sizeof header, index.get(), indexLength) ||
      Checksum(index.get(), indexLength) != header.indexChecksum) {
    return false;
  }
  Cursor in(index.get(), indexLength);
  std::string path;
  bool present = false;
  uint32_t fileCount = 0;
  if (!in.GetText(&path, &present) || path != absolutePath || !in.Get(&fileCount)) return false;
  // Every file as it was when the cache was written.
  std::vector<LazySchemes::CachedFile> files;
  if (fileCount > indexLength) return false;
  files.reserve(fileCount);
  for (uint32_t k = 0; k < fileCount; ++k) {
    LazySchemes::CachedFile file;
    uint8_t flags = 0;
    platform::FileStamp then, now;
    uint64_t checksum = 0;
    if (!in.GetText(&file.path, &present) || !in.Get(&flags) || !in.GetStamp(&then) || !in.Get(&file.length) ||
        !in.Get(&checksum)) {
      return false;
    }
    const bool exists = platform::StampFile(file.path.c_str(), &now);
    if (exists != ((flags & 1) != 0) || (exists && now != then)) return false;
    file.checksum = checksum;
    file.main = (flags & 4) != 0;
    if (!(flags & 2)) file.length = 0;
    files.push_back(std::move(file));
  }
  if (files.empty() || !files[0].main) return false;

  base->defaultColor = defaultColor;
  base->lazy = new (std::nothrow) LazySchemes;
  if (!base->lazy || !SetUpLists(base)) {
    ReleaseLists(base);
    return false;
  }
  base->defineIndex = new (std::nothrow) NameIndex;
  bool built = false;
  try {
    built = BuildFromRecords(base, &in, &files) &&
            ReadBodyTable(&in, header.bodyLength, sizeof header + header.indexLength, &base->lazy->bodies) &&
            base->lazy->bodies.size() == base->lazy->pending.size() && in.AtEnd() && FinishLazySchemes(base);
    if (built) {
      for (LazySchemes::CachedFile& file : files) {
        for (size_t k = 0; k < file.slots.size(); ++k) {
          const LazySchemes::CachedBody& body = base->lazy->bodies[static_cast<size_t>(file.slots[k])];
          if (k == 0 || body.offset < file.bodiesStart) file.bodiesStart = body.offset;
          if (k == 0 || body.offset + body.length > file.bodiesEnd) file.bodiesEnd = body.offset + body.length;
        }
      }
      base->lazy->cached = std::move(files);
      base->lazy->cache = cache.release();
    }
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    ReleaseLists(base);
    return false;
  }
  FinishBaseLists(base);
  return true;
}

bool ReadCachedText(LazySchemes* lazy, int32_t index, std::string* text) {
  const LazySchemes::CachedFile& file = lazy->cached[static_cast<size_t>(index)];
  char* bytes = nullptr;
  size_t size = 0;
  if (!platform::ReadWholeFile(file.path.c_str(), platform::FileSharing::ReadWrite, &bytes, &size)) return false;
  bool same = size == file.length && Checksum(bytes ? bytes : "", size) == file.checksum;
  try {
    if (same) text->assign(bytes ? bytes : "", size);
  } catch (const std::bad_alloc&) {
    same = false;
  }
  platform::FreeFileBytes(bytes);
  return same;
}

bool ReadCachedBody(ColorBase* base, int32_t slot, Scheme* scheme) {
  LazySchemes* lazy = base->lazy;
  if (!lazy->cache || static_cast<size_t>(slot) >= lazy->bodies.size()) return false;
  const LazySchemes::CachedBody& at = lazy->bodies[static_cast<size_t>(slot)];
  // The records of a file's schemes are read at once: a scheme reaches
  // others of its file.
  LazySchemes::CachedFile& file = lazy->cached[static_cast<size_t>(lazy->pending[static_cast<size_t>(slot)].cachedFile)];
  if (!file.bodies) {
    const size_t length = static_cast<size_t>(file.bodiesEnd - file.bodiesStart);
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[length > 0 ? length : 1]);
    if (!bytes || !lazy->cache->ReadAt(file.bodiesStart, bytes.get(), length)) return false;
    file.bodies = std::move(bytes);
  }
  const size_t size = static_cast<size_t>(at.length);
  if (size == 0 || at.offset < file.bodiesStart || at.offset + at.length > file.bodiesEnd) return false;
  const char* record = file.bodies.get() + (at.offset - file.bodiesStart);
  if (Checksum(record, size) != at.checksum) return false;
  Cursor in(record, size);
  uint32_t ruleCount = 0, switchCount = 0;
  if (!in.Get(&ruleCount) || !in.Get(&switchCount) || ruleCount > size) return false;
  Rule* rules = static_cast<Rule*>(std::calloc(ruleCount + 1u, sizeof(Rule)));
  if (!rules) return false;
  scheme->rules = rules;
  bool ok = true;
  for (uint32_t i = 0; ok && i < ruleCount; ++i) {
    Rule& rule = rules[i];
    int32_t kind = 0;
    const char* bytes = nullptr;
    uint32_t length = 0;
    ok = in.Get(&kind) && kind >= RegExpRule && kind <= SwitchRule && in.Get(&rule.lowPriority) &&
         in.Get(&rule.colors) && in.GetText(&bytes, &length);
    rule.kind = static_cast<RuleKind>(kind);
    if (ok && bytes) {
      bool failed = false;
      rule.schemeName = CopyIndexText(bytes, length, &failed);
      ok = !failed;
    }
    for (RegExp** re : {&rule.start, &rule.end}) {
      int32_t noMove = 0;
      char end = 0;
      ok = ok && in.Get(&noMove) && in.GetText(&bytes, &length) && (!bytes || (in.Get(&end) && end == '\0'));
      if (!ok || !bytes || std::memchr(bytes, '\0', length)) {
        ok = ok && !bytes;
        continue;
      }
      *re = base->patterns->Get(bytes, noMove);
      ok = *re != nullptr;
    }
    rule.next = &rules[i + 1];
  }
  // A table always has a record, so set 0 is never null, as after a read.
  for (int table = 0; ok && table < 2; ++table) {
    int32_t count = 0;
    ok = in.Get(&count) && count >= 0 && static_cast<uint64_t>(count) * sizeof(KeywordEntry) <= size;
    if (!ok) break;
    const size_t bytes = sizeof(KeywordEntry) * static_cast<size_t>(count);
    KeywordEntry* entries = static_cast<KeywordEntry*>(count > 0 ? std::malloc(bytes) : std::calloc(1, sizeof(KeywordEntry)));
    (table == 0 ? scheme->caseTables[0] : scheme->nocaseTables[0]) = entries;
    (table == 0 ? scheme->caseCounts[0] : scheme->nocaseCounts[0]) = count;
    ok = entries != nullptr && (count == 0 || in.GetBytes(entries, bytes));
    for (int32_t k = 0; ok && k < count; ++k) {
      const KeywordEntry& entry = entries[k];
      ok = entry.length >= 0 && entry.length < kKeywordTextSize &&
           std::memchr(entry.text, '\0', kKeywordTextSize) == entry.text + entry.length;
    }
  }
  if (!ok || !in.AtEnd()) {
    ReleaseSchemeBody(scheme);
    return false;
  }
  scheme->ruleCount = static_cast<int32_t>(ruleCount);
  scheme->switchCount = static_cast<int32_t>(switchCount);
  scheme->keywordSetCount = 1;
  return true;
}

}  // namespace tintrel
