#!/usr/bin/env bash
# The MATCH strategies of yrdic serve beside dictd's on the same FreeDict
# dictionary (freedict-eng-deu, 464,000 headwords, unless --dict names another
# of /usr/share/dictd): dictd serves the original files and yrdic serve their
# conversion, each on a free port of 127.0.0.1 with its config in a temporary
# folder; one client sends each server the same queries (made from a fixed
# sample of the headwords, as tests/serve/dictd_compare.py makes them for its
# comparison), acknowledging at once, for SECONDS per strategy and server.
#   bench/strategies.sh [--dict NAME] [--seconds SECONDS]
set -euo pipefail

name=freedict-eng-deu seconds=5
while [ $# -gt 0 ]; do
  case $1 in
    --dict) name=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "usage: bench/strategies.sh [--dict NAME] [--seconds SECONDS]" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/linux
cmake --build "$build" -j6 --target yrdic_cli >/dev/null
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg); $name"
/usr/bin/python3 "$root/tests/serve/dictd_compare.py" "$build/yrdic" --dict "$name" --bench "$seconds"
