// checkbase.cpp: the report of a syntax base's check (tintweb --check).
// Entry point: CheckBase. The library does the checking; this only binds
// it, asks for the list and writes it out, one problem a line.
#include <string>

#include "tools/common/toolcommon.h"

namespace toolcommon {

bool CheckBase(ToolState* state, const std::string& hrc, std::string* report, int* problems,
               std::string* error) {
  *problems = 0;
  if (!BindLibrary(state, error)) return false;
  const TintrelTableExtras& x = state->extras;
  if (!x.CheckColorBase || !x.GetCheckCount || !x.GetCheckDiagnostic || !x.FreeCheck) {
    *error = "the library " + state->libraryPath + " cannot check a syntax base";
    return false;
  }
  std::string path = hrc;
  if (path.empty() && !FindBasePath(&path, error)) return false;
  BaseCheck* check = x.CheckColorBase(path.c_str(), 0);
  if (!check) {
    *error = "out of memory checking " + path;
    return false;
  }
  *problems = x.GetCheckCount(check);
  for (int i = 0; i < *problems; ++i) {
    Diagnostic d{};
    if (!x.GetCheckDiagnostic(check, i, &d)) continue;
    *report += std::string(d.file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
               d.message + "\n";
  }
  x.FreeCheck(check);
  return true;
}

}  // namespace toolcommon
