#!/usr/bin/env nim
# sample.nim: Nim for the golden test.
## Documentation comment.
import std/[strutils, tables]

#[ A block comment
   #[ that nests ]# and ends ]#

type
  Point* = object
    x*, y: int
  Color = enum
    red, green

proc norm*(p: Point): float {.inline.} =
  result = sqrt(float(p.x * p.x + p.y * p.y))

func twice(x: int): int = x * 2

iterator upTo(n: int): int =
  var i = 0
  while i < n:
    yield i
    inc i

when isMainModule:
  let p = Point(x: 3, y: 0x1F)
  var total = 1_000'i64 + 2.5e3.int64 + 0b1010
  echo "Hello, ", p.norm, "\n"
  echo r"raw \n ""quoted"" text"
  let multi = """
  Lines "with" quotes
  """
  let c = 'a'
  for i in upTo(3):
    if i mod 2 == 0 and not false: discard
  let t = {"a": 1}.toTable
  echo fmt"{total}", nil == nil
# A pragma that holds a triple-quoted string, and one with a brace in a string.
{.emit: """
static int twice(int x) { return 2 * x; }
""".}
proc twice(x: cint): cint {.importc, header: "{x}.h".}
let after = 1
