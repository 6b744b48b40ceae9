"""Tintrel's syntax colouring from Python, through the library's own table.

    import tintrel
    base = tintrel.Base()                        # the installed syntax base
    base.file_type("setup.py").scheme            # 'Python'
    for line in base.spans(text, name="x.c"):    # per line: (start, end, colour)
        ...
    page = tintrel.html(text, name="x.c")        # tintweb's page of the text

Colours are the names of the palette's Defines ("Comment", "String", ...).
The library is $TINTREL_LIBRARY or the one the system's loader finds; the
base is $TINTREL_BASE or the one installed with the library.
"""
import collections
import ctypes
import os
import re

from . import _palette, _table
from ._table import TintrelError

__all__ = ["Base", "FileType", "TintrelError", "html", "split_lines"]
__version__ = "1.0"

FileType = collections.namedtuple("FileType", "scheme description color")
FileType.__doc__ = """The file type a name chooses: its scheme's name and
description, and the colour byte of its plain text."""

_BREAK = re.compile(r"\r\n|\n\r|\r|\n")
_BREAK_BYTES = re.compile(rb"\r\n|\n\r|\r|\n")


def split_lines(text):
    """[(start, end)] of each line of text (str or bytes), as the tools split:
    a break is CR, LF, CR LF or LF CR; a text ending in a break has an empty
    last line."""
    pattern = _BREAK_BYTES if isinstance(text, (bytes, bytearray)) else _BREAK
    lines, start = [], 0
    for match in pattern.finditer(text):
        lines.append((start, match.start()))
        start = match.end()
    lines.append((start, len(text)))
    return lines


def _to_bytes(text):
    """The 8-bit text the library colours: one byte per character, so columns
    are offsets into text (a character above U+00FF stands as '?')."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:
        return "".join(c if ord(c) < 256 else "?" for c in text).encode("latin-1")


def _name_bytes(name):
    return os.fsencode(name) if name is not None else b""


class _Parse:
    """One parse of a text: the context, its region list, and the buffers the
    line source hands out; freed by close()."""

    def __init__(self, base, data, name, switch=None):
        lib = base._lib
        self._lib = lib
        self.base = base
        self.context = None
        file_type = lib.FindFileType(base._handle, _name_bytes(name), 0)
        if not file_type:
            raise TintrelError("no file type matches %r" % (name,), name)
        self.info = _table.FileTypeInfo()
        if not lib.GetFileTypeInfo(base._handle, file_type, self.info):
            raise TintrelError("no file type information for %r" % (name,), name)
        self.lines = split_lines(data)
        self._buffer = ctypes.create_string_buffer(data, len(data) + 1)
        address = ctypes.addressof(self._buffer)
        lines = self.lines

        def get_line(line, length):
            if line < 0 or line >= len(lines):
                return None
            start, end = lines[line]
            length[0] = end - start
            return address + start

        self._get_line = _table.GetLineProc(get_line)
        self._switch = _table.SwitchSchemeProc(switch) if switch else _table.SwitchSchemeProc()
        self.context = lib.CreateParseContext()
        if not self.context:
            raise MemoryError("the library cannot make a parse context")
        self.regions = lib.CreateRegionList(self.context, len(lines))
        if not self.regions:
            self.close()
            raise MemoryError("the library cannot make a region list")
        lib.SetLineSource(self.context, self._get_line, self._switch)
        lib.SetContextFileType(self.context, file_type, file_type, self.info.scheme)

    def run(self, count=None):
        self._lib.ParseLines(self.context, 0, len(self.lines) if count is None else count)
        self._lib.FinishRegions(self.context)

    def raw_spans(self):
        """Per line: [(start, end, colour byte)] as the library gives them."""
        out = []
        regions = self.regions
        for k in range(len(self.lines)):
            line = []
            span = regions[k + 1].firstSpan
            while span:
                region = span.contents
                line.append((region.start, region.end, region.color & 0xFF))
                span = region.next
            out.append(line)
        return out

    def close(self):
        if self.context:
            self._lib.FreeParseContext(self.context)
            self.context = None
            self.regions = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Base:
    """A syntax base loaded by the library. Base() takes the installed one;
    Base(path) an HRC document; library names the library file to use.
    Free it with close() (or a with block); it is freed when collected too.
    The patterns of a base keep their matching state in themselves: use one
    base from one thread at a time (a base per thread otherwise)."""

    def __init__(self, path=None, library=None):
        self._handle = None
        self._lib = _table.open_library(library)
        self.path = path if path is not None else _table.default_base_path(self._lib)
        if not os.path.isfile(self.path):
            raise TintrelError("the syntax base %s is not a file" % self.path, self.path)
        handle = self._lib.LoadColorBase(os.fsencode(self.path), 0)
        if not handle:
            raise TintrelError("the syntax base %s does not load" % self.path, self.path)
        self._handle = handle
        self.palette = _palette.read_palette(self._lib, self.path)
        self._names = _palette.names_by_colour(self.palette)

    @property
    def library(self):
        """The path of the library file in use."""
        return self._lib.file

    def close(self):
        if self._handle:
            self._lib.FreeColorBase(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def _check(self):
        if not self._handle:
            raise ValueError("the base is closed")

    def colour_name(self, colour):
        """The Define name of a colour byte, or its "0xNN" form when no Define
        has that value."""
        name = self._names.get(colour & 0xFF)
        return name if name is not None else "0x%02X" % (colour & 0xFF)

    def _scheme_info(self, scheme):
        info = _table.SchemeInfo()
        if not scheme or not self._lib.GetSchemeInfo(self._handle, scheme, info):
            return "", ""
        return info.name.decode("latin-1"), info.description.decode("latin-1")

    def file_type(self, name, first_line=None):
        """The FileType the name chooses, or None when no file type matches.
        With first_line, a scheme switch that line makes (a #! line, a mode
        line) is followed."""
        self._check()
        lib = self._lib
        file_type = lib.FindFileType(self._handle, _name_bytes(name), 0)
        info = _table.FileTypeInfo()
        if not file_type or not lib.GetFileTypeInfo(self._handle, file_type, info):
            return None
        scheme = info.scheme
        if first_line is not None:
            switched = []

            def accept(target):
                switched.append(target)
                return 1

            line = _to_bytes(first_line)
            with _Parse(self, line[:split_lines(line)[0][1]], name, accept) as parse:
                parse.run()
            if switched:
                scheme = switched[-1]
        scheme_name, description = self._scheme_info(scheme)
        return FileType(scheme_name, description, info.color & 0xFF)

    def _parse(self, text, name):
        self._check()
        parse = _Parse(self, _to_bytes(text), name)
        try:
            parse.run()
            return parse.info.color & 0xFF, parse.raw_spans()
        finally:
            parse.close()

    def spans(self, text, name=None):
        """The coloured spans of text (str or bytes) as the file type of name
        colours it: one list per line of (start, end, colour name), start and
        end columns of that line (end exclusive), in order, not overlapping.
        Raises TintrelError when no file type matches the name."""
        _, lines = self._parse(text, name)
        names = self.colour_name
        return [[(start, end, names(colour)) for start, end, colour in line if start < end] for line in lines]

    def colour_spans(self, text, name=None):
        """As spans(), with colour bytes instead of names, and the text colour."""
        colour, lines = self._parse(text, name)
        return colour, [[s for s in line if s[0] < s[1]] for line in lines]

    def html(self, text, name=None, theme=None):
        """tintweb's page of the text (see tintrel.html)."""
        rgb = _theme(theme)
        colour, lines = self._parse(text, name)
        if isinstance(text, (bytes, bytearray)):
            chars = bytes(text).decode("latin-1")
            return _page(chars, split_lines(chars), colour, lines, rgb).encode("latin-1")
        return _page(text, split_lines(text), colour, lines, rgb)


