// cli.h: the command line both tools share, parsed with CLI11. Entry
// points: CommandLine (the common options, then each tool adds its own on
// App()), Parse, UsageError.
//
// Conventions: options may come before or after the files; "--" ends the
// options; "-" is standard input, a file named "-x" is given as "./-x".
// A usage error is two lines on standard error, the first naming the
// option ("TOOL: unknown option '--x'"), the second "try 'TOOL --help'",
// and exit status 2. --help and --version print to standard output and exit 0.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace toolcommon {

inline constexpr int kExitDone = 0;    // the work was done (or help, version, list shown)
inline constexpr int kExitFailed = 1;  // something failed; standard error says what
inline constexpr int kExitUsage = 2;   // the command line was wrong

// The options both tools take, filled by Parse.
struct CommonOptions {
  std::vector<std::string> files;  // in command-line order; "-" is standard input
  std::string syntax;              // -s/--syntax: scheme to use, empty: chosen by file name
  std::string name;                // --name: file name that chooses the file type, empty: the file's own
  bool list = false;               // -L/--list: list the base's schemes and exit
};

class CommandLine {
 public:
  // tool is the program's name as the messages give it ("tintweb");
  // summary is the first line of --help.
  CommandLine(const std::string& tool, const std::string& summary);

  // The parser, for the tool's own options (add them before Parse).
  CLI::App& App() { return app_; }
  const CommonOptions& Common() const { return common_; }
  const std::string& Tool() const { return tool_; }

  // Parses the command line. True: go on with Common() and the tool's
  // options. False: the run is over and *status is its exit status; help,
  // version or the usage error has been printed.
  bool Parse(int argc, char** argv, int* status);

  // Prints a usage error found after parsing (a value that does not fit,
  // options that do not go together) and returns kExitUsage. message names
  // the option, e.g. "--jobs needs --output-dir".
  int UsageError(const std::string& message) const;

 private:
  std::string tool_;
  CLI::App app_;
  CommonOptions common_;
  bool version_ = false;
};

// The "TOOL VERSION" line, then the library and the syntax base the tool
// would use (their paths, or why none was found), as --version prints them.
std::string VersionText(const std::string& tool);

}  // namespace toolcommon
