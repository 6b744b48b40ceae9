// choose.cpp: choosing the file type and scheme of a text, and the scheme
// listing of --list. Entry points: ChooseFileType, ListSchemes.
//
// Everything comes from the library's table: the schemes through the
// standard entries, the file types' patterns through the extras after them.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/common/toolcommon.h"

namespace toolcommon {

namespace {

// Light grey on black, for text chosen by scheme alone.
constexpr int kPlainColor = 0x07;

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Edit distance between two short names (insert, delete, replace one character).
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> SchemeNames(const ToolState& state) {
  std::vector<std::string> names;
  int count = state.table.GetSchemeCount(state.base);
  for (int i = 0; i < count; ++i) {
    SchemeInfo info{};
    // Only schemes --list shows (described ones), not the parts' helpers.
    if (state.table.GetSchemeInfo(state.base, state.table.GetScheme(state.base, i), &info) && info.name[0] &&
        info.description[0])
      names.push_back(info.name);
  }
  return names;
}

// Up to three scheme names nearest to the one asked for: those that begin
// with it or hold it first, then by edit distance (ignoring case).
std::vector<std::string> NearestNames(const ToolState& state, const std::string& wanted) {
  std::string key = Lower(wanted);
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (const std::string& name : SchemeNames(state)) {
    std::string lower = Lower(name);
    std::size_t rank = lower.rfind(key, 0) == 0 ? 0 : lower.find(key) != std::string::npos ? 1 : 2 + Distance(key, lower);
    ranked.emplace_back(rank, name);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Far names are no help: at most half the name's letters may differ.
  std::size_t farthest = 2 + std::max<std::size_t>(2, key.size() / 2);
  std::vector<std::string> nearest;
  for (const auto& [rank, name] : ranked) {
    if (nearest.size() == 3 || (rank > farthest && !nearest.empty())) break;
    nearest.push_back(name);
  }
  return nearest;
}

// ------------------------------------------------------------ the listing

// Lower-case scheme name: the Exts patterns of the file types that name it,
// in the base's order, as the library hands them out.
std::map<std::string, std::vector<std::string>> PatternsByScheme(const ToolState& state) {
  std::map<std::string, std::vector<std::string>> byScheme;
  const TintrelTableExtras& x = state.extras;
  if (!x.GetFileType || !x.GetFileTypeFacts) return byScheme;  // an older library: names only
  int count = state.table.GetFileTypeCount(state.base);
  for (int i = 0; i < count; ++i) {
    FileTypeFacts facts{};
    if (x.GetFileTypeFacts(state.base, x.GetFileType(state.base, i), &facts) && facts.exts && facts.schemeName)
      byScheme[Lower(facts.schemeName)].push_back(facts.exts);
  }
  return byScheme;
}

}  // namespace

bool ChooseFileType(ToolState* state, const TypeChoice& choice, std::string* error) {
  const TintrelTable& t = state->table;
  std::string name = !choice.name.empty() ? choice.name : state->filePath;
  state->fileType = t.FindFileType(state->base, name.c_str(), 0);
  Scheme* scheme = nullptr;
  if (!choice.syntax.empty()) {
    scheme = FindSchemeByName(*state, choice.syntax);
    if (!scheme) {
      *error = "no scheme named '" + choice.syntax + "'";
      std::vector<std::string> nearest = NearestNames(*state, choice.syntax);
      for (std::size_t i = 0; i < nearest.size(); ++i)
        *error += (i == 0 ? "; the nearest are " : ", ") + nearest[i];
      *error += " (--list shows them all)";
      return false;
    }
  }
  if (!state->fileType && !scheme) {
    *error = "no file type matches " + name;
    return false;
  }
  if (state->fileType) {
    if (!t.GetFileTypeInfo(state->base, state->fileType, &state->info)) {
      *error = "no file type information for " + name;
      return false;
    }
  } else {
    // A scheme asked for by name with no file type matching: the default
    // entry, in plain colours.
    state->fileType = t.GetFirstFileType(state->base);
    state->info = FileTypeInfo{};
    state->info.color = kPlainColor;
  }
  if (scheme) state->info.scheme = scheme;
  return true;
}

std::string ListSchemes(const ToolState& state) {
  std::map<std::string, std::vector<std::string>> patterns = PatternsByScheme(state);
  struct Row {
    std::string name, description, patterns;
  };
  std::vector<Row> rows;
  std::size_t nameWidth = 0, descriptionWidth = 0;
  int count = state.table.GetSchemeCount(state.base);
  for (int i = 0; i < count; ++i) {
    SchemeInfo info{};
    if (!state.table.GetSchemeInfo(state.base, state.table.GetScheme(state.base, i), &info) || !info.name[0])
      continue;
    Row row{info.name, info.description, ""};
    for (const std::string& p : patterns[Lower(info.name)])
      row.patterns += (row.patterns.empty() ? "" : " ") + PatternAsNames(p);
    // The parts' helper schemes (neither described nor chosen by a file
    // name) are left out; --syntax takes them all the same.
    if (row.description.empty() && row.patterns.empty()) continue;
    nameWidth = std::max(nameWidth, row.name.size());
    descriptionWidth = std::max(descriptionWidth, row.description.size());
    rows.push_back(row);
  }
  std::string out;
  for (const Row& row : rows) {
    std::string line = row.name + std::string(nameWidth + 2 - row.name.size(), ' ') + row.description;
    if (!row.patterns.empty())
      line += std::string(descriptionWidth + 2 - row.description.size(), ' ') + row.patterns;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace toolcommon
