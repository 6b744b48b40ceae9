#!/usr/bin/env rdmd
// sample.d: D for the golden test.
module sample;

import std.stdio : writeln, writefln;

/* A block comment. */
/+ A nesting /+ comment +/ still comment +/
/// Documentation comment.
struct Point { int x, y; }

enum Color : ubyte { red = 0x1F, green = 0b1010 }

@safe nothrow int twice(int x)
{
    return x * 2;
}

void main(string[] args) @system
{
    auto p = Point(3, 4);
    real r = 1_000.5e-3L;
    string s = "Hello, \"D\"\n";
    string w = r"C:\path\no\escapes";
    string b = `also raw`;
    auto q = q"(delimited (nested) string)";
    auto t = q{int tokens = 1;};
    char c = '\x41';
    foreach (i; 0 .. 10) {
        if (i % 2 == 0) continue;
        writefln("%d", twice(i));
    }
    static if (is(typeof(p) == Point)) writeln(__FILE__, __LINE__);
    assert(args.length > 0, "multi
line string");
    int* ptr = null;
}
