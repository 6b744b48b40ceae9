// theme.cpp: the built-in themes and the reading of theme files.
//
// What the shipped base paints in each colour (its palette's Defines): 0
// the background, 2 comments, 3 operators and punctuation, 6 escapes and
// regular expressions, 7 the text, 10 functions, attributes, notes and
// added lines, 11 types, variables, tags and emphasis, 12 numbers,
// constants and removed lines, 13 the preprocessor and labels, 14
// strings, 15 keywords and headings; 1, 4, 5, 8 and 9 are not used by it.
//
// Every theme but "console" (the console's own table, kept as it was) gives
// each colour 1 to 15 a contrast of at least 4.5:1 on colour 0, keeps
// keywords, strings, comments, numbers and the text apart, and keeps apart
// the pairs the base uses for different things (green and light green,
// cyan and light cyan).
#include "tools/tintweb/theme.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tools/tintweb/page.h"
#include "tools/tintweb/smallfile.h"

namespace tintweb {

namespace {

constexpr unsigned char B = kBold, I = kItalic;

struct BuiltIn {
  ThemeName name;
  Theme theme;
};

// "light" is for a white page: white and yellow turn dark, the bright
// colours are the darker shades of their hue.
const std::vector<BuiltIn>& BuiltIns() {
  static const std::vector<BuiltIn> themes = {
      {{"console", "the console's colours on its black (the default)", true}, ConsoleTheme()},
      {{"light", "dark colours for a white page", false},
       {{0xffffff, 0x1c3f94, 0x3a7d22, 0x2b6f7a, 0x9a1f1f, 0x7a2e8c, 0x8a5a00, 0x333333, 0x767676, 0x1f5ad1,
         0x007a4d, 0x005f9e, 0xc42020, 0xa3239c, 0x9c5a00, 0x000000},
        {0, 0, I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
      {{"night", "soft colours on a dark blue-grey", true},
       {{0x1b2029, 0x82aaff, 0x7f9f7f, 0x89c4d6, 0xf07178, 0xc792ea, 0xe0b070, 0xc8ccd4, 0x9099a8, 0x8fb8ff,
         0x9ccc65, 0x6fd3e6, 0xf78c6c, 0xd39bf0, 0xc3e88d, 0xffffff},
        {0, 0, I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
      {{"ember", "warm colours on a dark brown", true},
       {{0x241c17, 0x8fb3e0, 0x9c9a6e, 0x8cc0b4, 0xe88a74, 0xd6a0d0, 0xd9b36c, 0xd8cbbd, 0xa39485, 0xa8c4f0,
         0xb5cc7a, 0x8fd0c8, 0xf2a65a, 0xe6a3c8, 0xe8d08a, 0xfff4e8},
        {0, 0, I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
      {{"contrast", "bright colours on black, for the highest contrast", true},
       {{0x000000, 0x8cb4ff, 0x3fd05a, 0x5fd7d7, 0xff6e6e, 0xe08cff, 0xe6c84c, 0xe8e8e8, 0xa0a0a0, 0x99c2ff,
         0x8cff8c, 0x66e6ff, 0xff8c5a, 0xff8cff, 0xffe14c, 0xffffff},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
      {{"paper", "ink colours on a warm off-white", false},
       {{0xfbf7ee, 0x2f4f8f, 0x5b7a3a, 0x3d6b73, 0xa12a2a, 0x7d3c98, 0x8a5a00, 0x2e2a24, 0x6b6358, 0x2c5fb8,
         0x1f6e43, 0x1d5c8c, 0xb3261e, 0x8e3a8e, 0x8c4a00, 0x7a1f48},
        {0, 0, I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
      {{"glacier", "cool colours on a pale blue-grey", false},
       {{0xeef4f8, 0x23508f, 0x4f6e5a, 0x2d6a78, 0xa8322d, 0x74408f, 0x7a5d12, 0x1f2a33, 0x56636e, 0x1c5cc0,
         0x17704f, 0x0b5f8a, 0xb23a1c, 0x8a3580, 0x6f5300, 0x14378a},
        {0, 0, I, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B}}},
  };
  return themes;
}

// What the shipped base paints in colour c, for the comments of ThemeText.
const char* const kUses[16] = {
    "the background",
    "not used by the shipped base",
    "comments",
    "operators and punctuation",
    "not used by the shipped base",
    "not used by the shipped base",
    "escapes, regular expressions",
    "the text",
    "not used by the shipped base",
    "not used by the shipped base",
    "functions, attributes, notes in comments, added lines",
    "types, variables, tags, emphasis",
    "numbers, constants, removed lines",
    "the preprocessor, labels",
    "strings",
    "keywords, headings",
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One line "N #rrggbb [bold] [italic] [underline]": N decimal digits with a
// value of at most 15 (so no number wraps around), the colour six hex
// digits, each style word at most once.
bool ReadThemeLine(const std::string& line, int* index, unsigned* rgb, unsigned char* style) {
  std::size_t at = line.find_first_not_of(" \t");
  std::size_t digits = line.find_first_not_of("0123456789", at);
  if (digits == at || digits == std::string::npos || digits - at > 2) return false;
  *index = std::stoi(line.substr(at, digits - at));
  if (*index > 15) return false;
  at = line.find_first_not_of(" \t", digits);
  if (at == std::string::npos || line[at] != '#') return false;
  std::string hex = line.substr(at + 1, 6);
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *rgb = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
  *style = 0;
  at += 7;
  while (at < line.size()) {
    std::size_t word = line.find_first_not_of(" \t", at);
    if (word == std::string::npos) break;
    if (word == at) return false;  // the colour runs on
    std::size_t end = line.find_first_of(" \t", word);
    std::string name = Lower(line.substr(word, end == std::string::npos ? std::string::npos : end - word));
    unsigned char bit = name == "bold" ? kBold : name == "italic" ? kItalic : name == "underline" ? kUnderline : 0;
    if (bit == 0 || (*style & bit)) return false;
    *style |= bit;
    at = end == std::string::npos ? line.size() : end;
  }
  return true;
}

ThemeResult ReadThemeFile(const std::string& path, Theme* theme, std::string* error) {
  std::string text;
  switch (ReadSmallFile(path, kThemeFileLimit, &text)) {
    case SmallFile::kRead:
      break;
    case SmallFile::kMissing:
      *error = "no theme named '" + path + "' and no such theme file (--list-themes shows the themes)";
      return ThemeResult::kWrong;
    case SmallFile::kFailed:
      *error = "cannot read the theme file " + path;
      return ThemeResult::kFailed;
    case SmallFile::kTooLarge:
      *error = "the theme file " + path + " is larger than " + std::to_string(kThemeFileLimit / 1024) +
               " KB: not a theme file";
      return ThemeResult::kFailed;
  }
  bool seen[16] = {};
  int number = 0;
  for (std::string line : SplitLines(text)) {
    ++number;
    line = line.substr(0, line.find(';'));  // a comment to the line's end
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    int index = -1;
    unsigned rgb = 0;
    unsigned char style = 0;
    if (!ReadThemeLine(line, &index, &rgb, &style)) {
      *error = path + ":" + std::to_string(number) +
               ": not a line 'N #rrggbb' with N from 0 to 15 (and bold, italic, underline)";
      return ThemeResult::kWrong;
    }
    if (seen[index]) {
      *error = path + ":" + std::to_string(number) + ": colour " + std::to_string(index) + " given twice";
      return ThemeResult::kWrong;
    }
    seen[index] = true;
    theme->rgb[index] = rgb;
    theme->style[index] = style;
  }
  for (int c = 0; c < 16; ++c) {
    if (!seen[c]) {
      *error = path + ": colour " + std::to_string(c) + " is missing";
      return ThemeResult::kWrong;
    }
  }
  return ThemeResult::kFound;
}

}  // namespace

unsigned MarkColor(const Theme& theme, int pageColor) {
  unsigned back = theme[pageColor >> 4], fore = theme[pageColor], mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    mixed |= ((((back >> shift) & 255) * 4 + ((fore >> shift) & 255)) / 5) << shift;
  return mixed;
}

Theme ConsoleTheme() {
  Theme theme{};
  for (int c = 0; c < 16; ++c) theme.rgb[c] = ColorToRgb(c);
  return theme;
}

bool BuiltInTheme(const std::string& name, Theme* theme) {
  std::string lower = Lower(name);
  for (const BuiltIn& builtIn : BuiltIns()) {
    if (builtIn.name.name == lower) {
      *theme = builtIn.theme;
      return true;
    }
  }
  return false;
}

ThemeResult FindTheme(const std::string& nameOrPath, Theme* theme, std::string* error) {
  if (BuiltInTheme(nameOrPath, theme)) return ThemeResult::kFound;
  return ReadThemeFile(nameOrPath, theme, error);
}

const std::vector<ThemeName>& ThemeNames() {
  static const std::vector<ThemeName> names = [] {
    std::vector<ThemeName> list;
    for (const BuiltIn& builtIn : BuiltIns()) list.push_back(builtIn.name);
    return list;
  }();
  return names;
}

std::string ThemeText(const std::string& name, const Theme& theme) {
  std::string text = "; tintweb theme '" + name +
                     "': one line 'N #rrggbb [bold] [italic] [underline]' for each console colour N\n"
                     "; from 0 to 15 (use it with -t FILE); ';' starts a comment.\n";
  for (int c = 0; c < 16; ++c) {
    char line[64];
    std::snprintf(line, sizeof line, "%d #%06x", c, theme.rgb[c] & 0xffffffu);
    std::string entry = line;
    if (theme.style[c] & kBold) entry += " bold";
    if (theme.style[c] & kItalic) entry += " italic";
    if (theme.style[c] & kUnderline) entry += " underline";
    entry.resize(std::max<std::size_t>(entry.size(), 28), ' ');
    text += entry + "; " + kUses[c] + "\n";
  }
  return text;
}

}  // namespace tintweb
