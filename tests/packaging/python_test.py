"""The Python module (bindings/python/tintrel) and its Pygments bridge,
against the built library: run by CTest with TINTREL_LIBRARY naming it and
TINTREL_SOURCE_DIR, TINTREL_BIN_DIR set, under Debian's /usr/bin/python3
with python3-pygments."""
import ctypes
import ctypes.util
import gc
import os
import re
import shutil
import subprocess
import sys
import tempfile
import tracemalloc
import unittest

SOURCE = os.environ["TINTREL_SOURCE_DIR"]
BIN = os.environ["TINTREL_BIN_DIR"]
sys.path.insert(0, os.path.join(SOURCE, "bindings", "python"))

import tintrel  # noqa: E402
from tintrel.pygments import TintrelLexer  # noqa: E402
from pygments import highlight, lex  # noqa: E402
from pygments.formatters import HtmlFormatter  # noqa: E402
from pygments.token import Comment, Text  # noqa: E402

LIBRARY = os.path.join(BIN, "libtintrel.so")
BASE = os.path.join(BIN, "ColorSet.Hrc")
SAMPLES_DIR = os.path.join(SOURCE, "tests", "syntax", "samples")
SAMPLES = sorted(os.path.join(SAMPLES_DIR, f) for f in os.listdir(SAMPLES_DIR)) + [
    os.path.join(SOURCE, "samples", "wordcount.c")]
TRICKY = [
    "",
    "\n",
    "int a;\r\nint b;\n\rint c;\rint d;\n\nint e;\n",
    "/* open\n\n still */ x\r\n",
    "char *s = \"caf\u00e9 \u4e2d\u6587\"; // \u00e9\u00e8\n",
    "a\0b /* zero */\n",
    "x<y>&z % %s\n\n\n",
]


def setUpModule():
    global SCRATCH
    SCRATCH = tempfile.mkdtemp(prefix="tintrel-python-")
    # The tools read an empty settings store and use the library beside them.
    os.environ["TINTREL_REGISTRY"] = os.path.join(SCRATCH, "registry.reg")


def tearDownModule():
    shutil.rmtree(SCRATCH, ignore_errors=True)


