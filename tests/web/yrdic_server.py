"""A yrdic serve --http started for one test module: the sample dictionaries
copied into a fresh directory (their indexes are built there), a free port on
127.0.0.1, and the process ended by its PID when the tests are done."""

import http.client
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.parse

SAMPLES = [("eiwa", "eiwa.txt", "E"), ("names", "names.txt", "F"), ("waei", "waei.txt", "P"),
           ("terms", "terms.txt", "S"), ("phrases", "phrases.txt", "T")]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, yrdic, samples, extra_dicts=(), extra_args=()):
        """extra_dicts: (name, file name, type, Shift-JIS bytes) written beside the samples."""
        self.dir = tempfile.mkdtemp(prefix="yrdic-web-")
        args = [yrdic, "serve", "--no-dict"]
        for name, file, kind in SAMPLES:
            shutil.copy(os.path.join(samples, file), self.dir)
            args += ["--dict", f"{name}={os.path.join(self.dir, file)}:{kind}"]
        for name, file, kind, data in extra_dicts:
            with open(os.path.join(self.dir, file), "wb") as f:
                f.write(data)
            args += ["--dict", f"{name}={os.path.join(self.dir, file)}:{kind}"]
        self.port = free_port()
        self.host = f"127.0.0.1:{self.port}"
        args += ["--http", self.host, *extra_args]
        self.log = open(os.path.join(self.dir, "serve.log"), "w+b")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            if self.process.poll() is not None:
                raise RuntimeError(f"yrdic serve ended with {self.process.returncode}: {self.output()}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    self.stop()
                    raise RuntimeError("yrdic serve did not listen within 30 s")
                time.sleep(0.05)
        self.url = f"http://{self.host}"

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def stop(self):
        """Ends the server with SIGTERM; raises unless it exits with 0 (a crash, a
        sanitizer's report, a hang)."""
        output = ""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        status = self.process.returncode
        if status != 0:
            output = self.output()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        if status != 0:
            raise RuntimeError(f"yrdic serve exited with {status} after SIGTERM:\n{output[-4000:]}")

    def connection(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)

    def get(self, path, params=None, headers=None, connection=None):
        """(status, headers, body as JSON when it is JSON, else bytes)."""
        if params is not None:
            path += "?" + urllib.parse.urlencode(params, doseq=True)
        own = connection is None
        c = connection or self.connection()
        try:
            c.request("GET", path, headers=headers or {})
            r = c.getresponse()
            data = r.read()
            if (r.getheader("Content-Type") or "").startswith("application/json"):
                data = json.loads(data)
            return r.status, r, data
        finally:
            if own:
                c.close()

    def raw(self, data, read_all=True):
        """Sends bytes as they are; the answer's status line and the rest."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            s.sendall(data)
            answer = b""
            while True:
                try:
                    chunk = s.recv(65536)
                except ConnectionResetError:
                    break
                if not chunk:
                    break
                answer += chunk
                if not read_all and b"\r\n\r\n" in answer:
                    break
            return answer
