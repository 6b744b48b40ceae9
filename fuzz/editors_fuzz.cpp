// editors_fuzz.cpp: the plug-in as an editor host drives it. Several editors
// are opened, edited, scrolled, given marked blocks and schemes from the menu,
// redrawn and closed in the order the input chooses; after every full redraw
// that the plug-in's rules promise to get right, the colours it handed the
// host for each visible row must equal those of a fresh parse of the edited
// text from its first line with a context of our own.
//
// The plug-in re-parses from the smaller of the window's top and the top of
// its last redraw, or from the start of a released marked block. So edits
// follow what an editor does: at the cursor, inside the window shown by the
// last redraw or below it; edits above the window only inside a marked block
// that a redraw has seen, and a redraw is checked only once such edits are
// covered (the first redraw after the block is released). Texts stay under
// 1000 lines, so the bounded look-back never cuts a parse short.
//
// The plug-in runs in this process as the library does in a host: one start
// (SetStartupInfo with a module directory of our own holding the base), one
// end (ExitFAR at exit); every input begins by closing the editors it left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/client.h"
#include "host_interface.h"

using fuzzclient::Check;

// The plug-in's exports, linked into this program.
extern "C" {
void TINTREL_CALL SetStartupInfo(const PluginStartupInfo* info);
void* TINTREL_CALL OpenPlugin(int source, int item);
int TINTREL_CALL ProcessEditorEvent(int event, void* parameter);
void TINTREL_CALL ExitFAR(void);
}

