"""syntax_corpus.py: what the two syntax tools share: the table of languages
(which files of this machine belong to each, which Pygments lexer reads them,
which lines end a string or comment there), the choice of files, and the
span dump of build/bin/syntax_spans, which colours them with the shipped base
through the library.

A language is one entry of LANGUAGES; adding one is adding an entry.
"""

import os
import re
import subprocess
import sys

# Every entry:
#   name     label in the reports
#   files    pattern searched in a file's path (re.search)
#   lexer    Pygments lexer alias, or None when Pygments has none
#   schemes  our schemes counted for this language (a .h file may turn C++)
#   sniff    optional: a pattern the first 4 kB of a file must hold (.cs
#            files here are also groff and vim data, .cfg files Python)
#   ends     optional: per category ("string", "comment", "block") a pattern
#            of lines that end such a block in this language. A stretch that
#            goes on past such a line is a run-on whatever its length.
# Lines that cannot lie inside a C string: one that does not end in a
# backslash ends the string.
_NO_CONTINUATION = r"(?<!\\)$"
_C_COMMENT_END = r"\*/"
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
    dict(name="INI", files=r"\.(ini|desktop|service|socket|timer)$|/setup\.cfg$", lexer="ini", schemes=("INI",),
         ends=dict(string=r".", comment=r".")),
    dict(name="SQL", files=r"\.sql$", lexer="sql", schemes=("SQL",), ends=dict(comment=_C_COMMENT_END)),
    dict(name="Markdown", files=r"\.(md|markdown|mkd)$", lexer="markdown", schemes=("Markdown",)),
    dict(name="Diff", files=r"\.(diff|patch)$", lexer="diff", schemes=("Diff",)),
]

# Trees that are not the machine's own files: our work trees, the session
# machinery, scratch space and the kernel's views.
SKIP_TREES = ("/proc", "/sys", "/dev", "/run", "/tmp", "/work", "/farm", "/var/tmp", "/var/cache",
              "/var/lib/dpkg", "/var/log", "/snap", "/lost+found")

MIN_BYTES = 200
MAX_BYTES = 256 * 1024

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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
    """{language name: [paths]}: up to per_language text files of each language."""
    wanted = [l for l in LANGUAGES if languages is None or l["name"] in languages]
    patterns = [(l["name"], re.compile(l["files"])) for l in wanted]
    candidates = {name: [] for name, _ in patterns}
    for path in all_files(roots):
        for name, pattern in patterns:
            if pattern.search(path):
                candidates[name].append(path)
                break
    chosen = {}
    for name, paths in candidates.items():
        sniff = language(name).get("sniff")
        texts = [p for p in paths if _text_file(p, sniff)]
        chosen[name] = _spread(texts, per_language)
    return chosen


def language(name):
    return next(l for l in LANGUAGES if l["name"] == name)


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
        yield ColoredFile(path, scheme, int(color, 16), lines, carry, spans)


def palette(path=None):
    """{colour value: [Define names]} of ColorSet.Hrc."""
    path = path or os.path.join(ROOT, "syntax", "ColorSet.Hrc")
    with open(path, encoding="latin-1") as f:
        text = f.read()
    names = {}
    for name, value in re.findall(r'<Define\s+Name="([^"]+)"\s+Value="([^"]+)"', text):
        names.setdefault(int(value, 0), []).append(name)
    return names
