#!/usr/bin/env python3
"""yrdic convert over the dictd and StarDict dictionaries Debian installs, then
look-ups of their headwords as the entries write them.

For each dictionary (dictd: every NAME.index of --dictd; StarDict: every
NAME.ifo of --stardict): convert it (timed, with the peak memory that
/usr/bin/time -v reports) and index it; take its headwords as the entries
write them (dictd: the index's fourth field, else the first lines of the
article where one of them is the headword, else the index key; StarDict:
the index word and every synonym), all of them for a dictionary of at most
--all-below entries, else --sample of them at random (the same ones on every
run), and look them up: with --mode exact (the default) through
libyrdic.so's exact look-up in a UTF-8 engine (the word as typed,
transliterated by the engine where Shift-JIS cannot write it); with --mode
cli through `yrdic lookup --batch --no-inflect` (DicStart's strategy),
counting the words whose records include an entry under that headword
or under one the exact look-up gives for it (ASCII case and accents ignored).

--peers asks the same words of the original: a private dictd on 127.0.0.1
serving every dictd dictionary (MATCH exact, dictd's own normalisation) and
sdcv's exact search for the StarDict ones. --report FILE writes every miss
as JSON: the word, the headwords of the converted dictionary with the same
letters (where its entry stands), and what `yrdic lookup` gave for it.

    bench/convert-roundtrip.py [--yrdic PATH] [--lib PATH] [--mode exact|cli]
        [--sample N] [--all-below N] [--jobs N] [--peers] [--report FILE]
        [--dictd DIR] [--stardict DIR] [--work DIR] [--misses] [NAME...]
"""
import argparse
import concurrent.futures
import ctypes
import gzip
import html
import json
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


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
            # The piece before a pronunciation first: "zu Abend essen /…/" writes "zu Abend essen".
            for cand in (re.split(r" /| \\| <| \[| \(|\t", piece)[0].strip(), piece):
                # The punctuation around it is not typed: "atrabilious, /…/", "(あずさ)".
                cand = cand.strip(" ,;")
                if cand.startswith("(") and cand.endswith(")") and "(" not in cand[1:]:
                    cand = cand[1:-1]
                # gcide's pronunciations (\\Ab*bre"vi*ate\\) and cross references ({Chafed}) are not headwords.
                if cand and not re.search(r"[\\*{}]", cand) and letters(cand) == letters(key):
                    return cand
    return key


def read_data(path):
    return gzip.open(path).read() if path.endswith(".dz") else open(path, "rb").read()


def dictd_data(base):
    return base + ".dict.dz" if os.path.exists(base + ".dict.dz") else base + ".dict"


def dictd_words(base, count, all_below, rng):
    """(words, their articles, entries, input bytes) of a dictd dictionary."""
    raw = open(base + ".index", "rb").read()
    index = raw.decode("utf-8", "replace").split("\n")
    data = read_data(dictd_data(base))
    try:
        data.decode("utf-8")
        utf8 = True  # as the converter takes it: the header says so, or the bytes are UTF-8
    except UnicodeDecodeError:
        utf8 = b"00-database-utf8" in data[:100000] or b"00databaseutf8" in raw
    entries = [l.split("\t") for l in index if l and not l.startswith("00database") and not l.startswith("00-database")]
    entries = [f for f in entries if len(f) >= 3]
    picked = entries if len(entries) <= all_below else rng.sample(entries, min(count, len(entries)))
    words, articles = [], []
    for f in picked:
        body = data[number(f[1]):number(f[1]) + number(f[2])].decode("utf-8" if utf8 else "cp1252", "replace")
        # A key with spaces around it, or none (dictd's key of "..."), is not what anyone types.
        word = (f[3] if len(f) > 3 and f[3] else written_headword(f[0].strip(), body)).strip()
        if word:
            words.append(word)
            articles.append(body)
    return words, articles, len(entries), len(raw) + len(data)


def ifo_fields(ifo):
    fields = {}
    for line in open(ifo, encoding="utf-8", errors="replace").read().split("\n")[1:]:
        if "=" in line:
            k, v = line.split("=", 1)
            fields[k.strip()] = v.strip()
    return fields


