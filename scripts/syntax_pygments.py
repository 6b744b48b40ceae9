#!/usr/bin/python3
"""syntax_pygments.py: the shipped syntax base against Pygments, byte by byte.

Colours real files of this machine (up to --per-language of each language of
syntax_corpus.LANGUAGES that names a Pygments lexer) through the library and
with Pygments (Debian's python3-pygments; run with /usr/bin/python3), puts
every byte of both into one of the categories comment, string, number,
keyword or other, and prints the F1 of each category per language (our bytes
against Pygments' bytes; "-" where the two tools together have fewer than
200 bytes of it).

Our category of a byte comes from its colour by the palette's Defines
(ColorSet.Hrc): Comment, String, Number, Keyword. Pygments' from its token
type: Comment.*, String.*, Number.*, Keyword.* and Operator.Word.

Where the two tools legitimately differ, bytes are left out of every
category, for every language alike, by these rules:
  1. Directive lines: every byte of a line that either tool marks as a
     directive, a decorator or a #! line (our Preprocessor colour, shared
     with Label; Pygments Comment.Preproc, Comment.PreprocFile,
     Comment.Hashbang, Name.Decorator).
  2. Escapes, format fields, interpolation and regular expressions: our
     Escape colour (shared with Regexp); Pygments String.Escape,
     String.Interpol, String.Affix (prefix letters), String.Regex.
  3. Names a language predefines or the reader defines: Pygments
     Name.Builtin.*, Name.Constant (also what it calls YAML block text),
     Name.Variable (also reST's interpreted text and role targets),
     String.Symbol (quoted Lisp symbols 'name, Ruby's :name: names, not
     text), Keyword.Constant, Keyword.Type, Keyword.Pseudo, every
     keyword of Pygments' CSS lexer (they are property names, also where
     they stand as values: transition: color 1s); our Type
     colour (shared with Variable and Tag), our Function colour (shared with
     Attribute, Note and Inserted: function names, keys, property names,
     comment markers), and our Constant colour where Pygments does not call
     it a number (it is the Number colour too).
  4. Document structure: Pygments Generic.* (headings, emphasis, inserted and
     deleted lines) and our Heading colour where Pygments has no keyword;
     keyword bytes of Pygments that are no word characters (list markers).
  5. Unquoted words Pygments calls strings: a stretch of Pygments string
     bytes that no quote, backquote or prefix letter opens (the values of INI
     files, the arguments of CMake), apart from here-documents.
  6. White space.
  7. Constructs a Pygments lexer does not know: CMake's bracket comments
     (#[[ ... ]], #[=[ ... ]=]), which it reads as code; Markdown's HTML
     tags and comments, which it reads as text; the code of a Markdown fence
     whose language it has no lexer for (```mjs), which it calls one
     string where we colour the code; the lines of a fence's marks, which
     it counts into that string; Markdown's indented code blocks, which it
     reads as text; LaTeX's \verb|...| and verbatim
     environments, which it reads as TeX; Less's // comments and SCSS's
     // comments after code, which it reads as division and code (an
     apostrophe in them puts its later strings out of step, so they are
     blanked before it lexes the file); Tcl's escaped quote \\" (blanked
     too: the lexer opens a string there); NSIS /* */ comments (blanked:
     it reads them as code); SCSS comments it splits into two
     operators (after an at-rule such as @use); Nim's number suffixes
     (0xFF'u), whose apostrophe it takes to open a character; TeX
     mathematics, where it marks only the delimiters as strings and reads
     the mathematics between as names, operators and numbers, where we
     colour it whole (the bytes between are left out).
     Nim pragmas {. .}, which it calls String.Other and which run on after a
     string inside one, count as directives (rule 1).
     Perl here-documents it does not take as such (<<'ID', and <<"ID"
     not directly before a ";"), whose text it reads as code.
     HCL's ${...} and %{...} inside strings, which it calls string text;
     the quoted labels of HCL blocks it names as the class and variable
     they define (rule 3).
     The lines of a PO header entry, which it splits into a field name
     and the rest of the string (rule 1).
     INI comments after a value: the lexer starts one at a ; or # there,
     which most INI readers keep in the value.
     The language and body of a reST code directive (.. code-block:: cmake),
     which it reads in that language where we colour a literal block.
     A reST literal block at the end of a file, which it takes as such only
     before an empty line: the text it reads ends with one more.
  8. Categories a lexer has no tokens of: Pygments' TeX lexer has no string
     but the math delimiters (rule 5 leaves those out), so TeX strings are
     not compared.
Pygments' documentation strings (String.Doc) are a comment to one tool and
a string to the other: they count as whichever of the two we colour them.
Files with a line longer than 2000 bytes (minified, generated) are left out.

    /usr/bin/python3 scripts/syntax_pygments.py [--per-language N] [--language NAME]
"""

