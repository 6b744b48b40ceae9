// main.cpp: tintweb FILE writes FILE as an HTML page, coloured by the
// Tintrel library, to standard output.
//
// Exit status 0 after the page; 2 with the usage line when no file is named;
// 1 on any other failure, which one line on standard error names.
#include <cstdio>
#include <string>

#include "platform/stdio.h"
#include "tools/common/cli.h"
#include "tools/common/toolcommon.h"
#include "tools/tintweb/page.h"

int main(int argc, char** argv) {
  // The page's bytes go out as they are: no "\n" becomes "\r\n".
  platform::SetBinaryStream(stdout);
  toolcommon::CommandLine cli("tintweb", "tintweb: text files as coloured HTML pages");
  int status = 0;
  if (!cli.Parse(argc, argv, &status)) return status;
  const toolcommon::CommonOptions& common = cli.Common();
  toolcommon::ToolState state;
  std::string error;
  if (common.list) {
    bool ok = toolcommon::BindLibrary(&state, &error) && toolcommon::LoadBase(&state, &error);
    if (ok) std::fputs(toolcommon::ListSchemes(state).c_str(), stdout);
    toolcommon::ReleaseTool(&state);
    if (!ok) {
      std::fprintf(stderr, "tintweb: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (common.files.empty()) {
    std::fputs("Use:   tintweb.exe <file>\n", stdout);
    std::fflush(stdout);
    std::fputs("tintweb: no file named\n", stderr);
    return 2;
  }
  toolcommon::TypeChoice choice{common.name, common.syntax};
  bool ok = toolcommon::BindLibrary(&state, &error) &&
            toolcommon::ReadTextFile(common.files[0].c_str(), &state, &error) &&
            toolcommon::LoadBase(&state, &error) && toolcommon::ChooseFileType(&state, choice, &error) &&
            toolcommon::ColorLines(&state, /*finish=*/true, &error);
  if (ok) {
    tintweb::PageOutput out(stdout);
    tintweb::WritePage(state, &out);
    ok = out.Finish(&error);
  }
  toolcommon::ReleaseTool(&state);
  if (!ok) {
    std::fprintf(stderr, "tintweb: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
