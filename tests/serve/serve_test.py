#!/usr/bin/python3
"""yrdic serve against real clients and under load, on 127.0.0.1 only.

usage: serve_test.py YRDIC DICT_LOAD SAMPLES_DIR [--full]

Starts the server on copies of the sample dictionaries and checks:
  - Debian's dict client: each case's output against tests/serve/expected/;
  - load: many clients at once, every answer equal to a single client's;
  - faults: connections opened and dropped, clients that stop reading, one
    over the connection limit, memory at the end against after warm-up;
  - a dictionary saved again while clients look words up in it and in another;
  - whole definitions of an entry longer than a line, quoted headwords from
    MATCH to DEFINE, a Japanese word's own headword only;
  - the log's levels (a line per connection at info) and its journal form;
  - SIGHUP, SIGTERM and the start-up errors (exit 2).
--full runs the load and faults at their full sizes (200 clients x 500
DEFINEs, 2000 connections); the default sizes keep CI quick.
Every wait is bounded; the servers started are stopped by their PID.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, yrdic, args, log):
        self.port = free_port()
        self.log = log
        self.proc = subprocess.Popen([yrdic, "serve", "--listen", "127.0.0.1:%d" % self.port,
                                      "--log", log] + args,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("server exited: " + self.proc.stderr.read().decode())
            try:
                socket.create_connection(("127.0.0.1", self.port), 1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("server did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return self.proc.wait()

    def rss_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


def converse(port, text, timeout=10):
    """Sends text at once, half-closes, returns what came after the banner."""
    with socket.create_connection(("127.0.0.1", port), timeout) as s:
        s.sendall(text)
        s.shutdown(socket.SHUT_WR)
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return data.split(b"\r\n", 1)[1] if b"\r\n" in data else data


def read_until(sock, tail, timeout=10):
    """What sock sends until it ends with tail, closes or timeout seconds pass."""
    data = b""
    deadline = time.time() + timeout
    while not data.endswith(tail) and time.time() < deadline:
        sock.settimeout(max(deadline - time.time(), 0.01))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            break
        if not chunk:
            break
        data += chunk
    return data


def dict_client(port, *args):
    conf = os.path.join(tmp, "dict.conf")
    with open(conf, "w") as f:
        f.write("server 127.0.0.1\n")
    r = subprocess.run(["dict", "-c", conf, "-h", "127.0.0.1", "-p", str(port)] + list(args),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
    return r.returncode, r.stdout.decode("utf-8", "replace")


# The dict client cases: arguments, the file of the expected output, exit status.
DICT_CASES = [
    (["went"], "went.txt", 0),
    (["-d", "eiwa", "children"], "d_eiwa_children.txt", 0),
    (["-d", "names", "china"], "d_names_china.txt", 0),
    (["-m", "-s", "prefix", "ta"], "m_prefix_ta.txt", 0),
    (["-m", "-s", "lemma", "dogs"], "m_lemma_dogs.txt", 0),
    (["-m", "-s", "exact", "TAKE"], "m_exact_take.txt", 0),
    (["-m", "-s", "re", "^ta.e"], "m_re_ta_e.txt", 0),
    (["-m", "-s", "regexp", "^t[a-z]*\\(n\\|e\\)$"], "m_regexp_t_n_e.txt", 0),
    (["-m", "-s", "word", "off"], "m_word_off.txt", 0),
    (["-m", "-s", "re", "a("], "m_re_bad.txt", 39),
    (["-m", "-s", "lev", "tkae"], "m_lev_tkae.txt", 0),  # a swap of two letters is one edit
    (["-D"], "D.txt", 0),
    (["-S"], "S.txt", 0),
    (["-I"], "I.txt", 0),
    (["-i", "eiwa"], "i_eiwa.txt", 0),
    (["wlf"], "wlf.txt", 21),
    (["-M", "apple"], "M_apple.txt", 0),
    (["日本語"], "nihongo.txt", 0),
    (["-d", "nosuch", "apple"], "d_nosuch.txt", 39),
    # MATCH, then a DEFINE of each phrase it lists; a phrase through its first word's base form
    (["-s", "prefix", "take o"], "s_prefix_take_o.txt", 0),
    (["took off"], "took_off.txt", 0),
]


def normalise(text):
    """Uptimes, counters and times vary from run to run."""
    text = re.sub(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", "YYYY-MM-DD HH:MM:SS", text)
    text = re.sub(r"up \d+ s", "up N s", text)
    text = re.sub(r"\d+ connections \(\d+ open, \d+ refused\), \d+ commands",
                  "N connections (N open, N refused), N commands", text)
    return text


def run_dict_cases(port, update):
    for args, name, status in DICT_CASES:
        code, out = dict_client(port, *args)
        out = normalise(out)
        path = os.path.join(HERE, "expected", name)
        if update:
            with open(path, "w") as f:
                f.write(out)
            continue
        with open(path) as f:
            want = f.read()
        check(out == want and code == status,
              "dict %s: exit %d (want %d)\n--- got\n%s--- want\n%s" % (" ".join(args), code, status, out, want))


def run_load(dict_load, port, words, clients, requests):
    r = subprocess.run([dict_load, "--port", str(port), "--words", words, "--clients", str(clients),
                        "--requests", str(requests), "--check"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    out = r.stdout.decode()
    print("load:", out.strip(), flush=True)
    check(r.returncode == 0 and " mismatches 0 failures 0" in out, "load run: " + out)


def churn(port, count):
    """Connections opened and dropped in every way a client can drop one."""
    kinds = 5
    opened = []
    for i in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port), 5)
        except OSError as e:
            check(False, "churn connect %d: %s" % (i, e))
            break
        k = i % kinds
        if k == 1:
            s.recv(100)
        elif k == 2:
            s.sendall(b"define * ap")           # half a command
        elif k == 3:
            s.sendall(b"define * went\r\n" * 50)  # answers never read
        elif k == 4:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\0\0\0\0\0\0\0")  # reset
        opened.append(s)
        if len(opened) >= 100:
            for c in opened:
                c.close()
            opened = []
    for c in opened:
        c.close()


def open_count(port):
    status = converse(port, b"status\r\n").decode()
    m = re.search(r"(\d+) open", status)
    return int(m.group(1)) if m else -1


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def stuck_readers(port, count, body):
    """Connections that send many commands and never read an answer."""
    socks = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port), 5)
        s.setblocking(False)
        try:
            s.send(body)
        except BlockingIOError:
            pass
        socks.append(s)
    return socks


def rebuild_while_looking_up(yrdic, dicts):
    """eiwa is saved again (apple's definition changes) while clients look up
    apple in it and China in names: names always answers, eiwa answers the old
    text, then 420 or the new one, never the old one after the save."""
    log = os.path.join(tmp, "rebuild.log")
    server = Server(yrdic, ["--dict", "eiwa=%s" % dicts["eiwa"], "--dict", "names=%s:F" % dicts["names"]], log)
    saved_at = [None]
    seen = {"old": 0, "new": 0, "420": 0, "stale-after-save": 0, "names-bad": 0}
    stop = threading.Event()

    def looker():
        while not stop.is_set():
            t0 = time.time()
            a = converse(server.port, b"define eiwa apple\r\ndefine names China\r\n").decode("utf-8")
            first, _, rest = a.partition("\r\n250 ok\r\n")
            if "りんご（新）" in a:
                seen["new"] += 1
            elif "りんご" in a:
                seen["old"] += 1
                if saved_at[0] is not None and t0 > saved_at[0]:
                    seen["stale-after-save"] += 1
            elif a.startswith("420 "):
                seen["420"] += 1
            if "中国" not in a:
                seen["names-bad"] += 1

    threads = [threading.Thread(target=looker) for _ in range(4)]
    for t in threads:
        t.start()
    time.sleep(1)
    path = dicts["eiwa"]
    with open(path, "rb") as f:
        data = f.read()
    data = data.replace("■apple : りんご".encode("cp932"), "■apple : りんご（新）".encode("cp932"))
    with open(path + ".new", "wb") as f:
        f.write(data)
    later = time.time() + 10  # the index records the dictionary's time to 2 s
    os.utime(path + ".new", (later, later))
    os.rename(path + ".new", path)
    saved_at[0] = time.time()
    wait_for(lambda: seen["new"] > 20, 20)
    stop.set()
    for t in threads:
        t.join(30)
    print("rebuild:", seen, flush=True)
    check(seen["old"] > 0 and seen["new"] > 0, "rebuild: old and new answers both seen: %s" % seen)
    check(seen["stale-after-save"] == 0, "rebuild: an old answer after the save: %s" % seen)
    check(seen["names-bad"] == 0, "rebuild: the other database failed meanwhile: %s" % seen)
    check(server.stop() == 0, "rebuild server exit status")
    with open(log) as f:
        check("index of eiwa ready" in f.read(), "rebuild: the log says the index was rebuilt")


def whole_definitions(yrdic):
    """An entry longer than a dictionary line (the converter continues it on
    further lines) comes back whole from DEFINE, its text lines wrapped at
    character boundaries within 1000 bytes; a headword with spaces and quotes
    round-trips from MATCH to DEFINE; a Japanese word defines its own headword
    only."""
    long_text = "".join("%d番目の長い定義、" % i for i in range(700))  # about 9000 bytes of UTF-8
    tab = os.path.join(tmp, "long.tab")
    with open(tab, "w", encoding="utf-8") as f:
        f.write("long word\t%s\n" % long_text)
        f.write('say "hi" there\tquoted\n')
        f.write("日本\tJapan\n日本語\tJapanese\n")
    out = os.path.join(tmp, "long.txt")
    subprocess.run([yrdic, "convert", "--from", "tab", tab, "--output", out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    server = Server(yrdic, ["--dict", "long=%s" % out], os.path.join(tmp, "long.log"))
    try:
        answer = converse(server.port, b'define long "long word"\r\n').decode("utf-8")
        lines = answer.split("\r\n")
        check(lines[0].startswith("150 1 "), "whole definitions: one definition: %r" % lines[0])
        body = lines[3:lines.index(".")]
        check(all(len(l.encode()) <= 1000 for l in body), "whole definitions: lines within 1000 bytes")
        check("".join(body).replace(" ", "") == long_text.replace(" ", "") or
              "".join(l.strip() for l in body) == long_text, "whole definitions: the whole text, in order")
        match = converse(server.port, b"match long word there\r\n").decode("utf-8")
        listed = match.split("\r\n")[1] if match.startswith("152 ") else ""
        check(listed == 'long "say \\"hi\\" there"', "quoted headword listed: %r" % match)
        again = converse(server.port, ("define " + listed + "\r\n").encode()).decode("utf-8")
        check(again.startswith("150 1 ") and '151 "say \\"hi\\" there" long' in again,
              "quoted headword defined as listed: %r" % again[:200])
        info = converse(server.port, b"show info long\r\n").decode("utf-8")
        check(info.startswith("112 ") and "converted from: tab\r\n" in info and tmp not in info,
              "SHOW INFO: the converter's metadata, no path: %r" % info)
        nihongo = converse(server.port, "define long 日本語\r\n".encode()).decode("utf-8")
        check(nihongo.startswith("150 1 ") and "Japanese" in nihongo and "Japan\r\n" not in nihongo,
              "日本語 defines its own headword only: %r" % nihongo)
    finally:
        server.stop()


def log_levels(yrdic, dicts):
    """info: a line per connection, none per command; debug adds those; error
    and warn say nothing of clients; under systemd, journal priorities."""
    session = b"client \"dict 1.13\"\r\ndefine * went\r\nmatch * lev aple\r\nquit\r\n"
    sizes = {}
    for level in ["info", "debug", "warn"]:
        log = os.path.join(tmp, "level-%s.log" % level)
        server = Server(yrdic, ["--dict", "eiwa=%s" % dicts["eiwa"], "--log-level", level], log)
        for _ in range(20):
            converse(server.port, session)
        server.stop()
        with open(log) as f:
            lines = f.read().splitlines()
        closed = [l for l in lines if " closed: 4 commands, " in l]
        per_command = [l for l in lines if "\"define * went\"" in l]
        check(len(closed) == (0 if level == "warn" else 20) and ("bytes in" in closed[0] if closed else True),
              "log level %s: a line per connection: %d" % (level, len(closed)))
        check(len(per_command) == (20 if level == "debug" else 0),
              "log level %s: per-command lines: %d" % (level, len(per_command)))
        sizes[level] = sum(len(l) + 1 for l in closed) / 20.0
    print("log at info: %.0f bytes per connection of 4 commands; a day of 10 such connections a second: %.1f MB, "
          "of 10 commands a second on connections of 100: %.1f MB" %
          (sizes["info"], sizes["info"] * 10 * 86400 / 1e6, sizes["info"] * 0.1 * 86400 / 1e6), flush=True)

    read, write = os.pipe()
    st = os.fstat(write)
    env = dict(os.environ, JOURNAL_STREAM="%d:%d" % (st.st_dev, st.st_ino))
    port = free_port()
    proc = subprocess.Popen([yrdic, "serve", "--dict", "eiwa=%s" % dicts["eiwa"], "--listen", "127.0.0.1:%d" % port],
                            stdout=subprocess.DEVNULL, stderr=write, env=env)
    os.close(write)
    def answers():
        try:
            return converse(port, b"quit\r\n") == b"221 bye\r\n"
        except OSError:
            return False
    check(wait_for(answers, 20), "journal: the server answers")
    proc.send_signal(signal.SIGTERM)
    proc.wait(10)
    with os.fdopen(read) as f:
        lines = f.read().splitlines()
    check(lines and all(re.match(r"<[3467]>", l) and not re.match(r"<\d>\d{4}-\d\d-\d\dT", l) for l in lines),
          "journal: every line has a priority and no time: %r" % lines[:3])
    check(any(l.startswith("<6>") and " closed: 1 commands" in l for l in lines), "journal: the connection at <6>")


def start_errors(yrdic, dicts):
    def status(*args):
        r = subprocess.run([yrdic, "serve"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=20)
        return r.returncode, r.stderr.decode()

    busy = socket.socket()
    busy.bind(("127.0.0.1", 0))
    busy.listen(1)
    port = busy.getsockname()[1]
    eiwa = "eiwa=" + dicts["eiwa"]
    cases = [
        (["--dict", eiwa, "--bogus"], "bad option"),
        (["--dict", "eiwa"], "--dict without a path"),
        (["--dict", eiwa, "--max-line", "100"], "a line limit below 6144"),
        (["--dict", "x=" + os.path.join(tmp, "missing.txt")], "a missing dictionary"),
        (["--dict", eiwa, "--listen", "127.0.0.1:%d" % port], "an address in use"),
        (["--dict", eiwa, "--listen", "nowhere:1"], "a bad address"),
        (["--dict", "w=%s:P" % dicts["fresh"], "--no-build", "--listen", "127.0.0.1:0"], "--no-build, no index"),
        (["--config", os.path.join(tmp, "missing.conf")], "a missing config file"),
    ]
    for args, what in cases:
        code, err = status(*args)
        check(code == 2 and err.startswith("yrdic serve") or (code == 2 and what == "bad option"),
              "start error (%s): exit %d, %r" % (what, code, err))
    busy.close()


def signals(yrdic, dicts):
    conf = os.path.join(tmp, "serve.conf")
    with open(conf, "w") as f:
        f.write("[eiwa]\npath = %s\ndescription = English-Japanese\n" % dicts["eiwa"])
    server = Server(yrdic, ["--config", conf], os.path.join(tmp, "signals.log"))
    s = socket.create_connection(("127.0.0.1", server.port), 5)
    s.recv(1000)
    with open(conf, "a") as f:
        f.write("\n[terms]\npath = %s\ntype = S\ndescription = Computing terms\n" % dicts["terms"])
    server.proc.send_signal(signal.SIGHUP)
    # A new database answers 420 until its index has been checked in the background.
    ok = wait_for(lambda: converse(server.port, b"define terms mouse\r\n").startswith(b"150 "), 10)
    check(ok, "SIGHUP: the new database is served")
    s.sendall(b"define terms mouse\r\n")
    check(b"151 \"mouse\" terms" in read_until(s, b"\r\n250 ok\r\n"), "SIGHUP: the open connection stays and sees it")
    server.proc.send_signal(signal.SIGTERM)
    check(server.proc.wait(10) == 0, "SIGTERM: exit 0")
    check(s.recv(1000).startswith(b"421 "), "SIGTERM: the open connection gets 421")
    s.close()


def main():
    global tmp
    yrdic, dict_load, samples = sys.argv[1:4]
    full = "--full" in sys.argv
    update = "--update-expected" in sys.argv
    tmp = tempfile.mkdtemp(prefix="yrdic-serve-test-")
    try:
        dicts = {}
        for name in ["eiwa", "names", "waei", "terms", "phrases"]:
            dicts[name] = os.path.join(tmp, name + ".txt")
            shutil.copy(os.path.join(samples, name + ".txt"), dicts[name])
        dicts["fresh"] = os.path.join(tmp, "fresh.txt")
        shutil.copy(os.path.join(samples, "waei.txt"), dicts["fresh"])
        args = ["--dict", "eiwa=%s" % dicts["eiwa"], "--dict", "names=%s:F" % dicts["names"],
                "--dict", "waei=%s:P" % dicts["waei"], "--dict", "phrases=%s:T" % dicts["phrases"],
                "--max-connections", "400"]
        server = Server(yrdic, args, os.path.join(tmp, "serve.log"))
        run_dict_cases(server.port, update)
        if update:
            server.stop()
            return 0

        words = os.path.join(tmp, "words.txt")
        with open(words, "w") as f:
            f.write("\n".join(["went", "apple", "dogs", "children", "China", "take", "zzz", "look",
                               "stopped", "knives", "Tokyo.", "don't", "日本語", "give up", "wlf"]) + "\n")
        clients, requests, connections = (200, 500, 2000) if full else (20, 50, 300)

        def cycle():
            """Load, connections dropped in every way, clients that stop reading
            while others keep loading, and the load again."""
            run_load(dict_load, server.port, words, clients, requests)
            churn(server.port, connections)
            stuck = stuck_readers(server.port, 5, b"define * went\r\n" * 20000)
            run_load(dict_load, server.port, words, clients, requests)
            for s in stuck:
                s.close()
            check(wait_for(lambda: open_count(server.port) == 1, 15), "every dropped connection is closed")

        cycle()  # the warm-up: every path once
        warm = server.rss_kb()
        for _ in range(3):
            cycle()
        end = server.rss_kb()
        print("memory: %d kB after warm-up, %d kB at the end (%+.1f%%)" % (warm, end, 100.0 * (end - warm) / warm),
              flush=True)
        check(end <= warm * 1.10, "memory at the end within 10%% of after warm-up: %d kB / %d kB" % (end, warm))
        check(server.stop() == 0, "server exit status after SIGTERM")

        few = Server(yrdic, ["--dict", "eiwa=%s" % dicts["eiwa"], "--max-connections", "2"],
                     os.path.join(tmp, "few.log"))
        check(wait_for(lambda: open_count(few.port) == 1, 10), "the start-up probe is gone")
        a = socket.create_connection(("127.0.0.1", few.port), 5)
        b = socket.create_connection(("127.0.0.1", few.port), 5)
        check(a.recv(1000).startswith(b"220 ") and b.recv(1000).startswith(b"220 "), "two connections at the limit")
        with socket.create_connection(("127.0.0.1", few.port), 5) as c:
            c.sendall(b"define * went\r\n")  # pipelined input must not turn the 420 into a reset
            check(c.recv(1000) == b"420 server temporarily unavailable (too many connections)\r\n",
                  "over the connection limit: 420")
            check(c.recv(1000) == b"", "over the connection limit: closed after the 420")
        a.close(), b.close()
        few.stop()

        rebuild_while_looking_up(yrdic, dicts)
        log_levels(yrdic, dicts)
        whole_definitions(yrdic)
        signals(yrdic, dicts)
        start_errors(yrdic, dicts)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
