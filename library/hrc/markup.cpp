// markup.cpp: the HRC document reader (ParseMarkup) and node destruction.
//
// One pass over the buffer. Every start tag is linked as an OpenElement at
// the end of the top-level chain; a closing tag takes the latest OpenElement
// of its name in that chain and moves everything behind it into its child
// chain. So "<a><b></a>" gives a with the child b, and b stays open and
// childless: an unclosed start tag is simply an empty element.
//
// To keep closing tags cheap whatever the input (thousands of stray closing
// tags after thousands of unclosed ones), the reader keeps the OpenElements of
// the top-level chain on a stack and indexes it by folded name; closing the
// element at stack position k drops positions k and above, which are exactly
// the nodes that leave the top-level chain.
#include "markup.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <cstdint>
#include <vector>

#include "markup_chars.h"

namespace tintrel {

// ---- nodes ------------------------------------------------------------------

void LinkMarkupNode(MarkupNode* node, MarkupNodeKind kind, MarkupNode* parent, MarkupNode* after) {
  node->kind = kind;
  if (parent) {
    node->parent = parent;
    node->next = parent->firstChild;
    if (node->next) node->next->prev = node;
    parent->firstChild = node;
    parent->childCount++;
    parent->kind = MarkupNodeKind::Element;
  } else if (after) {
    node->parent = after->parent;
    node->prev = after;
    node->next = after->next;
    if (node->next) node->next->prev = node;
    after->next = node;
    if (node->parent) node->parent->childCount++;
  }
}

MarkupNode* MarkupNode::CreateNode(MarkupNodeKind newKind, MarkupNode* newParent,
                                   MarkupNode* after) {
  MarkupNode* node = new (std::nothrow) MarkupNode;
  if (!node) return nullptr;
  LinkMarkupNode(node, newKind, newParent, after);
  return node;
}

char* MarkupNode::NewBytes(size_t size) { return static_cast<char*>(std::malloc(size)); }

int MarkupNode::NodeComplete() { return 1; }

// Frees what the node owns. Children (and, for the root, the top-level chain)
// are released without recursion: pending is a chain of nodes still to be
// freed; each node's own child chain is spliced in front of it before the
// node goes, so every node is walked once.
MarkupNode::~MarkupNode() {
  // The attribute records, the name and the attribute blocks share one
  // allocation (see markup.h).
  std::free(attributes ? static_cast<void*>(attributes) : static_cast<void*>(name));
  std::free(text);
  MarkupNode* pending = firstChild;
  firstChild = nullptr;
  if (kind == MarkupNodeKind::Root) {
    // The root has no children of its own; it owns the top-level chain.
    if (!pending) {
      pending = next;
    } else {
      MarkupNode* tail = pending;
      while (tail->next) tail = tail->next;
      tail->next = next;
    }
    next = nullptr;
  }
  while (pending) {
    MarkupNode* node = pending;
    pending = node->next;
    if (node->firstChild) {
      MarkupNode* tail = node->firstChild;
      while (tail->next) tail = tail->next;
      tail->next = pending;
      pending = node->firstChild;
      node->firstChild = nullptr;
    }
    node->next = nullptr;
    delete node;  // childless now: its destructor frees only its own strings
  }
}

// ---- documents --------------------------------------------------------------

namespace {
constexpr size_t kBlockAlign = alignof(std::max_align_t);
constexpr size_t kMaxBlockSize = 1 << 20;
constexpr size_t kBlockHeader = (sizeof(void*) + kBlockAlign - 1) & ~(kBlockAlign - 1);
}  // namespace

// The nodes live in the blocks and own nothing, so they are dropped with the
// blocks without running their destructors; the chains are cut first so the
// base destructor walks nothing.
MarkupDocument::~MarkupDocument() {
  next = nullptr;
  firstChild = nullptr;
  while (blocks_) {
    Block* previous = blocks_->previous;
    std::free(blocks_);
    blocks_ = previous;
  }
}

void* MarkupDocument::Take(size_t size) {
  size = (size + kBlockAlign - 1) & ~(kBlockAlign - 1);
  if (size > room_) {
    size_t blockSize = nextSize_;
    if (blockSize - kBlockHeader < size) blockSize = size + kBlockHeader;
    char* memory = static_cast<char*>(std::malloc(blockSize));
    if (!memory) return nullptr;
    Block* block = reinterpret_cast<Block*>(memory);
    block->previous = blocks_;
    blocks_ = block;
    free_ = memory + kBlockHeader;
    room_ = blockSize - kBlockHeader;
    if (nextSize_ < kMaxBlockSize) nextSize_ *= 2;
  }
  void* at = free_;
  free_ += size;
  room_ -= size;
  return at;
}

MarkupNode* MarkupDocument::CreateNode(MarkupNodeKind newKind, MarkupNode* newParent,
                                       MarkupNode* after) {
  void* memory = Take(sizeof(MarkupNode));
  if (!memory) return nullptr;
  MarkupNode* node = new (memory) MarkupNode;
  LinkMarkupNode(node, newKind, newParent, after);
  return node;
}

char* MarkupDocument::NewBytes(size_t size) { return static_cast<char*>(Take(size)); }

// ---- reader -----------------------------------------------------------------

namespace {

char* CopyBytes(MarkupNode* root, const char* bytes, size_t length) {
  char* copy = root->NewBytes(length + 1);
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, bytes, length);
  copy[length] = '\0';
  return copy;
}

// Where one attribute's name and value lie in the attribute text.
struct AttributeSpan {
  const char* name;   // first byte of the name
  size_t nameLength;  // bytes of the name
  const char* value;  // first byte of the value (the name again when it has none)
  size_t valueLength; // bytes of the value
};

// Finds the attributes in the attribute text [a, a + length), at most
// kMaxMarkupAttributes of them; returns their number.
int ScanAttributes(const char* a, size_t length, AttributeSpan* spans) {
  int count = 0;
  size_t i = 0;
  while (i < length && count < kMaxMarkupAttributes) {
    const void* found = std::memchr(a + i, '=', length - i);
    if (!found) break;
    size_t equals = static_cast<size_t>(static_cast<const char*>(found) - a);
    // The name ends at the last non-whitespace byte before "=".
    size_t nameEnd = equals;
    while (nameEnd > 0 && IsMarkupSpace(a[nameEnd - 1])) --nameEnd;
    size_t nameStart = nameEnd;
    while (nameStart > 0 && IsMarkupNameChar(a[nameStart - 1])) --nameStart;
    if (nameStart == nameEnd) {
      i = equals + 1;
      continue;
    }
    AttributeSpan& span = spans[count++];
    span.name = a + nameStart;
    span.nameLength = nameEnd - nameStart;
    size_t v = equals + 1;
    while (v < length && IsMarkupSpace(a[v])) ++v;
    if (v < length && (a[v] == '"' || a[v] == '\'')) {
      const void* close = std::memchr(a + v + 1, a[v], length - v - 1);
      size_t end = close ? static_cast<size_t>(static_cast<const char*>(close) - a) : length;
      span.value = a + v + 1;
      span.valueLength = end - (v + 1);
      i = close ? end + 1 : length;
    } else if (v < length && IsMarkupNameChar(a[v])) {
      size_t end = v;
      while (end < length && IsMarkupNameChar(a[end])) ++end;
      span.value = a + v;
      span.valueLength = end - v;
      i = end;
    } else {
      // Nothing usable after "=": the attribute's value is its own name.
      span.value = span.name;
      span.valueLength = span.nameLength;
      i = v;
    }
  }
  return count;
}

char* PutString(char* at, const char* bytes, size_t length) {
  if (length) std::memcpy(at, bytes, length);
  at[length] = '\0';
  return at + length + 1;
}

// Gives an element its name and attributes, all in one allocation: the
// attribute records, the name (if any), then each attribute's block (name,
// NUL, value, NUL). The records come first, so the block is aligned for them.
void FillElement(MarkupNode* root, MarkupNode* node, const char* name, size_t nameLength,
                 const AttributeSpan* spans, int count) {
  size_t records = static_cast<size_t>(count) * sizeof(MarkupAttribute);
  size_t size = records + (nameLength ? nameLength + 1 : 0);
  for (int i = 0; i < count; ++i) size += spans[i].nameLength + spans[i].valueLength + 2;
  if (size == 0) return;
  char* block = root->NewBytes(size);
  if (!block) return;
  if (count > 0) node->attributes = reinterpret_cast<MarkupAttribute*>(block);
  char* at = block + records;
  if (nameLength) {
    node->name = at;
    at = PutString(at, name, nameLength);
  }
  for (int i = 0; i < count; ++i) {
    MarkupAttribute& attribute = node->attributes[i];
    attribute.name = at;
    attribute.value = PutString(at, spans[i].name, spans[i].nameLength);
    at = PutString(attribute.value, spans[i].value, spans[i].valueLength);
  }
  node->attributeCount = count;
}

// The OpenElements of the top-level chain, oldest first. Each distinct name
// (ASCII case folded) gets a number; per name, the entries form a chain from
// the latest one down through earlier ones, so the latest open element of a
// name is found at once and a name with none open fails at once. Closing the
// element at stack position k pops positions k and above, one by one,
// restoring each name's latest entry; every entry is pushed and popped once.
class OpenElements {
 public:
  // needsClose: the tag did not end in "/>", so a closing tag should come.
  void Push(MarkupNode* node, const char* name, size_t length, bool needsClose) {
    int id = Intern(name, length);
    stack_.push_back({node, id, latest_[static_cast<size_t>(id)], needsClose});
    latest_[static_cast<size_t>(id)] = static_cast<int64_t>(stack_.size()) - 1;
  }

