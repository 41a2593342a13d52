#!/usr/bin/python3
"""yrdic serve beside dictd on the same FreeDict dictionary, on 127.0.0.1 only.

usage: dictd_compare.py YRDIC [--dict NAME] [--sample N] [--bench SECONDS] [--longest N]

Converts /usr/share/dictd/NAME (default freedict-eng-jpn) with yrdic convert,
serves the original with dictd and the conversion with yrdic serve, each on a
free port with its config in a temporary folder, and sends both the same MATCH
queries, made from a fixed sample of the headwords: the headword itself
(exact, soundex), its start, middle and end (prefix, substring, suffix), a
pattern of each syntax (re, regexp), a word of a headword of several (word,
first, last), and misspellings (lev: a swap of two neighbouring letters, a
letter dropped, changed or added). For every strategy the headwords that dictd
finds must be among those that yrdic finds (at least 99% of them, compared as
dictd keys them: case, punctuation and extra spaces aside), and lev must find
the headword behind each misspelling.

--longest N instead DEFINEs the headwords of the dictionary's N longest
entries on both servers, and in yrdic a few words that reach long entries
through their base forms (ran: run): each definition that dictd gives for
the headword must come from yrdic whole, with the same letters and digits in the same order (the
differences of the conversion aside: yrdic's headword line before it, lines
joined with " / ", characters that Shift-JIS lacks transliterated, gcide's
bracketed entities such as [a^] decoded).

--bench SECONDS also times lev, substring and re (and the others) with one
client on each server, each strategy for at most SECONDS, and prints the
queries per second side by side.
Every wait is bounded; the servers started are stopped by their PID.
"""
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unicodedata

