// theme.cpp: the shipped themes and the reading of theme files.
//
// "light" is for a white page. Colour 0, the background of the shipped
// base's text, becomes white, and every colour the base paints text in
// becomes one that reads on white: white and yellow turn dark, the bright
// colours are the darker shades of their hue, and the pairs the base uses
// for different things (green and light green, cyan and light cyan) stay
// apart.
#include "tools/tintweb/theme.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/tintweb/page.h"

namespace tintweb {

namespace {

constexpr Theme kLight = {{
    0xffffff,  // 0 black: the page
    0x1c3f94,  // 1 blue
    0x3a7d22,  // 2 green: comments
    0x2b6f7a,  // 3 cyan: symbols
    0x9a1f1f,  // 4 red
    0x7a2e8c,  // 5 magenta
    0x8a5a00,  // 6 dark yellow: escapes, regular expressions
    0x333333,  // 7 light grey: the text
    0x767676,  // 8 dark grey
    0x1f5ad1,  // 9 light blue
    0x007a4d,  // 10 light green: functions, attributes
    0x005f9e,  // 11 light cyan: types, tags
    0xc42020,  // 12 light red: numbers, constants
    0xa3239c,  // 13 light magenta: preprocessor, labels
    0x9c5a00,  // 14 yellow: strings
    0x000000,  // 15 white: keywords, headings
}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ReadThemeFile(const std::string& path, Theme* theme, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "no theme named '" + path + "' and no such theme file (--list-themes shows the themes)";
    return false;
  }
  bool seen[16] = {};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    int index = -1;
    unsigned rgb = 0;
    char hex[7] = {};
    char rest = 0;
    bool ok = std::sscanf(line.c_str(), " %d #%6[0-9a-fA-F] %c", &index, hex, &rest) == 2 &&
              std::strlen(hex) == 6 && index >= 0 && index < 16;
    if (ok) rgb = static_cast<unsigned>(std::strtoul(hex, nullptr, 16));
    if (!ok) {
      *error = path + ":" + std::to_string(number) + ": not a line 'N #rrggbb' with N from 0 to 15";
      return false;
    }
    if (seen[index]) {
      *error = path + ":" + std::to_string(number) + ": colour " + std::to_string(index) + " given twice";
      return false;
    }
    seen[index] = true;
    theme->rgb[index] = rgb;
  }
  for (int c = 0; c < 16; ++c) {
    if (!seen[c]) {
      *error = path + ": colour " + std::to_string(c) + " is missing";
      return false;
    }
  }
  return true;
}

}  // namespace

Theme ConsoleTheme() {
  Theme theme{};
  for (int c = 0; c < 16; ++c) theme.rgb[c] = ColorToRgb(c);
  return theme;
}

bool FindTheme(const std::string& nameOrPath, Theme* theme, std::string* error) {
  std::string name = Lower(nameOrPath);
  if (name == "console") {
    *theme = ConsoleTheme();
    return true;
  }
  if (name == "light") {
    *theme = kLight;
    return true;
  }
  return ReadThemeFile(nameOrPath, theme, error);
}

std::vector<std::pair<std::string, std::string>> ThemeNames() {
  return {{"console", "the console's colours on its black (the default)"},
          {"light", "dark colours for a white page"}};
}

}  // namespace tintweb
