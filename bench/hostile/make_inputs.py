#!/usr/bin/env python3
"""make_inputs.py DIR: writes the hostile inputs of bench/hostile/run.sh into DIR.

One line of 32767 characters each for the shipped base (TypeScript "a$",
Markdown "[", C "#" then quotes), a plug-in script that redraws a file of
1600 such lines, and small bases that stall a naive loader or engine."""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else '.'
os.makedirs(out, exist_ok=True)


def write(name, text):
    with open(os.path.join(out, name), 'w') as f:
        f.write(text)


# Hostile single lines for the shipped base.
write('dollar1.ts', ('a$' * 16384)[:32767] + '\n')
write('bracket1.md', '[' * 32767 + '\n')
write('quote1.c', '#' + "'" * 32766 + '\n')
write('d1600.ts', (('a$' * 2500) + '\n') * 1600)
write('jump.script', 'start\neditor 1 d1600.ts file:d1600.ts width=80 height=40\n'
      'redraw 1\nedit 1 top=1500\nredraw 1\nexit\n')
# The same without the jump, and without any redraw: the differences are the
# times of one redraw.
write('top.script', 'start\neditor 1 d1600.ts file:d1600.ts width=80 height=40\nredraw 1\nexit\n')
write('none.script', 'start\neditor 1 d1600.ts file:d1600.ts width=80 height=40\nexit\n')
# 1 MB files of hostile lines: 32 lines of 32767 bytes each.
for name, head, unit in [('dollar1m.ts', '', 'a$'), ('bracket1m.md', '', '['), ('quote1m.c', '#', "'"),
                         ('tags1m.html', '', '<a>'), ('vars1m.pl', '<!--', '${'),
                         ('calls1m.ts', '', 'a$('), ('parens1m.cs', '', '(a')]:
    line = head
    while len(line) < 32767:
        line += unit
    write(name, (line[:32767] + '\n') * 32)

# A directive block whose literals all start where the previous one ended.
write('same-column.hrc', '''<Tintrel>
  <Scheme Name="Esc"></Scheme>
  <Scheme Name="Dir"><Block Start="/\\x27/" End="/(\\x27|$)/" Scheme="Esc" Color0="14"/></Scheme>
  <Scheme Name="C"><Block Start="/^\\s*#\\s*\\w*/" End="/\\x01/" Scheme="Dir" Color0="13"/></Scheme>
  <Files Exts="/\\.c$/" Scheme="C" Color="7"/>
</Tintrel>
''')
write('same-column.c', '#' + "'" * 32000 + '\n')

# Ten greedy groups before a tail that never matches: each search is costly.
write('slow-rule.hrc', '''<Tintrel>
  <Scheme Name="s">
    <RegExp Start="/(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)xz/" Color0="12"/>
  </Scheme>
  <Files Exts="/\\.txt$/" Scheme="s" Color="7"/>
</Tintrel>
''')
write('slow-rule.txt', 'a' * 100 + 'x\n')
# The same with a "z" on the line, so that the line test lets the rule run:
# the line's step budget ends it.
write('slow-rule-z.txt', 'a' * 100 + 'x z\n')

# Each scheme includes the one before it twice: 2^26 rule visits per column
# for a plain walk.
lines = ['<Tintrel>', '<Scheme Name="s0"><RegExp Start="/\\x01/" Color0="12"/></Scheme>']
for i in range(1, 27):
    lines.append('<Scheme Name="s%d"><Include Scheme="s%d"/><Include Scheme="s%d"/></Scheme>'
                 % (i, i - 1, i - 1))
lines += ['<Files Exts="/\\.txt$/" Scheme="s26" Color="7"/>', '</Tintrel>']
write('include-fan-out.hrc', '\n'.join(lines) + '\n')
write('include-fan-out.txt', 'abcdefghij\n')

# One part included under ten spellings of its path, each of which includes
# it again under all ten.
write('include-spellings.hrc', '<Tintrel>\n  <Include Name="part10.hrc"/>\n'
      '  <Files Exts="/\\.txt$/" Scheme="s" Color="7"/>\n</Tintrel>\n')
write('part10.hrc', ''.join('<Include Name="%spart10.hrc"/>\n' % ('./' * k) for k in range(10))
      + '<Scheme Name="s"><RegExp Start="/(a)/" Color0="12"/></Scheme>\n')
write('spellings.txt', 'a b a\n')

# 100 000 schemes, each including the previous one and naming the last one.
n = 100000
big = ['<Tintrel>', '<Define Name="C" Value="12"/>']
for i in range(n):
    inc = '<Include Scheme="s%d"/>' % (i - 1) if i else ''
    big.append('<Scheme Name="s%d">%s<Block Start="/(q%d)/" End="/(e)/" Scheme="s%d" Color0="C"/>'
               '<KeyWords Color="C"><Word Name="w%d"/></KeyWords></Scheme>' % (i, inc, i, n - 1, i))
big += ['<Files Exts="/\\.txt$/" Scheme="s%d" Color="7"/>' % (n - 1), '</Tintrel>']
write('schemes100k.hrc', '\n'.join(big) + '\n')
write('large.txt', 'q5 w7 e\n')

# 16 M nested elements.
write('deep50m.hrc', '<Tintrel>' + '<a>' * 16_000_000 + '</Tintrel>')

# A block whose end pattern compares an 8000-character back-reference 127
# times, 140 times over, before it fails, at each column of the next line.
write('backref.hrc', '''<Tintrel>
  <Scheme Name="in"></Scheme>
  <Scheme Name="s">
    <Block Start="/^(a+)b$/" End="/%s$/" Scheme="in" Color0="12"/>
  </Scheme>
  <Files Exts="/\\.txt$/" Scheme="s" Color="7"/>
</Tintrel>
''' % ('\\y1?={127}' * 140))
write('backref.txt', 'a' * 8000 + 'b\n' + 'a' * 16000 + '\n')
