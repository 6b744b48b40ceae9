// names.cpp: the names a user gives a language, and file patterns as names.
// Entry points: FindSchemeByName, PatternAsNames, DescribeChoice (see
// toolcommon.h).
//
// A name for -s is tried as a scheme's name, then as the extension of a
// file ("py": the scheme of the file type chosen for "x.py"), then in the
// alias table Aliases.txt beside the base's document, which holds the
// names neither of the two finds ("python3", "golang").
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "tools/common/toolcommon.h"

namespace toolcommon {

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The scheme of the file type that a file named "x.NAME" chooses, unless
// that is only the file type any name gets (the base's catch-all).
Scheme* SchemeByExtension(const ToolState& state, const std::string& name) {
  const TintrelTable& t = state.table;
  FileType* type = t.FindFileType(state.base, ("x." + name).c_str(), 0);
  // "\x7f" is in no extension anyone uses: what it gets, any name gets.
  FileType* anyName = t.FindFileType(state.base, "x.\x7f", 0);
  FileTypeInfo info{};
  if (!type || type == anyName || !t.GetFileTypeInfo(state.base, type, &info)) return nullptr;
  return info.scheme;
}

// The scheme the alias table gives name (a line "NAME SCHEME", the scheme
// the rest of the line), or "" when it gives none.
std::string AliasTarget(const ToolState& state, const std::string& name) {
  std::filesystem::path table = std::filesystem::path(state.basePath).parent_path() / kAliasFile;
  std::ifstream in(table, std::ios::binary);
  if (!in) return "";
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::string line;
  for (int read = 0; read < 4096 && std::getline(in, line); ++read) {  // a table, not a file of any size
    std::size_t at = 0;
    while (at < line.size() && space(line[at])) ++at;
    if (at == line.size() || line[at] == '#') continue;
    std::size_t end = at;
    while (end < line.size() && !space(line[end])) ++end;
    if (!EqualNoCase(line.substr(at, end - at), name)) continue;
    std::size_t from = end, to = line.size();
    while (from < to && space(line[from])) ++from;
    while (to > from && space(line[to - 1])) --to;
    return line.substr(from, to - from);
  }
  return "";
}

}  // namespace

Scheme* FindSchemeByName(const ToolState& state, const std::string& name) {
  const TintrelTable& t = state.table;
  if (name.empty()) return nullptr;
  if (Scheme* scheme = t.FindScheme(state.base, name.c_str())) return scheme;
  if (Scheme* scheme = SchemeByExtension(state, name)) return scheme;
  std::string target = AliasTarget(state, name);
  return target.empty() ? nullptr : t.FindScheme(state.base, target.c_str());
}

// ------------------------------------------------------------ patterns as names

namespace {

// Expands a piece of a pattern body made only of literal characters,
// groups of alternatives, optional groups and character classes into every
// text it matches. False for anything else (repeats, any-character, \d...),
// or past 64 texts.
class Expander {
 public:
  explicit Expander(const std::string& body) : text_(body) {}
  bool Expand(std::vector<std::string>* out) {
    *out = Alternatives();
    return ok_ && at_ == text_.size() && !out->empty();
  }

 private:
  std::vector<std::string> Alternatives() {
    std::vector<std::string> all = Sequence();
    while (ok_ && at_ < text_.size() && text_[at_] == '|') {
      ++at_;
      std::vector<std::string> more = Sequence();
      all.insert(all.end(), more.begin(), more.end());
    }
    return Bounded(std::move(all));
  }
  std::vector<std::string> Sequence() {
    std::vector<std::string> texts = {""};
    while (ok_ && at_ < text_.size() && text_[at_] != '|' && text_[at_] != ')') {
      std::vector<std::string> piece = Piece();
      if (ok_ && at_ < text_.size() && text_[at_] == '?') {
        ++at_;
        piece.push_back("");
      }
      std::vector<std::string> joined;
      for (const std::string& a : texts)
        for (const std::string& b : piece) joined.push_back(a + b);
      texts = Bounded(std::move(joined));
    }
    return texts;
  }
  std::vector<std::string> Piece() {
    char c = text_[at_++];
    if (c == '(') {
      std::vector<std::string> inner = Alternatives();
      if (at_ >= text_.size() || text_[at_] != ')') return Fail();
      ++at_;
      return inner;
    }
    if (c == '[') {
      std::vector<std::string> members;
      while (at_ < text_.size() && text_[at_] != ']') {
        char m = text_[at_++];
        if (m == '\\' && at_ < text_.size()) m = text_[at_++];
        if (std::isalnum(static_cast<unsigned char>(m)) || m == '.' || m == '_' || m == '-' || m == '+')
          members.push_back(std::string(1, m));
        else
          return Fail();
      }
      if (at_ >= text_.size()) return Fail();
      ++at_;
      return members;
    }
    if (c == '\\') {
      if (at_ >= text_.size()) return Fail();
      char e = text_[at_++];
      if (std::isalnum(static_cast<unsigned char>(e))) return Fail();  // \d, \w, \b ...
      return {std::string(1, e)};
    }
    if (std::string("^$.*+{}~]").find(c) != std::string::npos) return Fail();
    return {std::string(1, c)};
  }
  std::vector<std::string> Bounded(std::vector<std::string> texts) {
    if (texts.size() > 64) return Fail();
    return texts;
  }
  std::vector<std::string> Fail() {
    ok_ = false;
    return {};
  }

  const std::string& text_;
  std::size_t at_ = 0;  // next character of text_
  bool ok_ = true;      // false once something could not be expanded
};

}  // namespace