import argparse
import bisect
import re
import sys

import syntax_corpus

try:
    from pygments.lexers import get_lexer_by_name
    from pygments import token as T
except ImportError:
    sys.exit("Pygments is missing: install python3-pygments and run with /usr/bin/python3")

CATEGORIES = ("comment", "string", "number", "keyword")
SKIP, SKIP_LINE = "skip", "skip-line"


def pygments_category(ttype):
    if ttype in T.String.Doc:
        return "doc"
    if ttype in T.Comment.Preproc or ttype in T.Comment.PreprocFile or ttype in T.Comment.Hashbang \
            or ttype in T.Name.Decorator:
        return SKIP_LINE
    if ttype in T.String.Escape or ttype in T.String.Interpol or ttype in T.String.Affix or ttype in T.String.Regex:
        return SKIP
    if ttype in T.Keyword.Constant or ttype in T.Keyword.Type or ttype in T.Keyword.Pseudo or ttype in T.Name.Builtin \
            or ttype in T.Name.Constant or ttype in T.Name.Variable or ttype in T.String.Symbol:
        return SKIP
    if ttype in T.Generic:
        return SKIP
    if ttype in T.Comment:
        return "comment"
    if ttype in T.String:
        return "string"
    if ttype in T.Number:
        return "number"
    if ttype in T.Keyword or ttype in T.Operator.Word:
        return "keyword"
    return "other"


class OurCategories:
    """Our category of a colour byte, by the Defines that carry its foreground."""

    def __init__(self, names):
        self.by_color = {}
        for value, defined in names.items():
            self.by_color[value & 0x0F] = set(defined)

    def __call__(self, color, theirs):
        names = self.by_color.get(color & 0x0F, set())
        if "Preprocessor" in names:
            return SKIP_LINE
        if "Escape" in names or "Regexp" in names:
            return SKIP
        if "Type" in names or "Variable" in names or "Function" in names:
            return SKIP
        if "Note" in names and theirs == "comment":
            return SKIP
        if "Comment" in names:
            return "comment"
        if "String" in names:
            return "string"
        if "Number" in names:
            if "Constant" in names and theirs != "number":
                return SKIP
            return "number"
        if "Keyword" in names:
            if "Heading" in names and theirs != "keyword":
                return SKIP
            return "keyword"
        return "other"


# Rule 3: lexers (by alias) whose keywords are property names.
PROPERTY_KEYWORDS = ("css", "less")
# Rule 7: constructs a lexer (by alias) does not know: for each, a function
# of the text that yields the (start, end) offsets to leave out.
_CMAKE_BRACKET_COMMENT = re.compile(r"(?<![#\w])#\[(=*)\[.*?\]\1\]", re.S)
_MARKDOWN_HTML = re.compile(r"<!--.*?-->|</?[A-Za-z][\w\-]*(\s[^<>]*)?/?>", re.S)
_MARKDOWN_FENCE = re.compile(r"^ {0,3}(```+|~~~+)[ \t]*([^\s`{]+)[^\n]*\n(.*?)^ {0,3}\1", re.S | re.M)


def _cmake_unknown(text):
    for m in _CMAKE_BRACKET_COMMENT.finditer(text):
        yield m.start(), m.end()


_MARKDOWN_FENCE_LINE = re.compile(r"^ {0,3}(`{3,}|~{3,})[^\n]*$", re.M)
_MARKDOWN_LIST_ITEM = re.compile(r"^ {0,3}([-*+]|\d{1,9}[.)])[ \t]")


