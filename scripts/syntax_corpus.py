"""syntax_corpus.py: what the two syntax tools share: the table of languages
(which files of this machine belong to each, which Pygments lexer reads them,
which lines end a string or comment there), the choice of files, and the
span dump of build/bin/syntax_spans, which colours them with the shipped base
through the library.

A language is one entry of LANGUAGES; adding one is adding an entry.
"""

import atexit
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Every entry:
#   name     label in the reports
#   files    pattern searched in a file's path (re.search)
#   lexer    Pygments lexer alias, or None when Pygments has none
#   schemes  our schemes counted for this language (a .h file may turn C++)
#   sniff    optional: a pattern the first 8 kB of a file must hold (.cs
#            files here are also groff and vim data, .cfg files Python)
#   unpack   optional: True where the files are often gzipped (man pages)
#   ends     optional: per category ("string", "comment", "block") a pattern
#            of lines that end such a block in this language. A stretch that
#            goes on past such a line is a run-on whatever its length.
# Lines that cannot lie inside a C string: one that does not end in a
# backslash ends the string.
_NO_CONTINUATION = r"(?<!\\)$"
# A "*/" ends a comment unless another one opens after it on the line (*/ /**).
_C_COMMENT_END = r"\*/(?!.*/\*)"
LANGUAGES = [
    dict(name="C", files=r"\.[ch]$", lexer="c", schemes=("C", "C++"),
         ends=dict(string=_NO_CONTINUATION, comment=_C_COMMENT_END)),
    dict(name="C++", files=r"\.(cc|cpp|cxx|hpp|hh|hxx|tcc)$|/include/c\+\+/[^.]*$", lexer="cpp",
         schemes=("C++",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="C#", files=r"\.cs$", lexer="csharp", schemes=("C#",), ends=dict(comment=_C_COMMENT_END),
         sniff=r"\b(using|namespace|class)\s"),
    dict(name="Java", files=r"\.java$", lexer="java", schemes=("Java",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="JavaScript", files=r"\.(js|mjs|cjs|jsx)$", lexer="javascript", schemes=("JavaScript",),
         ends=dict(comment=_C_COMMENT_END, string=r"^(import|export|function|const|let|var|class)\s")),
    dict(name="TypeScript", files=r"\.(ts|tsx|mts|cts)$", lexer="typescript", schemes=("TypeScript",),
         ends=dict(comment=_C_COMMENT_END, string=r"^(import|export|function|const|let|var|class|interface|type)\s")),
    dict(name="Python", files=r"\.pyw?$", lexer="python", schemes=("Python",),
         ends=dict(string=r"^((def|class)\s+\w+.*:|(from\s+[\w.]+\s+)?import\s+[\w., ]+)\s*$")),
    dict(name="Ruby", files=r"\.(rb|rake|gemspec)$|/Rakefile$|/Gemfile$", lexer="ruby", schemes=("Ruby",),
         ends=dict(string=r"^(def|class|module|require)\s")),
    dict(name="Perl", files=r"\.(pl|pm|t)$", lexer="perl", schemes=("Perl",),
         ends=dict(string=r"^(sub|package|use)\s+[\w:]+.*[;{]\s*$")),
    dict(name="PHP", files=r"\.(php|phtml)$", lexer="php", schemes=("PHP", "HTML"),
         ends=dict(comment=_C_COMMENT_END)),
    dict(name="Go", files=r"\.go$", lexer="go", schemes=("Go",),
         ends=dict(comment=_C_COMMENT_END, string=r"^(func|package|import|type|var|const)\s")),
    dict(name="Rust", files=r"\.rs$", lexer="rust", schemes=("Rust",),
         ends=dict(string=r"^(fn|pub|use|mod|impl|struct|enum)\s")),
    dict(name="Lua", files=r"\.lua$", lexer="lua", schemes=("Lua",)),
    dict(name="Pascal", files=r"\.(pas|pp|dpr|lpr)$", lexer="delphi", schemes=("Pascal",),
         ends=dict(string=_NO_CONTINUATION)),
    dict(name="Assembler", files=r"\.(asm|nasm)$", lexer="nasm", schemes=("Assembler",),
         ends=dict(string=_NO_CONTINUATION)),
    dict(name="Shell", files=r"\.(sh|bash|zsh|ksh)$", lexer="bash", schemes=("Shell",)),
    dict(name="Batch", files=r"\.(bat|cmd)$", lexer="batch", schemes=("Batch",),
         ends=dict(string=_NO_CONTINUATION, comment=_NO_CONTINUATION)),
    dict(name="PowerShell", files=r"\.(ps1|psm1|psd1)$", lexer="powershell", schemes=("PowerShell",)),
    dict(name="Makefile", files=r"(/(GNUmakefile|[Mm]akefile)|\.mk|\.mak)$", lexer="make", schemes=("Makefile",),
         ends=dict(string=_NO_CONTINUATION, comment=_NO_CONTINUATION)),
    dict(name="CMake", files=r"(/CMakeLists\.txt|\.cmake)$", lexer="cmake", schemes=("CMake",)),
    dict(name="HTML", files=r"\.(html|htm|xhtml)$", lexer="html", schemes=("HTML",)),
    dict(name="XML", files=r"\.(xml|xsd|xsl|xslt|svg|rng|plist|ui|glade)$", lexer="xml", schemes=("XML",)),
    dict(name="HRC", files=r"\.hrc$", lexer="xml", schemes=("HRC", "XML")),
    dict(name="CSS", files=r"\.css$", lexer="css", schemes=("CSS",),
         ends=dict(string=_NO_CONTINUATION, comment=_C_COMMENT_END)),
    dict(name="JSON", files=r"\.(json|jsonc|geojson|webmanifest)$", lexer="json", schemes=("JSON",),
         ends=dict(string=r".")),
    dict(name="YAML", files=r"\.(yaml|yml)$", lexer="yaml", schemes=("YAML",),
         ends=dict(string=r"^[\w\-]+:(\s|$)")),
    dict(name="TOML", files=r"\.toml$", lexer="toml", schemes=("TOML",), ends=dict(string=r"^\[[\w.\-\x22]+\]\s*$")),
    dict(name="INI", files=r"\.(ini|desktop)$|/setup\.cfg$", lexer="ini", schemes=("INI",),
         ends=dict(string=r".", comment=r".")),
    dict(name="SQL", files=r"\.sql$", lexer="sql", schemes=("SQL",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="Markdown", files=r"\.(md|markdown|mkd)$", lexer="markdown", schemes=("Markdown",)),
    dict(name="Diff", files=r"\.(diff|patch)$", lexer="diff", schemes=("Diff",)),
    # Compiled languages. Those whose /* */ comments nest (Kotlin, Swift,
    # Scala, Dart, D's /+ +/) have no comment-ending line.
    dict(name="Kotlin", files=r"\.kts?$", lexer="kotlin", schemes=("Kotlin",),
         ends=dict(string=r"^(fun|class|package|import|object|interface)\s")),
    dict(name="Swift", files=r"\.swift$", lexer="swift", schemes=("Swift",),
         ends=dict(string=r"^(func|class|struct|enum|import|protocol|extension)\s")),
    dict(name="Scala", files=r"\.(scala|sbt)$", lexer="scala", schemes=("Scala",),
         ends=dict(string=r"^(def|class|object|trait|package|import)\s")),
    dict(name="Dart", files=r"\.dart$", lexer="dart", schemes=("Dart",),
         ends=dict(string=r"^(import|class|library|part)\s")),
    dict(name="Groovy", files=r"\.(groovy|gradle|gvy)$|/Jenkinsfile$", lexer="groovy", schemes=("Groovy",),
         ends=dict(comment=_C_COMMENT_END)),
    # A .m file has MATLAB's file type; its first lines switch it to Objective-C.
    dict(name="Objective-C", files=r"\.m$", lexer="objective-c", schemes=("Objective-C", "MATLAB"),
         sniff=r"#import|#include|@interface|@implementation",
         ends=dict(string=_NO_CONTINUATION, comment=_C_COMMENT_END)),
    dict(name="Objective-C++", files=r"\.mm$", lexer="objective-c++", schemes=("Objective-C++",),
         ends=dict(string=_NO_CONTINUATION, comment=_C_COMMENT_END)),
    # .d files are also make dependencies and DTrace scripts.
    dict(name="D", files=r"\.di?$", lexer="d", schemes=("D",), sniff=r"(?m)^\s*(module|import)\s+[\w.]+\s*;"),
    dict(name="Zig", files=r"\.zig$", lexer="zig", schemes=("Zig",), ends=dict(string=_NO_CONTINUATION)),
    dict(name="Nim", files=r"\.(nim|nims|nimble)$", lexer="nim", schemes=("Nim",),
         ends=dict(string=r"^(proc|import|type|const|let|var)\s")),
    dict(name="Ada", files=r"\.(adb|ads|ada)$", lexer="ada", schemes=("Ada",),
         ends=dict(string=_NO_CONTINUATION, comment=r".")),
    dict(name="Fortran", files=r"\.(f90|f95|f03|f08)$", lexer="fortran", schemes=("Fortran",),
         ends=dict(comment=r".")),
    dict(name="Fortran fixed", files=r"\.(f|for|f77)$", lexer="fortranfixed", schemes=("FortranFixedForm",),
         ends=dict(comment=r".")),
    # Functional languages, Lisps and scripting languages.
    dict(name="Haskell", files=r"\.(hs|hsc)$", lexer="haskell", schemes=("Haskell",),
         ends=dict(string=r"^(module|import|data|type|newtype|class|instance)\s")),
    dict(name="OCaml", files=r"\.mli?$", lexer="ocaml", schemes=("OCaml",),
         ends=dict(string=r"^(let|type|module|open)\s")),
    # .fs files are also GLSL shaders and Forth.
    dict(name="F#", files=r"\.(fs|fsi|fsx)$", lexer="fsharp", schemes=("F#",),
         sniff=r"(?m)^(let|module|open|namespace|type)\s", ends=dict(string=r"^(let|type|module|open|namespace)\s")),
    dict(name="Erlang", files=r"\.(erl|hrl)$", lexer="erlang", schemes=("Erlang",),
         ends=dict(comment=r".", string=r"^-(module|export|include|define|record|type)\b")),
    dict(name="Elixir", files=r"\.exs?$", lexer="elixir", schemes=("Elixir",),
         ends=dict(comment=r".", string=r"^(defmodule|import|alias|require)\s")),
    dict(name="Clojure", files=r"\.(clj|cljs|cljc|edn)$", lexer="clojure", schemes=("Clojure",),
         ends=dict(comment=r".", string=r"^\((ns|defn|def|defmacro)\s")),
    dict(name="Common Lisp", files=r"\.(lisp|lsp|asd)$", lexer="common-lisp", schemes=("Common Lisp",),
         ends=dict(string=r"^\((defun|defmacro|defpackage|in-package|defvar|defparameter)\s")),
    dict(name="Scheme", files=r"\.(scm|ss|sls|sld|rkt)$", lexer="scheme", schemes=("Scheme",),
         ends=dict(string=r"^\((define|define-syntax|import|library)\s")),
    dict(name="Emacs Lisp", files=r"\.el$", lexer="emacs-lisp", schemes=("Emacs Lisp",),
         ends=dict(comment=r".", string=r"^\((defun|defmacro|defvar|defcustom|defconst|require|provide)\s")),
    # .r files are also Rez resource sources (classic Mac OS).
    dict(name="R", files=r"\.[rR]$", lexer="r", schemes=("R",), sniff=r"<-|\bfunction\s*\(|\blibrary\(",
         ends=dict(comment=r".")),
    dict(name="Julia", files=r"\.jl$", lexer="julia", schemes=("Julia",),
         ends=dict(string=r"^(function|module|using|import|struct)\s")),
    # Octave's own files (# comments, endfunction) are read with Pygments'
    # Octave lexer; our MATLAB scheme reads both dialects.
    dict(name="Octave", files=r"\.m$", lexer="octave", schemes=("MATLAB",),
         sniff=r"(?m)^\s*(#(?!\s*(import|include|define|if|pragma))|endfunction\b|end_try_catch\b|%!)",
         ends=dict(string=_NO_CONTINUATION)),
    dict(name="MATLAB", files=r"\.m$", lexer="matlab", schemes=("MATLAB",), ends=dict(string=_NO_CONTINUATION)),
    dict(name="Tcl", files=r"\.(tcl|tk|tm|itcl)$|/tclIndex$", lexer="tcl", schemes=("Tcl",),
         ends=dict(string=r"^(proc|namespace|package)\s")),
    dict(name="Awk", files=r"\.awk$", lexer="awk", schemes=("Awk",),
         ends=dict(string=_NO_CONTINUATION, comment=r".")),
    dict(name="Vim", files=r"\.vim$|/[._]?g?vimrc$", lexer="vim", schemes=("Vim",),
         ends=dict(string=r"^\s*[^\s\\]", comment=r"^\s*[^\s\\\x22]")),
    # Configuration and build files.
    dict(name="Dockerfile", files=r"/(Dockerfile|Containerfile)[^/]*$|\.dockerfile$", lexer="docker",
         schemes=("Dockerfile",), ends=dict(comment=r".")),
    dict(name="nginx", files=r"/nginx[^/]*\.conf$|/nginx/.*\.conf$|/sites-(available|enabled)/[^/]+$", lexer="nginx",
         schemes=("nginx",), ends=dict(comment=r".")),
    # Pygments reads systemd units as INI files.
    dict(name="systemd", files=r"\.(service|socket|timer|target|mount|automount|swap|path|slice|scope|link|netdev|network)$",
         lexer="ini", schemes=("systemd",), ends=dict(comment=r".")),
    dict(name="Nix", files=r"\.nix$", lexer="nix", schemes=("Nix",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="HCL", files=r"\.(tf|tfvars|hcl)$", lexer="terraform", schemes=("HCL",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="Protobuf", files=r"\.proto$", lexer="protobuf", schemes=("Protobuf",),
         ends=dict(string=_NO_CONTINUATION, comment=_C_COMMENT_END)),
    # Pygments has no GraphQL lexer here: the run-on scan only.
    dict(name="GraphQL", files=r"\.(graphql|graphqls|gql)$", lexer=None, schemes=("GraphQL",),
         ends=dict(comment=r".")),
    dict(name="LaTeX", files=r"\.(tex|ltx|sty|cls|dtx)$", lexer="latex", schemes=("LaTeX",), ends=dict(comment=r".")),
    dict(name="reST", files=r"\.(rst|rest)$", lexer="rst", schemes=("reStructuredText",)),
    dict(name="SCSS", files=r"\.scss$", lexer="scss", schemes=("SCSS",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="Less", files=r"\.less$", lexer="less", schemes=("Less",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="Registry", files=r"\.reg$", lexer="registry", schemes=("Registry",), ends=dict(comment=r".")),
    # A comment goes on over lines as /* */ or after a closing backslash.
    dict(name="NSIS", files=r"\.(nsi|nsh)$", lexer="nsis", schemes=("NSIS",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="PO", files=r"\.pot?$", lexer="po", schemes=("PO",), ends=dict(string=r".", comment=r".")),
    # Man pages are mostly gzipped: their text is taken from a copy unpacked
    # into a scratch directory (see unpacked()).
    dict(name="troff", files=r"/man/[^/]+/[^/]+\.[1-9]\w*(\.gz)?$|\.(man|mdoc|roff|ms|tmac)$", lexer="groff",
         schemes=("Troff",), unpack=True, ends=dict(comment=r".")),
    # Plain text has no colours: the scan finds nothing there unless a rule
    # has strayed in. Pygments' text lexer has no categories to compare.
    dict(name="Text", files=r"\.(txt|log)$|/(README|LICEN[CS]E|COPYING|NEWS|AUTHORS)([.\-_][^/]*)?$", lexer=None,
         schemes=("PlainText",)),
]

# Trees that are not the machine's own files: our work trees, the session
# machinery, scratch space and the kernel's views.
SKIP_TREES = ("/proc", "/sys", "/dev", "/run", "/tmp", "/work", "/farm", "/var/tmp", "/var/cache",
              "/var/lib/dpkg", "/var/log", "/snap", "/lost+found")

MIN_BYTES = 200
MAX_BYTES = 256 * 1024

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def add_root_arguments(parser):
    """The options that name where the files come from: the machine's own
    files and, with --corpus, the trees of scripts/syntax_fetch_corpus.py."""
    parser.add_argument("--corpus", metavar="DIR", action="append", default=[],
                        help="also take files from DIR (repeatable), e.g. /var/tmp/tintrel-corpus")
    parser.add_argument("--corpus-only", action="store_true",
                        help="only the files of --corpus, none of the machine's own")


def roots_of(args):
    """The trees to search, from the options of add_root_arguments()."""
    for path in args.corpus:
        if not os.path.isdir(path):
            sys.exit(f"{path}: no such directory (build it with scripts/syntax_fetch_corpus.py)")
    if args.corpus_only and not args.corpus:
        sys.exit("--corpus-only needs --corpus DIR")
    return tuple(([] if args.corpus_only else ["/"]) + [os.path.abspath(p) for p in args.corpus])


def all_files(roots=("/",)):
    """Every regular file under the roots on their file systems, skipping SKIP_TREES."""
    found = []
    for root in roots:
        device = os.stat(root).st_dev
        for top, dirs, files in os.walk(root):
            dirs[:] = sorted(d for d in dirs
                             if os.path.join(top, d) not in SKIP_TREES
                             and not os.path.islink(os.path.join(top, d)))
            try:
                if os.stat(top).st_dev != device:
                    dirs[:] = []
                    continue
            except OSError:
                continue
            for name in files:
                found.append(os.path.join(top, name))
    return found


def _text_file(path, sniff=None):
    try:
        size = os.path.getsize(path)
        if not MIN_BYTES <= size <= MAX_BYTES or os.path.islink(path):
            return False
        with open(path, "rb") as f:
            head = f.read(8192)
        if b"\0" in head:
            return False
        return sniff is None or re.search(sniff, head.decode("latin-1")) is not None
    except OSError:
        return False


def _spread(files, limit):
    """At most limit of the files, spread evenly over their sorted list, so that
    every package (directory) has its chance rather than the first one only."""
    files = sorted(files)
    if len(files) <= limit:
        return files
    step = len(files) / limit
    return [files[int(k * step)] for k in range(limit)]


def choose_files(per_language, languages=None, roots=("/",)):
    """{language name: [paths]}: up to per_language text files of each language.
    A file belongs to the first language of the table whose pattern it matches
    and whose sniff (if any) its head holds, so that a .m file that is no
    Objective-C is still MATLAB's. Packed files of a language that unpacks
    them are given as the paths of their unpacked copies (see unpacked())."""
    wanted = [l for l in LANGUAGES if languages is None or l["name"] in languages]
    patterns = [(l["name"], re.compile(l["files"]), l.get("sniff"), l.get("unpack")) for l in wanted]
    candidates = {name: [] for name, _, _, _ in patterns}
    for path in all_files(roots):
        for name, pattern, sniff, unpack in patterns:
            if pattern.search(path) and (sniff is None or _text_file(path, sniff)):
                candidates[name].append(path)
                break
    chosen = {}
    for name, paths in candidates.items():
        if language(name).get("unpack"):
            # Unpacking all is slow; twice the files wanted leaves room for
            # those too small or large.
            paths = [unpacked(p) for p in _spread(paths, 2 * per_language)]
        texts = [p for p in paths if p and _text_file(p)]
        chosen[name] = _spread(texts, per_language)
    return chosen


_scratch = None
ORIGINAL = {}  # unpacked copy -> the packed file it came from


def unpacked(path):
    """A path with the text of path: path itself, or for a .gz file an
    unpacked copy under a scratch directory that goes at exit. The copy keeps
    the file's path without ".gz" (the file type is chosen by name), and
    ORIGINAL maps it back. None when the file cannot be unpacked."""
    global _scratch
    if not path.endswith(".gz"):
        return path
    if _scratch is None:
        _scratch = tempfile.mkdtemp(prefix="tintrel-unpacked-")
        atexit.register(shutil.rmtree, _scratch, True)
    copy = os.path.join(_scratch, path[:-3].lstrip("/"))
    try:
        with gzip.open(path, "rb") as f:
            data = f.read(MAX_BYTES + 1)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(copy, "wb") as f:
            f.write(data)
    except (OSError, EOFError, gzip.BadGzipFile):
        return None
    ORIGINAL[copy] = path
    return copy


def language(name):
    return next(l for l in LANGUAGES if l["name"] == name)


def language_of(path):
    """The entry a file belongs to, as choose_files() decides, or None."""
    for lang in LANGUAGES:
        if re.search(lang["files"], path) and (lang.get("sniff") is None or _text_file(path, lang["sniff"])):
            return lang
    return None


class ColoredFile:
    """One file as the library coloured it: lines (bytes, LF split, CR off),
    the carry colour of each line and the flattened spans of each line."""

    def __init__(self, path, scheme, text_color, lines, carry, spans):
        self.path, self.scheme, self.text_color = path, scheme, text_color
        self.lines, self.carry, self.spans = lines, carry, spans

    def colors(self, k):
        """Colour byte of every column of line k (the text colour where no span lies)."""
        row = [self.text_color] * len(self.lines[k])
        for start, end, color in self.spans[k]:
            row[start:end] = [color] * (min(end, len(row)) - start)
        return row


def _split(data):
    lines = data.split(b"\n")
    if len(lines) > 1 and lines[-1] == b"":
        lines.pop()
    return [l[:-1] if l.endswith(b"\r") else l for l in lines]


def color_files(paths, build_dir=None):
    """Runs syntax_spans over the paths; yields a ColoredFile per file it coloured."""
    build_dir = build_dir or os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
    tool = os.path.join(build_dir, "bin", "syntax_spans")
    if not os.access(tool, os.X_OK):
        sys.exit(f"{tool} is missing: build the project first")
    proc = subprocess.Popen([tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    out, _ = proc.communicate("\n".join(paths).encode() + b"\n")
    rows = out.split(b"\n")
    k = 0
    while k < len(rows):
        row = rows[k]
        k += 1
        if not row.startswith(b"F\t"):
            continue
        _, path, scheme, color, count = row.decode("latin-1").split("\t")
        count = int(count)
        carry, spans = [], []
        for line in rows[k:k + count]:
            head, _, rest = line.partition(b"\t")
            carry.append(int(head, 16))
            spans.append([tuple(int(v, 16) if i == 2 else int(v) for i, v in enumerate(s.split(b",")))
                          for s in rest.split()])
        k += count
        with open(path, "rb") as f:
            lines = _split(f.read())
        yield ColoredFile(ORIGINAL.get(path, path), scheme, int(color, 16), lines, carry, spans)


def palette(path=None):
    """{colour value: [Define names]} of ColorSet.Hrc."""
    path = path or os.path.join(ROOT, "syntax", "ColorSet.Hrc")
    with open(path, encoding="latin-1") as f:
        text = f.read()
    names = {}
    for name, value in re.findall(r'<Define\s+Name="([^"]+)"\s+Value="([^"]+)"', text):
        names.setdefault(int(value, 0), []).append(name)
    return names
