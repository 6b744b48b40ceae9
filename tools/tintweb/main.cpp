// main.cpp: tintweb FILE writes FILE as an HTML page, coloured by the
// Tintrel library, to standard output.
//
// Exit status 0 after the page; 2 with the usage line when no file is named;
// 1 on any other failure, which one line on standard error names.
#include <cstdio>
#include <string>

#include "tools/common/toolcommon.h"
#include "tools/tintweb/page.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The page's bytes go out as they are: no "\n" becomes "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc < 2) {
    std::fputs("Use:   tintweb.exe <file>\n", stdout);
    std::fflush(stdout);
    std::fputs("tintweb: no file named\n", stderr);
    return 2;
  }
  toolcommon::ToolState state;
  std::string error;
  bool ok = toolcommon::BindLibrary(&state, &error) &&
            toolcommon::ReadTextFile(argv[1], &state, &error) &&
            toolcommon::ColorAllLines(&state, /*finish=*/true, &error);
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
