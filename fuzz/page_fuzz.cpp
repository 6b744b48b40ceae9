// page_fuzz.cpp: the tools' line table and tintweb's page writer on fuzzed
// bytes. The line table must cover the text exactly (each line followed by
// one line break of one or two bytes); the page, with its tags dropped and its
// entities read back, must be the text line by line (a zero byte ends the
// piece of text that holds it, so such a line keeps at least its part before
// the zero). The lines are coloured by a small base through the library table.
// The page written window by window, as tintweb streams a large file (each
// window parsed with ParseRange where the last one ended), is the same page.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/client.h"
#include "tools/common/toolcommon.h"
#include "tools/tintweb/page.h"

using fuzzclient::Check;

namespace {

const char kBase[] = R"(<Tintrel>
  <Scheme Name="text">
    <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="0x02"/>
    <RegExp Start="/&quot;.*?&quot;/" Color0="0x0E"/>
    <RegExp Start="/\b\d+\b/" Color0="0x1C"/>
    <RegExp Start="/&lt;\w+/" Color0="0x4F"/>
    <RegExp Start="/\M&amp;/" Color0="0x0D"/>
  </Scheme>
  <Scheme Name="comment">
    <RegExp Start="/\w+/" Color0="0x0A"/>
  </Scheme>
  <Files Exts="/./" Scheme="text" Color="0x17"/>
</Tintrel>
)";

ColorBase* gBase = nullptr;
FileType* gType = nullptr;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

void CheckLineTable(const std::vector<char>& text, std::size_t size,
                    const std::vector<toolcommon::LineEntry>& lines) {
  Check(!lines.empty(), "there is always a line");
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const toolcommon::LineEntry& e = lines[i];
    Check(e.offset >= 0 && e.length >= 0 && static_cast<std::size_t>(e.offset) == at,
          "each line starts where the last one's break ended");
    Check(static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) <= size,
          "a line lies inside the text");
    for (int k = 0; k < e.length; ++k) Check(!IsBreak(text[static_cast<std::size_t>(e.offset + k)]), "a line holds no break");
    at = static_cast<std::size_t>(e.offset + e.length);
    if (i + 1 == lines.size()) {
      Check(at == size, "the last line ends the text");
      break;
    }
    // One break: CR, LF, or the pair CR LF / LF CR.
    Check(at < size && IsBreak(text[at]), "a break follows every line but the last");
    std::size_t breakLength =
        at + 1 < size && IsBreak(text[at + 1]) && text[at + 1] != text[at] ? 2 : 1;
    at += breakLength;
  }
}

// The page's text: tags dropped, the three entities read back.
std::string PageText(const std::string& page) {
  std::string out;
  for (std::size_t i = 0; i < page.size(); ++i) {
    char c = page[i];
    if (c == '<') {
      std::size_t close = page.find('>', i);
      Check(close != std::string::npos, "every tag closes");
      i = close;
    } else if (c == '&') {
      if (page.compare(i, 4, "&lt;") == 0) {
        out += '<';
        i += 3;
      } else if (page.compare(i, 4, "&gt;") == 0) {
        out += '>';
        i += 3;
      } else if (page.compare(i, 5, "&amp;") == 0) {
        out += '&';
        i += 4;
      } else {
        fuzzclient::Fail("a bare & in the page");
      }
    } else {
      out += c;
    }
  }
  return out;
}

