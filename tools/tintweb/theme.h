// theme.h: the RGB value of each of the 16 console colours a page is drawn
// in. Entry points: ConsoleTheme, FindTheme (by name or theme file),
// ThemeNames.
#pragma once

#include <string>
#include <vector>

namespace tintweb {

// Invariant: rgb[c] is 0xRRGGBB for console colour c (0 to 15).
struct Theme {
  unsigned rgb[16];
  unsigned operator[](int c) const { return rgb[c & 15]; }
};

// The console's own values (ColorToRgb): the page's colours of old.
Theme ConsoleTheme();

// A shipped theme by name (any case), else a theme file at that path: 16
// lines "N #rrggbb", one for each N from 0 to 15, in any order; blank lines
// and lines starting with ';' are skipped. False with *error naming the
// theme, or the file and line, when there is no such theme or the file is
// wrong.
bool FindTheme(const std::string& nameOrPath, Theme* theme, std::string* error);

// The shipped themes, each with a one-line description, for --list-themes.
std::vector<std::pair<std::string, std::string>> ThemeNames();

}  // namespace tintweb