_CONSOLE = []
for _c in range(16):
    _level = 0xFF if _c & 8 else 0x80
    _rgb = (_level << 16 if _c & 4 else 0) | (_level << 8 if _c & 2 else 0) | (_level if _c & 1 else 0)
    _CONSOLE.append(0x404040 if _c & 8 and _rgb == 0 else _rgb)
del _c, _level, _rgb


def _theme(theme):
    """16 RGB values: the console's for None or "console", a sequence of 16
    numbers as given, or a theme file (lines "N #rrggbb" for N 0 to 15;
    blank lines and lines starting with ';' skipped)."""
    if theme is None or (isinstance(theme, str) and theme.lower() == "console"):
        return list(_CONSOLE)
    if not isinstance(theme, (str, bytes, os.PathLike)):
        values = [int(v) for v in theme]
        if len(values) != 16 or any(not 0 <= v <= 0xFFFFFF for v in values):
            raise ValueError("a theme is 16 RGB values 0 to 0xFFFFFF")
        return values
    try:
        with open(theme, encoding="latin-1") as f:
            rows = f.read().splitlines()
    except OSError as error:
        raise TintrelError("no theme %s: %s" % (os.fsdecode(theme), error.strerror), os.fsdecode(theme)) from None
    values = [None] * 16
    for number, row in enumerate(rows, 1):
        row = row.strip()
        if not row or row.startswith(";"):
            continue
        match = re.fullmatch(r"(\d+)\s+#([0-9A-Fa-f]{6})", row)
        if not match or int(match.group(1)) > 15:
            raise TintrelError("%s:%d: not a line \"N #rrggbb\"" % (os.fsdecode(theme), number), os.fsdecode(theme))
        values[int(match.group(1))] = int(match.group(2), 16)
    if None in values:
        raise TintrelError("%s: colour %d is missing" % (os.fsdecode(theme), values.index(None)), os.fsdecode(theme))
    return values


def _escape(piece):
    zero = piece.find("\0")
    if zero >= 0:
        piece = piece[:zero]
    return piece.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _page(text, lines, colour, spans, rgb):
    """tintweb's page: text is a str, one character per column."""
    background = colour >> 4
    out = ["<html>\n<body bgcolor=#%06x text=#%06x>\n<pre>\n Created with tintrel library\n\n"
           % (rgb[background & 15], rgb[colour & 15])]
    for (line_start, line_end), line_spans in zip(lines, spans):
        line = text[line_start:line_end]
        length = len(line)
        pos = 0
        for start, end, c in line_spans:
            if start > pos:
                out.append(_escape(line[pos:min(start, length)]))
                pos = start
            width = max(end - start, 0)
            if c >> 4 == background:
                out.append("<font color=#%06x>" % rgb[c & 15])
                close = "</font>"
            else:
                out.append("<font style='background:#%06x'><font color=#%06x>" % (rgb[c >> 4], rgb[c & 15]))
                close = "</font></font>"
            out.append(_escape(line[min(pos, length):min(pos + width, length)]))
            out.append(close)
            pos += width
        if pos < length:
            out.append(_escape(line[pos:]))
        out.append("\n")
    out.append("</body></html>")
    return "".join(out)


_default = None


def _default_base():
    global _default
    if _default is None:
        _default = Base()
    return _default


def html(text, name=None, theme=None, base=None):
    """The HTML page tintweb writes for text with the file type of name: for
    bytes, byte for byte the page of `tintweb NAME` (with -t THEME for a
    theme file); for a str, the same page as a str. theme is None or "console", a theme file, or
    16 RGB numbers. base defaults to the installed base."""
    return (base or _default_base()).html(text, name=name, theme=theme)