// The whole of a temporary stream, which is then closed.
std::string ReadBack(std::FILE* stream) {
  std::string text;
  std::rewind(stream);
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
  std::fclose(stream);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const TintrelTable& t = fuzzclient::Library();
  gBase = t.LoadColorBaseFromMemory(kBase, static_cast<int>(sizeof kBase - 1), 0x07);
  Check(gBase != nullptr, "the page target's base loads");
  gType = t.FindFileType(gBase, "page.txt", 0);
  Check(gType != nullptr, "the page target's file type");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TintrelTable& t = fuzzclient::Library();
  toolcommon::ToolState state;
  state.text.assign(data, data + size);
  state.text.push_back('\0');
  state.textData = state.text.data();
  state.textSize = size;
  state.lines = toolcommon::SplitLines(state.text.data(), size);
  CheckLineTable(state.text, size, state.lines);
  const int count = static_cast<int>(state.lines.size());

  toolcommon::SetLineTable(state.text.data(), state.lines.data(), count);
  Check(t.GetFileTypeInfo(gBase, gType, &state.info) == 1, "GetFileTypeInfo");
  state.context = t.CreateParseContext();
  Check(state.context != nullptr, "CreateParseContext");
  t.SetLineSource(state.context, toolcommon::GetLine, nullptr);
  t.SetContextFileType(state.context, gType, gType, state.info.scheme);
  state.regions = t.CreateRegionList(state.context, count);
  Check(state.regions != nullptr, "CreateRegionList");
  Check(t.ParseLines(state.context, 0, count) == count, "ParseLines");
  Check(t.FinishRegions(state.context) == 1, "FinishRegions");

  std::FILE* stream = std::tmpfile();
  Check(stream != nullptr, "tmpfile");
  std::string error;
  {
    tintweb::PageOutput out(stream);
    tintweb::WritePage(state, &out);
    Check(out.Finish(&error), "the page is written");
  }
  std::string page = ReadBack(stream);
  t.FreeParseContext(state.context);

  // The same page window by window.
  const int height = 1 + static_cast<int>(size % 5);
  state.context = t.CreateParseContext();
  Check(state.context != nullptr, "CreateParseContext");
  t.SetLineSource(state.context, toolcommon::GetLine, nullptr);
  t.SetContextFileType(state.context, gType, gType, state.info.scheme);
  state.regions = t.CreateRegionList(state.context, height);
  Check(state.regions != nullptr, "CreateRegionList for a window");
  stream = std::tmpfile();
  Check(stream != nullptr, "tmpfile");
  {
    tintweb::PageOutput out(stream);
    const tintweb::Theme theme = tintweb::ConsoleTheme();  // the writer keeps a reference
    std::unique_ptr<tintweb::TextWriter> writer = tintweb::NewPageWriter(state, theme, &out);
    for (int first = 0; first < count; first += height) {
      int shown = first + height < count ? height : count - first;
      Check(t.ParseRange(state.context, first, first, shown, shown) == first + shown, "ParseRange");
      Check(t.FinishRegions(state.context) == 1, "FinishRegions of a window");
      writer->Lines(first, shown);
    }
    writer->Finish();
    Check(out.Finish(&error), "the windowed page is written");
  }
  std::string windowed = ReadBack(stream);
  t.FreeParseContext(state.context);
  state.context = nullptr;
  state.regions = nullptr;
  Check(windowed == page, "the page written window by window is the whole page");

  const std::string kHead = " Created with tintrel library\n\n";
  std::size_t head = page.find(kHead);
  Check(page.rfind("<html>\n<body bgcolor=#", 0) == 0 && head != std::string::npos, "the page's header");
  const std::string kFoot = "</body></html>";
  Check(page.size() >= kFoot.size() && page.compare(page.size() - kFoot.size(), kFoot.size(), kFoot) == 0,
        "the page's footer");
  std::string body = PageText(page.substr(head + kHead.size()));

  // Line by line: lines are the body's LF-separated pieces (a line holds no
  // LF of its own).
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t lf = body.find('\n', at);
    Check(lf != std::string::npos, "one page line per text line");
    std::string shown = body.substr(at, lf - at);
    const toolcommon::LineEntry& e = state.lines[static_cast<std::size_t>(i)];
    std::string line(state.text.data() + e.offset, static_cast<std::size_t>(e.length));
    std::size_t zero = line.find('\0');
    if (zero == std::string::npos) {
      Check(shown == line, "a page line is its text line");
    } else {
      Check(shown.size() <= line.size() && shown.compare(0, zero, line, 0, zero) == 0 &&
                shown.find('\0') == std::string::npos,
            "a line with a zero byte keeps its part before the zero and no zero");
    }
    at = lf + 1;
  }
  Check(at == body.size(), "nothing after the last line");
  return 0;
}
