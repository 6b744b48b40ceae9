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
// A store file that we may not write (MayReplaceStoreFile) is never replaced:
// the write fails and the file stays as it was.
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

#include "platform/posix/reg_format.h"

namespace platform {

namespace {

using regfile::Document;
using regfile::Entry;
using regfile::Section;

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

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

// Whether this process may replace the store file at path: a file that does
// not exist yet may be made. An existing one must be writable by us (the
// kernel's check, which also refuses a read-only file system), and its mode
// must grant write to our class of user. The second test is what holds for
// root, whom the kernel lets write any file: a store its owner made
// read-only, or another user's store, is left alone.
bool MayReplaceStoreFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  uid_t user = geteuid();
  if (info.st_uid == user) return (info.st_mode & S_IWUSR) != 0;
  bool inGroup = info.st_gid == getegid();
  if (!inGroup) {
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0) count = getgroups(count, groups.data());
    for (int i = 0; i < count && !inGroup; ++i) inGroup = groups[static_cast<std::size_t>(i)] == info.st_gid;
  }
  return (info.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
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
  Document doc = regfile::ParseDocument(*text);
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
  std::optional<std::string> text;
  if (MayReplaceStoreFile(path)) text = ReadStoreFile(path);
  if (text) {
    Document doc = regfile::ParseDocument(*text);
    result = change(&doc);
    if (result == SettingsResult::kOk && !ReplaceStoreFile(path, regfile::PrintDocument(doc)))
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
