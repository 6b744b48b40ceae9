// markup.h: the HRC document reader. Turns a byte buffer of elements,
// attributes, character data and comments into a tree of MarkupNode records.
// Entry points: ParseMarkup (ParseMarkupTopLevel for the top level only),
// GetAttribute, GetAttributeNumber; deleting a node destroys what it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tintrel {

// Kind of a markup node.
enum class MarkupNodeKind : int32_t {
  Root = 0,        // made by the caller; the top-level chain hangs off its next link
  Element = 1,     // a start tag whose closing tag came; owns its content as children
  OpenElement = 2, // a start tag whose closing tag never came; has no children
  TextNode = 3,    // character data, or a comment and the character data after it
};

constexpr int kMaxMarkupAttributes = 16;  // later attributes of a tag are not stored

// One attribute: both strings live in one block owned by the node (the name,
// a NUL, the value, a NUL); value points into that block.
//
// The reader keeps an element's attribute records, its name and all its
// attribute blocks in a single allocation, in that order: it begins at the
// attribute records, or at the name when the tag has no attributes. The node
// releases that one allocation. Keeping the records out of the node makes a
// node of a tag without attributes (most of a deeply nested document) small.
struct MarkupAttribute {
  char* name;  // owned block
  char* value; // points into the name's block
};

// One node of the tree.
//
// Shape: the top-level nodes form a chain from the root's next link, in
// document order (the first one's prev is the root). A closed Element holds
// its content as a child chain: firstChild, then next links, the first child's
// prev is null and every child's parent is the element. Nodes outside closed
// elements have a null parent.
//
// Ownership: the root owns the top-level chain; every node owns its child
// chain, name, text and attribute blocks. Deleting the root destroys the whole
// tree; deleting another node destroys its children but not its following
// siblings. Destruction is iterative, so any depth of nesting is safe.
//
// The two operations are virtual so that a root of a derived type decides what
// nodes are made; ParseMarkup makes every node by calling CreateNode on the
// root. The plain root allocates nodes with new and strings with malloc and
// releases them with delete and free; a MarkupDocument keeps both in blocks.
struct MarkupNode {
  // Allocates a zeroed node of the given kind and links it: with a parent, as
  // the parent's first child (the parent becomes an Element and counts it);
  // otherwise, with after, right behind after at its level, under its parent.
  // Null when no memory is left.
  virtual MarkupNode* CreateNode(MarkupNodeKind kind, MarkupNode* parent, MarkupNode* after);
  // Called once an element's name and attributes or a text node's text are
  // filled in. Returns 1.
  virtual int NodeComplete();
  // Memory for the strings of a node this root made (a text, or an element's
  // attribute records, name and attribute blocks): malloc, released by the
  // node. Null when no memory is left.
  virtual char* NewBytes(size_t size);
  virtual ~MarkupNode();

  MarkupNode() = default;
  MarkupNode(const MarkupNode&) = delete;
  MarkupNode& operator=(const MarkupNode&) = delete;

  MarkupNodeKind kind = MarkupNodeKind::Root;      // see MarkupNodeKind
  int32_t line = 0;                                // line of the node's first byte ("<" or text), from 0
  MarkupNode* parent = nullptr;                    // owning closed element, or null
  MarkupNode* next = nullptr;                      // following node at the same level
  MarkupNode* prev = nullptr;                      // preceding node at the same level; null for a first child
  MarkupNode* firstChild = nullptr;                // first child; only an Element has children
  int32_t childCount = 0;                          // number of children
  int32_t column = 0;                              // byte of that line the node begins at, from 0
  char* name = nullptr;                            // owned; null for Root, TextNode and a tag without a name
  char* text = nullptr;                            // owned; the character data of a TextNode
  int32_t textLength = 0;                          // length of text in bytes
  MarkupAttribute* attributes = nullptr;           // attributeCount records in the order met; null when none
  int32_t attributeCount = 0;                      // 0 to 16
};