  // Removes and returns the latest open element named [name, name + length),
  // together with every open element after it; null when there is none.
  // With leftOpen, those after it that wanted a closing tag are appended.
  MarkupNode* Close(const char* name, size_t length, std::vector<MarkupNode*>* leftOpen) {
    int id = Find(name, length, Hash(name, length));
    if (id < 0) return nullptr;
    int64_t position = latest_[static_cast<size_t>(id)];
    if (position < 0) return nullptr;
    MarkupNode* node = stack_[static_cast<size_t>(position)].node;
    if (leftOpen) {
      for (size_t k = static_cast<size_t>(position) + 1; k < stack_.size(); ++k) {
        if (stack_[k].needsClose) leftOpen->push_back(stack_[k].node);
      }
    }
    while (static_cast<int64_t>(stack_.size()) > position) {
      const Entry& top = stack_.back();
      latest_[static_cast<size_t>(top.name)] = top.previous;
      stack_.pop_back();
    }
    return node;
  }

  // The open elements that wanted a closing tag, oldest first.
  std::vector<MarkupNode*> Unclosed() const {
    std::vector<MarkupNode*> nodes;
    for (const Entry& entry : stack_) {
      if (entry.needsClose) nodes.push_back(entry.node);
    }
    return nodes;
  }

 private:
  struct Entry {
    MarkupNode* node; // an OpenElement of the top-level chain
    int name;         // number of its folded name
    int64_t previous; // stack position of the previous entry of that name, or -1
    bool needsClose;  // its tag did not end in "/>"
  };
  struct Slot {
    uint64_t hash;    // hash of the folded name; the slot is free when text is null
    const char* text; // the name as first met (it lives in a node of the tree)
    size_t length;    // its length
    int id;           // its number
  };

