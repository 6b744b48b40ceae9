// posix/settings.cpp: the settings store as one .reg-format text file.
// Entry points: OpenSettingsKey, CloseSettingsKey, QuerySettingsValue,
// SetSettingsValue, SettingsStoreLocation (see platform/settings.h).
//
// The file is a REGEDIT4 export: [HKEY_CURRENT_USER\key] sections followed by
// their values, one per line:
//   "Name"="text"          type 1, exactly the bytes between the quotes
//                          (\\ and \" stand for \ and "; no zero is implied)
//   "Name"=dword:0000002a  type 4, four bytes
//   "Name"=hex:01,02       type 3, the bytes listed
//   "Name"=hex(N):..       type N, the bytes listed (also a string that holds
//                          bytes the quoted form cannot carry)
// "@" names the key's unnamed value. A line ending in "\" continues on the
// next. Lines that are none of these (comments, other roots, hand edits) are
// kept as they stand when the file is rewritten.
//
// Readers take the file as it is: it is only ever replaced whole by rename,
// so a reader sees the old or the new file, never a mixture. A writer takes an
// exclusive flock on "<file>.lock", reads the current file, changes one value,
// writes "<file>.tmp.<pid>", flushes it to disk and renames it over the file.
#include "platform/settings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// One line of a section: a value, or a line kept verbatim.
struct Entry {
  bool isValue;                     // false: raw holds the line as read
  std::string raw;                  // verbatim text of a line that is not a value
  std::string name;                 // value name; empty for "@"
  std::uint32_t type;               // registry type number
  std::vector<unsigned char> bytes; // exact stored bytes
};

// A [..] section; header is the text between the brackets.
struct Section {
  std::string header;          // "HKEY_CURRENT_USER\Software\X", or anything else as read
  std::vector<Entry> entries;  // in file order
};

// The whole file. Invariant: lines before the first section (other than the
// REGEDIT4 signature) are kept in preamble.
struct Document {
  std::vector<std::string> preamble;  // verbatim lines before the first section
  std::vector<Section> sections;      // in file order
};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// "Software\X\" and "\Software\X" name the same key as "Software\X".
std::string NormalKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::string SectionHeaderFor(const std::string& keyPath) {
  std::string header(kRoot);
  if (!keyPath.empty()) header += "\\" + keyPath;
  return header;
}

// ---------------------------------------------------------------- reading

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at text[*pos] (which is '"'); *pos ends after the
// closing quote. False when the quote is not closed.
bool ReadQuoted(std::string_view text, std::size_t* pos, std::string* out) {
  std::size_t i = *pos + 1;
  out->clear();
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      out->push_back(text[i + 1]);
      i += 2;
      continue;
    }
    out->push_back(c);
    ++i;
  }
  return false;
}