def _markdown_indented_code(text):
    """Indented code blocks (four spaces or a tab after an empty line, not
    in a list), which the lexer reads as text."""
    offset, blank_before, in_list, fenced = 0, True, False, False
    for line in text.split("\n"):
        if _MARKDOWN_FENCE_LINE.match(line):
            fenced = not fenced
        indented = line.startswith("    ") or line.startswith("\t")
        if not fenced and indented and blank_before and not in_list and line.strip():
            yield offset, offset + len(line)
            blank_before = True  # the block goes on over its indented lines
        else:
            if line.strip() and not indented:
                in_list = bool(_MARKDOWN_LIST_ITEM.match(line))
            blank_before = not line.strip() or (blank_before and indented and not line.strip())
        offset += len(line) + 1


def _markdown_unknown(text):
    for m in _MARKDOWN_HTML.finditer(text):
        yield m.start(), m.end()
    # The lines of a fence's marks, which it counts into the string of the code.
    for m in _MARKDOWN_FENCE_LINE.finditer(text):
        yield m.start(), m.end()
    yield from _markdown_indented_code(text)
    for m in _MARKDOWN_FENCE.finditer(text):
        try:
            get_lexer_by_name(m.group(2).lower())
        except Exception:
            yield m.start(3), m.end(3)


_TEX_VERBATIM = re.compile(r"\\verb\*?([^\sA-Za-z*@])[^\n]*?\1|"
                           r"\\begin\{((verbatim)|(Verbatim)|(lstlisting)|(minted)|(comment))\*?\}.*?\\end\{\2\*?\}", re.S)


def _tex_unknown(text):
    for m in _TEX_VERBATIM.finditer(text):
        yield m.start(), m.end()


_RST_CODE = re.compile(r"^([ \t]*)\.\. ((code-block)|(sourcecode)|(code))::[ \t]*(\S+)[^\n]*\n"
                       r"(([ \t]*\n)|(\1[ \t]+[^\n]*\n))*", re.M)


def _rst_code(text):
    """reST code directives that name a language: the lexer reads the body
    in that language and calls the name a keyword; we colour the body as a
    literal block. From the name to the end of the body is left out."""
    for m in _RST_CODE.finditer(text):
        yield m.start(6), m.end()


UNKNOWN_TO_PYGMENTS = {"restructuredtext": _rst_code, "cmake": _cmake_unknown, "markdown": _markdown_unknown, "tex": _tex_unknown}


# Rules 1 and 7 where a lexer's own tokens show the construct: for each lexer
# (by alias) a function of the token list [(offset, type, text)] that yields
# (start, end, SKIP or SKIP_LINE).
def _nim_pragmas(tokens, text):
    """Nim's pragmas {. .}: the lexer calls a pragma String.Other (and, after
    a string inside one, goes on past its .}); a pragma is a directive. And
    Nim's number suffixes (0xFF'u, 3'i32): the lexer takes the apostrophe
    after a number to open a character, which it closes at the next
    apostrophe; that stretch is left out."""
    k = 0
    while k < len(tokens):
        at, ttype, value = tokens[k]
        if ttype in T.String.Other:
            yield at, at + len(value), SKIP_LINE
        elif ttype in T.Number and k + 1 < len(tokens) and tokens[k + 1][1] in T.String.Char \
                and tokens[k + 1][2] == "\x27":
            close = k + 2
            while close < len(tokens) and not (tokens[close][1] in T.String.Char and tokens[close][2] == "\x27"):
                close += 1
            end = tokens[close][0] + 1 if close < len(tokens) else len(text)
            yield tokens[k + 1][0], end, SKIP
            k = close
        k += 1


def _tex_math(tokens, text):
    """TeX mathematics: the lexer marks only the delimiters ($, $$, \\[, \\()
    as strings and reads the mathematics between as names, operators and
    numbers, where we colour it whole; the bytes between are left out."""
    inside = None
    for at, ttype, value in tokens:
        if ttype in T.String:
            if inside is None:
                inside = at + len(value)
            else:
                yield inside, at, SKIP
                inside = None


# Rule 8: categories a lexer (by alias) has no tokens of. Pygments' TeX
# lexer's only strings are the delimiters of mathematics ($, \\[), which
# rule 5 leaves out; TeX has no string literal to compare.
NOT_LEXED = {"tex": ("string",)}

