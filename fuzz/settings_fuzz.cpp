// settings_fuzz.cpp: the settings store's file reader on fuzzed text. Reading
// never fails; printing the document and reading it again gives the same
// document, so every line the reader did not understand (kept verbatim) and
// every value it did survive a rewrite; and a second print is the first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/client.h"
#include "platform/posix/reg_format.h"

using fuzzclient::Check;
using namespace platform::regfile;

namespace {

bool SameEntry(const Entry& a, const Entry& b) {
  if (a.isValue != b.isValue) return false;
  if (!a.isValue) return a.raw == b.raw;
  return a.name == b.name && a.type == b.type && a.bytes == b.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Document doc = ParseDocument(text);
  std::string printed = PrintDocument(doc);
  Document again = ParseDocument(printed);

  Check(again.preamble == doc.preamble, "the preamble survives a rewrite");
  Check(again.sections.size() == doc.sections.size(), "every section survives a rewrite");
  for (std::size_t s = 0; s < doc.sections.size(); ++s) {
    const Section& before = doc.sections[s];
    const Section& after = again.sections[s];
    Check(after.header == before.header, "a section keeps its header");
    Check(after.entries.size() == before.entries.size(), "a section keeps its lines");
    for (std::size_t e = 0; e < before.entries.size(); ++e)
      Check(SameEntry(before.entries[e], after.entries[e]),
            before.entries[e].isValue ? "a value survives a rewrite" : "an unknown line is kept verbatim");
  }
  Check(PrintDocument(again) == printed, "a rewrite of a rewrite changes nothing");
  return 0;
}