namespace {

constexpr int kEditors = 3;
constexpr int kMaxLines = 200;
constexpr int kLineCut = 3666;     // characters of a line the plug-in's engine sees
constexpr int kDefaultColor = 240; // the plug-in's default without a palette

// Two described schemes for the menu, blocks that span lines (one with a
// back-referenced end), keywords and numbers; file types with and without a
// cursor row (plain or mixed with the spans) and column colour. No scheme
// switch: the plug-in's switch callback rewrites a record's file type, which
// a fresh parse cannot mirror.
const char kBase[] =
    "<Tintrel><Define Name='Comment' Value='3'/>"
    "<Scheme Name='comment'><KeyWords Color='15'><Word Name='TODO'/></KeyWords></Scheme>"
    "<Scheme Name='string'><RegExp Start='/\\\\./' Color0='13'/></Scheme>"
    "<Scheme Name='c' Descr='C'>"
    "<Block Start='/\\/\\*/' End='/\\*\\//' Scheme='comment' Color0='Comment'/>"
    "<Block Start='/(&quot;)/' End='/\\y1/' Scheme='string' Color0='5'/>"
    "<Block Start='/&lt;&lt;(\\w+)/' End='/^\\y1$/' Scheme='c' Color0='0x1E'/>"
    "<RegExp Start='/\\/\\/.*/' Color0='2'/>"
    "<RegExp Start='/(\\d+)/' Color0='12'/>"
    "<KeyWords Color='14'><Word Name='int'/><Word Name='for'/></KeyWords></Scheme>"
    "<Scheme Name='sh' Descr='Shell'>"
    "<Block Start='/\\{/' End='/\\}/' Scheme='sh' Color0='0x20'/>"
    "<RegExp Start='/(#.*)/' Color0='10'/></Scheme>"
    "<Files Exts='/\\.c$/' Scheme='c' Color='0x17'/>"
    "<Files Exts='/\\.col$/' Scheme='c' Color='0x17' Column='0x4E'/>"
    "<Files Exts='/\\.row$/' Scheme='c' Color='0x17' Row='0x2F' Column='0x4E'/>"
    "<Files Exts='/\\.ht$/' Scheme='c' Color='0x17' Row='0x2F' UseHt='True'/>"
    "<Files Exts='/\\.sh$/' Scheme='sh' Color='0x07'/></Tintrel>";

const char* const kNames[] = {"a.c", "b.col", "x.txt", "run.sh", "two.c", "c.row", "d.ht"};
const char* const kTokens[] = {"int", "for", "/*", "*/", "\"", "\\\"", "<<EOF", "EOF", "12", " ",
                               "x",   "//",  "{",  "}",  "#",  "TODO", "\\",    "a1", "*",  "/"};

class Reader {
 public:
  Reader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct Editor {
  bool open = false;
  int id = 0;
  std::string name;
  std::vector<std::string> lines;
  int width = 40, height = 10, top = 0, left = 0, curLine = 0, curPos = 0;
  int blockType = 0, blockStart = 0;
  bool blockSeen = false;   // a redraw has seen the block with this start
  bool staleAbove = false;  // edits inside the block above the re-parsed lines
  int bound = -1;           // edits from this line on are re-parsed; -1: any line
  int chosen = -1;          // index of the scheme chosen from the menu, or -1
};

Editor gEditors[kEditors];
int gCurrent = 0;                       // the editor EditorControl acts on
std::vector<EditorColor> gColors;       // ECTL_ADDCOLOR calls of the last event
int gRedrawRequests = 0;                // ECTL_REDRAW calls
int gMenuAnswer = -1;                   // what the next Menu call answers
std::vector<std::string> gMenuItems;    // the texts of the last menu
std::string gModuleDirectory;

ColorBase* gBase = nullptr;             // our own copy of the plug-in's base
std::vector<Scheme*> gDescribed;        // the schemes the menu lists, in order
const std::vector<std::string>* gOracleLines = nullptr;

int TINTREL_CALL EditorControl(int command, void* parameter) {
  Editor& e = gEditors[gCurrent];
  if (!e.open) return 0;
  switch (command) {
    case ECTL_GETINFO: {
      EditorInfo* info = static_cast<EditorInfo*>(parameter);
      *info = EditorInfo{};
      info->EditorID = e.id;
      info->FileName = e.name.c_str();
      info->WindowSizeX = e.width;
      info->WindowSizeY = e.height;
      info->TotalLines = static_cast<int>(e.lines.size());
      info->CurLine = e.curLine;
      info->CurPos = e.curPos;
      info->TopScreenLine = e.top;
      info->LeftPos = e.left;
      info->BlockType = e.blockType;
      info->BlockStartLine = e.blockStart;
      return 1;
    }
    case ECTL_GETSTRING: {
      EditorGetString* request = static_cast<EditorGetString*>(parameter);
      int line = request->StringNumber;
      Check(line >= 0, "the plug-in asks for a line in range");
      if (line >= static_cast<int>(e.lines.size())) return 0;
      request->StringText = e.lines[static_cast<size_t>(line)].c_str();
      request->StringLength = static_cast<int>(e.lines[static_cast<size_t>(line)].size());
      return 1;
    }
    case ECTL_REDRAW:
      ++gRedrawRequests;
      return 1;
    case ECTL_ADDCOLOR:
      gColors.push_back(*static_cast<const EditorColor*>(parameter));
      return 1;
    default:
      return 0;
  }
}

const char* TINTREL_CALL GetMsg(int, int) { return "Tintrel"; }
void TINTREL_CALL Text(int, int, int, const char*) {}
int TINTREL_CALL Menu(int, int, int, int, int, const char*, const char*, const char*, const int*,
                      int*, const FarMenuItem* items, int count) {
  gMenuItems.clear();
  for (int i = 0; i < count; ++i) gMenuItems.push_back(items[i].Text);
  return gMenuAnswer;
}

const char* TINTREL_CALL OracleLines(int line, int* length) {
  if (line < 0 || line >= static_cast<int>(gOracleLines->size())) return nullptr;
  const std::string& text = (*gOracleLines)[static_cast<size_t>(line)];
  *length = std::min(static_cast<int>(text.size()), kLineCut);
  return text.c_str();
}

std::string RandomLine(Reader& in) {
  std::string line;
  unsigned tokens = in.Byte() % 6;
  for (unsigned i = 0; i < tokens; ++i) line += kTokens[in.Byte() % (sizeof kTokens / sizeof kTokens[0])];
  return line;
}

void CloseEditor(int k) {
  Editor& e = gEditors[k];
  if (!e.open) return;
  int id = e.id;
  ProcessEditorEvent(EE_CLOSE, &id);
  e = Editor{};
}

void OpenEditor(Reader& in, int k) {
  CloseEditor(k);
  Editor& e = gEditors[k];
  e.open = true;
  e.id = 10 + k;
  e.name = kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])];
  unsigned count = 1 + in.Byte() % 40;
  for (unsigned i = 0; i < count; ++i) e.lines.push_back(RandomLine(in));
  e.height = 1 + static_cast<int>(in.Byte() % 16);
  e.width = 1 + static_cast<int>(in.Byte() % 60);
}

// The first line an edit may touch now: re-parsed by the next redraw.
int EditBound(const Editor& e) { return e.bound < 0 ? 0 : std::max(e.bound, e.top); }

