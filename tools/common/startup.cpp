// startup.cpp: the start-up and library sequence both tools share.
// Entry points: ReadSharedValue, BindLibrary, ReadTextFile, ColorAllLines,
// ReleaseTool (see toolcommon.h).
//
// Where the store lacks "Coloring" or "ColorBaseHrc", the tool takes the
// file beside its own executable (the build layout, where library, tools and
// syntax base share one directory), then the one of an installed prefix
// (bin/../lib/, bin/../share/tintrel/), so it works before any plug-in has
// published the values.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dynlib.h"
#include "platform/settings.h"
#include "platform/stdio.h"
#include "tools/common/toolcommon.h"

namespace toolcommon {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// The store's value name, or else the first of the neighbouring files that
// exists. False with *error set when the value is broken or nothing exists.
// A store that cannot be read has no values: it is only named in the error
// when nothing is found.
bool FindPath(const char* valueName, const std::vector<std::string>& neighbours, const char* what,
              std::string* path, std::string* error) {
  std::string reason;
  bool unreadable = false;
  switch (ReadSharedValue(valueName, path, &reason)) {
    case SharedValue::kPresent:
      return true;
    case SharedValue::kBroken:
      *error = reason;
      return false;
    case SharedValue::kUnreadable:
      unreadable = true;
      break;
    case SharedValue::kAbsent:
      break;
  }
  for (const std::string& candidate : neighbours) {
    if (IsFile(candidate)) {
      *path = candidate;
      return true;
    }
  }
  *error = std::string("no ") + what + ": " +
           (unreadable ? reason : "the settings store has no " + Quoted(valueName) + " value under " + kSharedKey);
  if (neighbours.empty()) return false;
  *error += ", and there is no ";
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    if (i > 0) *error += " or ";
    *error += neighbours[i];
  }
  return false;
}

// The file beside the executable, then the one at inPrefix relative to the
// executable's directory ("../lib/x" names prefix/lib/x for prefix/bin/).
std::vector<std::string> Neighbours(const char* beside, const char* inPrefix) {
  std::string dir = platform::ExecutableDirectory();
  if (dir.empty()) return {};
  std::filesystem::path installed = (std::filesystem::path(dir) / inPrefix).lexically_normal();
  return {dir + beside, installed.make_preferred().string()};
}

}  // namespace

SharedValue ReadSharedValue(const char* name, std::string* text, std::string* error) {
  platform::SettingsKey* key = platform::OpenSettingsKey(kSharedKey);
  if (!key) return SharedValue::kAbsent;
  char buffer[kSharedValueLimit];
  std::uint32_t size = sizeof buffer;
  platform::SettingsResult result = platform::QuerySettingsValue(key, name, nullptr, buffer, &size);
  platform::CloseSettingsKey(key);
  switch (result) {
    case platform::SettingsResult::kOk: {
      // Text of the length the store returns, ending early at a zero byte.
      std::size_t length = 0;
      while (length < size && buffer[length] != 0) ++length;
      text->assign(buffer, length);
      return SharedValue::kPresent;
    }
    case platform::SettingsResult::kMissing:
      return SharedValue::kAbsent;
    case platform::SettingsResult::kTooLarge:
      *error = "the " + Quoted(name) + " value under " + kSharedKey + " is longer than " +
               std::to_string(kSharedValueLimit) + " bytes";
      return SharedValue::kBroken;
    case platform::SettingsResult::kFailed:
      break;
  }
  std::string where = platform::SettingsStoreLocation();
  *error = "cannot read the settings store" + (where.empty() ? std::string() : " " + where);
  return SharedValue::kUnreadable;
}

namespace {

// For an error about a file found without the store's help: why the store
// did not name one, when it could not be read ("" when it could).
std::string StoreNote(const char* valueName) {
  std::string text, reason;
  return ReadSharedValue(valueName, &text, &reason) == SharedValue::kUnreadable ? " (" + reason + ")" : "";
}

}  // namespace

bool FindLibraryPath(std::string* path, std::string* error) {
  std::string libraryName = platform::LibraryFileName();
  return FindPath("Coloring", Neighbours(libraryName.c_str(), ("../lib/" + libraryName).c_str()),
                  "Tintrel library", path, error);
}

bool FindBasePath(std::string* path, std::string* error) {
  return FindPath("ColorBaseHrc", Neighbours("ColorSet.Hrc", "../share/tintrel/ColorSet.Hrc"),
                  "syntax base", path, error);
}

