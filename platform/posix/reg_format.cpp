// reg_format.cpp: reading and printing the file store's REGEDIT4 text (see
// reg_format.h for the entry points, posix/settings.cpp for the format).
#include "platform/posix/reg_format.h"

#include <cstdio>
#include <string_view>

#include "platform/settings.h"

namespace platform::regfile {

namespace {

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

// True when line goes on in the next one: a hex value line that ends in "\"
// right after a comma or the colon of the hex form (blanks between allowed),
// as the writer and regedit break long byte lists. A line that ends in "\\"
// or "zz\" does not, so such a line, kept verbatim, reads back as itself.
bool ContinuesOnNextLine(std::string_view line) {
  if (line.empty() || line.back() != '\\') return false;
  std::size_t i = line.size() - 1;
  while (i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t')) --i;
  return i > 0 && (line[i - 1] == ',' || line[i - 1] == ':') && IsHexValueLine(line);
}

// Splits the file into logical lines: CR LF or LF ends a line, and a line
// that continues (ContinuesOnNextLine) is joined with the next, the "\"
// and the next one's leading blanks dropped.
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
    continuing = ContinuesOnNextLine(current);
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

}  // namespace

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

namespace {

// A line kept as read. The reader takes one CR before each LF as part of the
// line break, so a line that itself ends in CR gets a CR LF break to come
// back whole.
void WriteVerbatim(const std::string& line, std::string* out) {
  out->append(line);
  if (!line.empty() && line.back() == '\r') out->push_back('\r');
  out->push_back('\n');
}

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
    WriteVerbatim(entry.raw, out);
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

}  // namespace

std::string PrintDocument(const Document& doc) {
  std::string out = "REGEDIT4\n";
  for (const std::string& line : doc.preamble) WriteVerbatim(line, &out);
  for (const Section& section : doc.sections) {
    out += "\n[" + section.header + "]\n";
    for (const Entry& entry : section.entries) WriteEntry(entry, &out);
  }
  return out;
}


}  // namespace platform::regfile
