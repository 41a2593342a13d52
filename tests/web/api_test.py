"""The HTTP API of yrdic serve --http as clients see it, on the sample
dictionaries: a table of requests and their JSON, every error status, each
limit, the Host check, CORS and the page's guards.

usage: /usr/bin/python3 api_test.py YRDIC SAMPLES_DIR"""

import os
import socket
import sys
import time
import unittest

from yrdic_server import Server

YRDIC, SAMPLES = sys.argv[1], sys.argv[2]
APP = "http://app.example"


def rec(dict, kind, candidate, headword, definition="", reached=None, rule="", cut=()):
    if reached is None:
        reached = {"listed": "prefix", "redirected": "redirect"}.get(kind, "word")
    return {"dict": dict, "kind": kind, "candidate": candidate, "headword": headword, "definition": definition,
            "reached": reached, "rule": rule, "cut": list(cut)}


LOOKUPS = [
    ({"word": "went", "dict": "eiwa"},
     [rec("eiwa", "entry", "went", "went", "goの過去"), rec("eiwa", "redirected", "go", "go", "行く")]),
    ({"word": "dogs", "dict": "eiwa"}, [rec("eiwa", "entry", "dog", "dog", "犬", "base", "-s")]),
    ({"word": "Went.", "dict": "eiwa"},
     [rec("eiwa", "entry", "Went", "went", "goの過去", "trim", "."), rec("eiwa", "redirected", "go", "go", "行く")]),
    ({"word": "take", "following": "off", "phrases": "1", "dict": "eiwa"},
     [rec("eiwa", "entry", "take", "take", "取る、持っていく"),
      rec("eiwa", "entry", "take", "take off", "離陸する；（服を）脱ぐ", "phrase")]),
    ({"word": "take", "following": "off", "phrases": "0", "dict": "eiwa"},
     [rec("eiwa", "entry", "take", "take", "取る、持っていく")]),
    ({"word": "take", "following": "off", "phrases": "1", "dict": "phrases"},
     [rec("phrases", "entry", "take", "take off", "離陸する；脱ぐ", "phrase")]),
    ({"word": "china", "dict": "names"},
     [rec("names", "entry", "china", "china", "陶磁器、瀬戸物"), rec("names", "entry", "China", "China", "中国", "case")]),
    ({"word": "window", "dict": ["terms", "eiwa"]},
     [rec("terms", "entry", "window", "window", "ウィンドウ"), rec("eiwa", "entry", "window", "window", "窓")]),
    ({"word": "window"},
     [rec("eiwa", "entry", "window", "window", "窓"), rec("terms", "entry", "window", "window", "ウィンドウ")]),
    ({"word": "take", "following": "off", "phrases": "1", "dict": "eiwa", "max": "1"},
     [rec("eiwa", "entry", "take", "take", "取る、持っていく")]),
    ({"word": "tak", "dict": "eiwa", "prefix": "1"},
     [rec("eiwa", "listed", "tak", "take", "取る、持っていく"), rec("eiwa", "listed", "tak", "taken", "takeの過去分詞")]),
    ({"word": "tak", "dict": "eiwa"}, []),
    ({"word": "犬", "dict": "waei"}, [rec("waei", "entry", "犬", "犬", "dog")]),
    # exact=1: the word's own headword, then what its base forms and redirects reach; never a shorter one
    ({"word": "日本語", "dict": "waei", "exact": "1"}, [rec("waei", "entry", "日本語", "日本語", "the Japanese language")]),
    ({"word": "went", "dict": "eiwa", "exact": "1"},
     [rec("eiwa", "entry", "went", "went", "goの過去"), rec("eiwa", "redirected", "go", "go", "行く")]),
    ({"word": "dogs", "dict": "eiwa", "exact": "1"}, [rec("eiwa", "entry", "dog", "dog", "犬", "base", "-s")]),
    ({"word": "take off", "dict": "eiwa", "exact": "1"},
     [rec("eiwa", "entry", "take off", "take off", "離陸する；（服を）脱ぐ")]),
    # any UTF-8: a character that Shift-JIS has no form for is in no dictionary
    ({"word": "\U0001F600"}, []),
    ({"word": "caf\u00e9\U0001F600", "dict": "eiwa", "exact": "1"}, []),
]

