// smallfile.h: the small text files tintweb reads besides its inputs
// (theme files, the configuration file): read whole up to a limit, then
// line by line. Entry points: ReadSmallFile, SplitLines.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace tintweb {

enum class SmallFile { kRead, kMissing, kFailed, kTooLarge };

// Reads at most limit + 1 bytes of the file at path into *text, whatever
// kind of file it is (a device or a pipe may never end).
inline SmallFile ReadSmallFile(const std::string& path, std::size_t limit, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return SmallFile::kMissing;
  text->assign(limit + 1, '\0');
  in.read(&(*text)[0], static_cast<std::streamsize>(text->size()));
  if (in.bad()) return SmallFile::kFailed;
  text->resize(static_cast<std::size_t>(in.gcount()));
  return text->size() > limit ? SmallFile::kTooLarge : SmallFile::kRead;
}

// The lines of text without their line ends (LF or CR LF).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    start = end + 1;
  }
  return lines;
}

}  // namespace tintweb