bool BindLibrary(ToolState* state, std::string* error) {
  if (!FindLibraryPath(&state->libraryPath, error)) return false;
  std::string why;
  state->library = platform::OpenDynamicLibrary(state->libraryPath.c_str(), &why);
  if (!state->library) {
    *error = "cannot load the library " + state->libraryPath + ": " + why + StoreNote("Coloring");
    return false;
  }
  auto getTable =
      reinterpret_cast<GetTableProc>(platform::FindDynamicSymbol(state->library, "GetTintrelProc"));
  if (!getTable) {
    *error = "the library " + state->libraryPath + " has no GetTintrelProc";
    return false;
  }
  // The size word asks for the 22 entries and the extras after them; a
  // library without the extras leaves them null.
  TintrelFullTable full{};
  full.table.size = static_cast<int>(sizeof full);
  if (getTable(&full) == 0) {
    *error = "the library " + state->libraryPath + " did not fill its function table";
    return false;
  }
  state->table = full.table;
  state->extras = full.extras;
  return true;
}

namespace {

// What can be seen of a file from outside without reading it: if it is the
// same before and after the read, the bytes read are one state of the file.
struct FileStamp {
  bool regular = false;                     // a regular file: size and time mean something
  std::uintmax_t size = 0;                  // its size
  std::filesystem::file_time_type written;  // its last change
  bool operator==(const FileStamp& other) const {
    return regular == other.regular && size == other.size && written == other.written;
  }
};

FileStamp StampOf(const char* path) {
  FileStamp stamp;
  std::error_code ec;
  std::filesystem::path where(path);
  if (!std::filesystem::is_regular_file(where, ec)) return stamp;
  stamp.size = std::filesystem::file_size(where, ec);
  if (!ec) stamp.written = std::filesystem::last_write_time(where, ec);
  stamp.regular = !ec;
  return stamp;
}

std::string LimitText(std::size_t limit) {
  return limit == kTextLimit ? std::string("2 GB") : std::to_string(limit) + " bytes";
}

// Reads a stream of unknown length (a pipe, a device) to its end in
// blocks, then joins them: while reading, the memory held passes the
// limit by one block at most (a growing buffer would hold an old and a new
// copy at once). False, with nothing kept, once more than limit bytes come.
bool ReadStream(std::FILE* file, std::size_t limit, std::vector<char>* text, std::size_t* size) {
  constexpr std::size_t kBlock = std::size_t{1} << 22;
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t total = 0, inLast = kBlock;  // bytes read, and of them in the last block
  for (;;) {
    if (inLast == kBlock) {
      if (total > limit) return false;
      blocks.emplace_back(new char[kBlock]);
      inLast = 0;
    }
    std::size_t got = std::fread(blocks.back().get() + inLast, 1, kBlock - inLast, file);
    inLast += got;
    total += got;
    if (got == 0) break;
  }
  if (total > limit) return false;
  text->resize(total + 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::size_t bytes = i + 1 < blocks.size() ? kBlock : inLast;
    std::memcpy(text->data() + i * kBlock, blocks[i].get(), bytes);
    blocks[i].reset();
  }
  *size = total;
  return true;
}

}  // namespace

bool ReadTextFile(const char* path, ToolState* state, std::string* error, std::size_t limit) {
  state->filePath = path;
  bool input = state->filePath == kStandardInput;
  if (input) platform::SetBinaryStream(stdin);
  std::FILE* file = input ? stdin : std::fopen(path, "rb");
  if (!file) {
    *error = "cannot open " + state->filePath + ": " + std::strerror(errno);
    return false;
  }
  // The size is only a hint for the buffer: reading goes on until the end
  // of the file, however many reads that takes. With the hint right, the
  // buffer is allocated once and the last read just finds the end. The
  // buffer never grows past limit + 1 bytes: a file that never ends (a
  // device, a pipe) is refused once it passes the limit.
  FileStamp before = input ? FileStamp{} : StampOf(path);
  if (before.regular && before.size > limit) {
    std::fclose(file);
    *error = "cannot read " + state->filePath + ": larger than " + LimitText(limit);
    return false;
  }
  std::vector<char>& text = state->text;
  std::size_t size = 0;
  bool tooLarge = false;
  if (before.regular) {
    text.assign(static_cast<std::size_t>(before.size) + 1, 0);
    for (;;) {
      if (size == text.size()) {
        if (size > limit) {
          tooLarge = true;
          break;
        }
        text.resize(std::min(size + std::max<std::size_t>(65536, size / 2), limit + 1));
      }
      std::size_t got = std::fread(text.data() + size, 1, text.size() - size, file);
      size += got;
      if (got == 0) break;
    }
  } else {
    tooLarge = !ReadStream(file, limit, &text, &size);
  }
  bool failed = std::ferror(file) != 0;
  int readErrno = errno;
  if (!input) std::fclose(file);
  if (failed) {
    *error = "cannot read " + state->filePath + ": " + std::strerror(readErrno);
    return false;
  }
  if (tooLarge || size > limit) {
    state->text = std::vector<char>();
    *error = "cannot read " + state->filePath + ": larger than " + LimitText(limit);
    return false;
  }
  // A file written meanwhile (truncated, grown, rewritten) gives bytes of
  // no one state of it: refused rather than coloured half old, half new.
  if (before.regular && (size != before.size || !(StampOf(path) == before))) {
    state->text = std::vector<char>();
    *error = "cannot read " + state->filePath + ": it changed while it was read";
    return false;
  }
  // One zero byte after the text, so an empty file still has a line start.
  text.resize(size + 1);
  text[size] = 0;
  if (text.capacity() - text.size() > 65536) text.shrink_to_fit();
  state->textData = text.data();
  state->textSize = size;
  state->lines = SplitLines(text.data(), size);
  return true;
}