void EditAt(Editor& e, Reader& in, int line) {
  int count = static_cast<int>(e.lines.size());
  line = std::min(line, count);
  switch (in.Byte() % 3) {
    case 0:
      if (line < count) e.lines[static_cast<size_t>(line)] = RandomLine(in);
      break;
    case 1:
      if (count < kMaxLines) e.lines.insert(e.lines.begin() + line, RandomLine(in));
      break;
    default:
      if (line < count && count > 1) e.lines.erase(e.lines.begin() + line);
      break;
  }
}

// The colours a fresh parse gives the editor's window, as the host is to get them.
std::vector<EditorColor> Expected(const Editor& e) {
  const TintrelTable& t = fuzzclient::Library();
  std::vector<EditorColor> colors;
  FileType* first = t.GetFirstFileType(gBase);
  FileType* type = e.chosen >= 0 ? first : t.FindFileType(gBase, e.name.c_str(), 0);
  Check(type != nullptr, "a coloured editor has a file type");
  FileTypeInfo info;
  Check(t.GetFileTypeInfo(gBase, type, &info) == 1, "GetFileTypeInfo");
  Scheme* scheme = e.chosen >= 0 ? gDescribed[static_cast<size_t>(e.chosen)] : info.scheme;
  int count = static_cast<int>(e.lines.size());
  ParseContext* context = t.CreateParseContext();
  Check(context != nullptr, "CreateParseContext");
  gOracleLines = &e.lines;
  t.SetLineSource(context, OracleLines, nullptr);
  t.SetContextFileType(context, type, first, scheme);
  RegionList* list = t.CreateRegionList(context, count);
  Check(list != nullptr, "CreateRegionList");
  Check(t.ParseLines(context, 0, count) == count, "the fresh parse reaches the end");
  for (int row = 0; row < e.height; ++row) {
    int line = e.top + row;
    colors.push_back({line, -1, 0, 0});
    colors.push_back({line, e.left, e.left + e.width - 1, info.color});
    // The cursor row takes the row colour: alone, or under the spans, the
    // first of which takes it whole while the others keep their foreground.
    const bool cursorRow = line == e.curLine && info.rowColor != 0;
    if (cursorRow) {
      colors.push_back({line, e.left, e.left + e.width - 1, info.rowColor});
      if (!info.useHt) continue;
    }
    std::vector<fuzzclient::Span> spans = fuzzclient::LineSpans(list, line);
    for (size_t k = 0; k < spans.size(); ++k) {
      int color = spans[k].color;
      if (cursorRow) color = k == 0 ? info.rowColor : (color & 0x0F) | (info.rowColor & 0xF0);
      colors.push_back({line, spans[k].start, spans[k].end - 1, color});
    }
    if (info.columnColor != 0 && !cursorRow)
      colors.push_back({line, e.curPos, e.curPos, info.columnColor});
  }
  t.FreeParseContext(context);
  return colors;
}

std::string Show(const std::vector<EditorColor>& colors) {
  std::string text;
  for (const EditorColor& c : colors) {
    char one[80];
    std::snprintf(one, sizeof one, "  %d [%d..%d] 0x%X\n", c.StringNumber, c.StartPos, c.EndPos,
                  c.Color);
    text += one;
  }
  return text;
}

void Redraw(int k) {
  Editor& e = gEditors[k];
  if (!e.open) return;
  gCurrent = k;
  gColors.clear();
  int answer = ProcessEditorEvent(EE_REDRAW, nullptr);
  const TintrelTable& t = fuzzclient::Library();
  const bool coloured = e.chosen >= 0 || t.FindFileType(gBase, e.name.c_str(), 0) != nullptr;
  Check(answer == (coloured ? 1 : 0), "a full redraw colours exactly the editors with a file type");
  if (!coloured) {
    Check(gColors.empty(), "an editor without a file type gets no colours");
    return;
  }
  if (e.blockType) e.blockSeen = true;
  const bool promised = !(e.blockType && e.staleAbove);
  if (promised) {
    std::vector<EditorColor> want = Expected(e);
    bool same = want.size() == gColors.size();
    for (size_t i = 0; same && i < want.size(); ++i)
      same = std::memcmp(&want[i], &gColors[i], sizeof want[i]) == 0;
    if (!same) {
      std::fprintf(stderr, "editor %d (%s), top %d, height %d:\nwanted\n%sgot\n%s", e.id,
                   e.name.c_str(), e.top, e.height, Show(want).c_str(), Show(gColors).c_str());
      fuzzclient::Fail("a redraw's colours equal a fresh parse of the text");
    }
    e.staleAbove = false;
  }
  e.bound = e.top;  // the plug-in's next parse starts at this line or above it
}