// "01,ab, 2f" -> bytes. False on anything else.
bool ReadHexList(std::string_view text, std::vector<unsigned char>* bytes) {
  bytes->clear();
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipSpace();
  if (i == text.size()) return true;
  for (;;) {
    skipSpace();
    int high = i < text.size() ? HexDigit(text[i]) : -1;
    int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<unsigned char>(high * 16 + low));
    i += 2;
    skipSpace();
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

// Parses a value line; false when the line is not one.
bool ReadValueLine(std::string_view line, Entry* entry) {
  std::size_t pos = 0;
  std::string name;
  if (line.starts_with("@")) {
    pos = 1;
  } else if (line.starts_with("\"")) {
    if (!ReadQuoted(line, &pos, &name)) return false;
  } else {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  std::string_view data = line.substr(pos + 1);
  entry->isValue = true;
  entry->name = std::move(name);
  entry->bytes.clear();
  if (data.starts_with("\"")) {
    std::size_t end = 0;
    std::string text;
    if (!ReadQuoted(data, &end, &text) || end != data.size()) return false;
    entry->type = kSettingsString;
    entry->bytes.assign(text.begin(), text.end());
    return true;
  }
  if (data.starts_with("dword:")) {
    std::string_view digits = data.substr(6);
    if (digits.size() != 8) return false;
    std::uint32_t number = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      number = number * 16 + static_cast<std::uint32_t>(d);
    }
    entry->type = kSettingsDword;
    for (int k = 0; k < 4; ++k) entry->bytes.push_back(static_cast<unsigned char>(number >> (8 * k)));
    return true;
  }
  if (data.starts_with("hex:")) {
    entry->type = kSettingsBinary;
    return ReadHexList(data.substr(4), &entry->bytes);
  }
  if (data.starts_with("hex(")) {
    std::size_t close = data.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    std::uint32_t type = 0;
    for (char c : data.substr(4, close - 4)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      type = type * 16 + static_cast<std::uint32_t>(d);
    }
    entry->type = type;
    return ReadHexList(data.substr(close + 2), &entry->bytes);
  }
  return false;
}

// True when line is a value line of one of the hex forms, the only ones
// that may continue on the next line.
bool IsHexValueLine(std::string_view line) {
  std::size_t pos = 0;
  std::string name;
  if (line.starts_with("@"))
    pos = 1;
  else if (!line.starts_with("\"") || !ReadQuoted(line, &pos, &name))
    return false;
  return line.substr(pos).starts_with("=hex");
}

// Splits the file into logical lines: CR LF or LF ends a line, and a line
// that ends in "\" is joined with the next (leading blanks of that one dropped).
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  bool continuing = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (continuing) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    }
    current.append(line);
    continuing = !current.empty() && current.back() == '\\' && IsHexValueLine(current);
    if (continuing) {
      current.pop_back();
    } else {
      lines.push_back(std::move(current));
      current.clear();
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  // A final line break leaves one empty line behind; it is not content.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

Document ParseDocument(const std::string& text) {
  Document doc;
  bool signatureSeen = false;
  for (std::string& line : LogicalLines(text)) {
    if (!signatureSeen && doc.sections.empty() && doc.preamble.empty() &&
        (line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00")) {
      signatureSeen = true;
      continue;
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      doc.sections.push_back(Section{line.substr(1, line.size() - 2), {}});
      continue;
    }
    if (doc.sections.empty()) {
      if (!line.empty()) doc.preamble.push_back(std::move(line));
      continue;
    }
    // Blank lines between sections are written anew; drop them here.
    if (line.empty()) continue;
    Entry entry{};
    if (!ReadValueLine(line, &entry)) entry = Entry{false, std::move(line), {}, 0, {}};
    doc.sections.back().entries.push_back(std::move(entry));
  }
  return doc;
}

// ---------------------------------------------------------------- writing

void WriteQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('"');
}

// A string value can be written as "text" when every byte survives the trip:
// no control bytes (a line break would end the line, a zero would be lost).
bool QuotableText(const std::vector<unsigned char>& bytes) {
  for (unsigned char b : bytes)
    if (b < 0x20 || b == 0x7f) return false;
  return true;
}

void WriteHexList(const std::vector<unsigned char>& bytes, std::size_t lineStart, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out->push_back(',');
      if (out->size() - lineStart > 76) {
        out->append("\\\n  ");
        lineStart = out->size() - 2;
      }
    }
    out->push_back(kDigits[bytes[i] >> 4]);
    out->push_back(kDigits[bytes[i] & 15]);
  }
}

void WriteEntry(const Entry& entry, std::string* out) {
  if (!entry.isValue) {
    out->append(entry.raw);
    out->push_back('\n');
    return;
  }
  std::size_t lineStart = out->size();
  if (entry.name.empty())
    out->push_back('@');
  else
    WriteQuoted(entry.name, out);
  out->push_back('=');
  if (entry.type == kSettingsString && QuotableText(entry.bytes)) {
    WriteQuoted(std::string_view(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size()),
                out);
  } else if (entry.type == kSettingsDword && entry.bytes.size() == 4) {
    std::uint32_t n = std::uint32_t(entry.bytes[0]) | std::uint32_t(entry.bytes[1]) << 8 |
                      std::uint32_t(entry.bytes[2]) << 16 | std::uint32_t(entry.bytes[3]) << 24;
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", n);
    out->append(digits);
  } else if (entry.type == kSettingsBinary) {
    out->append("hex:");
    WriteHexList(entry.bytes, lineStart, out);
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", entry.type);
    out->append(prefix);
    WriteHexList(entry.bytes, lineStart, out);
  }
  out->push_back('\n');
}

std::string PrintDocument(const Document& doc) {
  std::string out = "REGEDIT4\n";
  for (const std::string& line : doc.preamble) out += line + "\n";
  for (const Section& section : doc.sections) {
    out += "\n[" + section.header + "]\n";
    for (const Entry& entry : section.entries) WriteEntry(entry, &out);
  }
  return out;
}

// ---------------------------------------------------------------- the file

std::string StorePath() {
  if (const char* explicitPath = std::getenv("TINTREL_REGISTRY"); explicitPath && *explicitPath)
    return explicitPath;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/tintrel/registry.reg";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/tintrel/registry.reg";
  return std::string();
}

// Reads the whole file. nullopt when it cannot be read; an empty text when
// it does not exist.
std::optional<std::string> ReadStoreFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    return std::nullopt;
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// Creates every missing directory above path (mode 0700: the store is the
// user's own).
bool MakeParentDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file at path with text: a temporary file beside it, flushed
// to disk, then renamed over it. The caller holds the lock.
bool ReplaceStoreFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".tmp." + std::to_string(getpid());
  mode_t mode = 0600;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// The store file as the writer should name it: a symbolic link is followed,
