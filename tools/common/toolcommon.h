// toolcommon.h: what tintweb and tintshow share: finding and binding the
// library, reading the text file and splitting it into lines, the line
// source the engine reads, and the library sequence that colours all lines.
// Entry points: ReadSharedValue, SplitLines, GetLine, BindLibrary,
// ReadTextFile, LoadBase, ChooseFileType, ColorLines (or ColorAllLines for
// all three), ListSchemes, ReleaseTool. The command line is in cli.h.
//
// Every step reports a failure as false plus one line of text saying what
// failed and for which file or path; the tool prints it and ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tintrel.h"

namespace platform {
struct DynamicLibrary;
}

namespace toolcommon {

// The key under HKEY_CURRENT_USER where the plug-in publishes the paths of
// the library ("Coloring") and of the syntax base ("ColorBaseHrc").
inline constexpr const char kSharedKey[] = "Software\\Far\\Plugins\\Shared";

// A registry string read by ReadSharedValue is at most this many bytes.
inline constexpr std::size_t kSharedValueLimit = 255;

// One line of the text, by offset so that a table of many short lines stays
// small. Invariant: offset + length does not pass the text's size (an empty
// last line has offset size); the text is below 2 GB.
struct LineEntry {
  int length;  // characters of the line, without its line break
  int offset;  // first character of the line, from the start of the text
};

enum class SharedValue {
  kPresent,  // *text holds the value
  kAbsent,   // no such value (or no such key)
  kBroken,      // the value is too long; *error says so
  kUnreadable,  // the store could not be read (its values count as missing); *error says where
};

// Reads value name of the shared key as text: at most kSharedValueLimit
// bytes, of any type, ending at the first zero byte if it holds one.
SharedValue ReadSharedValue(const char* name, std::string* text, std::string* error);

// The line table of size bytes of text. A line break is CR or LF, together
// with the next byte when that is the other one of the two (so CR LF and
// LF CR are one break each; LF LF, CR CR and CR LF CR LF are two). There is
// always at least one line; text ending in a break ends in an empty line.
std::vector<LineEntry> SplitLines(const char* text, std::size_t size);

// The GetLineProc of both tools, serving the table last given to
// SetLineTable over the text last given with one: line n's start and
// length, or null past the table. Each thread has a table of its own (the
// callback has no context argument), so threads may parse side by side.
void SetLineTable(const char* text, const LineEntry* lines, int count);
void SetLineTable(const LineEntry* lines, int count);  // keeps the text
const char* TINTREL_CALL GetLine(int n, int* length);

// Everything a tool holds from start-up to the end of its run. Fields are
// filled step by step; ReleaseTool releases whatever has been made.
struct ToolState {
  std::string libraryPath;              // the library file that was loaded
  platform::DynamicLibrary* library = nullptr;  // loaded library, or null
  TintrelTable table{};                 // the library's table, once bound
  TintrelTableExtras extras{};          // its entries after the 22; null where it has none
  std::string filePath;                 // the text file as the command line named it
  std::vector<char> text;               // the whole file plus one zero byte after it
  const char* textData = nullptr;       // the text's bytes: text.data()
  std::size_t textSize = 0;             // bytes at textData (without the zero byte)
  std::vector<LineEntry> lines;         // line table over textData
  std::string basePath;                 // the syntax base that was loaded
  ColorBase* base = nullptr;            // loaded base, or null
  FileType* fileType = nullptr;         // the file type chosen for filePath
  FileTypeInfo info{};                  // its colours and scheme
  ParseContext* context = nullptr;      // owns regions
  RegionList* regions = nullptr;        // one record per line after the header
};

// The path a file argument takes to name standard input.
inline constexpr const char kStandardInput[] = "-";

// Where the library and the syntax base would be taken from, as
// BindLibrary and LoadBase look for them; false with *error saying why
// there is none.
bool FindLibraryPath(std::string* path, std::string* error);
bool FindBasePath(std::string* path, std::string* error);

// Finds the library ("Coloring", else beside the executable, else ../lib/
// of an installed prefix), loads it and fills the table (size word 92, or
// the table's own size where pointers are wider).
bool BindLibrary(ToolState* state, std::string* error);

// The most bytes a text may have: the line table's offsets are ints.
inline constexpr std::size_t kTextLimit = 0x7ffffffe;

// Reads the whole file at path into state->text and splits it into lines.
// The path "-" (kStandardInput) reads standard input to its end. A file
// that passes limit bytes while it is read (one that never ends: a device,
// a pipe) fails as soon as it does; a regular file whose size or time
// changes while it is read fails too ("it changed while it was read"), so
// the text is always one whole state of the file.
bool ReadTextFile(const char* path, ToolState* state, std::string* error, std::size_t limit = kTextLimit);

// Finds the syntax base ("ColorBaseHrc", else ColorSet.Hrc beside the
// executable, else ../share/tintrel/) and loads it into state->base.
bool LoadBase(ToolState* state, std::string* error);

// How the file type and the scheme of a text are chosen.
struct TypeChoice {
  std::string name;    // the name the file type is chosen by; empty: state->filePath
  std::string syntax;  // a scheme name (any case) to use instead of the file type's; empty: none
};

// Picks state->fileType and fills state->info for a loaded base: the first
// file type whose pattern matches the name (standard input without a name
// is matched as "-", a name without extension, so the base's first-line
// rules decide). With a syntax, that scheme replaces the file type's; the
// colours stay the file type's, or light grey on black when none matches.
// An unknown scheme fails with the nearest names in *error.
bool ChooseFileType(ToolState* state, const TypeChoice& choice, std::string* error);

// Makes the context and its region list for all lines of state->text and
// parses them; with finish, each line's spans are then made sorted and
// disjoint (FinishRegions).
bool ColorLines(ToolState* state, bool finish, std::string* error);

// Colours the text as ColorLines does, but a window of at most `window`
// lines at a time, so that only one window's spans are held at once: for
// each window, a fresh region list of its lines, ParseRange over them
// (resuming in the blocks the context recorded up to there), FinishRegions
// with finish, then sink(first line, line count) while state->regions
// holds them (record k is line first + k - 1). The spans are those of one
// whole parse. A window of 0 or less parses all lines in one window.
template <typename Sink>
bool ColorInWindows(ToolState* state, bool finish, int window, Sink&& sink, std::string* error);

// The schemes of the loaded base for --list, one line each: name,
// description, and the Exts patterns of the file types that choose the
// scheme (from the library's extra entries; without them, none are shown).
// Schemes with neither a description nor a pattern are left out.
std::string ListSchemes(const ToolState& state);

// The alias table's file name, beside the base's document (names.cpp).
inline constexpr const char kAliasFile[] = "Aliases.txt";

// The scheme a user means by name (any case): a scheme of that name, else
// the scheme of the file type a file "x.NAME" chooses (not the catch-all
// any name gets), else the scheme the alias table gives the name; null
// when none of them knows it.
Scheme* FindSchemeByName(const ToolState& state, const std::string& name);

// A Files pattern as the file names it matches, for people: "*.c *.h" for
// /\.((c)|(h))$/i, "Makefile GNUmakefile" for a whole name after a
// directory separator; the pattern itself when it is more than
// alternatives of fixed texts.
std::string PatternAsNames(const std::string& pattern);

// For --detect: one line saying which scheme the text of state (read,
// its base loaded) gets and why: by --syntax, by its name (or --name), or
// by its first line (a Switch rule of the scheme its name chooses asks for
// another); a mode line (Emacs "-*- C++ -*-", Vim "vim: ft=c") is named
// too. No line break at the end.
std::string DescribeChoice(ToolState* state, const TypeChoice& choice);

// True when text looks like binary data rather than text: a zero byte in
// its first kBinaryProbe bytes.
inline constexpr std::size_t kBinaryProbe = 8192;
bool LooksBinary(const char* text, std::size_t size);

// Binds the library and checks the syntax base at hrc (empty: the one
// LoadBase would take): *report gets every problem as "FILE:LINE:COL:
// message" lines, *problems their number. False with *error when the check
// could not run (no library, one without the check entries, no base found).
bool CheckBase(ToolState* state, const std::string& hrc, std::string* report, int* problems,
               std::string* error);

// LoadBase, ChooseFileType by state->filePath, ColorLines.
bool ColorAllLines(ToolState* state, bool finish, std::string* error);

// Makes the context of state's text (no region list yet); false when no
// memory was left.
bool StartColoring(ToolState* state, std::string* error);

// Frees the context (with its regions), the line table and the text, so
// the next text can be read with the same library and base.
void ReleaseText(ToolState* state);

// The tool's last step. Frees in this order: context (with its regions),
// line table, text, library. Safe on a partly filled state. The base is left
// to the end of the process (kept reachable), since freeing it costs more
// than the rest of a short run's shutdown; only without memory to note it
// is it freed here.
void ReleaseTool(ToolState* state);

template <typename Sink>
bool ColorInWindows(ToolState* state, bool finish, int window, Sink&& sink, std::string* error) {
  if (!StartColoring(state, error)) return false;
  const TintrelTable& t = state->table;
  int count = static_cast<int>(state->lines.size());
  if (window <= 0 || window > count) window = count;
  for (int first = 0; first < count; first += window) {
    int lines = count - first < window ? count - first : window;
    // A fresh list frees the spans of the window before.
    state->regions = t.CreateRegionList(state->context, lines);
    if (!state->regions) {
      *error = "out of memory for the spans of " + std::to_string(lines) + " lines";
      return false;
    }
    t.ParseRange(state->context, first, first, lines, lines);
    if (finish) t.FinishRegions(state->context);
    sink(first, lines);
  }
  return true;
}

}  // namespace toolcommon
