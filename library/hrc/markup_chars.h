// markup_chars.h: character classes of the HRC document reader.
// Entry points: IsMarkupSpace, IsMarkupNameChar.
#pragma once

namespace tintrel {

// Name characters: the system's letters and digits and ".", "-", "+", "#"
// (not "_"). Built once from the platform's letter-or-digit test.
extern const bool* const kMarkupNameChars;

inline bool IsMarkupSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsMarkupNameChar(char c) { return kMarkupNameChars[static_cast<unsigned char>(c)]; }

}  // namespace tintrel