# Beside the samples, a type P dictionary that holds 食べ and 日本: a start that only one
# database holds at its longest gives that one's entries, one that both hold gives both.
KANA = ("kana", "kana.txt", "P", "食べ\nstem\n日本\nJapan (kana)\n".encode("cp932"))

# match: the start of the text as it writes it; a conjugation reaches its dictionary form.
LONGEST = [
    ("日本語を勉強する", "日本語", [rec("waei", "entry", "日本語", "日本語", "the Japanese language")]),
    ("日本で", "日本", [rec("waei", "entry", "日本", "日本", "Japan"), rec("kana", "entry", "日本", "日本", "Japan (kana)")]),
    ("食べましたか", "食べました", [rec("waei", "entry", "食べる", "食べる", "eat", "base", "ます+ました")]),
    ("食べ物", "食べ", [rec("kana", "entry", "食べ", "食べ", "stem")]),
    ("行かなかった。", "行かなかった", [rec("waei", "entry", "行く", "行く", "go", "base", "ない+かった")]),
    ("見られた", "見られた", [rec("waei", "entry", "見る", "見る", "see; look at", "base", "られる+た")]),
    ("来ない", "来ない", [rec("waei", "entry", "来る", "来る", "come", "base", "ない")]),
    ("本を読む", "本", [rec("waei", "entry", "本", "本", "book")]),
    ("をする", "", []),
    ("日本語\U0001F600", "日本語", [rec("waei", "entry", "日本語", "日本語", "the Japanese language")]),
    ("\U0001F600日本語", "", []),
]


