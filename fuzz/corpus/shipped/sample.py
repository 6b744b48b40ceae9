#!/usr/bin/env python3
"""sample.py: Python for the golden test.

A module docstring over two lines.
"""
import os
from typing import Optional


@dataclass(frozen=True)
class Point:
    x: int = 0
    y: int = 0


def distance(a: Point, b: Optional[Point] = None) -> float:
    # TODO: use math.hypot
    b = b or Point()
    return ((a.x - b.x) ** 2 + (a.y - b.y) ** 2) ** 0.5


async def main(argv):
    name = f"{argv[0]!r:>10} has {len(argv)} args {{literal}}"
    raw = r"C:\temp\new"
    data = b'\x00\xff' + rb"\d+"
    text = '''single
    quoted block'''
    print("%s: %d%%" % (name, 0x1F), 1_000, 1e-3, 2j, None, True)
    if not os.path.exists(raw) and data is not None:
        raise ValueError("missing: " + raw)
    lambda x: x @ x
