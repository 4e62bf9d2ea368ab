#!/usr/bin/env python3
"""Writes the program's manifest as the program carries it: the same XML without its
comments and the blanks between its elements, which the system does not read.

Usage: pack_manifest.py SOURCE TARGET
"""

import re
import sys


def pack(text):
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    return re.sub(r">\s+<", "><", text).strip() + "\n"


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        packed = pack(source.read())
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as target:
        target.write(packed)
