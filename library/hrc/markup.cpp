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
#include "library/hrc/markup.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/hrc/markup_chars.h"

// ---- nodes ------------------------------------------------------------------

MarkupNode* MarkupNode::CreateNode(MarkupNodeKind newKind, MarkupNode* newParent,
                                   MarkupNode* after) {
  MarkupNode* node = new (std::nothrow) MarkupNode;
  if (!node) return nullptr;
  node->kind = newKind;
  if (newParent) {
    node->parent = newParent;
    node->next = newParent->firstChild;
    if (node->next) node->next->prev = node;
    newParent->firstChild = node;
    newParent->childCount++;
    newParent->kind = MarkupNodeKind::Element;
  } else if (after) {
    node->parent = after->parent;
    node->prev = after;
    node->next = after->next;
    if (node->next) node->next->prev = node;
    after->next = node;
    if (node->parent) node->parent->childCount++;
  }
  return node;
}

int MarkupNode::NodeComplete() { return 1; }

// Frees what the node owns. Children (and, for the root, the top-level chain)
// are released without recursion: pending is a chain of nodes still to be
// freed; each node's own child chain is spliced in front of it before the
// node goes, so every node is walked once.
MarkupNode::~MarkupNode() {
  std::free(name);
  std::free(text);
  for (int32_t i = 0; i < attributeCount && i < kMaxMarkupAttributes; ++i) {
    std::free(attributes[i].name);
  }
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

// ---- reader -----------------------------------------------------------------

namespace {

char* CopyBytes(const char* bytes, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, bytes, length);
  copy[length] = '\0';
  return copy;
}

// Fills the attributes of node from the attribute text [a, a + length).
void ParseAttributes(MarkupNode* node, const char* a, size_t length) {
  node->attributeCount = 0;
  size_t i = 0;
  while (i < length && node->attributeCount < kMaxMarkupAttributes) {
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
    size_t v = equals + 1;
    while (v < length && IsMarkupSpace(a[v])) ++v;
    const char* value;
    size_t valueLength;
    size_t resume;
    if (v < length && (a[v] == '"' || a[v] == '\'')) {
      const void* close = std::memchr(a + v + 1, a[v], length - v - 1);
      size_t end = close ? static_cast<size_t>(static_cast<const char*>(close) - a) : length;
      value = a + v + 1;
      valueLength = end - (v + 1);
      resume = close ? end + 1 : length;
    } else if (v < length && IsMarkupNameChar(a[v])) {
      size_t end = v;
      while (end < length && IsMarkupNameChar(a[end])) ++end;
      value = a + v;
      valueLength = end - v;
      resume = end;
    } else {
      // Nothing usable after "=": the attribute's value is its own name.
      value = a + nameStart;
      valueLength = nameEnd - nameStart;
      resume = v;
    }
    size_t nameLength = nameEnd - nameStart;
    char* block = static_cast<char*>(std::malloc(nameLength + valueLength + 2));
    if (!block) return;
    std::memcpy(block, a + nameStart, nameLength);
    block[nameLength] = '\0';
    if (valueLength) std::memcpy(block + nameLength + 1, value, valueLength);
    block[nameLength + 1 + valueLength] = '\0';
    MarkupAttribute& attribute = node->attributes[node->attributeCount++];
    attribute.name = block;
    attribute.value = block + nameLength + 1;
    i = resume;
  }
}

// The OpenElements of the top-level chain, oldest first, indexed by name
// folded to lower case. An index entry is current while its position is below
// the stack size and the stack still holds its node there; stale entries sit
// at the top of their name's list and are dropped when met.
class OpenElements {
 public:
  void Push(MarkupNode* node, const char* name, size_t length) {
    Fold(name, length);
    byName_[key_].emplace_back(stack_.size(), node);
    stack_.push_back(node);
  }

  // Removes and returns the latest open element named [name, name + length),
  // together with every open element after it; null when there is none.
  MarkupNode* Close(const char* name, size_t length) {
    Fold(name, length);
    auto found = byName_.find(key_);
    if (found == byName_.end()) return nullptr;
    auto& entries = found->second;
    while (!entries.empty()) {
      auto [position, node] = entries.back();
      entries.pop_back();
      if (position < stack_.size() && stack_[position] == node) {
        stack_.resize(position);
        return node;
      }
    }
    return nullptr;
  }

 private:
  void Fold(const char* name, size_t length) {
    key_.assign(name, length);
    for (char& c : key_) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  std::vector<MarkupNode*> stack_;
  std::unordered_map<std::string, std::vector<std::pair<size_t, MarkupNode*>>> byName_;
  std::string key_;  // reused folding buffer
};

class Reader {
 public:
  Reader(MarkupNode* root, const char* data, size_t length)
      : root_(root), current_(root), d_(data), n_(length) {}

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
  }

 private:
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
    node->text = CopyBytes(d_ + start, last - start);
    if (node->text) node->textLength = static_cast<int32_t>(last - start);
    node->NodeComplete();
    return true;
  }

  // A tag at the "<" at pos: ends at the first ">" outside quotes, or runs to
  // the end of the input.
  bool ReadTag(size_t lt, size_t* pos) {
    size_t q = lt + 1;
    char quote = 0;
    while (q < n_) {
      char c = d_[q];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
      ++q;
    }
    *pos = q < n_ ? q + 1 : n_;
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
    size_t nameStart = SkipSpace(begin, end);
    size_t nameEnd = NameEnd(nameStart, end);
    if (nameEnd > nameStart) {
      node->name = CopyBytes(d_ + nameStart, nameEnd - nameStart);
      // A nameless tag ("<?xml ...?>", "<!DOCTYPE>") is never closed.
      if (node->name) open_.Push(node, d_ + nameStart, nameEnd - nameStart);
    }
    ParseAttributes(node, d_ + nameEnd, end - nameEnd);
    node->NodeComplete();
    return true;
  }

  void CloseTag(size_t begin, size_t end) {
    if (begin > end) begin = end;
    size_t nameStart = SkipSpace(begin, end);
    size_t nameEnd = NameEnd(nameStart, end);
    MarkupNode* element = open_.Close(d_ + nameStart, nameEnd - nameStart);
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

  MarkupNode* root_;     // makes every node
  MarkupNode* current_;  // last node of the top-level chain
  const char* d_;        // the document
  size_t n_;             // its length
  OpenElements open_;    // OpenElements of the top-level chain
};

}  // namespace

int ParseMarkup(MarkupNode* root, const char* data, int length) {
  if (!root) return 1;
  root->kind = MarkupNodeKind::Root;
  if (!data || length < 1) return 1;
  try {
    Reader reader(root, data, static_cast<size_t>(length));
    reader.Run();
  } catch (const std::bad_alloc&) {
    // Out of memory in the reader's own index: the tree read so far stays.
  }
  return 1;
}
