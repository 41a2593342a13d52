#!/usr/bin/env python3
"""Fails when a source of the library, its tests or its benchmarks holds a
narrow string or character literal with non-ASCII text.

Those sources give Shift-JIS bytes where they mean Japanese text, and no
compiler option makes them so: a literal typed in UTF-8 would give other
bytes than it shows. Such text is written as the escapes of its bytes
(scripts/cp932-literal), or as u8"..." where UTF-8 is meant.

usage: narrow_literals.py ROOT
"""
import os
import sys

FOLDERS = ["readdic", "wstr", "wfnsplit", "platform", "convert", "bench",
           "tests/unit", "tests/support", "tests/reference", "tests/convert", "tests/win32"]
EXTENSIONS = (".c", ".cpp", ".h")
PREFIXES = ("L", "u", "U", "u8")


def literal_end(src, i, quote):
    j = i + 1
    while j < len(src) and src[j] != quote and src[j] != "\n":
        j += 2 if src[j] == "\\" else 1
    return j + 1


def faults(src):
    """Line numbers of the unprefixed literals with non-ASCII text."""
    i, n, line, found = 0, len(src), 1, []
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += src.count("\n", i, j)
            i = j
        elif c.isalnum() or c == "_":
            j = i
            while j < n and (src[j].isalnum() or src[j] == "_"):
                j += 1
            word = src[i:j]
            if j < n and src[j] == '"' and word.endswith("R"):
                # A raw string: its delimiter, then up to the closing one.
                open_paren = src.find("(", j)
                close = src.find(")" + src[j + 1:open_paren] + '"', open_paren)
                end = n if close < 0 else close + open_paren - j + 1
                if word == "R" and any(ord(ch) > 127 for ch in src[j:end]):
                    found.append(line)
                line += src.count("\n", j, end)
                i = end
            elif j < n and src[j] in "\"'" and word in PREFIXES:
                i = literal_end(src, j, src[j])
            else:
                i = j
        elif c in "\"'":
            j = literal_end(src, i, c)
            if any(ord(ch) > 127 for ch in src[i:j]):
                found.append(line)
            i = j
        else:
            if c == "\n":
                line += 1
            i += 1
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    root = sys.argv[1]
    bad = []
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(EXTENSIONS):
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8") as f:
                        for line in faults(f.read()):
                            bad.append("%s:%d" % (os.path.relpath(path, root), line))
    for place in bad:
        print("%s: a narrow literal with non-ASCII text; write its Shift-JIS bytes as escapes "
              "(scripts/cp932-literal) or make it u8" % place)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