def stardict_words(ifo, count, all_below, rng):
    """(words, their articles, entries, input bytes) of a StarDict dictionary: the index words and
    the synonyms; an article's text as the converter reads it (tags dropped, entities decoded:
    near enough for its letters)."""
    base = ifo[:-4]
    fields = ifo_fields(ifo)
    wide = fields.get("idxoffsetbits") == "64"
    idx = read_data(base + ".idx.gz") if os.path.exists(base + ".idx.gz") else open(base + ".idx", "rb").read()
    words, places, at = [], [], 0
    while at < len(idx):
        end = idx.index(b"\0", at)
        words.append(idx[at:end].decode("utf-8", "replace"))
        places.append(struct.unpack(">QI" if wide else ">II", idx[end + 1:end + (13 if wide else 9)]))
        at = end + (13 if wide else 9)
    entries = len(words)
    if os.path.exists(base + ".syn"):
        syn, at = open(base + ".syn", "rb").read(), 0
        while at < len(syn):
            end = syn.index(b"\0", at)
            words.append(syn[at:end].decode("utf-8", "replace"))
            places.append(places[struct.unpack(">I", syn[end + 1:end + 5])[0]])
            at = end + 5
    data = read_data(dictd_data(base))
    picked = list(range(len(words))) if len(words) <= all_below else rng.sample(range(len(words)), min(count, len(words)))
    articles = []
    for i in picked:
        text = data[places[i][0]:places[i][0] + places[i][1]].decode("utf-8", "replace")
        articles.append(html.unescape(re.sub(r"<[^>]*>", " ", text)))
    return [words[i] for i in picked], articles, entries, len(idx) + len(data)


def cp932_has(c):
    try:
        c.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def folded(text):
    return "".join(c for c in unicodedata.normalize("NFKD", text) if not unicodedata.combining(c))


ENTITY = re.compile(r"\[[a-z0-9'\"`=~^.\-]{1,8}\]")
PIECES = re.compile(r"\[[a-z0-9'\"`=~^.\-]{1,8}\]|[\x00-\x5a\x5c-\x7f]+|.", re.S)  # entity, ASCII run ('[' aside), other
ASCII_OTHER = re.compile(r"[^A-Za-z0-9]")


def same_letters(article, definition):
    """Whether a definition holds the letters and digits of the article in their order (accents
    aside): a character that Shift-JIS cannot write, or a gcide entity in brackets ([a^],
    [thorn]), stands for at most three of them (its transliteration: IPA's ç as C, a combining
    mark as _o), a Han character for at most six (its reading in kana), or for its own. The places of the definition reachable after each piece of the
    article are followed as a set, so that no text makes the comparison slow."""
    target = "".join(c for c in folded(definition) if c.isalnum())
    reach, literal = {0}, ""
    for m in PIECES.finditer(unicodedata.normalize("NFC", article)):
        piece = m.group(0)
        if piece.isascii() and not ENTITY.fullmatch(piece):
            literal += ASCII_OTHER.sub("", piece)  # a run of letters kept as they are is checked at once
            continue
        own = "".join(c for c in folded(piece) if c.isalnum())
        if len(piece) == 1 and cp932_has(piece):
            literal += own
            continue
        reach = {p + len(literal) for p in reach if target.startswith(literal, p)}
        literal = ""
        most = 6 if unicodedata.name(piece[0], "").startswith("CJK") else 3
        reach = {p + n for p in reach for n in range(most + 1) if p + n <= len(target)} | \
                {p + len(own) for p in reach if target.startswith(own, p)}
        if not reach:
            return False
    return any(target.startswith(literal, p) and p + len(literal) == len(target) for p in reach)


def peak_and_time(cmd):
    start = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True, errors="replace")
    elapsed = time.monotonic() - start
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return r.returncode, elapsed, int(peak.group(1)) if peak else 0, r.stderr, r.stdout


def plain(text):
    """A headword as the comparison of the counts sees it: ASCII case and accents
    ignored, the letters Shift-JIS lacks as the converter writes them (near
    enough), '?' for one without a form dropped."""
    text = unicodedata.normalize("NFKD", text.strip().replace("\u00df", "ss"))
    return "".join(c for c in text if not unicodedata.combining(c) and c != "?").lower()