def _comments_read_as_operators(tokens, text):
    """SCSS comments the lexer reads as two operators, "/" and "/" or "*"
    (after an at-rule such as @use it knows neither // nor /* */): the
    comment, to its line end or its */, is left out."""
    for k in range(len(tokens) - 1):
        (at, first, value), (_, second, value2) = tokens[k], tokens[k + 1]
        if first in T.Operator and second in T.Operator and value == "/" and value2 in ("/", "*"):
            close = text.find("\n", at) if value2 == "/" else text.find("*/", at + 2)
            end = len(text) if close < 0 else close + (0 if value2 == "/" else 2)
            yield at, end, SKIP


def _ini_inline_comments(tokens, text):
    """INI: the lexer takes a ; or # after a value to start a comment; INI
    readers differ on it (most keep it in the value): from the mark to the
    line end is left out."""
    for at, ttype, value in tokens:
        if ttype in T.Comment and text[text.rfind("\n", 0, at) + 1:at].strip():
            yield at, at + len(value), SKIP


_PERL_HEREDOC = re.compile(r"<<~?([\x22\x27]?)([A-Za-z_]\w*)\1")


def _perl_heredocs(tokens, text):
    """Perl here-documents the lexer does not take as such (<<'ID', and
    <<"ID" not directly before a ";"): it reads their text as code. Where
    the first line of such a text is no string token, the text up to its
    terminator line is left out."""
    starts = [at for at, _, _ in tokens]
    for m in _PERL_HEREDOC.finditer(text):
        body = text.find("\n", m.end()) + 1
        if body == 0:
            continue
        end = re.compile(r"^\s*" + re.escape(m.group(2)) + r"$", re.M).search(text, body)
        if not end:
            continue
        first = body + len(text[body:]) - len(text[body:].lstrip())
        k = bisect.bisect_right(starts, first) - 1
        if k >= 0 and tokens[k][1] not in T.String:
            yield body, end.start(), SKIP


_HCL_INTERPOLATION = re.compile(r"[$%]\{[^{}]*\}")


def _hcl_labels_and_interpolation(tokens, text):
    """HCL: the lexer names a block's quoted labels (resource "type" "name")
    as the class and the variable they define (rule 3), and does not know
    ${...} and %{...} inside strings, which it calls string text."""
    for at, ttype, value in tokens:
        if ttype in T.Name and value[:1] == "\x22":
            yield at, at + len(value), SKIP
        elif ttype in T.String:
            for m in _HCL_INTERPOLATION.finditer(value):
                yield at + m.start(), at + m.end(), SKIP


def _po_header_fields(tokens, text):
    """PO: the lexer splits each line of the header entry into its field
    name (Name.Property) and the rest of the string; those lines are left
    out, as the lines of a directive."""
    for at, ttype, value in tokens:
        if ttype in T.Name.Property:
            yield at, at + len(value), SKIP_LINE


TOKEN_RULES = {"pot": _po_header_fields, "terraform": _hcl_labels_and_interpolation, "perl": _perl_heredocs, "nimrod": _nim_pragmas, "tex": _tex_math, "scss": _comments_read_as_operators,
               "ini": _ini_inline_comments}


def _line_comments(text, after_code_only=False):
    """Less and SCSS // comments: the lexers read a // after code (and Less's
    anywhere) as two division operators and the comment as code, where an
    apostrophe (doesn't) opens a string that puts every later string of the
    file out of step. A // outside quotes and not after ":" (http://) starts
    one; it goes to the line end. The SCSS lexer knows those that begin a
    line (after_code_only)."""
    offset = 0
    for line in text.split("\n"):
        quote = None
        k = 0
        while k < len(line):
            c = line[k]
            if quote:
                if c == "\\":
                    k += 1
                elif c == quote:
                    quote = None
            elif c in "\x22\x27":
                quote = c
            elif line.startswith("//", k) and (k == 0 or line[k - 1] != ":"):
                if not after_code_only or line[:k].strip():
                    yield offset + k, offset + len(line)
                break
            k += 1
        offset += len(line) + 1


# Lexers (by alias) that take a block at the end of a file as such only when
# an empty line follows it (a reST literal block): they get one more.
ENDS_WITH_EMPTY_LINE = ("restructuredtext",)


