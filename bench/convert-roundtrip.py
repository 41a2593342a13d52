#!/usr/bin/env python3
"""yrdic convert over Debian's dictd dictionaries, then look-ups of their headwords.

For each dictionary of /usr/share/dictd: convert it (timed, with the peak
memory that /usr/bin/time -v reports), take 200 of its entries at random
(the same ones on every run), write each headword as the entry writes it
(the index's fourth field; else the first lines of the article where one of
them is the headword; else the index key), look them all up and count those
found: with --mode exact (the default) through libyrdic.so's exact look-up
in a UTF-8 engine (the word as typed, transliterated by the engine where
Shift-JIS cannot write it); with --mode cli through
`yrdic lookup --batch --no-inflect` (DicStart's strategy), counting the
words whose records include an entry under that headword (ASCII case
ignored, as types E and S do).

    bench/convert-roundtrip.py [--yrdic PATH] [--lib PATH] [--mode exact|cli]
                               [--sample N] [--work DIR] [NAME...]
"""
import ctypes
import argparse
import gzip
import os
import random
import re
import subprocess
import sys
import time
import unicodedata

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
DICTD = "/usr/share/dictd"


def number(s):
    v = 0
    for c in s:
        v = v * 64 + B64.index(c)
    return v


def letters(s):
    return "".join(c.lower() for c in s if c.isalnum())


def written_headword(key, article):
    """The headword as the article writes it, where one of its first lines does."""
    lines = [l.strip() for l in article.split("\n")[:4] if l.strip()]
    for line in lines[:3]:
        for piece in [line] + line.split(", "):
            for cand in (piece, re.split(r" /| \\| <| \[| \(|\t", piece)[0].strip()):
                # gcide's pronunciations (\\Ab*bre"vi*ate\\) and cross references ({Chafed}) are not headwords.
                if cand and not re.search(r"[\\*{}]", cand) and letters(cand) == letters(key):
                    return cand
    return key


def sample(name, count, rng):
    index = open(f"{DICTD}/{name}.index", "rb").read().decode("utf-8", "replace").split("\n")
    data = gzip.open(f"{DICTD}/{name}.dict.dz").read()
    utf8 = b"00-database-utf8" in data[:100000] or b"00databaseutf8" in open(f"{DICTD}/{name}.index", "rb").read()
    entries = [l.split("\t") for l in index if l and not l.startswith("00database") and not l.startswith("00-database")]
    picked = rng.sample(entries, min(count, len(entries)))
    words = []
    for f in picked:
        body = data[number(f[1]):number(f[1]) + number(f[2])].decode("utf-8" if utf8 else "latin-1", "replace")
        words.append(f[3] if len(f) > 3 and f[3] else written_headword(f[0], body))
    return words


def peak_and_time(cmd):
    start = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True)
    elapsed = time.monotonic() - start
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return r.returncode, elapsed, int(peak.group(1)) if peak else 0, r.stderr, r.stdout


def plain(text):
    """A headword as the comparison of the counts sees it: ASCII case and accents
    ignored, the letters Shift-JIS lacks as the converter writes them (near
    enough), '?' for one without a form dropped."""
    text = unicodedata.normalize("NFKD", text.strip().replace("\u00df", "ss"))
    return "".join(c for c in text if not unicodedata.combining(c) and c != "?").lower()


def found_count(yrdic, dictionary, words):
    text = "".join(w + "\n" for w in words)
    r = subprocess.run([yrdic, "lookup", "--batch", "--no-inflect", "--dict", dictionary], input=text,
                       capture_output=True, text=True, errors="replace")
    results, current = [], []
    for line in r.stdout.split("\n"):
        if line == "":
            results.append(current)
            current = []
        else:
            current.append(line)
    found = 0
    missed = []
    for word, lines in zip(words, results):
        heads = {plain(l[1:].split(" \u2192 ")[0]) for l in lines if l.startswith("\u25a0")}
        if plain(word) in heads:
            found += 1
        else:
            missed.append(word)
    return found, missed


