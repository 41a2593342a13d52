#!/usr/bin/env bash
# yrdic serve beside dictd on the same content: the 2-million-entry generated
# dictionary (bench/data.sh), converted for dictd with dictfmt, and the same
# word list. Both servers run on 127.0.0.1 on free ports, each with its own
# config and log, and are stopped by their PID at the end. One run measures:
#   DEFINE throughput with 1 client and with 16 clients (bench/dict_load: each
#   client sends a DEFINE and waits for the whole answer), with the median and
#   99th-percentile latency, and the ratio yrdic / dictd; once with clients that
#   acknowledge as Linux does by default (as dict and GoldenDict do) and once
#   with clients that acknowledge every segment at once (TCP_QUICKACK), which
#   takes the delayed-acknowledgement timer out of dictd's figures;
#   the same loads against bench/dict_floor, a peer that answers every line at
#   once without any work: the most that any server reaches on this machine;
#   what each does with a DEFINE line of 2000 bytes and with a CLIENT line of
#   4009 bytes whose last bytes are "show db" (dictd splits its input at 4000
#   bytes).
#
#   bench/serve.sh [--requests N] [--cores N]
#     --requests N  DEFINEs per client, at most 1999; by default 200 with
#                   delayed acknowledgements, 1500 without
#     --cores N     servers and clients all on the first N cores (taskset), as on
#                   a machine of N cores
set -euo pipefail

plain=200 quick=1500 pin=()
while [ $# -gt 0 ]; do
  case $1 in
    --requests) plain=$2 quick=$2; shift 2 ;;
    --cores) pin=(taskset -c "0-$(($2 - 1))"); shift 2 ;;
    *) echo "usage: bench/serve.sh [--requests N] [--cores N]" >&2; exit 2 ;;
  esac
done

source "$(dirname "$0")/data.sh"
cmake --build "$build" -j8 --target dict_load dict_floor >/dev/null
load=$build/bench/dict_load

# dictfmt's -j format: :headword:definition, from the type E lines in UTF-8.
dd=$data/dictd
mkdir -p "$dd"
if [ ! -f "$dd/large.index" ] || [ "$data/large.txt" -nt "$dd/large.index" ]; then
  iconv -f CP932 -t UTF-8 "$data/large.txt" |
    sed -n 's/^■ *\([^:]*[^ :]\) *: *\(.*\)\r$/:\1:\2/p' |
    (cd "$dd" && dictfmt -j --utf8 -s "Generated 2M" -u http://example.invalid/large large.part 2>/dev/null)
  mv "$dd/large.part.dict" "$dd/large.dict"
  mv "$dd/large.part.index" "$dd/large.index"
fi

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 300); do
    if (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "nothing listens on $1" >&2; return 1
}

dport=$(free_port)
cat >"$dd/dictd.conf" <<CONF
global {
  listen_to 127.0.0.1
  port $dport
  pid_file $dd/dictd.pid
  limit_childs 200
}
access {
  allow 127.0.0.1
}
database large {
  data  $dd/large.dict
  index $dd/large.index
}
CONF
: >"$dd/dictd.log"; chmod 666 "$dd/dictd.log" # dictd writes it as its own user
${pin[@]+"${pin[@]}"} dictd -c "$dd/dictd.conf" --locale C.UTF-8 -d nodetach -L "$dd/dictd.log" 2>/dev/null &
dictd_pid=$!
yport=$(free_port)
${pin[@]+"${pin[@]}"} "$yrdic" serve --dict "large=$data/large.txt" --listen "127.0.0.1:$yport" --log "$dd/yrdic.log" &
yrdic_pid=$!
fport=$(free_port)
${pin[@]+"${pin[@]}"} "$build/bench/dict_floor" --port "$fport" &
floor_pid=$!
trap 'kill $dictd_pid $yrdic_pid $floor_pid 2>/dev/null || true' EXIT
wait_port "$dport"
wait_port "$yport"
wait_port "$fport"

run() { ${pin[@]+"${pin[@]}"} "$load" --port "$1" --words "$data/words.txt" --db '*' --clients "$2" --requests "$3" $4; }
field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }

# One unmeasured pass each, so that both read the dictionary into the page cache.
run "$dport" 4 1000 --quickack >/dev/null || true
run "$yport" 4 1000 --quickack >/dev/null

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(${pin[@]+"${pin[@]}"} nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg); $(stat -c %s "$data/large.txt") bytes, 2,000,000 entries; $words words"
printf '| %-7s | %-9s | %-6s | %9s | %10s | %10s | %8s |\n' clients acks server DEFINE/s "median us" "p99 us" "x dictd"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' --------- ----------- -------- ----------: -----------: -----------: ---------:
# "delayed": the client acknowledges as Linux does by default, as dict and
# GoldenDict do; "at once": it sets TCP_QUICKACK after every read. dictd ends
# a connection after 2000 commands, so no client sends more.
# The servers take turns, three times; a row is the turn of the median throughput.
median_turn() { sort -t' ' -k8,8n | sed -n 2p; }
row() { # clients, label, server, result line, dictd's throughput
  local r; r=$(echo "$4" | field per_second)
  printf '| %-7s | %-9s | %-6s | %9s | %10s | %10s | %8s |\n' "$1" "$2" "$3" "$r" \
    "$(echo "$4" | field median_us)" "$(echo "$4" | field p99_us)" \
    "$([ -n "$5" ] && awk -v a="$r" -v b="$5" 'BEGIN { printf "%.1f", a / b }')"
  echo "$4" | grep -q ' failures 0' || echo "  $3: $4"
}
for acks in delayed quick; do
  flag=; requests=$plain
  if [ "$acks" = quick ]; then flag=--quickack requests=$quick; fi
  label=$([ "$acks" = quick ] && echo "at once" || echo delayed)
  for clients in 1 16; do
    d= y= f=
    for _ in 1 2 3; do
      d+=$(run "$dport" "$clients" "$requests" "$flag")$'\n'
      y+=$(run "$yport" "$clients" "$requests" "$flag")$'\n'
      f+=$(run "$fport" "$clients" "$requests" "$flag")$'\n'
    done
    d=$(printf %s "$d" | median_turn) y=$(printf %s "$y" | median_turn) f=$(printf %s "$f" | median_turn)
    dr=$(echo "$d" | field per_second)
    row "$clients" "$label" dictd "$d" ""
    row "$clients" "$label" yrdic "$y" "$dr"
    row "$clients" "$label" no-op "$f" "$dr"
  done
done

# Long lines, sent alone on a fresh connection; what comes back after the banner.
probe() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import socket, sys
port, kind = int(sys.argv[1]), sys.argv[2]
line = (b'define * "' + b'a' * 1990 + b'"\r\n') if kind == "long" else (b"client " + b"a" * 3993 + b"show db\r\n")
s = socket.create_connection(("127.0.0.1", port), 5)
s.settimeout(2)
s.recv(1000)
s.sendall(line)
out = b""
try:
    while True:
        d = s.recv(65536)
        if not d:
            out += b"<connection closed>"
            break
        out += d
except socket.timeout:
    pass
except ConnectionResetError:
    out += b"<connection reset>"
print(repr(out[:300])[2:-1] or "<nothing>")
PY
}
echo
echo "DEFINE with a 2000-byte line:"
echo "  dictd: $(probe "$dport" long)"
echo "  yrdic: $(probe "$yport" long)"
echo "CLIENT a...a (4009 bytes) whose bytes past the 4000th read \"show db\":"
echo "  dictd: $(probe "$dport" split)"
echo "  yrdic: $(probe "$yport" split)"