  static unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
  }
  static uint64_t Hash(const char* name, size_t length) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (size_t i = 0; i < length; ++i) h = (h ^ Fold(name[i])) * 1099511628211ull;
    return h;
  }
  static bool Same(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;  // mostly spelt alike
    }
    return true;
  }

  int Find(const char* name, size_t length, uint64_t hash) const {
    if (slots_.empty()) return -1;
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.text) return -1;
      if (slot.hash == hash && slot.length == length && Same(slot.text, name, length)) return slot.id;
    }
  }

  int Intern(const char* name, size_t length) {
    uint64_t hash = Hash(name, length);
    int id = Find(name, length, hash);
    if (id >= 0) return id;
    if ((latest_.size() + 1) * 2 > slots_.size()) Grow();
    id = static_cast<int>(latest_.size());
    latest_.push_back(-1);
    Place({hash, name, length, id});
    return id;
  }

  void Place(const Slot& slot) {
    size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(slot.hash) & mask;
    while (slots_[i].text) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, nullptr, 0, 0});
    for (const Slot& slot : old) {
      if (slot.text) Place(slot);
    }
  }

  std::vector<Entry> stack_;    // the open elements, oldest first
  std::vector<int64_t> latest_; // per name number: stack position of its latest entry, or -1
  std::vector<Slot> slots_;     // open-addressing table of the names met, at most half full
};