def cli_lookup(yrdic, dictionary, words):
    """The headwords of the records `yrdic lookup --batch --no-inflect` gives for each word."""
    text = "".join(w.replace("\n", " ") + "\n" for w in words)
    r = subprocess.run([yrdic, "lookup", "--batch", "--no-inflect", "--dict", dictionary], input=text,
                       capture_output=True, text=True, errors="replace")
    results, current = [], []
    for line in r.stdout.split("\n"):
        if line == "":
            results.append(current)
            current = []
        else:
            current.append(line)
    heads = [[l[1:].split(" \u2192 ")[0] for l in lines if l.startswith("\u25a0")] for lines in results]
    return heads + [[] for _ in range(len(words) - len(heads))]


def found_cli(yrdic, dictionary, words, exact_heads):
    """The words whose `yrdic lookup` records include an entry under the word, or under a headword
    that the exact look-up gives for it (the word as the converter transliterated it: ς as σ)."""
    found, missed = 0, []
    for word, heads, exact in zip(words, cli_lookup(yrdic, dictionary, words), exact_heads):
        if ({plain(word)} | {plain(h) for h in exact}) & {plain(h) for h in heads}:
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


VISITOR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p)


def open_engine(lib, dictionary, kind):
    lib.yrdic_open.restype = ctypes.c_void_p
    engine = ctypes.c_void_p(lib.yrdic_open(1))  # YRDIC_UTF8
    if lib.yrdic_add(engine, dictionary.encode(), ord(kind), 2) != 0:  # YRDIC_BUILD
        lib.yrdic_close(engine)
        return None
    return engine


def found_exact(lib, engine, words, articles):
    """(found, missed, whole, cut): the words with records, those without, and how many found
    words have a record whose definition holds their article's letters; the first words that
    have none, with their definitions' sizes."""
    options = Options(mode=2, noInflect=1, maxEntries=1000)  # YRDIC_EXACT
    records, count = ctypes.POINTER(Record)(), ctypes.c_int()
    found, missed, whole, cut, heads = 0, [], 0, [], []
    for w, article in zip(words, articles):
        status = lib.yrdic_lookup(engine, w.encode(), ctypes.byref(options), ctypes.byref(records),
                                  ctypes.byref(count))
        heads.append({records[i].headword.decode("utf-8", "replace") for i in range(count.value)}
                     if status == 0 else set())
        if status == 0 and count.value > 0:
            found += 1
            definitions = [records[i].definition.decode("utf-8", "replace") for i in range(count.value)]
            if any(same_letters(article, d) for d in definitions):
                whole += 1
            elif len(cut) < 20:
                cut.append({"word": w, "article": len(article), "definitions": [len(d) for d in definitions],
                            "first": definitions[0][:300]})
        else:
            missed.append(w)
    return found, missed, whole, cut, heads


def standing(lib, engine, missed):
    """For each missed word, the index's headwords of the same letters (where its entry stands)."""
    wanted = {letters(w): [] for w in missed}

    def visit(_, headword):
        h = headword.decode("cp932", "replace")
        k = letters(h)
        if k in wanted and len(wanted[k]) < 4 and h not in wanted[k]:
            wanted[k].append(h)
        return 0

    lib.yrdic_each_headword(engine, 0, VISITOR(visit), None)
    return [wanted[letters(w)] for w in missed]


