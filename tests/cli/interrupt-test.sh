#!/usr/bin/env bash
# SIGINT and SIGTERM during each command that writes files: the command ends
# with 130 or 143, its temporary files are gone and the files that were
# there before are as they were. The dictionary is fed through a named pipe,
# so the signal comes while the command is surely at work; a second round
# signals a sort of a large file at several moments of its run.
#   interrupt-test.sh YRDIC
set -uo pipefail
yrdic=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 XDG_CONFIG_HOME=$work/config
logs=$work/logs
mkdir -p "$work/files" "$logs"
cd "$work/files" || exit 1
status=0

lines() { # COUNT FIRST: type S lines in order
  awk -v n="$1" -v first="$2" 'BEGIN { for (i = first; i < first + n; i++) printf "w%07d %090d\r\n", i, i }'
}
fail() { echo "FAIL $*" >&2; status=1; }
# The files of the folder with their checksums, temporary files included.
state() { find . -maxdepth 1 -type f ! -name 'feed*' -print0 | sort -z | xargs -0 -r md5sum; }

# interrupt SIGNAL EXPECTED COMMAND...: runs the command on the pipe d.txt,
# feeds it, signals it, feeds more, and checks the status and the files.
interrupt() {
  local signal=$1 expected=$2
  shift 2
  rm -f d.txt && mkfifo d.txt
  local before
  before=$(state)
  "$@" >"$logs/out" 2>"$logs/err" &
  local pid=$!
  exec 3>d.txt
  lines 3000 0 >&3
  kill -s "$signal" "$pid"
  lines 3000 3000 >&3 2>/dev/null
  exec 3>&-
  wait "$pid"
  local code=$?
  [ "$code" = "$expected" ] || fail "$* after SIG$signal: status $code, not $expected ($(cat "$logs/err"))"
  [ "$(state)" = "$before" ] || fail "$* after SIG$signal: the files changed: $(diff <(echo "$before") <(state))"
  rm -f d.txt
}

# The files that were there: a dictionary, its index, a sorted copy, a converted one.
lines 100 0 >old.txt
"$yrdic" index --type S --output d.YRI old.txt >/dev/null || fail "index of old.txt"
cp old.txt sorted.txt
printf 'a\tb\n' >tab.txt
"$yrdic" convert --from tab tab.txt --output conv.txt >/dev/null || fail "convert of tab.txt"

for pair in INT:130 TERM:143; do
  signal=${pair%:*} expected=${pair#*:}
  interrupt "$signal" "$expected" "$yrdic" index --type S d.txt
  interrupt "$signal" "$expected" "$yrdic" sort --type S --output sorted.txt d.txt
  interrupt "$signal" "$expected" "$yrdic" convert --from utf8 --type S d.txt --output conv.txt
done

# A sort of a large file signalled while it reads, sorts or writes: the file
# is the old one or the whole new one, never a part, and no temporary file
# is left; 143 unless it had finished.
lines 400000 0 | tac >big.txt
old=$(md5sum <big.txt)
new=$(lines 400000 0 | md5sum)
for delay in 0.02 0.1 0.2 0.3 0.5; do
  cp big.txt work.txt
  "$yrdic" sort --type S work.txt >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  code=$?
  leftovers=$(find . -name '*.tmp')
  [ -z "$leftovers" ] || fail "sort after SIGTERM at ${delay}s left $leftovers"
  now=$(md5sum <work.txt)
  [ "$now" = "$old" ] || [ "$now" = "$new" ] || fail "sort after SIGTERM at ${delay}s left a part of its file"
  [ "$code" = 143 ] || [ "$code" = 0 ] || fail "sort after SIGTERM at ${delay}s: status $code"
done

[ $status -ne 0 ] || echo "every writing command left the old files and no temporary one after SIGINT and SIGTERM"
exit $status