// The bytes a tag's scan stops at outside quotes: its end and the quotes.
struct TagStops {
  bool stops[256] = {};
  constexpr TagStops() {
    stops[static_cast<unsigned char>('>')] = true;
    stops[static_cast<unsigned char>('"')] = true;
    stops[static_cast<unsigned char>('\'')] = true;
  }
};
constexpr TagStops kTagStops;

class Reader {
 public:
  Reader(MarkupNode* root, const char* data, size_t length, std::vector<MarkupRepair>* repairs,
         bool topLevelOnly)
      : root_(root), current_(root), d_(data), n_(length), repairs_(repairs), topLevelOnly_(topLevelOnly) {}

  void Run() {
    size_t pos = 0;
    while (pos < n_) {
      while (pos < n_ && IsMarkupSpace(d_[pos])) ++pos;
      if (pos >= n_) break;
      bool ok;
      if (IsCommentStart(pos)) {
        ok = ReadText(pos, CommentEnd(pos), &pos);
      } else if (d_[pos] != '<') {
        ok = ReadText(pos, pos, &pos);
      } else {
        ok = ReadTag(pos, &pos);
      }
      if (!ok) break;  // out of memory: keep what was read
    }
    if (topLevelOnly_) FillTopLevel();
    if (repairs_) {
      for (const MarkupNode* node : open_.Unclosed()) {
        Repair(node, "<" + std::string(node->name) + "> has no closing tag");
      }
    }
  }

 private:
  // Line and column of the byte at pos, counting line feeds from where the
  // last question left off (the reader asks in document order).
  void Locate(size_t pos, int32_t* line, int32_t* column) {
    if (pos < lineFrom_) {
      lineFrom_ = 0;
      lineStart_ = 0;
      lines_ = 0;
    }
    while (lineFrom_ < pos) {
      const void* lf = std::memchr(d_ + lineFrom_, '\n', pos - lineFrom_);
      if (!lf) break;
      lineStart_ = static_cast<size_t>(static_cast<const char*>(lf) - d_) + 1;
      lineFrom_ = lineStart_;
      ++lines_;
    }
    lineFrom_ = pos;
    *line = lines_;
    *column = static_cast<int32_t>(pos - lineStart_);
  }
  void Place(MarkupNode* node, size_t pos) { Locate(pos, &node->line, &node->column); }

  void Repair(size_t pos, std::string message) {
    MarkupRepair repair{0, 0, std::move(message)};
    Locate(pos, &repair.line, &repair.column);
    repairs_->push_back(std::move(repair));
  }
  void Repair(const MarkupNode* node, std::string message) {
    repairs_->push_back(MarkupRepair{node->line, node->column, std::move(message)});
  }

  // Character data from pos up to end, which the reader keeps but nothing
  // reads: the first few bytes of it, for a repair.
  void StrayText(size_t pos, size_t end) {
    while (pos < end && IsMarkupSpace(d_[pos])) ++pos;
    if (pos >= end) return;
    size_t shown = end - pos < 20 ? end - pos : 20;
    size_t stop = pos;
    while (stop < pos + shown && d_[stop] != '\n' && d_[stop] != '\r') ++stop;
    std::string text(d_ + pos, stop - pos);
    Repair(pos, "stray text \"" + text + (stop < end ? "...\"" : "\"") + " outside any tag");
  }

  bool IsCommentStart(size_t pos) const {
    return n_ - pos >= 4 && std::memcmp(d_ + pos, "<!--", 4) == 0;
  }

