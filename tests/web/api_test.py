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


def rec(dict, kind, candidate, headword, definition=""):
    return {"dict": dict, "kind": kind, "candidate": candidate, "headword": headword, "definition": definition}


LOOKUPS = [
    ({"word": "went", "dict": "eiwa"},
     [rec("eiwa", "entry", "went", "went", "goの過去"), rec("eiwa", "redirected", "go", "go", "行く")]),
    ({"word": "dogs", "dict": "eiwa"}, [rec("eiwa", "entry", "dog", "dog", "犬")]),
    ({"word": "Went.", "dict": "eiwa"},
     [rec("eiwa", "entry", "Went", "went", "goの過去"), rec("eiwa", "redirected", "go", "go", "行く")]),
    ({"word": "take", "following": "off", "phrases": "1", "dict": "eiwa"},
     [rec("eiwa", "entry", "take", "take", "取る、持っていく"),
      rec("eiwa", "entry", "take", "take off", "離陸する；（服を）脱ぐ")]),
    ({"word": "take", "following": "off", "phrases": "0", "dict": "eiwa"},
     [rec("eiwa", "entry", "take", "take", "取る、持っていく")]),
    ({"word": "take", "following": "off", "phrases": "1", "dict": "phrases"},
     [rec("phrases", "entry", "take", "take off", "離陸する；脱ぐ")]),
    ({"word": "china", "dict": "names"},
     [rec("names", "entry", "china", "china", "陶磁器、瀬戸物"), rec("names", "entry", "China", "China", "中国")]),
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
]

LONGEST = [
    ("日本語を勉強する", "日本語", [rec("waei", "entry", "日本語", "日本語", "the Japanese language")]),
    ("本を読む", "本", [rec("waei", "entry", "本", "本", "book")]),
    ("をする", "", []),
]


class Api(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(YRDIC, SAMPLES, extra_args=["--cors", APP])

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
                         [("eiwa", "E"), ("names", "F"), ("waei", "P"), ("terms", "S"), ("phrases", "T")])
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

    def test_limits_of_the_request(self):
        def status_of(answer):
            return int(answer.split(b" ", 2)[1])
        host = self.server.host.encode()
        long_target = b"GET /api/lookup?word=" + b"a" * 5000 + b" HTTP/1.1\r\nHost: " + host + b"\r\n\r\n"
        self.assertEqual(status_of(self.server.raw(long_target)), 413)
        huge_headers = (b"GET / HTTP/1.1\r\nHost: " + host + b"\r\n" +
                        b"".join(b"X-Filler-%d: %s\r\n" % (i, b"y" * 100) for i in range(100)) + b"\r\n")
        self.assertEqual(status_of(self.server.raw(huge_headers)), 413)
        body = b"POST /api/lookup HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 5\r\n\r\nword="
        self.assertEqual(status_of(self.server.raw(body)), 413)
        post = b"POST /api/lookup HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
        answer = self.server.raw(post)
        self.assertEqual(status_of(answer), 405)
        self.assertIn(b"\r\nAllow: GET, HEAD\r\n", answer)
        self.assertEqual(status_of(self.server.raw(b"GET / HTTP/1.0\r\n\r\n")), 400, "no Host")
        self.assertEqual(status_of(self.server.raw(b"\x16\x03\x01\x00\xa5garbage\r\n\r\n")), 400)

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
