#!/usr/bin/env python3
"""The speed of yrdic convert on the dictd and StarDict dictionaries Debian installs.

Each dictionary (dictd: NAME.index of --dictd; StarDict: NAME.ifo of
--stardict) is converted with --no-index by every command given with
--yrdic (LABEL=PATH, or PATH labelled by its position), the commands taking
turns, --rounds times; a cell is the median wall time of its rounds as MB/s
of input (the index plus the decompressed data, as convert-roundtrip.py
counts it), and the last column the ratio of the last command's to the
first's. Each conversion runs on one core (taskset --cpu-list CPU). The
"start" row converts a dictionary of one entry: the cost of starting the
command, which dominates the smallest dictionaries.

    bench/convert-speed.py [--yrdic [LABEL=]PATH]... [--rounds N] [--cpu N]
        [--dictd DIR] [--stardict DIR] [--work DIR] [NAME...]
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time


def read_data(path):
    return gzip.open(path).read() if path.endswith(".dz") else open(path, "rb").read()


def data_path(base):
    return base + ".dict.dz" if os.path.exists(base + ".dict.dz") else base + ".dict"


def input_bytes(fmt, path):
    """The index plus the decompressed data (StarDict: .idx and .dict)."""
    if fmt == "dictd":
        return os.path.getsize(path) + len(read_data(data_path(path[:-len(".index")])))
    base = path[:-len(".ifo")]
    idx = base + ".idx.gz" if os.path.exists(base + ".idx.gz") else base + ".idx"
    return len(read_data(idx)) + len(read_data(data_path(base)))


def sources(a):
    found = []
    if os.path.isdir(a.dictd):
        found += [(n[:-6], "dictd", os.path.join(a.dictd, n)) for n in os.listdir(a.dictd) if n.endswith(".index")]
    if os.path.isdir(a.stardict):
        found += [(n[:-4], "stardict", os.path.join(a.stardict, n)) for n in os.listdir(a.stardict) if n.endswith(".ifo")]
    found.sort()
    return [s for s in found if not a.names or s[0] in a.names]


def one_entry(work):
    """A dictd dictionary of one entry, for the cost of starting."""
    base = os.path.join(work, "start")
    article = b"start\n  the cost of starting\n"
    with open(base + ".dict", "wb") as f:
        f.write(article)
    with open(base + ".index", "w") as f:
        f.write("00databaseutf8\tA\tA\nstart\tA\t%s\n" % "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[len(article)])
    return ("start", "dictd", base + ".index")


def seconds(cmd):
    start = time.monotonic()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    elapsed = time.monotonic() - start
    if r.returncode != 0:
        raise RuntimeError(r.stderr.strip().splitlines()[0] if r.stderr.strip() else str(r.returncode))
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--yrdic", action="append", help="[LABEL=]PATH of a command to time (again for each)")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--cpu", type=int, default=os.cpu_count() - 1, help="the core the conversions run on")
    p.add_argument("--dictd", default="/usr/share/dictd")
    p.add_argument("--stardict", default="/usr/share/stardict/dic")
    p.add_argument("--work", default=None, help="where the outputs go (default: a temporary folder)")
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    commands = []
    for i, given in enumerate(a.yrdic or [os.path.join(here, "../build/linux/yrdic")]):
        label, _, path = given.rpartition("=")
        commands.append((label or f"#{i + 1}", path))
    if a.work:
        os.makedirs(a.work, exist_ok=True)
        run(a, commands, a.work)
    else:
        with tempfile.TemporaryDirectory(prefix="yrdic-speed-") as work:
            run(a, commands, work)


def run(a, commands, work):
    heads = "".join(f" {label + ' MB/s':>14}" for label, _ in commands)
    print(f"{'dictionary':<24} {'input MB':>9}{heads}" + (f" {'ratio':>7}" if len(commands) > 1 else ""))
    for name, fmt, path in [one_entry(work)] + sources(a):
        size = input_bytes(fmt, path)
        times = {label: [] for label, _ in commands}
        try:
            for _ in range(a.rounds):
                for label, yrdic in commands:
                    out = os.path.join(work, f"{name}.{label}.txt")
                    times[label].append(seconds(["taskset", "--cpu-list", str(a.cpu), yrdic, "convert", "--from", fmt,
                                                 "--no-index", path, "--output", out]))
        except RuntimeError as e:
            print(f"{name:<24} not converted: {e}")
            continue
        if not a.work:  # a temporary folder holds one dictionary's outputs at a time
            for f in os.listdir(work):
                if f.startswith(name + "."):
                    os.remove(os.path.join(work, f))
        rates = [size / 1e6 / statistics.median(times[label]) for label, _ in commands]
        if name == "start":
            cells = "".join(f" {statistics.median(times[label]) * 1000:>11.1f} ms" for label, _ in commands)
        else:
            cells = "".join(f" {r:>14.1f}" for r in rates)
        ratio = f" {rates[-1] / rates[0]:>7.2f}" if len(commands) > 1 else ""
        print(f"{name:<24} {size / 1e6:>9.2f}{cells}{ratio}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
