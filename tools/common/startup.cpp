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
#include <mutex>
#include <new>
#include <vector>

#include "platform/dynlib.h"
#include "platform/mapping.h"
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
bool FindPath(const char* valueName, const std::vector<std::string>& neighbours, const char* what,
              std::string* path, std::string* error) {
  std::string reason;
  switch (ReadSharedValue(valueName, path, &reason)) {
    case SharedValue::kPresent:
      return true;
    case SharedValue::kBroken:
      *error = reason;
      return false;
    case SharedValue::kAbsent:
      break;
  }
  for (const std::string& candidate : neighbours) {
    if (IsFile(candidate)) {
      *path = candidate;
      return true;
    }
  }
  *error = std::string("no ") + what + ": the settings store has no " + Quoted(valueName) +
           " value under " + kSharedKey;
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
  return SharedValue::kBroken;
}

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
    *error = "cannot load the library " + state->libraryPath + ": " + why;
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

bool ReadTextFile(const char* path, ToolState* state, std::string* error) {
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
  // buffer is allocated once and the last read just finds the end.
  std::error_code ec;
  std::uintmax_t hint = input ? 0 : std::filesystem::file_size(std::filesystem::path(path), ec);
  if (input) ec = std::make_error_code(std::errc::not_supported);
  std::vector<char>& text = state->text;
  text.assign(!ec && hint < 0x7fffffffu ? static_cast<std::size_t>(hint) + 1 : 65536, 0);
  std::size_t size = 0;
  for (;;) {
    if (size == text.size()) text.resize(size + std::max<std::size_t>(65536, size / 2));
    std::size_t got = std::fread(text.data() + size, 1, text.size() - size, file);
    size += got;
    if (got == 0) break;
  }
  bool failed = std::ferror(file) != 0;
  int readErrno = errno;
  if (!input) std::fclose(file);
  if (failed) {
    *error = "cannot read " + state->filePath + ": " + std::strerror(readErrno);
    return false;
  }
  if (size >= 0x7fffffffu) {
    *error = "cannot read " + state->filePath + ": larger than 2 GB";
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

bool MapTextFile(const char* path, ToolState* state, std::string* error) {
  if (std::string(path) != kStandardInput) {
    state->mapping = platform::MapFile(path, &state->textData, &state->textSize);
    if (state->mapping) {
      state->filePath = path;
      state->lines = SplitLines(state->textData, state->textSize);
      return true;
    }
  }
  return ReadTextFile(path, state, error);
}

bool LoadBase(ToolState* state, std::string* error) {
  if (!FindBasePath(&state->basePath, error)) return false;
  state->base = state->table.LoadColorBase(state->basePath.c_str(), 0);
  if (!state->base) {
    *error = "no syntax base at " + state->basePath;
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
  platform::UnmapFile(state->mapping);
  state->mapping = nullptr;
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
