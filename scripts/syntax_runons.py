#!/usr/bin/env python3
"""syntax_runons.py: the run-on scan of the shipped syntax base.

Colours real files of this machine (up to --per-language of each language of
syntax_corpus.LANGUAGES) through the library and lists every stretch of lines
that one String, Comment or other block colour carries on: a line begins
inside a block of that colour (its carry colour) and the next one does too.
A stretch is reported when it covers more than --lines lines, or when it goes
on past a line that in its language ends such a block (a C line without a
closing backslash inside a string, a "*/" inside a comment, ...).

Prints a one-line summary, then the worst stretches (longest first, those
crossing an ending line before the others) with file and first line.

    scripts/syntax_runons.py [--per-language N] [--lines N] [--worst N]
"""

import argparse
import re
import sys

import syntax_corpus

LINE_END_PATTERNS = (syntax_corpus._NO_CONTINUATION, ".")


def category(color, text_color, names):
    """'string', 'comment', 'block' for a carried colour worth watching, else None."""
    fg = color & 0x0F
    if color == text_color or fg == text_color & 0x0F:
        return None
    found = names.get(fg, [])
    if "String" in found:
        return "string"
    if "Comment" in found:
        return "comment"
    return "block"


def stretches(colored, ends, limit, names):
    """(first line, line count, category, crossing line or None) of every stretch
    worth reporting in one coloured file."""
    found = []
    carry = colored.carry
    k = 0
    n = len(carry)
    while k < n:
        # Line k opens a stretch when the next line carries a watched colour.
        if k + 1 < n and category(carry[k + 1], colored.text_color, names):
            color = carry[k + 1]
            cat = category(color, colored.text_color, names)
            end = k + 1
            while end + 1 < n and carry[end + 1] == color:
                end += 1
            crossing = None
            pattern = ends.get(cat)
            if pattern:
                # Line k opened it; lines k .. end-1 are followed by a carried line.
                # A pattern about the line's own end (no backslash) applies to the
                # opening line too; one about a line's start only to later lines.
                for j in range(k if pattern.pattern in LINE_END_PATTERNS else k + 1, end):
                    if pattern.search(colored.lines[j].decode("latin-1")):
                        crossing = j + 1
                        break
            count = end - k + 1
            if count > limit or crossing is not None:
                found.append((k, count, cat, crossing))
            k = end + 1
        else:
            k += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--per-language", type=int, default=200)
    parser.add_argument("--lines", type=int, default=40, help="longest stretch that is not reported")
    parser.add_argument("--worst", type=int, default=10)
    parser.add_argument("--language", action="append", help="only these languages (repeatable)")
    syntax_corpus.add_root_arguments(parser)
    parser.add_argument("--all", action="store_true", help="list every reported stretch")
    args = parser.parse_args()

    names = syntax_corpus.palette()
    chosen = syntax_corpus.choose_files(args.per_language, args.language, syntax_corpus.roots_of(args))
    reports, files, lines = [], 0, 0
    per_language = {}
    for lang_name, paths in chosen.items():
        lang = syntax_corpus.language(lang_name)
        ends = {k: re.compile(v) for k, v in lang.get("ends", {}).items()}
        count = 0
        for colored in syntax_corpus.color_files(paths):
            files += 1
            lines += len(colored.lines)
            for first, length, cat, crossing in stretches(colored, ends, args.lines, names):
                reports.append((crossing is not None, length, lang_name, colored.path, first + 1, cat, crossing))
                count += 1
        per_language[lang_name] = (len(paths), count)

    reports.sort(key=lambda r: (not r[0], -r[1], r[3], r[4]))
    crossings = sum(1 for r in reports if r[0])
    print(f"run-on scan: {files} files, {lines} lines, {len(reports)} stretches "
          f"({crossings} crossing an ending line, {len(reports) - crossings} longer than {args.lines} lines)")
    print("by language: " + ", ".join(f"{name} {n}/{count}" for name, (count, n) in per_language.items() if count))
    for crossing, length, lang_name, path, first, cat, at in reports if args.all else reports[:args.worst]:
        how = f"crosses line {at + 1}" if crossing else ""
        print(f"  {length:6d} lines  {cat:7s} {lang_name:10s} {path}:{first} {how}")


if __name__ == "__main__":
    sys.exit(main())