// so the rename replaces the file it points to and keeps the link.
std::string ResolvedStorePath(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

Entry* FindEntry(Document* doc, const std::string& keyPath, std::string_view name, bool create) {
  std::string header = SectionHeaderFor(keyPath);
  Section* section = nullptr;
  for (Section& s : doc->sections) {
    if (SameText(NormalKeyPath(s.header), header)) {
      section = &s;
      break;
    }
  }
  if (!section) {
    if (!create) return nullptr;
    doc->sections.push_back(Section{header, {}});
    section = &doc->sections.back();
  }
  for (Entry& e : section->entries)
    if (e.isValue && SameText(e.name, name)) return &e;
  if (!create) return nullptr;
  section->entries.push_back(Entry{true, {}, std::string(name), kSettingsNone, {}});
  return &section->entries.back();
}

}  // namespace

struct SettingsKey {
  std::string path;  // normalised key path under HKEY_CURRENT_USER
};

// A control byte in a key path or value name would break the file's line
// structure; such names are refused.
static bool PrintableName(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

SettingsKey* OpenSettingsKey(std::string_view path) {
  if (!PrintableName(path)) return nullptr;
  return new SettingsKey{NormalKeyPath(path)};
}

void CloseSettingsKey(SettingsKey* key) { delete key; }

SettingsResult QuerySettingsValue(SettingsKey* key, std::string_view name, std::uint32_t* type,
                                  void* buffer, std::uint32_t* size) {
  if (!key) return SettingsResult::kMissing;
  std::string path = StorePath();
  if (path.empty()) return SettingsResult::kMissing;
  std::optional<std::string> text = ReadStoreFile(path);
  if (!text) return SettingsResult::kFailed;
  Document doc = ParseDocument(*text);
  Entry* entry = FindEntry(&doc, key->path, name, false);
  if (!entry) return SettingsResult::kMissing;
  if (entry->bytes.size() > *size) {
    *size = static_cast<std::uint32_t>(entry->bytes.size());
    return SettingsResult::kTooLarge;
  }
  if (!entry->bytes.empty()) std::memcpy(buffer, entry->bytes.data(), entry->bytes.size());
  *size = static_cast<std::uint32_t>(entry->bytes.size());
  if (type) *type = entry->type;
  return SettingsResult::kOk;
}

namespace {

// Runs change on the current contents of the file under the writers' lock
// and replaces the file when change answers kOk.
template <typename Change>
SettingsResult RewriteStore(Change change) {
  std::string path = StorePath();
  if (path.empty()) return SettingsResult::kFailed;
  path = ResolvedStorePath(path);
  if (!MakeParentDirectories(path)) return SettingsResult::kFailed;

  std::string lockPath = path + ".lock";
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return SettingsResult::kFailed;
  while (flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lockFd);
      return SettingsResult::kFailed;
    }
  }
  // Under the lock: read what the last writer left, change it, replace it.
  SettingsResult result = SettingsResult::kFailed;
  if (std::optional<std::string> text = ReadStoreFile(path)) {
    Document doc = ParseDocument(*text);
    result = change(&doc);
    if (result == SettingsResult::kOk && !ReplaceStoreFile(path, PrintDocument(doc)))
      result = SettingsResult::kFailed;
  }
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return result;
}

}  // namespace

SettingsResult SetSettingsValue(SettingsKey* key, std::string_view name, std::uint32_t type,
                                const void* data, std::uint32_t size) {
  if (!key || !PrintableName(name)) return SettingsResult::kFailed;
  return RewriteStore([&](Document* doc) {
    Entry* entry = FindEntry(doc, key->path, name, true);
    entry->type = type;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    entry->bytes.assign(bytes, bytes + (bytes ? size : 0));
    return SettingsResult::kOk;
  });
}

SettingsResult DeleteSettingsValue(SettingsKey* key, std::string_view name) {
  if (!key) return SettingsResult::kMissing;
  return RewriteStore([&](Document* doc) {
    std::string header = SectionHeaderFor(key->path);
    for (Section& s : doc->sections) {
      if (!SameText(NormalKeyPath(s.header), header)) continue;
      for (auto e = s.entries.begin(); e != s.entries.end(); ++e) {
        if (e->isValue && SameText(e->name, name)) {
          s.entries.erase(e);
          return SettingsResult::kOk;
        }
      }
    }
    return SettingsResult::kMissing;
  });
}

std::string SettingsStoreLocation() { return StorePath(); }

}  // namespace platform