STRATEGIES = ["exact", "prefix", "substring", "suffix", "re", "regexp", "soundex", "lev", "word", "first", "last"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port, proc, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if proc.poll() is not None:
            raise RuntimeError("server exited with %d" % proc.returncode)
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nothing listens on %d" % port)


class Client:
    """One DICT connection; match() sends a MATCH and reads its whole answer."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), 30)
        self.sock.settimeout(60)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""
        self.line()  # the banner

    def line(self):
        while b"\r\n" not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("connection closed")
            # Acknowledged at once, so that no server's answer in several writes waits for
            # the client's delayed acknowledgement (40 ms) in the timings.
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
            self.buf += chunk
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def match(self, strategy, word):
        quoted = '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'
        self.sock.sendall(("match * %s %s\r\n" % (strategy, quoted)).encode())
        status = self.line()
        found = []
        if status.startswith("152"):
            while True:
                text = self.line()
                if text == ".":
                    break
                if text.startswith(".."):
                    text = text[1:]
                db, _, headword = text.partition(" ")
                headword = headword[1:-1].replace('\\"', '"').replace("\\\\", "\\")
                found.append(headword)
            status = self.line()
        return status[:3], found

    def define(self, word):
        """The definitions of a DEFINE of the word in every database, as their texts."""
        quoted = '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'
        self.sock.sendall(("define * %s\r\n" % quoted).encode())
        status = self.line()
        texts = []
        if status.startswith("150"):
            while self.line().startswith("151"):
                lines = []
                while True:
                    raw = self.raw_line()
                    if raw == b".":
                        break
                    lines.append(raw[1:] if raw.startswith(b"..") else raw)
                text = b"\n".join(lines)
                try:
                    texts.append(text.decode("utf-8"))
                except UnicodeDecodeError:  # dictd sends a Latin-1 database as it is
                    texts.append(text.decode("cp1252", "replace"))
        return texts

    def raw_line(self):
        while b"\r\n" not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("connection closed")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line

    def close(self):
        try:
            self.sock.sendall(b"quit\r\n")
        except OSError:
            pass
        self.sock.close()


def headwords_of(index):
    out = []
    with open(index, encoding="utf-8", errors="replace") as f:
        for line in f:
            word = line.split("\t", 1)[0]
            if word and not word.startswith("00database") and not word.startswith("00-database"):
                out.append(word)
    return out


def misspell(word, rng):
    """A swap, a drop, a change and an addition, each at a place inside the word."""
    i = rng.randrange(1, len(word) - 2)
    swap = word[:i] + word[i + 1] + word[i] + word[i + 2:]
    drop = word[:i] + word[i + 1:]
    change = word[:i] + ("x" if word[i] != "x" else "z") + word[i + 1:]
    add = word[:i] + "e" + word[i:]
    return [swap, drop, change, add]


def queries(headwords, count, seed=23):
    rng = random.Random(seed)
    plain = [h for h in headwords if h.isascii() and h.replace(" ", "").isalpha() and len(h) >= 5]
    several = [h for h in plain if " " in h]
    single = [h for h in plain if " " not in h]
    sample = rng.sample(plain, min(count, len(plain)))
    q = {s: [] for s in STRATEGIES}
    for h in sample:
        q["exact"].append(h)
        q["soundex"].append(h)
        q["prefix"].append(h[:4])
        mid = len(h) // 2
        q["substring"].append(h[mid - 2:mid + 2])
        q["suffix"].append(h[-4:])
        q["re"].append("^%s.*%s$" % (h[:2], h[-2:]) if len(q["re"]) % 2 else "%s.%s" % (h[mid - 3:mid - 1], h[mid:mid + 2]))
        q["regexp"].append("^%s[a-z]*%s$" % (h[:2], h[-2:]))
    for h in rng.sample(several, min(count, len(several))):
        words = h.split(" ")
        q["word"].append(rng.choice(words))
        q["first"].append(words[0])
        q["last"].append(words[-1])
    lev_targets = rng.sample(single, min(count, len(single)))
    for h in lev_targets:
        q["lev"].extend(misspell(h, rng))
    return q, lev_targets


def start_servers(yrdic, name, tmp):
    src = "/usr/share/dictd/" + name
    converted = os.path.join(tmp, name + ".txt")
    # Status 1: converted and indexed, with lines the index build logged (a FreeDict headword out of order).
    done = subprocess.run([yrdic, "convert", "--from", "dictd", src + ".index", "--output", converted],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300, cwd=tmp)
    if done.returncode not in (0, 1) or not os.path.exists(converted):
        raise RuntimeError("yrdic convert failed: " + done.stderr.decode("utf-8", "replace"))
    dport, yport = free_port(), free_port()
    conf = os.path.join(tmp, "dictd.conf")
    data = src + ".dict.dz" if os.path.exists(src + ".dict.dz") else src + ".dict"
    with open(conf, "w") as f:
        f.write("global {\n  listen_to 127.0.0.1\n  port %d\n  pid_file %s\n}\naccess {\n  allow 127.0.0.1\n}\n"
                "database fd {\n  data \"%s\"\n  index \"%s\"\n}\n" % (dport, os.path.join(tmp, "dictd.pid"), data,
                                                                    src + ".index"))
    log = os.path.join(tmp, "dictd.log")
    open(log, "w").close()
    os.chmod(log, 0o666)  # dictd may write it as another user
    os.chmod(tmp, 0o755)
    dictd = subprocess.Popen(["dictd", "-c", conf, "--locale", "C.UTF-8", "-d", "nodetach", "-L", log],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    served = subprocess.Popen([yrdic, "serve", "--dict", "fd=" + converted, "--listen", "127.0.0.1:%d" % yport,
                               "--max-matches", "100000", "--log", os.path.join(tmp, "yrdic.log")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_port(dport, dictd)
        wait_port(yport, served, 300)
    except Exception:
        stop(dictd), stop(served)
        raise
    return dictd, dport, served, yport


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def plain(headword):
    """A headword as dictd's index keys it: letters, digits and single spaces,
    lower case; dictd answers with such keys, yrdic with the headwords."""
    kept = "".join(c for c in headword.lower() if c.isalnum() or c.isspace())
    return " ".join(kept.split())


def compare(dport, yport, q, lev_targets):
    """Per strategy: dictd's headwords, how many yrdic has too. Returns the failures."""
    failures = []
    d, y = Client(dport), Client(yport)
    try:
        shown = []
        for c in (d, y):
            c.sock.sendall(b"show db\r\n")
            c.line()
            shown.append(c.line().split(" ", 1)[1])
            while c.line() != "250 ok":
                pass
        print("SHOW DB: dictd %s, yrdic %s" % tuple(shown), flush=True)
        if shown[0] != shown[1]:
            failures.append("SHOW DB describes the database as %s, dictd as %s" % (shown[1], shown[0]))
        # The headword table is made on the workers at the start: the first whole-dictionary MATCH waits for it.
        y.match("substring", "zzzz")
        for strategy in STRATEGIES:
            total = found = 0
            missing = []
            for word in q[strategy]:
                _, theirs = d.match(strategy, word)
                _, ours = y.match(strategy, word)
                mine = {plain(h) for h in ours}
                for h in set(plain(h) for h in theirs):
                    total += 1
                    if h in mine:
                        found += 1
                    elif len(missing) < 5:
                        missing.append("%s -> %s" % (word, h))
            share = 100.0 * found / total if total else 100.0
            print("%-9s %4d queries: dictd %6d headwords, yrdic has %6d of them (%.2f%%)%s" %
                  (strategy, len(q[strategy]), total, found, share, "; missing e.g. " + ", ".join(missing)
                   if missing else ""), flush=True)
            if share < 99.0 or total == 0:
                failures.append("%s: %.2f%% of dictd's %d headwords" % (strategy, share, total))
        hit = 0
        for i, target in enumerate(lev_targets):
            for word in q["lev"][4 * i:4 * i + 4]:
                _, ours = y.match("lev", word)
                hit += target.lower() in {h.lower() for h in ours}
        print("lev finds the headword behind %d of %d misspellings (swaps, drops, changes, additions)" %
              (hit, 4 * len(lev_targets)), flush=True)
        if hit != 4 * len(lev_targets):
            failures.append("lev missed %d misspellings" % (4 * len(lev_targets) - hit))
    finally:
        d.close(), y.close()
    return failures


def longest_keys(index, n):
    """The first key of each of the n longest entries of a dictd index."""
    first = {}
    with open(index, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 3 and not fields[0].startswith("00") and (fields[1], fields[2]) not in first:
                first[(fields[1], fields[2])] = fields[0]
    size = lambda place: number(place[1])
    return [first[place] for place in sorted(first, key=size, reverse=True)[:n]]


def number(b64):
    value = 0
    for c in b64:
        value = value * 64 + "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/".index(c)
    return value


# A character outside ASCII that dictd sends, or a gcide entity in brackets, stands for at most three
# letters or digits in yrdic's text (its transliteration: [ae] ae, [thorn] th, [frac12] 1/2, ° none),
# or for its own when the converter keeps it ([slang], [informal]).
ENTITY = re.compile(r"\[[a-z0-9'\"`=~^.\-]{1,8}\]|[^\x00-\x7f]")


def letters_pattern(text):
    """A pattern of the ASCII letters and digits of a text as dictd sends it."""
    text = "".join(c for c in unicodedata.normalize("NFKD", text) if not unicodedata.combining(c))
    parts, at = [], 0
    for m in ENTITY.finditer(text):
        parts.append(re.escape(re.sub(r"[^A-Za-z0-9]", "", text[at:m.start()])))
        parts.append("(?:%s|[A-Za-z0-9]{0,3})" % re.sub(r"[^A-Za-z0-9]", "", m.group(0)))
        at = m.end()
    parts.append(re.escape(re.sub(r"[^A-Za-z0-9]", "", text[at:])))
    return re.compile("".join(parts))


# Words whose DEFINE reaches a long entry through a base form or the past-tense redirect: that entry
# comes whole too, as dictd gives it for its headword.
REACHED = {"wn": [("ran", "run"), ("took", "take"), ("broke", "break")],
           "gcide": [("went", "Go"), ("came", "Come"), ("sets", "Set")]}


def compare_longest(dport, yport, keys, reached):
    """Per key (and per word reaching a headword): every definition dictd gives for it, yrdic gives
    with the same letters. Returns the failures."""
    failures = []
    d, y = Client(dport), Client(yport)
    try:
        for key, word in [(k, k) for k in keys] + [(h, w) for w, h in reached]:
            theirs, ours = d.define(key), y.define(word)
            key = key if key == word else "%s (as %s)" % (key, word)
            # yrdic heads each definition with its headword, on a line of its own.
            mine = [re.sub(r"[^A-Za-z0-9]", "", t.split("\n", 1)[-1]) for t in ours]
            whole = sum(any(letters_pattern(t).fullmatch(m) for m in mine) for t in theirs)
            print("%-30s dictd %d definitions (%s bytes), yrdic %d (%s bytes): %d the same" %
                  (key, len(theirs), "+".join(str(len(t)) for t in theirs), len(ours),
                   "+".join(str(len(t)) for t in ours), whole), flush=True)
            if not theirs or whole != len(theirs):
                failures.append("%s: %d of dictd's %d definitions whole" % (key, whole, len(theirs)))
    finally:
        d.close(), y.close()
    return failures


def bench(dport, yport, q, seconds):
    print("| strategy | dictd MATCH/s | yrdic MATCH/s | x dictd |")
    print("|---|---:|---:|---:|")
    for strategy in ["lev", "substring", "re", "regexp", "suffix", "word", "soundex", "exact", "prefix"]:
        rates = []
        for port in (dport, yport):
            c = Client(port)
            words = q[strategy]
            c.match(strategy, words[0])
            n, start = 0, time.perf_counter()
            while time.perf_counter() - start < seconds:
                if n % 1000 == 999:  # dictd ends a connection after 2000 commands
                    c.close()
                    c = Client(port)
                c.match(strategy, words[n % len(words)])
                n += 1
            rates.append(n / (time.perf_counter() - start))
            c.close()
        print("| %s | %.0f | %.0f | %.1f |" % (strategy, rates[0], rates[1], rates[1] / rates[0]), flush=True)


def main():
    args = sys.argv[1:]
    yrdic = os.path.abspath(args[0])
    name = args[args.index("--dict") + 1] if "--dict" in args else "freedict-eng-jpn"
    count = int(args[args.index("--sample") + 1]) if "--sample" in args else 60
    seconds = float(args[args.index("--bench") + 1]) if "--bench" in args else 0
    longest = int(args[args.index("--longest") + 1]) if "--longest" in args else 0
    if not shutil.which("dictd") or not os.path.exists("/usr/share/dictd/%s.index" % name):
        print("dictd or /usr/share/dictd/%s is missing" % name)
        return 1
    tmp = tempfile.mkdtemp(prefix="yrdic-dictd-")
    dictd = served = None
    try:
        dictd, dport, served, yport = start_servers(yrdic, name, tmp)
        q, lev_targets = queries(headwords_of("/usr/share/dictd/%s.index" % name), count)
        if seconds:
            bench(dport, yport, q, seconds)
            return 0
        if longest:
            failures = compare_longest(dport, yport, longest_keys("/usr/share/dictd/%s.index" % name, longest),
                                       REACHED.get(name, []))
        else:
            failures = compare(dport, yport, q, lev_targets)
    finally:
        if dictd:
            stop(dictd)
        # A crash or a sanitizer's report shows in yrdic's exit status after SIGTERM.
        status = stop(served) if served else 0
        shutil.rmtree(tmp, ignore_errors=True)
    if status != 0:
        failures.append("yrdic serve exited with %s after SIGTERM" % status)
    for f in failures:
        print("FAIL:", f)
    checks = longest + len(REACHED.get(name, [])) if longest else len(STRATEGIES) + 1
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
