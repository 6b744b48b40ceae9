#!/usr/bin/python3
"""Tintrel against Pygments' own lexers on the same files.

    TINTREL_LIBRARY=build/bin/libtintrel.so /usr/bin/python3 bench/python/bench_pygments.py [--repeat N] [FILE...]

For every file (by default the syntax samples and samples/wordcount.c) that
Pygments has a lexer for, it times three ways of lexing the whole text, best
of N runs: Pygments' lexer for the file name, the Tintrel bridge
(tintrel.pygments.TintrelLexer, tokens as Pygments gets them) and the
module's spans alone (Base.spans). It prints the times per file and the
totals with their ratio; the same files, once more, made 50 times longer.
"""
import argparse
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(source, "bindings", "python"))

import tintrel  # noqa: E402
from tintrel.pygments import TintrelLexer  # noqa: E402
from pygments.lexers import get_lexer_for_filename  # noqa: E402
from pygments.util import ClassNotFound  # noqa: E402


def best(function, repeat):
    times = []
    for _ in range(repeat):
        started = time.perf_counter()
        function()
        times.append(time.perf_counter() - started)
    return min(times)


def measure(files, repeat, scale, show):
    base = tintrel.Base()
    totals = [0.0, 0.0, 0.0]
    size = 0
    for path in files:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1") * scale
        try:
            theirs = get_lexer_for_filename(path, stripnl=False, ensurenl=False)
        except ClassNotFound:
            continue
        ours = TintrelLexer(path, base=base)
        times = [best(lambda: list(theirs.get_tokens_unprocessed(text)), repeat),
                 best(lambda: list(ours.get_tokens_unprocessed(text)), repeat),
                 best(lambda: base.spans(text, name=path), repeat)]
        size += len(text)
        for i, t in enumerate(times):
            totals[i] += t
        if show:
            print("%-22s %8d B  pygments %8.2f ms  bridge %8.2f ms  spans %8.2f ms" %
                  (os.path.basename(path), len(text), *(t * 1000 for t in times)))
    print("total %d B x%d: pygments %.1f ms, bridge %.1f ms (%.2fx pygments' time), spans %.1f ms (%.2fx)" %
          (size, scale, totals[0] * 1000, totals[1] * 1000, totals[1] / totals[0], totals[2] * 1000,
           totals[2] / totals[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files
    if not files:
        samples = os.path.join(source, "tests", "syntax", "samples")
        files = sorted(os.path.join(samples, f) for f in os.listdir(samples))
        files.append(os.path.join(source, "samples", "wordcount.c"))
    measure(files, args.repeat, 1, True)
    measure(files, max(1, args.repeat // 2), 50, False)


if __name__ == "__main__":
    main()
