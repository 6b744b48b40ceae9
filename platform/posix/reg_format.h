// reg_format.h: the text of the file store, a REGEDIT4 export, read into a
// Document and printed back. Entry points: ParseDocument, PrintDocument.
// Reading never fails: a line that is not understood is kept as it stands and
// printed back unchanged, so hand edits and unknown roots survive a rewrite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::regfile {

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

// The document of a file's text (any bytes).
Document ParseDocument(const std::string& text);

// The file's text of a document: the signature, the preamble, then each
// section after a blank line. ParseDocument(PrintDocument(d)) gives d back,
// except for values whose stored form the writer normalises.
std::string PrintDocument(const Document& doc);

}  // namespace platform::regfile