# Rule 7 where the construct also misleads the lexer about what follows: for
# each lexer (by alias) a function of the text that yields (start, end) of
# the constructs, which are blanked before the lexer reads the text.
_TCL_ESCAPED_QUOTE = re.compile(r"(?<!\\)\\\x22")


def _tcl_escaped_quotes(text):
    """Tcl's escaped quote \\": the lexer flags the backslash as an error and
    opens a string at the quote, putting every later string out of step."""
    for m in _TCL_ESCAPED_QUOTE.finditer(text):
        yield m.start(), m.end()


_C_BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)


def _block_comments(text):
    """NSIS /* */ comments: the lexer flags the marks as errors and reads
    the comment as code, where a quote opens a string."""
    for m in _C_BLOCK_COMMENT.finditer(text):
        yield m.start(), m.end()


BLANKED_FOR_PYGMENTS = {"nsis": _block_comments, "less": _line_comments, "scss": lambda text: _line_comments(text, True),
                        "tcl": _tcl_escaped_quotes}


def compare_file(colored, lexer, ours_of, counts, show=None):
    lines = [l.decode("latin-1") for l in colored.lines]
    text = "\n".join(lines) + "\n"
    theirs = ["other"] * len(text)
    stringish = [False] * len(text)  # string bytes of any kind, escapes included
    heredoc = [False] * len(text)
    # Positions are counted along the tokens, which cover the text in order:
    # the indexes some lexers give are relative to an embedded piece (the
    # code of a Markdown fence).
    alias = lexer.aliases[0]
    blanked = list(BLANKED_FOR_PYGMENTS[alias](text)) if alias in BLANKED_FOR_PYGMENTS else []
    lexed = text
    for start, end in blanked:
        lexed = lexed[:start] + " " * (end - start) + lexed[end:]
    if alias in ENDS_WITH_EMPTY_LINE:
        lexed += "\n"
    index = 0
    tokens = []
    for _, ttype, value in lexer.get_tokens_unprocessed(lexed):
        tokens.append((index, ttype, value))
        cat = pygments_category(ttype)
        theirs[index:index + len(value)] = [cat] * len(value)
        if ttype in T.String:
            stringish[index:index + len(value)] = [True] * len(value)
            if ttype in T.String.Heredoc or ttype in T.String.Other:
                heredoc[index:index + len(value)] = [True] * len(value)
        index += len(value)
    del theirs[len(text):], stringish[len(text):], heredoc[len(text):]
    for start, end in blanked:
        theirs[start:end] = [SKIP] * (end - start)
    if alias in PROPERTY_KEYWORDS:
        theirs = [SKIP if c == "keyword" else c for c in theirs]
    unknown = UNKNOWN_TO_PYGMENTS.get(alias)
    if unknown:
        for start, end in unknown(text):
            theirs[start:end] = [SKIP] * (end - start)
    # Rule 5: string stretches that open with a word character, not a quote.
    k = 0
    while k < len(text):
        if not stringish[k]:
            k += 1
            continue
        end = k
        while end < len(text) and stringish[end]:
            end += 1
        opener = text[k]
        if not heredoc[k] and opener not in "\x22\x27`" and \
                not (opener.isalpha() and end > k + 1 and text[k + 1] in "\x22\x27`"):
            theirs[k:end] = [SKIP] * (end - k)
        k = end + 1
    not_lexed = NOT_LEXED.get(alias, ())
    rule = TOKEN_RULES.get(alias)
    if rule:
        for start, end, kind in rule(tokens, text):
            theirs[start:end] = [kind] * (end - start)
    offset = 0
    for k, line in enumerate(lines):
        colors = colored.colors(k)
        row_theirs = theirs[offset:offset + len(line)]
        row_ours = [ours_of(c, t) for c, t in zip(colors, row_theirs)]
        offset += len(line) + 1
        if SKIP_LINE in row_theirs or SKIP_LINE in row_ours:
            continue
        if show is not None:
            marks = "".join(" " if m == t or m == SKIP or t == SKIP or ch.isspace() else
                            (m[0] if m in CATEGORIES else ".") if t not in CATEGORIES else t[0].upper()
                            for ch, m, t in zip(line, row_ours, row_theirs))
            if marks.strip():
                show.append(f"{k + 1:5d}| {line}\n     | {marks}")
        for ch, mine, their in zip(line, row_ours, row_theirs):
            if mine in not_lexed or their in not_lexed:
                continue
            if their == "doc":
                their = mine if mine in ("comment", "string") else "string"
            if their == "keyword" and not (ch.isalnum() or ch == "_"):
                their = SKIP
            if ch in " \t\r\f\v" or mine == SKIP or their == SKIP:
                continue
            for cat in CATEGORIES:
                if mine == cat or their == cat:
                    entry = counts[cat]
                    if mine == cat and their == cat:
                        entry[0] += 1
                    elif mine == cat:
                        entry[1] += 1
                    else:
                        entry[2] += 1


