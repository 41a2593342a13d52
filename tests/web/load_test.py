"""Many clients at once against yrdic serve --http: 100 keep-alive clients,
200 look-ups each, started together; every answer must equal the one a
single client got for the same request.

usage: /usr/bin/python3 load_test.py YRDIC SAMPLES_DIR"""

import http.client
import sys
import threading
import unittest
import urllib.parse

from yrdic_server import Server

YRDIC, SAMPLES = sys.argv[1], sys.argv[2]
CLIENTS, REQUESTS = 100, 200

TARGETS = [
    "/api/lookup?" + urllib.parse.urlencode(p, doseq=True) for p in [
        {"word": "went"}, {"word": "dogs"}, {"word": "take", "following": "off", "phrases": "1"},
        {"word": "china"}, {"word": "window", "dict": ["terms", "eiwa"]}, {"word": "tak", "prefix": "1"},
        {"word": "children"}, {"word": "stopped"}, {"word": "Mt."}, {"word": "nothing-here"},
        {"word": "犬"}, {"word": "brought", "max": "1"},
    ]
] + ["/api/longest?" + urllib.parse.urlencode({"text": t}) for t in ["日本語を勉強する", "本を読む", "東京へ行く"]]


def fetch(connection, target):
    connection.request("GET", target)
    answer = connection.getresponse()
    return answer.status, answer.read()


class Load(unittest.TestCase):
    def test_many_clients_get_what_one_gets(self):
        server = Server(YRDIC, SAMPLES)
        try:
            one = server.connection()
            expected = {t: fetch(one, t) for t in TARGETS}
            one.close()
            for target, (status, body) in expected.items():
                self.assertEqual(status, 200, (target, body))
            start = threading.Barrier(CLIENTS)
            failures, done = [], []

            def client(n):
                c = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
                try:
                    c.connect()
                    start.wait()
                    for i in range(REQUESTS):
                        target = TARGETS[(n + i) % len(TARGETS)]
                        got = fetch(c, target)
                        if got != expected[target]:
                            failures.append((n, i, target, got))
                            return
                    done.append(n)
                except Exception as e:
                    failures.append((n, repr(e)))
                finally:
                    c.close()

            threads = [threading.Thread(target=client, args=(n,)) for n in range(CLIENTS)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(120)
            self.assertEqual(failures[:3], [])
            self.assertEqual(len(done), CLIENTS)
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