def tintweb(*args):
    run = subprocess.run([os.path.join(BIN, "tintweb"), *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        raise AssertionError("tintweb %s: %s" % (" ".join(args), run.stderr.decode()))
    return run.stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(name, data):
    path = os.path.join(SCRATCH, name)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


class ModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tintrel.Base()

    def test_the_default_base_is_the_one_beside_the_library(self):
        self.assertEqual(self.base.library, LIBRARY)
        self.assertEqual(self.base.path, BASE)

    def test_pages_equal_tintweb_on_every_sample(self):
        # Same page, byte for byte: the same spans, colours and lines.
        for path in SAMPLES:
            with self.subTest(sample=os.path.basename(path)):
                self.assertEqual(tintrel.html(read(path), name=path), tintweb(path))

    def test_pages_equal_tintweb_on_line_breaks_zero_bytes_and_markup(self):
        for n, text in enumerate(TRICKY):
            path = write("tricky%d.c" % n, text.encode("latin-1", "replace"))
            with self.subTest(text=text):
                self.assertEqual(tintrel.html(read(path), name=path), tintweb(path))
                # A str gives the same page as a str.
                self.assertEqual(tintrel.html(read(path).decode("latin-1"), name=path),
                                 tintweb(path).decode("latin-1"))

    def test_a_str_page_keeps_characters_beyond_eight_bits(self):
        page = tintrel.html("s = '\u4e2d\u6587' # \u00e9 <\n", name="x.py")
        self.assertIn(">\u4e2d\u6587</font>", page)
        self.assertIn("\u00e9 &lt;</font>", page)

    def test_a_theme_file_gives_tintwebs_themed_page(self):
        theme = write("grey.theme", "; a test theme\n" + "".join(
            "%d #%02x%02x%02x\n" % (c, 16 * c, 255 - 16 * c, 3 * c) for c in reversed(range(16))))
        sample = SAMPLES[-1]
        self.assertEqual(tintrel.html(read(sample), name=sample, theme=theme), tintweb("-t", theme, sample))
        values = [(16 * c) << 16 | (255 - 16 * c) << 8 | 3 * c for c in range(16)]
        self.assertEqual(tintrel.html(read(sample), name=sample, theme=values),
                         tintrel.html(read(sample), name=sample, theme=theme))
        self.assertNotEqual(tintrel.html(read(sample), name=sample, theme=values), tintweb(sample))
        bad = write("bad.theme", "0 #000000\n1 red\n")
        with self.assertRaises(tintrel.TintrelError) as caught:
            tintrel.html("x", name="x.c", theme=bad)
        self.assertIn(bad + ":2:", str(caught.exception))

    def test_spans_are_the_table_spans_with_their_define_names(self):
        sample = SAMPLES[-1]
        text = read(sample).decode("latin-1")
        colour, lines = self.base.colour_spans(text, name=sample)
        named = self.base.spans(text, name=sample)
        self.assertEqual(len(named), len(tintrel.split_lines(text)))
        values = {}
        for name, value in self.base.palette:
            values.setdefault(name, set()).add(value & 0xFF)
        for by_byte, by_name in zip(lines, named):
            self.assertEqual([s[:2] for s in by_byte], [s[:2] for s in by_name])
            for (_, _, byte), (_, _, name) in zip(by_byte, by_name):
                self.assertIn(byte, values[name])
        # The sample opens with a comment.
        self.assertEqual(named[0][0], (0, 2, "Comment"))

    def test_the_names_of_shared_colours_follow_the_preferred_order(self):
        hrc = write("shared.hrc", """<Tintrel>
<Define Name="Note" Value="0x0A"/><Define Name="Function" Value="10"/>
<Define Name="Alias" Value="Function"/><Define Name="Odd" Value="0x1A"/>
<Scheme Name="s"><RegExp Start="/(f)/" Color0="Alias"/><RegExp Start="/(o)/" Color0="0x1A"/>
<RegExp Start="/(n)/" Color0="0x05"/></Scheme>
<Files Exts="/\\.s$/" Scheme="s"/></Tintrel>""")
        with tintrel.Base(hrc) as base:
            self.assertEqual(base.palette, [("Note", 10), ("Function", 10), ("Alias", 10), ("Odd", 0x1A)])
            self.assertEqual(base.spans("fon", name="a.s"), [[(0, 1, "Function"), (1, 2, "Odd"), (2, 3, "0x05")]])

    def test_file_type_by_name_and_first_line(self):
        self.assertEqual(self.base.file_type("setup.py").scheme, "Python")
        self.assertEqual(self.base.file_type("main.c").scheme, "C")
        plain = self.base.file_type("runme")
        self.assertEqual(self.base.file_type("runme", first_line="#!/usr/bin/env python3\nimport os").scheme,
                         "Python")
        self.assertEqual(self.base.file_type("runme", first_line="nothing special").scheme, plain.scheme)
        hrc = write("only-c.hrc", '<Tintrel><Scheme Name="c"/><Files Exts="/\\.c$/" Scheme="c"/></Tintrel>')
        with tintrel.Base(hrc) as base:
            self.assertIsNone(base.file_type("x.py"))
            with self.assertRaises(tintrel.TintrelError) as caught:
                base.spans("x", name="x.py")
            self.assertIn("x.py", str(caught.exception))

    def test_a_closed_base_refuses_calls(self):
        base = tintrel.Base()
        base.close()
        base.close()
        with self.assertRaises(ValueError):
            base.spans("x", name="x.c")


class ErrorTest(unittest.TestCase):
    def assertFailsNaming(self, expected, **arguments):
        with self.assertRaises(tintrel.TintrelError) as caught:
            tintrel.Base(**arguments)
        self.assertIn(expected, str(caught.exception))
        self.assertEqual(caught.exception.path, expected)

    def test_libraries_that_do_not_load(self):
        missing = os.path.join(SCRATCH, "missing", "libtintrel.so")
        self.assertFailsNaming(missing, library=missing)
        not_elf = write("libnot.so", "plain text")
        self.assertFailsNaming(not_elf, library=not_elf)
        other = ctypes.util.find_library("m")
        self.assertFailsNaming(other, library=other)  # no GetTintrelProc

    def test_bases_that_do_not_load(self):
        missing = os.path.join(SCRATCH, "missing.hrc")
        self.assertFailsNaming(missing, path=missing)
        broken = write("broken.hrc", "no markup here")
        self.assertFailsNaming(broken, path=broken)
        self.assertFailsNaming(SCRATCH, path=SCRATCH)


class BridgeTest(unittest.TestCase):
    def test_tokens_joined_give_the_text_back(self):
        texts = [(p, read(p).decode("latin-1")) for p in SAMPLES] + [("x.c", t) for t in TRICKY]
        for name, text in texts:
            with self.subTest(name=os.path.basename(name), text=text[:20]):
                lexer = TintrelLexer(name)
                # Pygments itself turns CR LF and CR into LF before lexing.
                unix = text.replace("\r\n", "\n").replace("\r", "\n")
                self.assertEqual("".join(v for _, v in lexer.get_tokens(text)), unix)
                pieces = list(lexer.get_tokens_unprocessed(text))
                self.assertEqual("".join(v for _, _, v in pieces), text)
                for (index, _, value), (next_index, _, _) in zip(pieces, pieces[1:]):
                    self.assertEqual(index + len(value), next_index)

    def test_tokens_follow_the_spans(self):
        text = read(SAMPLES[-1]).decode("latin-1")
        base = tintrel._default_base()
        spans = base.spans(text, name="x.c")
        lexer = TintrelLexer("x.c")
        tokens = list(lexer.get_tokens_unprocessed(text))
        self.assertEqual(tokens[0], (0, Comment, "/*"))
        start, end = tintrel.split_lines(text)[2]
        first = spans[2][0]
        self.assertIn((start + first[0], lexer_token(first[2]), text[start + first[0]:start + first[1]]), tokens)
        self.assertTrue(all(t is Text for _, t, v in tokens if v in ("\n", "\r\n")))

    def test_a_pygments_html_formatter_renders_the_tokens(self):
        text = read(SAMPLES[-1]).decode("latin-1")
        page = highlight(text, TintrelLexer("wordcount.c"), HtmlFormatter(full=True))
        self.assertIn('<span class="c">/* wordcount.c: counts lines', page)
        self.assertIn('<span class="cp">#include </span>', page)
        plain = re.sub(r"<[^>]+>", "", page.split("<pre>", 1)[1].split("</pre>", 1)[0])
        self.assertIn("count_buffer(buffer, n, &amp;c, &amp;in_word);", plain)

    def test_options_of_pygments_pass_through(self):
        lexer = TintrelLexer(filename="x.py", stripnl=True)
        self.assertEqual(lexer.file_name, "x.py")
        self.assertEqual("".join(v for _, v in lex("\n\nx = 1\n\n", lexer)), "x = 1")


def lexer_token(name):
    from tintrel.pygments import token_for
    return token_for(name)


def live_bytes():
    """Bytes the C allocator has handed out and not taken back."""
    libc = ctypes.CDLL(None)

    class MallInfo2(ctypes.Structure):
        _fields_ = [(f, ctypes.c_size_t) for f in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
                     "fordblks", "keepcost")]

    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


class LeakTest(unittest.TestCase):
    def test_ten_thousand_calls_leave_nothing_behind(self):
        base = tintrel.Base()
        text = "int main(void) { /* c */ return printf(\"%d\\n\", 0x1f); }\n# define X 1\n"
        lexer = TintrelLexer("x.c", base=base)

        def calls(n):
            for i in range(n):
                base.spans(text, name="x.c")
                base.file_type("x%d.py" % (i % 7), first_line="#!/bin/sh")
                list(lexer.get_tokens_unprocessed(text))
                base.html(text, name="x.c")

        calls(200)
        gc.collect()
        tracemalloc.start()
        before_python = tracemalloc.get_traced_memory()[0]
        before_c = live_bytes()
        before_objects = len(gc.get_objects())
        calls(10000)
        gc.collect()
        grown_python = tracemalloc.get_traced_memory()[0] - before_python
        tracemalloc.stop()
        grown_c = live_bytes() - before_c
        grown_objects = len(gc.get_objects()) - before_objects
        # One parse context, region list or text copy kept per call would
        # grow these by far more than a megabyte, or by 10,000 objects.
        self.assertLess(grown_c, 512 * 1024)
        self.assertLess(grown_python, 256 * 1024)
        self.assertLess(grown_objects, 100)
        base.close()


class InstallTest(unittest.TestCase):
    def test_pip_installs_the_module_and_registers_the_lexer(self):
        work = tempfile.mkdtemp(prefix="tintrel-pip-", dir=SCRATCH)
        copy = os.path.join(work, "python")
        shutil.copytree(os.path.join(SOURCE, "bindings", "python"), copy,
                        ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
        venv = os.path.join(work, "venv")
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
        python = os.path.join(venv, "bin", "python")
        run = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                              "--no-deps", "--quiet", copy], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(run.returncode, 0, run.stdout.decode())
        check = subprocess.run([python, "-c", """
import os, sys, tintrel
from pygments.lexers import get_lexer_by_name
from pygments import highlight
from pygments.formatters import HtmlFormatter
assert os.path.dirname(tintrel.__file__).startswith(sys.prefix), tintrel.__file__
lexer = get_lexer_by_name("tintrel", filename="main.c")
print(type(lexer).__module__, highlight("/* c */ int x;", lexer, HtmlFormatter()).count('class="c"'))
"""], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(check.returncode, 0, check.stderr.decode())
        self.assertEqual(check.stdout.decode().split(), ["tintrel.pygments", "1"])

        # The README's examples, with the installed module, from the source
        # tree (they read samples/).
        readme = subprocess.run([python, "-c", README_EXAMPLES, os.path.join(SOURCE, "README.md")], cwd=SOURCE,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=dict(os.environ, PYTHONPATH=""))
        self.assertEqual(readme.returncode, 0, readme.stdout.decode())
        tries = int(readme.stdout.decode().split()[-1])
        self.assertGreater(tries, 8)


# Runs the ">>>" examples of the README's section "From Python" as doctests
# and prints the number of examples; fails on any failure.
README_EXAMPLES = r"""
import doctest, sys, tintrel
assert not tintrel.__file__.startswith(sys.argv[1].rsplit("/", 1)[0] + "/bindings"), tintrel.__file__
with open(sys.argv[1], encoding="utf-8") as f:
    section = f.read().split("## From Python", 1)[1].split("\n## ", 1)[0]
lines, inside = [], False
for line in section.splitlines():
    if line.startswith("    >>> "):
        inside = True
    elif not line.startswith("    ") or not line.strip():
        inside = False
    if inside:
        lines.append(line[4:])
test = doctest.DocTestParser().get_doctest("\n".join(lines), {}, "README", "README.md", 0)
runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
runner.run(test)
sys.exit(1 if runner.failures else print(runner.tries))
"""


if __name__ == "__main__":
    unittest.main(verbosity=2)
