// config.h: the configuration file of default options,
// $XDG_CONFIG_HOME/tintrel/tintweb.conf (else ~/.config/tintrel/, or
// %APPDATA%\tintrel\ on Windows). Entry points: ConfigPath, ReadConfig.
//
// One option per line as on the command line ("-f html", "--theme night",
// "--title=My code", "-n"): the option, then after the first space or "="
// its value, the rest of the line as it is. Blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <string>
#include <vector>

namespace tintweb {

inline constexpr std::size_t kConfigFileLimit = 64 * 1024;

struct ConfigOption {
  int line;            // in the file, from 1
  std::string option;  // "-f", "--theme"
  std::string value;   // empty for a flag
  bool hasValue;
};

// The file's path from XDG_CONFIG_HOME, HOME and APPDATA (in the build for
// Windows); "" when none of them is set.
std::string ConfigPath();

// Reads the options of the file at path; a missing file has none. False,
// with *error naming the file and line, for a file that cannot be read, is
// past kConfigFileLimit, or has a line that is not an option.
bool ReadConfig(const std::string& path, std::vector<ConfigOption>* options, std::string* error);

}  // namespace tintweb