bool LoadBase(ToolState* state, std::string* error) {
  if (!FindBasePath(&state->basePath, error)) return false;
  state->base = state->table.LoadColorBase(state->basePath.c_str(), 0);
  if (!state->base) {
    *error = "no syntax base at " + state->basePath + StoreNote("ColorBaseHrc");
    return false;
  }
  return true;
}

bool ColorAllLines(ToolState* state, bool finish, std::string* error) {
  return LoadBase(state, error) && ChooseFileType(state, TypeChoice{}, error) &&
         ColorLines(state, finish, error);
}

bool StartColoring(ToolState* state, std::string* error) {
  const TintrelTable& t = state->table;
  int count = static_cast<int>(state->lines.size());
  state->context = t.CreateParseContext();
  if (!state->context) {
    *error = "out of memory for the parse of " + state->filePath;
    return false;
  }
  SetLineTable(state->textData, state->lines.data(), count);
  t.SetLineSource(state->context, GetLine, nullptr);
  t.SetContextFileType(state->context, state->fileType, state->fileType, state->info.scheme);
  return true;
}

bool ColorLines(ToolState* state, bool finish, std::string* error) {
  const TintrelTable& t = state->table;
  int count = static_cast<int>(state->lines.size());
  if (!StartColoring(state, error)) return false;
  state->regions = t.CreateRegionList(state->context, count);
  if (!state->regions) {
    *error = "out of memory for the spans of " + std::to_string(count) + " lines";
    return false;
  }
  t.ParseLines(state->context, 0, count);
  if (finish) t.FinishRegions(state->context);
  return true;
}

void ReleaseText(ToolState* state) {
  if (state->context) state->table.FreeParseContext(state->context);
  state->context = nullptr;
  state->regions = nullptr;
  state->fileType = nullptr;
  state->info = FileTypeInfo{};
  SetLineTable(nullptr, nullptr, 0);
  state->lines = std::vector<LineEntry>();
  state->text = std::vector<char>();
  state->textData = nullptr;
  state->textSize = 0;
}

namespace {

// The bases of finished tools, left to the end of the process: freeing the
// tens of thousands of records of the shipped base is the largest part of a
// short run after loading it, and the system takes the memory back at once.
// The list keeps them reachable, so leak checkers do not count them; it is
// never destroyed (a static vector would be gone before such a check runs).
std::mutex keptBasesLock;
std::vector<ColorBase*>* keptBases = nullptr;

// False when there is no memory for the list: then the caller frees the base.
bool KeepUntilExit(ColorBase* base) {
  std::lock_guard<std::mutex> lock(keptBasesLock);
  try {
    if (!keptBases) keptBases = new std::vector<ColorBase*>;
    keptBases->push_back(base);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

// The context points into the base and may still hold lines of the text,
// so it goes first, then the base, then the text; the library last.
void ReleaseTool(ToolState* state) {
  const TintrelTable& t = state->table;
  if (state->context) t.FreeParseContext(state->context);
  state->context = nullptr;
  state->regions = nullptr;
  if (state->base && !KeepUntilExit(state->base)) t.FreeColorBase(state->base);
  state->base = nullptr;
  ReleaseText(state);
  platform::CloseDynamicLibrary(state->library);
  state->library = nullptr;
}

}  // namespace toolcommon
