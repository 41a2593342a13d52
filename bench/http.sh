#!/usr/bin/env bash
# The answer time of yrdic serve --http on the 2-million-entry dictionary:
# /api/lookup for every word of the list with the next word as the following
# text, and /api/longest on runs of 40 characters and more (every start of
# the run tried: the worst case of the page's look-up of Japanese text); one
# client, then 16 at once. Goal: the popup's data within 50 ms (median and
# 99th percentile far below it).
#
#   bench/http.sh [--rounds N]
set -euo pipefail

rounds=3
if [ "${1:-}" = --rounds ]; then rounds=$2; shift 2; fi

runs=1
source "$(dirname "$0")/data.sh"
cmake --build "$build" -j8 --target http_bench >/dev/null

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$yrdic" serve --no-dict --http "127.0.0.1:$port" --dict "large=$data/large.txt:E" --log /dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.05
done

echo "== yrdic serve --http, large.txt ($words words, $rounds rounds; cores: $(nproc))"
for api in lookup longest; do
  for clients in 1 16; do
    "$build/bench/http_bench" --port "$port" --words "$data/words.txt" --clients "$clients" \
      --rounds "$rounds" --api "$api"
  done
done