class Record(ctypes.Structure):
    _fields_ = [("dict", ctypes.c_int), ("kind", ctypes.c_int), ("candidate", ctypes.c_char_p),
                ("headword", ctypes.c_char_p), ("definition", ctypes.c_char_p), ("cut", ctypes.c_uint),
                ("reached", ctypes.c_int), ("rule", ctypes.c_char_p)]


class Options(ctypes.Structure):
    _fields_ = [("following", ctypes.c_char_p), ("matchPhrases", ctypes.c_int), ("prefixFallback", ctypes.c_int),
                ("noInflect", ctypes.c_int), ("maxEntries", ctypes.c_int), ("dicts", ctypes.c_void_p),
                ("dictCount", ctypes.c_int), ("mode", ctypes.c_int), ("after", ctypes.c_char_p)]


def found_exact(lib, dictionary, kind, words):
    lib.yrdic_open.restype = ctypes.c_void_p
    engine = ctypes.c_void_p(lib.yrdic_open(1))  # YRDIC_UTF8
    if lib.yrdic_add(engine, dictionary.encode(), ord(kind), 2) != 0:  # YRDIC_BUILD
        return 0, words
    options = Options(mode=2, noInflect=1, maxEntries=1000)  # YRDIC_EXACT
    records, count = ctypes.POINTER(Record)(), ctypes.c_int()
    found, missed = 0, []
    for w in words:
        status = lib.yrdic_lookup(engine, w.encode(), ctypes.byref(options), ctypes.byref(records),
                                  ctypes.byref(count))
        if status == 0 and count.value > 0:
            found += 1
        else:
            missed.append(w)
    lib.yrdic_close(engine)
    return found, missed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--yrdic", default=os.path.join(os.path.dirname(__file__), "../build/linux/yrdic"))
    p.add_argument("--lib", default=os.path.join(os.path.dirname(__file__), "../build/linux/libyrdic.so"))
    p.add_argument("--mode", choices=["exact", "cli"], default="exact")
    p.add_argument("--sample", type=int, default=200)
    p.add_argument("--work", default="/tmp/yrdic-roundtrip")
    p.add_argument("--misses", action="store_true", help="print the words not found")
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    names = a.names or sorted(n[:-6] for n in os.listdir(DICTD) if n.endswith(".index"))
    os.makedirs(a.work, exist_ok=True)
    print(f"{'dictionary':<20} {'found':>9} {'input MB':>9} {'s':>7} {'MB/s':>7} {'peak MB':>8} {'out MB':>7}")
    for name in names:
        out = os.path.join(a.work, name + ".txt")
        for ext in (".txt", ".YRI"):
            if os.path.exists(os.path.join(a.work, name + ext)):
                os.remove(os.path.join(a.work, name + ext))
        size = os.path.getsize(f"{DICTD}/{name}.index") + len(gzip.open(f"{DICTD}/{name}.dict.dz").read())
        status, elapsed, peak, err, said = peak_and_time(
            [a.yrdic, "convert", "--from", "dictd", "--no-index", f"{DICTD}/{name}.index", "--output", out])
        if status != 0 or not os.path.exists(out):
            print(f"{name:<20} not converted: {err.strip().splitlines()[0] if err.strip() else status}")
            continue
        kind = re.search(r"type (\w)", said)
        subprocess.run([a.yrdic, "index", "--type", kind.group(1) if kind else "E", out], capture_output=True)
        words = sample(name, a.sample, random.Random(21))
        if a.mode == "exact":
            found, missed = found_exact(ctypes.CDLL(a.lib), out, kind.group(1) if kind else "E", words)
        else:
            found, missed = found_count(a.yrdic, out, words)
        mb = size / 1e6
        print(f"{name:<20} {found:>4}/{len(words):<4} {mb:>9.1f} {elapsed:>7.2f} {mb / elapsed:>7.1f} "
              f"{peak / 1024:>8.1f} {os.path.getsize(out) / 1e6:>7.1f}")
        if a.misses:
            for w in missed:
                print("    missed:", w)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
