"""A Pygments lexer that colours with Tintrel.

    from tintrel.pygments import TintrelLexer
    from pygments import highlight
    from pygments.formatters import HtmlFormatter
    print(highlight(code, TintrelLexer("main.c"), HtmlFormatter()))

The lexer takes the file name that chooses the file type (as tintweb does);
through Pygments' plugin entry point it is also found by its alias:
pygments.lexers.get_lexer_by_name("tintrel", filename="main.c"). Each span
becomes the token type of its colour's Define; text without a span, and the
line breaks, are Text. The tokens, joined, are the text unchanged.
"""
from pygments.lexer import Lexer
from pygments.token import Comment, Generic, Keyword, Name, Number, Operator, String, Text

import tintrel

# Token types by Define name (any case).
TOKENS = {
    "text": Text,
    "comment": Comment,
    "note": Comment.Special,
    "string": String,
    "escape": String.Escape,
    "regexp": String.Regex,
    "number": Number,
    "constant": Keyword.Constant,
    "keyword": Keyword,
    "type": Keyword.Type,
    "preprocessor": Comment.Preproc,
    "symbol": Operator,
    "function": Name.Function,
    "variable": Name.Variable,
    "label": Name.Label,
    "tag": Name.Tag,
    "attribute": Name.Attribute,
    "heading": Generic.Heading,
    "emphasis": Generic.Emph,
    "inserted": Generic.Inserted,
    "deleted": Generic.Deleted,
}


def token_for(name):
    """The token type of a Define name; Name.Other for a name not listed."""
    return TOKENS.get(name.lower(), Name.Other)


class TintrelLexer(Lexer):
    """Colours with Tintrel's syntax base; name chooses the file type."""

    name = "Tintrel"
    aliases = ["tintrel"]
    filenames = []

    def __init__(self, name=None, base=None, **options):
        # The text stays as given: no newline added or stripped.
        options.setdefault("stripnl", False)
        options.setdefault("ensurenl", False)
        super().__init__(**options)
        self.file_name = name if name is not None else options.get("filename", "")
        self.base = base if base is not None else tintrel._default_base()

    def get_tokens_unprocessed(self, text):
        lines = tintrel.split_lines(text)
        spans = self.base.spans(text, name=self.file_name)
        previous_end = 0
        for (line_start, line_end), line_spans in zip(lines, spans):
            if line_start > previous_end:
                yield previous_end, Text, text[previous_end:line_start]  # the line break
            pos = line_start
            for start, end, colour in line_spans:
                start, end = line_start + min(start, line_end - line_start), line_start + min(end, line_end - line_start)
                if start < pos or start >= end:
                    continue
                if start > pos:
                    yield pos, Text, text[pos:start]
                yield start, token_for(colour), text[start:end]
                pos = end
            if pos < line_end:
                yield pos, Text, text[pos:line_end]
            previous_end = line_end
        if previous_end < len(text):
            yield previous_end, Text, text[previous_end:]