class Api(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(YRDIC, SAMPLES, extra_dicts=[KANA], extra_args=["--cors", APP])

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def get(self, path, params=None, **kw):
        return self.server.get(path, params, **kw)

    def test_lookup_table(self):
        for params, records in LOOKUPS:
            with self.subTest(params=params):
                status, _, body = self.get("/api/lookup", params)
                self.assertEqual(status, 200, body)
                self.assertEqual(body["records"], records)
                self.assertEqual(body["word"], params["word"])

    def test_longest_table(self):
        for text, match, records in LONGEST:
            with self.subTest(text=text):
                status, _, body = self.get("/api/longest", {"text": text})
                self.assertEqual(status, 200, body)
                self.assertEqual((body["match"], body["records"]), (match, records))
        status, _, body = self.get("/api/longest", {"text": "日本語を", "dict": "kana"})
        self.assertEqual((body["match"], body["records"]), ("日本", [rec("kana", "entry", "日本", "日本", "Japan (kana)")]))

    def test_match_and_dicts(self):
        cases = [
            ({"word": "tak", "strategy": "prefix", "dict": "eiwa"}, ["take", "take off", "taken"]),
            ({"word": "dogs", "strategy": "lemma", "dict": "eiwa"}, ["dog"]),
            ({"word": "catt", "strategy": "lev", "dict": "eiwa"}, ["cat"]),
            ({"word": "mouse", "dict": ["terms", "eiwa"]}, ["mouse", "mouse"]),
        ]
        for params, headwords in cases:
            with self.subTest(params=params):
                status, _, body = self.get("/api/match", params)
                self.assertEqual(status, 200, body)
                self.assertEqual([m["headword"] for m in body["matches"]], headwords)
        status, _, body = self.get("/api/dicts")
        self.assertEqual(status, 200)
        self.assertEqual([(d["name"], d["type"]) for d in body["dicts"]],
                         [("eiwa", "E"), ("names", "F"), ("waei", "P"), ("terms", "S"), ("phrases", "T"), ("kana", "P")])
        self.assertNotIn(self.server.dir, str(body), "an answer names a file")

    def test_error_statuses(self):
        cases = [
            ("/api/lookup", {}, 400),
            ("/api/lookup", {"word": "a", "max": "0"}, 400),
            ("/api/lookup", {"word": "a", "phrases": "yes"}, 400),
            ("/api/lookup?word=%FF", None, 400),
            ("/api/lookup", {"word": "a", "dict": "nothing"}, 404),
            ("/api/match", {"word": "a", "strategy": "nosuch"}, 400),
            ("/api/nothing", {}, 404),
            ("/reader.js/../../etc/passwd", None, 404),
            ("/api/lookup", {"word": "a" * 2000}, 413),
            ("/api/lookup", {f"p{i}": "1" for i in range(40)}, 413),
        ]
        for path, params, status in cases:
            with self.subTest(path=path, params=params):
                got, answer, body = self.get(path, params)
                self.assertEqual(got, status, body)
                self.assertEqual(body["status"], status)
                self.assertIn("error", body)
                self.assertEqual(answer.getheader("Content-Type"), "application/json; charset=utf-8")

    def test_raw_requests(self):
        """Requests as bytes on the wire: the status that each gets."""
        host = self.server.host.encode()
        fillers = b"".join(b"X-Filler-%d: %s\r\n" % (i, b"y" * 100) for i in range(100))
        cases = [
            ("a target over 4096 bytes", b"GET /api/lookup?word=" + b"a" * 5000 + b" HTTP/1.1\r\nHost: " + host +
             b"\r\n\r\n", 414),
            ("a request line over the header limit", b"GET /?" + b"a" * 9000 + b" HTTP/1.1\r\nHost: " + host +
             b"\r\n\r\n", 414),
            ("headers over 8192 bytes", b"GET / HTTP/1.1\r\nHost: " + host + b"\r\n" + fillers + b"\r\n", 431),
            ("a body", b"POST /api/lookup HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 5\r\n\r\nword=", 413),
            ("POST", b"POST /api/lookup HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 0\r\n\r\n", 405),
            ("no Host", b"GET / HTTP/1.0\r\n\r\n", 400),
            ("two Host fields", b"GET /api/dicts HTTP/1.1\r\nHost: " + host + b"\r\nHost: " + host + b"\r\n\r\n", 400),
            ("two Host fields, another one second", b"GET /api/dicts HTTP/1.1\r\nHost: " + host +
             b"\r\nHost: attacker.example\r\n\r\n", 400),
            ("a NUL in a header value", b"GET / HTTP/1.1\r\nHost: " + host + b"\r\nX-A: a\x00b\r\n\r\n", 400),
            ("a NUL in a header name", b"GET / HTTP/1.1\r\nHost: " + host + b"\r\nX-\x00: a\r\n\r\n", 400),
            ("a NUL in the target", b"GET /api/dicts\x00 HTTP/1.1\r\nHost: " + host + b"\r\n\r\n", 400),
            ("a NUL in the Host", b"GET / HTTP/1.1\r\nHost: 127.0.0.1\x00:1\r\n\r\n", 400),
            ("a NUL percent-encoded", b"GET /api/lookup?word=a%00b HTTP/1.1\r\nHost: " + host + b"\r\n\r\n", 400),
            ("TLS on the plain port", b"\x16\x03\x01\x00\xa5garbage\r\n\r\n", 400),
            ("a bare LF request", b"GET /healthz HTTP/1.1\nHost: " + host + b"\n\n", 400),
            ("health", b"GET /healthz HTTP/1.1\r\nHost: " + host + b"\r\n\r\n", 200),
            ("metrics", b"GET /metrics HTTP/1.1\r\nHost: " + host + b"\r\n\r\n", 200),
            ("metrics for another host", b"GET /metrics HTTP/1.1\r\nHost: attacker.example\r\n\r\n", 403),
        ]
        for what, request, status in cases:
            with self.subTest(what):
                answer = self.server.raw(request, read_all=False)
                self.assertEqual(int(answer.split(b" ", 2)[1]), status, answer[:300])
        post = self.server.raw(b"POST / HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 0\r\n\r\n", read_all=False)
        self.assertIn(b"\r\nAllow: GET, HEAD\r\n", post)

    def test_health_and_metrics(self):
        status, answer, _ = self.get("/api/lookup", {"word": "went"})
        self.assertEqual(status, 200)
        c = self.server.connection()
        c.request("GET", "/healthz")
        r = c.getresponse()
        self.assertEqual((r.status, r.read()), (200, b"ok\n"))
        c.request("GET", "/metrics")
        r = c.getresponse()
        text = r.read().decode()
        self.assertEqual(r.getheader("Content-Type"), "text/plain; version=0.0.4; charset=utf-8")
        c.close()
        samples = {}
        for line in text.splitlines():
            if line.startswith("#"):
                self.assertRegex(line, r"^# (HELP|TYPE) yrdic_\w+ ")
                continue
            name, value = line.rsplit(" ", 1)
            samples[name] = float(value)
        self.assertGreaterEqual(samples['yrdic_http_responses_total{code="200"}'], 2)
        self.assertGreaterEqual(samples["yrdic_connections_total"], 1)
        self.assertEqual(samples['yrdic_databases{state="ready"}'], 6)
        buckets = [v for k, v in samples.items() if k.startswith("yrdic_http_request_seconds_bucket")]
        self.assertEqual(buckets, sorted(buckets), "buckets are cumulative")
        self.assertEqual(buckets[-1], samples["yrdic_http_request_seconds_count"])

    def test_header_deadline_whatever_the_trickle(self):
        """A request whose headers come a byte at a time is closed at the header
        deadline (here 2 s), not at the idle time; one sent whole after a wait
        within the idle time is answered."""
        server = Server(YRDIC, SAMPLES, extra_args=["--header-timeout", "2", "--idle-timeout", "60"])
        try:
            self.assertEqual(server.get("/healthz")[0], 200) # the listener has started
            with socket.create_connection(("127.0.0.1", server.port), timeout=10) as s:
                started = time.monotonic()
                request = b"GET /api/dicts HTTP/1.1\r\nHost: " + server.host.encode() + b"\r\nX-Slow: "
                closed = False
                for i in range(60):
                    try:
                        s.sendall(request[i:i + 1] if i < len(request) else b"y")
                        s.settimeout(0.25)
                        if s.recv(100) == b"":
                            closed = True
                            break
                    except socket.timeout:
                        continue
                    except OSError:
                        closed = True
                        break
                took = time.monotonic() - started
                self.assertTrue(closed, "the trickling client was never closed")
                self.assertLess(took, 5, "closed after %.1f s" % took)
            with socket.create_connection(("127.0.0.1", server.port), timeout=10) as s:
                time.sleep(2.5)
                s.sendall(b"GET /healthz HTTP/1.1\r\nHost: " + server.host.encode() + b"\r\n\r\n")
                self.assertTrue(s.recv(100).startswith(b"HTTP/1.1 200 "))
        finally:
            server.stop()

    def test_warnings_at_start(self):
        server = Server(YRDIC, SAMPLES, extra_args=["--cors", "*"])
        try:
            # The socket is bound before the indexes are checked; the listener starts, and warns, after.
            deadline = time.monotonic() + 20
            while "--cors '*'" not in server.output() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIn("--cors '*'", server.output())
            self.assertEqual(server.get("/healthz")[0], 200)
        finally:
            server.stop()
        self.assertNotIn("warning", self.server.output())

    def test_host_check(self):
        port = self.server.port
        for host, status in [(f"127.0.0.1:{port}", 200), (f"localhost:{port}", 200),
                             (f"attacker.example:{port}", 403), (f"127.0.0.1:{port + 1}", 403),
                             (f"localhost.attacker.example:{port}", 403)]:
            with self.subTest(host=host):
                got, _, body = self.get("/api/dicts", headers={"Host": host})
                self.assertEqual(got, status, body)
                got, _, _ = self.get("/", headers={"Host": host})
                self.assertEqual(got, status)

    def test_page_and_its_guards(self):
        status, answer, page = self.get("/")
        self.assertEqual(status, 200)
        self.assertEqual(answer.getheader("Content-Type"), "text/html; charset=utf-8")
        csp = answer.getheader("Content-Security-Policy")
        self.assertIn("default-src 'none'", csp)
        self.assertIn("script-src 'self'", csp)
        self.assertNotIn("unsafe", csp)
        self.assertEqual(answer.getheader("X-Content-Type-Options"), "nosniff")
        self.assertIn(b"/reader.js", page)
        self.assertNotIn(b"http", page.replace(b"http-equiv", b""), "the page names another origin")
        for path, type in [("/reader.js", "text/javascript"), ("/reader.css", "text/css")]:
            status, answer, _ = self.get(path)
            self.assertEqual((status, answer.getheader("Content-Type").split(";")[0]), (200, type))
        c = self.server.connection()
        c.request("HEAD", "/reader.js")
        r = c.getresponse()
        self.assertEqual((r.status, r.read()), (200, b""))
        self.assertGreater(int(r.getheader("Content-Length")), 1000)
        c.close()

    def test_cors_only_for_the_named_origin(self):
        _, answer, _ = self.get("/api/dicts", headers={"Origin": APP})
        self.assertEqual(answer.getheader("Access-Control-Allow-Origin"), APP)
        _, answer, _ = self.get("/api/dicts", headers={"Origin": "http://attacker.example"})
        self.assertIsNone(answer.getheader("Access-Control-Allow-Origin"))
        _, answer, _ = self.get("/", headers={"Origin": APP})
        self.assertIsNone(answer.getheader("Access-Control-Allow-Origin"), "the page is not shared")

    def test_keep_alive_answers_in_order(self):
        c = self.server.connection()
        for word, headword in [("went", "went"), ("dogs", "dog"), ("cat", "cat")] * 3:
            status, _, body = self.get("/api/lookup", {"word": word, "dict": "eiwa"}, connection=c)
            self.assertEqual((status, body["records"][0]["headword"]), (200, headword))
        c.close()

    def test_zz_a_saved_dictionary_answers_503_until_rebuilt(self):
        path = os.path.join(self.server.dir, "terms.txt")
        later = time.time() + 4  # the recorded times have a resolution of two seconds
        os.utime(path, (later, later))
        status, answer, body = self.get("/api/lookup", {"word": "mouse", "dict": "terms"})
        self.assertEqual(status, 503, body)
        self.assertIsNotNone(answer.getheader("Retry-After"))
        self.assertNotIn(self.server.dir, str(body))
        self.assertEqual(self.get("/api/lookup", {"word": "mouse", "dict": "eiwa"})[0], 200,
                         "another dictionary answers meanwhile")
        deadline = time.monotonic() + 20
        while status == 503 and time.monotonic() < deadline:
            time.sleep(0.1)
            status, _, body = self.get("/api/lookup", {"word": "mouse", "dict": "terms"})
        self.assertEqual((status, body["records"][0]["definition"]), (200, "マウス"))


class NoCors(unittest.TestCase):
    def test_no_cors_headers_without_the_option(self):
        server = Server(YRDIC, SAMPLES, extra_args=["--max-connections", "3"])
        try:
            for origin in [APP, "null"]:
                _, answer, _ = server.get("/api/dicts", headers={"Origin": origin})
                self.assertIsNone(answer.getheader("Access-Control-Allow-Origin"))
                self.assertIsNone(answer.getheader("Access-Control-Allow-Credentials"))
            # The connection limit: three held open, the fourth refused with 503.
            held = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(3)]
            time.sleep(0.2)
            answer = server.raw(f"GET /api/dicts HTTP/1.1\r\nHost: {server.host}\r\n\r\n".encode())
            self.assertEqual(int(answer.split(b" ", 2)[1]), 503)
            for s in held:
                s.close()
            deadline = time.monotonic() + 5
            while server.get("/api/dicts")[0] != 200 and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(server.get("/api/dicts")[0], 200, "the places come back")
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
