// diagnostics.h: the problems a check of a syntax base finds, each with the
// file, line and column it lies at. Entry points: CheckColorBaseFile (load a
// base the way the tools do and list every problem), and BaseCheck, the list
// a load notes into while a check runs (the handle the library table's check
// entries hand out).
//
// A plain load notes nothing and costs nothing extra: ColorBase::diagnostics
// is null then. A check sets it for the one load it runs; the loader and the
// name resolution note what they repair or drop, and the check's own passes
// (rules that cannot advance, schemes nothing reaches, file types that never
// win) run over the loaded base. What the base holds is the same either way.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base.h"
#include "markup.h"

namespace tintrel {

// One problem. line and column count from 1; a problem of a file as a whole
// (it cannot be read, it has no root element) stands at 1:1.
struct BaseDiagnostic {
  std::string file;    // the path the file was read by
  int32_t line;        // from 1, or 0
  int32_t column;      // from 1, or 0
  std::string message; // what is wrong and what the loader did about it
};

// Where a record of the base was read from.
struct RecordOrigin {
  int32_t file;   // index into BaseCheck::files
  int32_t line;   // from 0, as the markup node has it
  int32_t column; // from 0
};

struct BaseCheck {
  // The file being read from now on (a document or an included part).
  void EnterFile(const std::string& path);
  // The path of the file being read; restored by LeaveFile.
  void LeaveFile();

  // A problem at a node of the current file.
  void Note(const MarkupNode* node, std::string message);
  // A problem at line and column (from 0) of the current file.
  void NoteAt(int32_t line, int32_t column, std::string message);
  // A problem of the current file as a whole.
  void NoteFile(std::string message);
  // A problem at the place a record came from.
  void NoteRecord(const void* record, std::string message);

  // Remembers where a record (a Rule, Scheme or FileType) was read from.
  void Remember(const void* record, const MarkupNode* node);
  // Where it was read from, or null.
  const RecordOrigin* OriginOf(const void* record) const;
  // "FILE:LINE" of a remembered record, for messages that point elsewhere.
  std::string PlaceOf(const void* record) const;

  // The repairs the markup reader made to the current file.
  void NoteRepairs(const std::vector<MarkupRepair>& repairs);

  std::vector<BaseDiagnostic> items;  // in the order they were found
  std::vector<std::string> files;     // every file read, by index

  std::vector<int32_t> stack_;  // indexes of the files being read, innermost last
  std::unordered_map<const void*, RecordOrigin> origins_;  // by record address
};

// Loads the HRC document at path as LoadColorBase does and lists every
// problem found: markup that had to be repaired, patterns that do not
// compile, includes that cannot be read or that form a cycle, names that
// resolve to nothing, file types without a scheme, rules that match the
// empty string where they start, schemes that nothing reaches, file types
// that an earlier one always wins. Null only without memory.
BaseCheck* CheckColorBaseFile(const char* path, int defaultColor);

}  // namespace tintrel