void Step(Reader& in) {
  const int k = static_cast<int>(in.Byte() % kEditors);
  Editor& e = gEditors[k];
  const unsigned op = in.Byte() % 16;
  if (!e.open && op != 0) {
    OpenEditor(in, k);
    return;
  }
  const int count = static_cast<int>(e.lines.size());
  switch (op) {
    case 0:
      OpenEditor(in, k);
      break;
    case 1:
    case 2: {  // an edit at the cursor, in the window or below it
      int from = EditBound(e);
      if (from > count) break;
      int line = from + static_cast<int>(in.Byte()) % (count - from + 1);
      EditAt(e, in, line);
      e.curLine = line;
      break;
    }
    case 3:  // scrolling, rows past the end included
      e.top = static_cast<int>(in.Byte()) % (count + 3);
      if (in.Byte() & 1) e.height = 1 + static_cast<int>(in.Byte() % 24);
      if (in.Byte() & 1) e.left = static_cast<int>(in.Byte() % 8);
      break;
    case 4:
      e.curLine = static_cast<int>(in.Byte()) % (count + 1);
      e.curPos = static_cast<int>(in.Byte() % 30);
      break;
    case 5: {  // marking a block, or extending it upwards
      int start = static_cast<int>(in.Byte()) % count;
      if (e.blockType && start >= e.blockStart) break;
      e.blockType = 1;
      e.blockStart = start;
      e.blockSeen = false;
      break;
    }
    case 6: {  // a block operation: anywhere inside a block the plug-in has seen
      if (!e.blockType || !e.blockSeen || e.blockStart > count) break;
      int line = e.blockStart + static_cast<int>(in.Byte()) % (count - e.blockStart + 1);
      if (line < EditBound(e)) e.staleAbove = true;
      EditAt(e, in, line);
      break;
    }
    case 7:
      e.blockType = 0;
      e.blockSeen = false;
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      Redraw(k);
      break;
    case 12: {  // a partial redraw only asks for a full one
      gCurrent = k;
      gColors.clear();
      int before = gRedrawRequests;
      int partial = 1;
      Check(ProcessEditorEvent(EE_REDRAW, &partial) == 0, "a partial redraw answers 0");
      Check(gRedrawRequests == before + 1 && gColors.empty(), "a partial redraw asks for a full one");
      break;
    }
    case 13: {  // the scheme menu
      gCurrent = k;
      gMenuAnswer = static_cast<int>(in.Byte() % (gDescribed.size() + 2)) - 1;
      gMenuItems.clear();
      OpenPlugin(OPEN_EDITOR, 0);
      Check(gMenuItems.size() == gDescribed.size(), "the menu lists the described schemes");
      if (gMenuAnswer >= 0 && gMenuAnswer < static_cast<int>(gDescribed.size())) {
        e.chosen = gMenuAnswer;
        e.bound = -1;  // the block records go; the next redraw parses from the top
        e.staleAbove = false;
      }
      break;
    }
    case 14:
      CloseEditor(k);
      break;
    default:
      Redraw((k + 1) % kEditors);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char directory[] = "/tmp/tintrel-editors-fuzz-XXXXXX";
  if (!mkdtemp(directory)) return 0;
  gModuleDirectory = directory;
  std::ofstream(gModuleDirectory + "/ColorSet.Hrc", std::ios::binary) << kBase;
  const TintrelTable& t = fuzzclient::Library();
  gBase = t.LoadColorBaseFromMemory(kBase, static_cast<int>(sizeof kBase - 1), kDefaultColor);
  Check(gBase != nullptr, "the base loads");
  for (int i = 0; i < t.GetSchemeCount(gBase); ++i) {
    SchemeInfo info;
    Scheme* scheme = t.GetScheme(gBase, i);
    if (scheme && t.GetSchemeInfo(gBase, scheme, &info) && info.description[0]) gDescribed.push_back(scheme);
  }
  static PluginStartupInfo host{};
  host.StructSize = sizeof host;
  std::snprintf(host.ModuleName, sizeof host.ModuleName, "%s/libtintrel.so", directory);
  host.GetMsg = GetMsg;
  host.Menu = Menu;
  host.Text = Text;
  host.EditorControl = EditorControl;
  SetStartupInfo(&host);
  std::atexit([] {
    ExitFAR();
    std::error_code ignored;
    std::filesystem::remove_all(gModuleDirectory, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int k = 0; k < kEditors; ++k) CloseEditor(k);
  Reader in(data, size);
  for (int steps = 0; in.More() && steps < 300; ++steps) Step(in);
  return 0;
}