  // Position of the ">" of the first "-->" at or after the "<" of "<!--", or
  // the end of the input when there is none (the comment runs to the end).
  size_t CommentEnd(size_t pos) const {
    for (size_t i = pos; i + 2 < n_; ++i) {
      const void* dash = std::memchr(d_ + i, '-', n_ - 2 - i);
      if (!dash) break;
      i = static_cast<size_t>(static_cast<const char*>(dash) - d_);
      if (d_[i + 1] == '-' && d_[i + 2] == '>') return i + 2;
    }
    return n_;
  }

  // A text node from start up to the byte before the next "<" found from
  // searchFrom on (or to the end), trailing whitespace cut off.
  bool ReadText(size_t start, size_t searchFrom, size_t* pos) {
    size_t end = n_;
    if (searchFrom < n_) {
      const void* lt = std::memchr(d_ + searchFrom, '<', n_ - searchFrom);
      if (lt) end = static_cast<size_t>(static_cast<const char*>(lt) - d_);
    }
    if (end < start) end = start;
    *pos = end;
    size_t last = end;
    while (last > start && IsMarkupSpace(d_[last - 1])) --last;
    MarkupNode* node = root_->CreateNode(MarkupNodeKind::TextNode, nullptr, current_);
    if (!node) return false;
    current_ = node;
    Place(node, start);
    if (repairs_) {
      if (searchFrom == start) {
        StrayText(start, last);
      } else if (searchFrom >= n_) {
        Repair(start, "comment not closed by \"-->\"");
      } else {
        StrayText(searchFrom + 1, last);
      }
    }
    if (topLevelOnly_) {
      node->NodeComplete();
      return true;  // no text: nothing reads it
    }
    node->text = CopyBytes(root_, d_ + start, last - start);
    if (node->text) node->textLength = static_cast<int32_t>(last - start);
    node->NodeComplete();
    return true;
  }

  // A tag at the "<" at pos: ends at the first ">" outside quotes, or runs to
  // the end of the input.
  bool ReadTag(size_t lt, size_t* pos) {
    size_t q = lt + 1;
    for (;;) {
      while (q < n_ && !kTagStops.stops[static_cast<unsigned char>(d_[q])]) ++q;
      if (q >= n_ || d_[q] == '>') break;
      // A quoted stretch (most of a tag's bytes) ends at the same quote.
      const void* close = std::memchr(d_ + q + 1, d_[q], n_ - q - 1);
      if (!close) {
        q = n_;
        break;
      }
      q = static_cast<size_t>(static_cast<const char*>(close) - d_) + 1;
    }
    *pos = q < n_ ? q + 1 : n_;
    if (repairs_ && q >= n_) Repair(lt, "tag not closed by \">\"");
    if (lt + 1 < n_ && d_[lt + 1] == '/') {
      CloseTag(lt + 2, q);
      return true;
    }
    return StartTag(lt + 1, q);
  }

  size_t SkipSpace(size_t i, size_t end) const {
    while (i < end && IsMarkupSpace(d_[i])) ++i;
    return i;
  }
  size_t NameEnd(size_t i, size_t end) const {
    while (i < end && IsMarkupNameChar(d_[i])) ++i;
    return i;
  }

  bool StartTag(size_t begin, size_t end) {
    MarkupNode* node = root_->CreateNode(MarkupNodeKind::OpenElement, nullptr, current_);
    if (!node) return false;
    current_ = node;
    Place(node, begin - 1);
    size_t nameStart = SkipSpace(begin, end);
    size_t nameEnd = NameEnd(nameStart, end);
    AttributeSpan spans[kMaxMarkupAttributes];
    int count = 0;
    if (topLevelOnly_) {
      // Attributes wait until it is known which elements stay at the top.
      tags_.push_back(TagText{node, nameEnd, end});
    } else {
      count = ScanAttributes(d_ + nameEnd, end - nameEnd, spans);
    }
    FillElement(root_, node, d_ + nameStart, nameEnd - nameStart, spans, count);
    // A nameless tag ("<?xml ...?>", "<!DOCTYPE>") is never closed.
    if (node->name) {
      size_t last = end;
      while (last > nameEnd && IsMarkupSpace(d_[last - 1])) --last;
      bool selfClosed = last > nameEnd && d_[last - 1] == '/';
      open_.Push(node, node->name, nameEnd - nameStart, !selfClosed);
    }
    node->NodeComplete();
    return true;
  }