// A root that keeps its nodes and their strings in a few large blocks of its
// own, so reading a document costs a handful of allocations instead of two
// per node. The nodes belong to the document: they are released all at once
// with it, and none of them may be deleted on its own. The tree has the same
// shape and content as under a plain MarkupNode root.
class MarkupDocument : public MarkupNode {
 public:
  MarkupDocument() = default;
  ~MarkupDocument() override;
  MarkupNode* CreateNode(MarkupNodeKind kind, MarkupNode* parent, MarkupNode* after) override;
  char* NewBytes(size_t size) override;

 private:
  struct Block {
    Block* previous; // the block filled before this one
  };
  // size bytes aligned for any node or pointer record, from the current block
  // or a new one; null without memory.
  void* Take(size_t size);

  Block* blocks_ = nullptr;  // latest block first
  char* free_ = nullptr;     // first unused byte of the latest block
  size_t room_ = 0;          // unused bytes from free_ on
  size_t nextSize_ = 16384;  // size of the next block, doubling up to a bound
};

// Links a node made by a CreateNode (zeroed apart from its kind) as the base
// CreateNode describes.
void LinkMarkupNode(MarkupNode* node, MarkupNodeKind kind, MarkupNode* parent, MarkupNode* after);

// Something the reader had to repair to read a document: a closing tag that
// closes nothing, an element whose closing tag never comes, character data
// where only elements and comments mean anything, a comment or tag that runs
// to the end. line and column (from 0) say where it begins.
struct MarkupRepair {
  int32_t line;        // from 0
  int32_t column;      // byte of the line, from 0
  std::string message; // e.g. "<Scheme> has no closing tag"
};

// Builds the tree under root (a freshly made node; its kind becomes Root)
// from length bytes at data, which need not end with a NUL and may hold NULs.
// Never rejects input and never reads outside the buffer. Always returns 1;
// a length below 1 leaves the root empty. With repairs, every repair the
// reading made is appended to it, in document order of where it was noticed;
// the tree is the same either way. A start tag ending in "/>" or without a
// name needs no closing tag.
int ParseMarkup(MarkupNode* root, const char* data, int length,
                std::vector<MarkupRepair>* repairs = nullptr);

// ParseMarkup for a reader that looks only at the top-level elements'
// attributes: the tree has the same nodes, kinds, names and places, but
// only elements left in the top-level chain carry attributes, and text
// nodes carry no text. Much of a document's bytes lie in attributes deeper
// down, which are then neither scanned nor copied. False when memory ran
// out (the tree is then incomplete).
bool ParseMarkupTopLevel(MarkupNode* root, const char* data, int length);

// The value of the first attribute whose name equals name without regard to
// ASCII case, or null (also for a null node or name).
const char* GetAttribute(const MarkupNode* node, const char* name);

// Looks the attribute up as GetAttribute does. Not found: false, *out left
// as it was. Found: *out becomes the value read as a number and truncated
// toward zero to 32 bits (0 when it is not a number), and true.
bool GetAttributeNumber(const MarkupNode* node, const char* name, int32_t* out);

// Truncates a number read from a document toward zero and keeps its low 32
// bits as a signed integer; NaN and infinities give 0.
int32_t TruncateToInt32(double value);

// ASCII-case-insensitive comparison of two NUL-terminated strings (letters
// A-Z folded to lower case, then unsigned bytes); null sorts before all.
int CompareNoCase(const char* a, const char* b);
// The same test as CompareNoCase(a, b) == 0, inline: the loader asks it of
// every element and attribute name it reads.
inline bool EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (;; ++a, ++b) {
    unsigned char p = static_cast<unsigned char>(*a), q = static_cast<unsigned char>(*b);
    if (p != q) {
      if (static_cast<unsigned char>((p | 0x20) - 'a') >= 26 || (p | 0x20) != (q | 0x20)) return false;
    } else if (!p) {
      return true;
    }
  }
}
// True when the first length bytes of text equal those of prefix without
// regard to ASCII case; a shorter text is not a match. Neither may be null.
bool EqualNoCasePrefix(const char* text, const char* prefix, size_t length);

}  // namespace tintrel