std::string PatternAsNames(const std::string& pattern) {
  // "/body/flags", the body ending in "$": a file name's end.
  std::size_t close = pattern.rfind('/');
  if (pattern.size() < 3 || pattern[0] != '/' || close == 0) return pattern;
  std::string body = pattern.substr(1, close - 1);
  if (body.empty() || body.back() != '$' || (body.size() > 1 && body[body.size() - 2] == '\\')) return pattern;
  body.pop_back();
  // A whole name after a directory separator or the start, or else the
  // end of any name (a glob).
  const std::string wholeName = "(^|[\\/\\\\])";
  bool whole = body.rfind(wholeName, 0) == 0;
  if (whole) body.erase(0, wholeName.size());
  std::vector<std::string> texts;
  if (!Expander(body).Expand(&texts)) return pattern;
  std::string names;
  for (const std::string& text : texts) {
    if (text.empty()) return pattern;
    names += (names.empty() ? "" : " ") + (whole ? text : "*" + text);
  }
  return names;
}

// ------------------------------------------------------------ --detect

namespace {

// The scheme a Switch rule of the first line asked for; each thread parses
// its own text (the callback has no context argument).
thread_local Scheme* askedSwitch = nullptr;

int TINTREL_CALL RecordSwitch(Scheme* scheme) {
  askedSwitch = scheme;
  return 0;  // refused: the parse goes on in the scheme it has
}

std::string SchemeName(const ToolState& state, Scheme* scheme) {
  SchemeInfo info{};
  if (!scheme || !state.table.GetSchemeInfo(state.base, scheme, &info) || !info.name[0]) return "no scheme";
  return info.name;
}

std::string Line(const ToolState& state, std::size_t n) {
  if (n >= state.lines.size()) return "";
  const LineEntry& line = state.lines[n];
  return std::string(state.textData + line.offset, static_cast<std::size_t>(std::min(line.length, 120)));
}

// The language an editor's mode line in the first two lines names: Emacs's
// "-*- NAME -*-" or "-*- mode: NAME; ... -*-", Vim's "vim: set ft=NAME:"
// (also filetype= and syntax=). "" when there is none.
std::string ModeLineName(const ToolState& state) {
  for (std::size_t n = 0; n < 2; ++n) {
    std::string line = Line(state, n);
    std::size_t open = line.find("-*-");
    std::size_t close = open == std::string::npos ? open : line.find("-*-", open + 3);
    std::string name;
    if (close != std::string::npos) {
      std::string inside = line.substr(open + 3, close - open - 3);
      std::size_t mode = inside.find("mode:");
      if (mode == std::string::npos) mode = inside.find("Mode:");
      if (mode != std::string::npos) {
        name = inside.substr(mode + 5);
      } else if (inside.find(':') == std::string::npos) {
        name = inside;
      }
    } else if (line.find("vim:") != std::string::npos || line.find("vi:") != std::string::npos) {
      for (const char* key : {"filetype=", "ft=", "syntax="}) {
        std::size_t at = line.find(key);
        if (at != std::string::npos) {
          name = line.substr(at + std::string(key).size());
          break;
        }
      }
    }
    std::size_t begin = name.find_first_not_of(" \t");
    if (begin == std::string::npos) continue;
    std::size_t end = begin;
    while (end < name.size() && !std::isspace(static_cast<unsigned char>(name[end])) && name[end] != ';' &&
           name[end] != ':')
      ++end;
    if (end > begin) return name.substr(begin, end - begin);
  }
  return "";
}

}  // namespace

std::string DescribeChoice(ToolState* state, const TypeChoice& choice) {
  const TintrelTable& t = state->table;
  std::string name = !choice.name.empty() ? choice.name : state->filePath;
  std::string said = state->filePath + ": ";
  if (!choice.syntax.empty()) {
    Scheme* scheme = FindSchemeByName(*state, choice.syntax);
    return said + (scheme ? SchemeName(*state, scheme) : "no scheme") + ", by --syntax " + choice.syntax;
  }
  FileType* type = t.FindFileType(state->base, name.c_str(), 0);
  FileTypeInfo info{};
  if (!type || !t.GetFileTypeInfo(state->base, type, &info)) return said + "no file type matches " + name;
  std::string byName = !choice.name.empty() ? "by the name " + choice.name : "by its name";
  // The first line, parsed with a scheme-switch callback that records what
  // a Switch rule asks for (the tools' own parse takes no switch, and the
  // base colours such a line with a block of the same language instead).
  askedSwitch = nullptr;
  if (ParseContext* context = t.CreateParseContext()) {
    SetLineTable(state->textData, state->lines.data(), std::min<int>(1, static_cast<int>(state->lines.size())));
    t.SetLineSource(context, GetLine, RecordSwitch);
    t.SetContextFileType(context, type, type, info.scheme);
    if (t.CreateRegionList(context, 1)) t.ParseLines(context, 0, 1);
    t.FreeParseContext(context);
    SetLineTable(nullptr, nullptr, 0);
  }
  if (askedSwitch && askedSwitch != info.scheme)
    return said + SchemeName(*state, askedSwitch) + ", by its first line \"" + Line(*state, 0) + "\"";
  said += SchemeName(*state, info.scheme) + ", " + byName;
  std::string mode = ModeLineName(*state);
  if (!mode.empty()) {
    Scheme* named = FindSchemeByName(*state, mode);
    said += "; its mode line names " + (named ? SchemeName(*state, named) : "'" + mode + "', which the base lacks");
  }
  return said;
}

}  // namespace toolcommon