  void CloseTag(size_t begin, size_t end) {
    if (begin > end) begin = end;
    size_t nameStart = SkipSpace(begin, end);
    size_t nameEnd = NameEnd(nameStart, end);
    std::vector<MarkupNode*> leftOpen;
    MarkupNode* element = open_.Close(d_ + nameStart, nameEnd - nameStart, repairs_ ? &leftOpen : nullptr);
    if (repairs_) {
      std::string tag = "</" + std::string(d_ + nameStart, nameEnd - nameStart) + ">";
      if (!element) Repair(begin - 2, "stray closing tag " + tag + ": no such element is open");
      int32_t line = 0, column = 0;
      Locate(begin - 2, &line, &column);
      for (const MarkupNode* open : leftOpen) {
        Repair(open, "<" + std::string(open->name) + "> has no closing tag before " + tag + " at " +
                         std::to_string(line + 1) + ":" + std::to_string(column + 1));
      }
    }
    if (!element) return;  // stray or repeated closing tag
    MarkupNode* child = element->next;
    element->firstChild = child;
    element->next = nullptr;
    if (child) child->prev = nullptr;
    int32_t count = 0;
    for (; child; child = child->next) {
      child->parent = element;
      ++count;
    }
    element->childCount = count;
    element->kind = MarkupNodeKind::Element;
    current_ = element;
  }

  // Gives the elements left in the top-level chain their attributes; the
  // chain and tags_ are both in document order.
  void FillTopLevel() {
    size_t k = 0;
    for (MarkupNode* node = root_->next; node; node = node->next) {
      if (node->kind == MarkupNodeKind::TextNode) continue;
      while (k < tags_.size() && tags_[k].node != node) ++k;
      if (k == tags_.size()) break;
      const TagText& tag = tags_[k];
      AttributeSpan spans[kMaxMarkupAttributes];
      int count = ScanAttributes(d_ + tag.from, tag.to - tag.from, spans);
      const char* name = node->name;
      if (count > 0) FillElement(root_, node, name, name ? std::strlen(name) : 0, spans, count);
    }
  }

  // Where a start tag's attribute text lies, for a top-level-only reading.
  struct TagText {
    MarkupNode* node;
    size_t from, to;
  };

  MarkupNode* root_;     // makes every node
  MarkupNode* current_;  // last node of the top-level chain
  const char* d_;        // the document
  size_t n_;             // its length
  OpenElements open_;    // OpenElements of the top-level chain
  std::vector<MarkupRepair>* repairs_;  // where repairs are noted, or null
  bool topLevelOnly_;    // only the top-level elements get attributes, no node text
  std::vector<TagText> tags_;  // topLevelOnly_: every start tag, in order
  size_t lineFrom_ = 0;  // line feeds before this position are counted
  size_t lineStart_ = 0; // first byte of the line holding lineFrom_
  int32_t lines_ = 0;    // line feeds before lineFrom_
};

}  // namespace

int ParseMarkup(MarkupNode* root, const char* data, int length, std::vector<MarkupRepair>* repairs) {
  if (!root) return 1;
  root->kind = MarkupNodeKind::Root;
  if (!data || length < 1) return 1;
  try {
    Reader reader(root, data, static_cast<size_t>(length), repairs, false);
    reader.Run();
  } catch (const std::bad_alloc&) {
    // Out of memory in the reader's own index: the tree read so far stays.
  }
  return 1;
}

bool ParseMarkupTopLevel(MarkupNode* root, const char* data, int length) {
  if (!root) return false;
  root->kind = MarkupNodeKind::Root;
  if (!data || length < 1) return true;
  try {
    Reader reader(root, data, static_cast<size_t>(length), nullptr, true);
    reader.Run();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace tintrel
