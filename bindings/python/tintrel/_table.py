"""The library's function table through ctypes, and where the library lies."""
import ctypes
import ctypes.util
import os
import sys

_WINDOWS = sys.platform == "win32"
# The table's entries are stdcall on 32-bit Windows, the C convention elsewhere.
_FUNCTION = ctypes.WINFUNCTYPE if _WINDOWS and ctypes.sizeof(ctypes.c_void_p) == 4 else ctypes.CFUNCTYPE
LIBRARY_FILE = "Tintrel.dll" if _WINDOWS else "libtintrel.so"

c_int, c_char_p, c_void_p = ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p


class TintrelError(Exception):
    """A library that does not load, a base that does not load, or a name
    without a file type. path is the file concerned (or None)."""

    def __init__(self, message, path=None):
        super().__init__(message)
        self.path = path


TintrelError.__module__ = "tintrel"


class ColorRegion(ctypes.Structure):
    pass


ColorRegion._fields_ = [
    ("color", c_int),
    ("start", c_int),
    ("end", c_int),
    ("next", ctypes.POINTER(ColorRegion)),
    ("reserved", c_int),
]


class RegionList(ctypes.Structure):
    _fields_ = [
        ("reserved", c_int),
        ("firstLine", c_int),
        ("count", c_int),
        ("firstSpan", ctypes.POINTER(ColorRegion)),
        ("lastSpan", ctypes.POINTER(ColorRegion)),
    ]


class SchemeInfo(ctypes.Structure):
    _fields_ = [("description", ctypes.c_char * 64), ("name", ctypes.c_char * 64), ("ruleCount", c_int)]


class FileTypeInfo(ctypes.Structure):
    _fields_ = [
        ("color", c_int),
        ("rowColor", c_int),
        ("columnColor", c_int),
        ("useHt", c_int),
        ("scheme", c_void_p),
    ]


GetLineProc = _FUNCTION(c_void_p, c_int, ctypes.POINTER(c_int))
SwitchSchemeProc = _FUNCTION(c_int, c_void_p)

# The 22 entries in slot order: name, result, arguments.
_ENTRIES = [
    ("LoadColorBase", c_void_p, [c_char_p, c_int]),
    ("LoadColorBaseFromMemory", c_void_p, [c_char_p, c_int, c_int]),
    ("FreeColorBase", c_int, [c_void_p]),
    ("FindFileType", c_void_p, [c_void_p, c_char_p, c_int]),
    ("GetFirstFileType", c_void_p, [c_void_p]),
    ("GetScheme", c_void_p, [c_void_p, c_int]),
    ("FindScheme", c_void_p, [c_void_p, c_char_p]),
    ("GetSchemeInfo", c_int, [c_void_p, c_void_p, ctypes.POINTER(SchemeInfo)]),
    ("GetFileTypeInfo", c_int, [c_void_p, c_void_p, ctypes.POINTER(FileTypeInfo)]),
    ("GetSchemeCount", c_int, [c_void_p]),
    ("GetFileTypeCount", c_int, [c_void_p]),
    ("CreateParseContext", c_void_p, []),
    ("FreeParseContext", c_int, [c_void_p]),
    ("GetContextEvent", c_void_p, [c_void_p]),
    ("ClearBlockTree", c_int, [c_void_p]),
    ("SetLineSource", c_int, [c_void_p, GetLineProc, SwitchSchemeProc]),
    ("StopParse", None, [c_void_p]),
    ("SetContextFileType", c_int, [c_void_p, c_void_p, c_void_p, c_void_p]),
    ("CreateRegionList", ctypes.POINTER(RegionList), [c_void_p, c_int]),
    ("FinishRegions", c_int, [c_void_p]),
    ("ParseRange", c_int, [c_void_p, c_int, c_int, c_int, c_int]),
    ("ParseLines", c_int, [c_void_p, c_int, c_int]),
]


class TintrelTable(ctypes.Structure):
    _fields_ = [("size", c_int)] + [(name, _FUNCTION(result, *args)) for name, result, args in _ENTRIES]


class Library:
    """A loaded library and its table; entries are attributes (lib.ParseLines)."""

    def __init__(self, path):
        self.path = path
        try:
            self._dll = ctypes.CDLL(path)
        except OSError as error:
            raise TintrelError("cannot load the Tintrel library %s: %s" % (path, error), path) from None
        try:
            get_table = self._dll.GetTintrelProc
        except AttributeError:
            raise TintrelError("%s is not the Tintrel library (no GetTintrelProc)" % path, path) from None
        get_table.restype = c_int
        get_table.argtypes = [c_void_p]
        self.table = TintrelTable()
        self.table.size = ctypes.sizeof(TintrelTable)
        if not get_table(ctypes.byref(self.table)):
            raise TintrelError("the Tintrel library %s hands out no table" % path, path)
        for name, _, _ in _ENTRIES:
            setattr(self, name, getattr(self.table, name))
        self.file = _loaded_file(self._dll, path)


def _loaded_file(dll, path):
    """The file the loader took for path (it may have searched for it)."""
    if os.path.isabs(path):
        return path
    if not _WINDOWS:
        class DlInfo(ctypes.Structure):
            _fields_ = [("fname", c_char_p), ("fbase", c_void_p), ("sname", c_char_p), ("saddr", c_void_p)]

        try:
            libc = ctypes.CDLL(None)
            libc.dladdr.argtypes = [c_void_p, ctypes.POINTER(DlInfo)]
            info = DlInfo()
            address = ctypes.cast(dll.GetTintrelProc, c_void_p)
            if libc.dladdr(address, ctypes.byref(info)) and info.fname:
                return os.path.abspath(os.fsdecode(info.fname))
        except (AttributeError, OSError):
            pass
    return path


_loaded = {}


def default_library_path():
    """$TINTREL_LIBRARY, else the library the system's loader finds."""
    path = os.environ.get("TINTREL_LIBRARY")
    if path:
        return path
    found = ctypes.util.find_library("tintrel")
    if found:
        return found
    for directory in ("/usr/local/lib", "/usr/lib"):
        candidate = os.path.join(directory, LIBRARY_FILE)
        if os.path.exists(candidate):
            return candidate
    return LIBRARY_FILE


def open_library(path=None):
    """The library at path (default_library_path() when None), loaded once."""
    path = path or default_library_path()
    library = _loaded.get(path)
    if library is None:
        library = _loaded[path] = Library(path)
    return library


def default_base_path(library):
    """$TINTREL_BASE, else ColorSet.Hrc beside the library (a build tree),
    else that of the library's prefix (PREFIX/lib -> PREFIX/share/tintrel)."""
    path = os.environ.get("TINTREL_BASE")
    if path:
        return path
    directory = os.path.dirname(os.path.abspath(library.file))
    beside = os.path.join(directory, "ColorSet.Hrc")
    if os.path.exists(beside):
        return beside
    return os.path.normpath(os.path.join(directory, os.pardir, "share", "tintrel", "ColorSet.Hrc"))