def roundtrip(source, a):
    """One dictionary converted, indexed and its headwords looked up: the table's row as a dict."""
    name, fmt, path = source
    out = os.path.join(a.work, name + ".txt")
    for ext in (".txt", ".YRI"):
        if os.path.exists(os.path.join(a.work, name + ext)):
            os.remove(os.path.join(a.work, name + ext))
    rng = random.Random(21)
    if fmt == "dictd":
        words, articles, entries, size = dictd_words(path, a.sample, a.all_below, rng)
        src = path + ".index"
    else:
        words, articles, entries, size = stardict_words(path, a.sample, a.all_below, rng)
        src = path
    row = {"name": name, "format": fmt, "path": path, "entries": entries, "words": words, "mb": size / 1e6}
    status, elapsed, peak, err, said = peak_and_time(
        [a.yrdic, "convert", "--from", fmt, "--no-index", src, "--output", out])
    if status != 0 or not os.path.exists(out):
        row["error"] = err.strip().splitlines()[0] if err.strip() else str(status)
        return row
    kind = re.search(r"type (\w)", said)
    kind = kind.group(1) if kind else "E"
    subprocess.run([a.yrdic, "index", "--type", kind, out], capture_output=True)
    lib = ctypes.CDLL(a.lib)
    engine = open_engine(lib, out, kind)
    if engine is None:
        row["error"] = "not indexed"
        return row
    whole, cut = None, []
    if a.mode == "exact":
        found, missed, whole, cut, _ = found_exact(lib, engine, words, articles)
    else:
        found, missed = found_cli(a.yrdic, out, words, found_exact(lib, engine, words, articles)[4])
    stands = standing(lib, engine, missed) if missed else []
    lib.yrdic_close(engine)
    gave = cli_lookup(a.yrdic, out, missed) if missed else []
    row.update(found=found, whole=whole, differ=cut, kind=kind, seconds=elapsed, peak=peak / 1024, out_mb=os.path.getsize(out) / 1e6,
               missed=[{"word": w, "stands": s, "lookup": g[:4]} for w, s, g in zip(missed, stands, gave)])
    return row


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Dictd:
    """A private dictd on 127.0.0.1 serving the given dictd dictionaries, stopped by its PID."""

    def __init__(self, bases):
        self.tmp = tempfile.mkdtemp(prefix="yrdic-roundtrip-dictd-")
        os.chmod(self.tmp, 0o755)
        self.port = free_port()
        conf = os.path.join(self.tmp, "dictd.conf")
        with open(conf, "w") as f:
            f.write("global {\n  listen_to 127.0.0.1\n  port %d\n  pid_file %s\n}\naccess {\n  allow 127.0.0.1\n}\n"
                    % (self.port, os.path.join(self.tmp, "dictd.pid")))
            for i, base in enumerate(bases):
                f.write("database d%d {\n  data \"%s\"\n  index \"%s\"\n}\n" % (i, dictd_data(base), base + ".index"))
        self.names = {base: "d%d" % i for i, base in enumerate(bases)}
        log = os.path.join(self.tmp, "dictd.log")
        open(log, "w").close()
        os.chmod(log, 0o666)  # dictd may write it as another user
        self.proc = subprocess.Popen(["dictd", "-c", conf, "--locale", "C.UTF-8", "-d", "nodetach", "-L", log],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sock = None
        self.connect(60)

    def connect(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                break
            except OSError:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("dictd does not answer")
                time.sleep(0.2)
        self.file = self.sock.makefile("rb")
        self.line()

    def line(self):
        return self.file.readline().decode("utf-8", "replace").rstrip("\r\n")

    def has(self, base, words):
        """Whether dictd's exact match finds each word in the database. The
        commands go out a hundred at a time, as dictd answers a match in
        pieces that one at a time would wait on the peer's delayed ACK; on a
        new connection when dictd closed the last one, idle."""
        found = []
        for at in range(0, len(words), 100):
            chunk = words[at:at + 100]
            try:
                found += self.ask(base, chunk)
            except OSError:
                self.sock.close()
                self.connect(10)
                found += self.ask(base, chunk)
        return found

    def ask(self, base, words):
        commands = ""
        for word in words:
            quoted = '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'
            commands += "MATCH %s exact %s\r\n" % (self.names[base], quoted)
        self.sock.sendall(commands.encode("utf-8"))
        found = []
        for _ in words:
            status = self.line()
            if not status:
                raise ConnectionResetError("dictd closed the connection")
            if status.startswith("152"):
                while self.line() != ".":
                    pass
                self.line()
            found.append(status.startswith("152"))
        return found

    def close(self):
        self.sock.close()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def sdcv_has(ifo, word):
    """Whether sdcv's exact search finds the word in the dictionary of this .ifo."""
    data_dir = os.path.dirname(os.path.dirname(ifo))  # sdcv reads DIR/dic
    r = subprocess.run(["sdcv", "-n", "-e", "-j", "-x", "-2", data_dir, "-u", ifo_fields(ifo).get("bookname", ""), word],
                       capture_output=True, text=True, errors="replace", timeout=60,
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
    try:
        return len(json.loads(r.stdout or "[]")) > 0
    except ValueError:
        return False


def sources(a):
    found = []
    if os.path.isdir(a.dictd):
        found += [(n[:-6], "dictd", os.path.join(a.dictd, n[:-6])) for n in os.listdir(a.dictd) if n.endswith(".index")]
    if os.path.isdir(a.stardict):
        found += [(n[:-4], "stardict", os.path.join(a.stardict, n[:-4] + ".ifo"))
                  for n in os.listdir(a.stardict) if n.endswith(".ifo")]
    found.sort()
    return [s for s in found if not a.names or s[0] in a.names]


def main():
    here = os.path.dirname(__file__)
    p = argparse.ArgumentParser()
    p.add_argument("--yrdic", default=os.path.join(here, "../build/linux/yrdic"))
    p.add_argument("--lib", default=os.path.join(here, "../build/linux/libyrdic.so"))
    p.add_argument("--mode", choices=["exact", "cli"], default="exact")
    p.add_argument("--sample", type=int, default=200)
    p.add_argument("--all-below", type=int, default=5000, help="look every headword up when there are this few")
    p.add_argument("--jobs", type=int, default=1)
    p.add_argument("--peers", action="store_true", help="ask dictd and sdcv the same words")
    p.add_argument("--report", help="write every miss to this JSON file")
    p.add_argument("--dictd", default="/usr/share/dictd")
    p.add_argument("--stardict", default="/usr/share/stardict/dic")
    p.add_argument("--work", default="/tmp/yrdic-roundtrip")
    p.add_argument("--misses", action="store_true", help="print the words not found")
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    todo = sources(a)
    dictd = Dictd([s[2] for s in todo if s[1] == "dictd"]) if a.peers and any(s[1] == "dictd" for s in todo) else None
    print(f"{'dictionary':<28} {'found':>11} {'%':>6} {'whole':>6} {'peer':>6} {'input MB':>9} {'s':>7} "
          f"{'MB/s':>7} {'peak MB':>8} {'out MB':>7}")
    rows = []
    try:
        with concurrent.futures.ProcessPoolExecutor(a.jobs) as pool:
            for row in pool.map(roundtrip, todo, [a] * len(todo)):
                rows.append(row)
                if "error" in row:
                    print(f"{row['name']:<28} not converted: {row['error']}", flush=True)
                    continue
                peer = ""
                if a.peers:
                    if row["format"] == "dictd":
                        has = dictd.has(row["path"], row["words"])
                    else:
                        with concurrent.futures.ThreadPoolExecutor(a.jobs) as asking:
                            has = list(asking.map(lambda w: sdcv_has(row["path"], w), row["words"]))
                    row["peer"] = sum(has)
                    peer = str(row["peer"])
                    for m in row["missed"]:
                        m["peer"] = has[row["words"].index(m["word"])]
                n = len(row["words"])
                whole = "" if row["whole"] is None else str(row["whole"])
                print(f"{row['name']:<28} {row['found']:>5}/{n:<5} {100 * row['found'] / n:>6.2f} {whole:>6} {peer:>6} "
                      f"{row['mb']:>9.1f} {row['seconds']:>7.2f} {row['mb'] / row['seconds']:>7.1f} "
                      f"{row['peak']:>8.1f} {row['out_mb']:>7.1f}", flush=True)
                if a.misses:
                    for m in row["missed"]:
                        print("    missed:", m["word"], "| stands as:", m["stands"], "| lookup gave:", m["lookup"])
                if a.report:
                    with open(a.report, "w") as f:
                        json.dump([{k: v for k, v in r.items() if k != "words"} for r in rows], f,
                                  ensure_ascii=False, indent=1)
    finally:
        if dictd:
            dictd.close()


if __name__ == "__main__":
    main()
