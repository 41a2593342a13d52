#!/usr/bin/env python3
"""Rewrites a UTF-8 C or C++ source so that clang compiles its string
literals to the bytes that g++ -fexec-charset=CP932 gives them.

clang only knows UTF-8 as its execution character set. Every non-ASCII
character inside a string literal becomes the hex escapes of its CP932 bytes,
converted by the system's iconv as g++ does; comments and everything outside
literals stay as they are. A #line directive keeps diagnostics pointing at
the original file.

usage: cp932_literals.py SOURCE OUTPUT
"""
import os
import subprocess
import sys

HEX = set("0123456789abcdefABCDEF")
PREFIXES = ("L", "u", "U", "u8")


def convert_chars(chars):
    """Maps each character to its CP932 bytes through iconv."""
    chars = sorted(chars)
    if not chars:
        return {}
    text = "\n".join(chars).encode("utf-8")
    out = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=text,
                         capture_output=True, check=True).stdout
    pieces = out.split(b"\n")
    if len(pieces) != len(chars):
        raise SystemExit("iconv gave %d pieces for %d characters" % (len(pieces), len(chars)))
    return dict(zip(chars, pieces))


def fail(path, line, what):
    raise SystemExit("%s:%d: %s" % (path, line, what))


def literal_end(src, i, quote):
    """Index just past the literal whose opening quote is at i."""
    j = i + 1
    while j < len(src) and src[j] != quote:
        if src[j] == "\\":
            j += 1
        elif src[j] == "\n":
            return -1
        j += 1
    return j + 1 if j < len(src) else -1


def rewrite(path, src):
    out = []
    wanted = set()
    pieces = []  # (is_literal_body, text)
    i = 0
    n = len(src)
    line = 1
    start = 0
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
            continue
        if src.startswith("/*", i):
            j = src.find("*/", i + 2)
            if j < 0:
                fail(path, line, "unterminated comment")
            line += src.count("\n", i, j)
            i = j + 2
            continue
        if c.isalnum() or c == "_":
            j = i
            if c.isdigit():
                # A pp-number, digit separators included.
                while j < n and (src[j].isalnum() or src[j] in "_.'" or
                                 (src[j] in "+-" and src[j - 1] in "eEpP")):
                    j += 1
            else:
                while j < n and (src[j].isalnum() or src[j] == "_"):
                    j += 1
            word = src[i:j]
            if j < n and src[j] in "\"'" and (word in PREFIXES or word.endswith("R")):
                if any(ord(ch) > 127 for ch in src[j:literal_end(src, j, src[j])]):
                    fail(path, line, "a prefixed literal holds non-ASCII text")
            i = j
            continue
        if c == "\n":
            line += 1
            i += 1
            continue
        if c in "\"'":
            j = literal_end(src, i, c)
            if j < 0:
                fail(path, line, "unterminated literal")
            body = src[i + 1:j - 1]
            if any(ord(ch) > 127 for ch in body):
                if c == "'":
                    fail(path, line, "a character literal holds non-ASCII text")
                pieces.append((False, src[start:i + 1]))
                pieces.append((True, body))
                wanted.update(ch for ch in body if ord(ch) > 127)
                start = j - 1
            i = j
            continue
        i += 1
    pieces.append((False, src[start:]))

    table = convert_chars(wanted)
    for is_body, text in pieces:
        if not is_body:
            out.append(text)
            continue
        escaped = False
        for k, ch in enumerate(text):
            if ord(ch) > 127:
                out.append("".join("\\x%02X" % b for b in table[ch]))
                escaped = True
                continue
            if escaped and ch in HEX:
                # A hex escape would swallow the digit: end the literal and
                # begin the next one, which the compiler joins again.
                out.append('""')
            out.append(ch)
            escaped = False
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        src = f.read()
    text = '#line 1 "%s"\n' % source.replace("\\", "\\\\") + rewrite(source, src)
    with open(output + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
