// cli.cpp: the shared command line (see cli.h): the common options, CLI11's
// errors turned into one line that names the option, and --version.
#include "tools/common/cli.h"

#include <cstdio>

#include "tools/common/toolcommon.h"

#ifndef TINTREL_VERSION
#define TINTREL_VERSION "0"
#endif

namespace toolcommon {

namespace {

// The option a CLI11 message is about: its text up to the first ':' when
// that begins with a dash ("--output: 1 required TEXT missing").
std::string OptionOf(const std::string& message) {
  std::size_t colon = message.find(':');
  if (colon == std::string::npos || message.empty() || message[0] != '-') return "";
  return message.substr(0, colon);
}

}  // namespace

CommandLine::CommandLine(const std::string& tool, const std::string& summary) : tool_(tool), app_(summary, tool) {
  app_.set_help_flag("-h,--help", "show the options and exit");
  app_.add_flag("-V,--version", version_, "show the version, the library and the syntax base, and exit");
  app_.add_option("-s,--syntax", common_.syntax, "use the scheme NAME (see --list), ignoring the file's name")
      ->option_text("NAME");
  app_.add_option("--name", common_.name, "choose the file type by NAME instead of the file's own name")
      ->option_text("NAME");
  app_.add_flag("-L,--list", common_.list, "list the schemes, their descriptions and file patterns, and exit");
  app_.add_option("files", common_.files, "the files; - is standard input")->option_text("FILE...");
  // Unknown options are collected instead of thrown, so the message can
  // name the first one.
  app_.allow_extras(true);
  // "/x" is a path on every build, never an option (CLI11 reads it as one
  // on Windows unless told not to).
  app_.allow_windows_style_options(false);
  app_.get_formatter()->column_width(28);
}

bool CommandLine::Parse(int argc, char** argv, int* status) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app_.help().c_str(), stdout);
    *status = std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
    return false;
  } catch (const CLI::ArgumentMismatch& e) {
    std::string option = OptionOf(e.what());
    *status = UsageError(option.empty() ? e.what() : "option '" + option + "' needs a value");
    return false;
  } catch (const CLI::ParseError& e) {
    *status = UsageError(e.what());
    return false;
  }
  // "--" itself lands among the extras; what follows it is among the files.
  for (const std::string& extra : app_.remaining()) {
    if (extra == "--") continue;
    *status = UsageError("unknown option '" + extra + "'");
    return false;
  }
  if (version_) {
    std::fputs(VersionText(tool_).c_str(), stdout);
    *status = std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
    return false;
  }
  return true;
}

int CommandLine::UsageError(const std::string& message) const {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", tool_.c_str(), message.c_str(), tool_.c_str());
  return kExitUsage;
}

std::string VersionText(const std::string& tool) {
  std::string text = tool + " " TINTREL_VERSION "\n";
  std::string path, error;
  text += FindLibraryPath(&path, &error) ? "library: " + path : "library: none (" + error + ")";
  text += "\n";
  path.clear();
  error.clear();
  text += FindBasePath(&path, &error) ? "syntax base: " + path : "syntax base: none (" + error + ")";
  return text + "\n";
}

}  // namespace toolcommon