# Fewer bytes of a category than this, in both tools together, give no F1.
MIN_BYTES = 200


def f1(entry):
    both, ours_only, theirs_only = entry
    if both + ours_only + theirs_only < MIN_BYTES:
        return None
    return 2 * both / (2 * both + ours_only + theirs_only)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--per-language", type=int, default=60)
    parser.add_argument("--language", action="append", help="only these languages (repeatable)")
    syntax_corpus.add_root_arguments(parser)
    parser.add_argument("--worst", type=int, default=0, help="also list the N files of least agreement per language")
    parser.add_argument("--show", metavar="FILE",
                        help="print the lines of FILE where the tools differ: lower case ours, upper case theirs")
    parser.add_argument("--counts", action="store_true", help="also print bytes in both, ours only, theirs only")
    args = parser.parse_args()

    ours_of = OurCategories(syntax_corpus.palette())
    if args.show:
        lang = syntax_corpus.language_of(args.show)
        if lang is None or not lang.get("lexer"):
            sys.exit(f"{args.show}: no language of the table with a Pygments lexer takes it")
        lexer = get_lexer_by_name(lang["lexer"], stripnl=False, stripall=False, ensurenl=False)
        path = syntax_corpus.unpacked(args.show) if lang.get("unpack") else args.show
        for colored in syntax_corpus.color_files([path]):
            shown = []
            compare_file(colored, lexer, ours_of, {c: [0, 0, 0] for c in CATEGORIES}, shown)
            print(f"{colored.path}: scheme {colored.scheme}, lexer {lang['lexer']}")
            print("\n".join(shown))
        return 0
    languages = [l["name"] for l in syntax_corpus.LANGUAGES if l.get("lexer")
                 and (not args.language or l["name"] in args.language)]
    chosen = syntax_corpus.choose_files(args.per_language, languages, syntax_corpus.roots_of(args))
    print(f"{'language':12s} {'files':>5s} " + " ".join(f"{c:>8s}" for c in CATEGORIES))
    for name in languages:
        paths = chosen.get(name, [])
        if not paths:
            continue
        lang = syntax_corpus.language(name)
        lexer = get_lexer_by_name(lang["lexer"], stripnl=False, stripall=False, ensurenl=False)
        counts = {c: [0, 0, 0] for c in CATEGORIES}
        per_file = []
        files = 0
        for colored in syntax_corpus.color_files(paths):
            if colored.scheme not in lang["schemes"] or max(map(len, colored.lines), default=0) > 2000:
                continue
            files += 1
            mine = {c: [0, 0, 0] for c in CATEGORIES}
            compare_file(colored, lexer, ours_of, mine)
            for c in CATEGORIES:
                counts[c] = [a + b for a, b in zip(counts[c], mine[c])]
            worst = min((f1(mine[c]) for c in CATEGORIES if f1(mine[c]) is not None), default=1.0)
            per_file.append((worst, colored.path))
        cells = []
        for c in CATEGORIES:
            value = f1(counts[c])
            cells.append(f"{value:8.3f}" if value is not None else f"{'-':>8s}")
        print(f"{name:12s} {files:5d} " + " ".join(cells))
        if args.counts:
            print("    " + "  ".join(f"{c} {counts[c][0]}/{counts[c][1]}/{counts[c][2]}" for c in CATEGORIES))
        for worst, path in sorted(per_file)[:args.worst]:
            print(f"    {worst:.3f} {path}")


if __name__ == "__main__":
    sys.exit(main())
