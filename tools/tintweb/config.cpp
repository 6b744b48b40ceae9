// config.cpp: the configuration file (see config.h).
#include "tools/tintweb/config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/tintweb/smallfile.h"

namespace tintweb {

// Builds the path from the first environment variable that is set and not empty, then parses the
// file there into ConfigOption records in file order, stopping at the first line that is not an
// option.
std::string ConfigPath() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "tintrel" / "tintweb.conf").string();
#ifdef _WIN32
  const char* appData = std::getenv("APPDATA");
  if (appData && *appData) return (fs::path(appData) / "tintrel" / "tintweb.conf").string();
#endif
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".config" / "tintrel" / "tintweb.conf").string();
  return "";
}

bool ReadConfig(const std::string& path, std::vector<ConfigOption>* options, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::string text;
  switch (ReadSmallFile(path, kConfigFileLimit, &text)) {
    case SmallFile::kRead:
      break;
    // A file that existed at the check above but is gone by the read is an error, not an empty
    // configuration.
    case SmallFile::kMissing:
    case SmallFile::kFailed:
      *error = "cannot read the configuration file " + path + ": " + std::strerror(errno ? errno : EIO);
      return false;
    case SmallFile::kTooLarge:
      *error = "the configuration file " + path + " is larger than " + std::to_string(kConfigFileLimit / 1024) + " KB";
      return false;
  }
  int number = 0;
  for (std::string line : SplitLines(text)) {
    // Counted before blank and comment lines are skipped, so error messages give the line's place
    // in the file.
    ++number;
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Cannot be npos, as first found a character that is not blank.
    std::size_t last = line.find_last_not_of(" \t");
    line = line.substr(first, last + 1 - first);
    if (line.size() < 2 || line[0] != '-' || line == "--") {
      *error = path + ":" + std::to_string(number) + ": not an option (one option per line, as '--theme night')";
      return false;
    }
    // "--title=My code" splits at 7 into "--title" and "My code".
    std::size_t split = line.find_first_of(" \t=");
    ConfigOption option{number, line.substr(0, split), "", split != std::string::npos};
    if (option.hasValue) {
      std::size_t value = line.find_first_not_of(" \t", split + 1);
      // After "=" leading blanks belong to the value; after a blank the whole run is skipped.
      // "--title=" puts value at the line's size, where substr gives "" and hasValue stays true.
      if (line[split] == '=') value = split + 1;
      option.value = value == std::string::npos ? "" : line.substr(value);
    }
    // Options appended before a bad line stay in *options when false is returned.
    options->push_back(option);
  }
  return true;
}

}  // namespace tintweb
