"""The palette of a base: its Define names and the colour value of each.

The Define elements are picked out of the document and of the files it
includes at its root; their values are resolved by the library itself: a
small base made in memory holds the same Defines, in the same order, and one
file type coloured by each name, whose colour the table reports.
"""
import os
import re

from . import _table

_COMMENT = re.compile(rb"<!--.*?-->", re.S)
_ELEMENT = re.compile(rb"<\s*(Define|Include)\b([^>]*)>", re.I)
_ATTRIBUTE = re.compile(rb"""([A-Za-z][\w.-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>/]+))""")
_MAX_FILES = 4096

# When several Defines share a colour, a span takes the name that comes
# first here, then the first in document order.
PREFERRED = ("Text", "Comment", "String", "Number", "Keyword", "Type", "Function",
             "Preprocessor", "Symbol", "Escape")


def _attributes(text):
    found = {}
    for match in _ATTRIBUTE.finditer(text):
        value = next(group for group in match.groups()[1:] if group is not None)
        found.setdefault(match.group(1).lower(), value)
    return found


def _defines(path):
    """(name, raw value) of every Define, in the order the loader reads them."""
    out, seen = [], [0]
    root_dir = os.path.dirname(path)

    def read(file_path):
        seen[0] += 1
        if seen[0] > _MAX_FILES:
            return
        try:
            with open(file_path, "rb") as f:
                text = _COMMENT.sub(b"", f.read())
        except OSError:
            return
        for match in _ELEMENT.finditer(text):
            attributes = _attributes(match.group(2))
            if match.group(1).lower() == b"define":
                if b"name" in attributes:
                    out.append((attributes[b"name"], attributes.get(b"value")))
            elif b"name" in attributes:
                read(os.path.join(root_dir, os.fsdecode(attributes[b"name"])))

    read(path)
    return out


def _quote(value):
    return b"'" + value + b"'" if b'"' in value else b'"' + value + b'"'


def read_palette(library, path):
    """[(name, value)] of the base at path, in document order; value is the
    colour the library resolves the name to (-1 for a Define without Value)."""
    defines = _defines(path)
    if not defines:
        return []
    parts = [b"<Tintrel>"]
    for name, value in defines:
        parts.append(b"<Define Name=" + _quote(name) + (b" Value=" + _quote(value) if value is not None else b"") + b"/>")
    for name, _ in defines:
        parts.append(b'<Files Exts="/^x$/" Scheme="none" Color=' + _quote(name) + b"/>")
    parts.append(b"</Tintrel>")
    document = b"\n".join(parts)
    base = library.LoadColorBaseFromMemory(document, len(document), 0)
    if not base:
        return []
    palette = []
    try:
        info = _table.FileTypeInfo()
        for n, (name, _) in enumerate(defines):
            file_type = library.FindFileType(base, b"x", n)
            if not file_type or not library.GetFileTypeInfo(base, file_type, info):
                break
            palette.append((name.decode("latin-1"), info.color))
    finally:
        library.FreeColorBase(base)
    return palette


def names_by_colour(palette):
    """{colour byte: name} by PREFERRED, then document order; a Define names
    the colour of its value's low byte."""
    rank = {name.lower(): i for i, name in enumerate(PREFERRED)}
    chosen = {}
    for order, (name, value) in enumerate(palette):
        if value < 0:
            continue
        key = (rank.get(name.lower(), len(PREFERRED)), order)
        colour = value & 0xFF
        if colour not in chosen or key < chosen[colour][0]:
            chosen[colour] = (key, name)
    return {colour: name for colour, (_, name) in chosen.items()}
