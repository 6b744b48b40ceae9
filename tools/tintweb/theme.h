// theme.h: the RGB value and the type style (bold, italic, underline) of
// each of the 16 console colours a text is drawn in. Entry points:
// ConsoleTheme, FindTheme (by name or theme file), ThemeNames, ThemeText.
#pragma once

#include <string>
#include <vector>

namespace tintweb {

// Type styles, or-ed together in Theme::style.
enum ThemeStyle : unsigned char { kBold = 1, kItalic = 2, kUnderline = 4 };

// Invariant: rgb[c] is 0xRRGGBB for console colour c (0 to 15), style[c]
// its ThemeStyle bits.
struct Theme {
  unsigned rgb[16];
  unsigned char style[16];
  unsigned operator[](int c) const { return rgb[c & 15]; }
  unsigned char Style(int c) const { return style[c & 15]; }
};

// The background of a marked line on a text of colour pageColor: a fifth
// of the way from its background to its text.
unsigned MarkColor(const Theme& theme, int pageColor);

// The console's own values (ColorToRgb), no styles: the page's colours of old.
Theme ConsoleTheme();

// Largest theme file read, in bytes: 16 lines with comments fit many times over.
inline constexpr std::size_t kThemeFileLimit = 64 * 1024;

enum class ThemeResult {
  kFound,
  kWrong,   // no such theme, or a theme file that is not one: a usage error
  kFailed,  // a theme file that cannot be read, or past kThemeFileLimit
};

// A built-in theme by name (any case), else a theme file at that path: 16
// lines "N #rrggbb [bold] [italic] [underline]", one for each N from 0 to
// 15, in any order; ';' starts a comment that runs to the line's end, and
// blank lines and lines starting with '#' are skipped. Anything else is
// kWrong, with *error naming the theme, or the file and line. Reads at most
// kThemeFileLimit + 1 bytes.
ThemeResult FindTheme(const std::string& nameOrPath, Theme* theme, std::string* error);

// A built-in theme by name (any case); false when there is none.
bool BuiltInTheme(const std::string& name, Theme* theme);

struct ThemeName {
  std::string name;
  std::string description;
  bool dark;  // drawn on a dark background
};

// The built-in themes, the default first.
const std::vector<ThemeName>& ThemeNames();

// The theme as a theme file, with a comment on what the base paints in
// each colour: what --dump-theme prints, and FindTheme reads back.
std::string ThemeText(const std::string& name, const Theme& theme);

}  // namespace tintweb
