#!/usr/bin/env bash
# SIGINT and SIGTERM during each command that writes files: the command ends
# with 130 or 143, its temporary files are gone and the files that were
# there before are as they were. The dictionary is fed through a named pipe,
# so the signal comes while the command is surely at work; a second round
# signals a sort and a conversion of a large file at several moments of
# their run. A conversion whose index cannot be built or put in place
# leaves the old dictionary and index as they were, too.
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

# A conversion signalled while it converts, indexes or puts its files in
# place: the old dictionary and index, or the new ones, never one of each.
lines 400000 0 >bigconv.txt
"$yrdic" convert --from utf8 --type S old.txt --output pair.txt >/dev/null || fail "convert of old.txt"
pair() { cat pair.txt pair.YRI 2>/dev/null | md5sum; }
oldPair=$(pair)
"$yrdic" convert --from utf8 --type S bigconv.txt --output new.txt >/dev/null || fail "convert of bigconv.txt"
newText=$(md5sum <new.txt)
for delay in 0.05 0.2 0.35 0.45 0.5 0.52 0.55 0.6; do
  "$yrdic" convert --from utf8 --type S bigconv.txt --output pair.txt >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  code=$?
  leftovers=$(find . -name '*.tmp*' -o -name '*.old')
  [ -z "$leftovers" ] || fail "convert after SIGTERM at ${delay}s left $leftovers"
  if [ "$(pair)" = "$oldPair" ]; then
    [ "$code" = 143 ] || fail "convert after SIGTERM at ${delay}s: the old files, status $code"
  else
    [ "$(md5sum <pair.txt)" = "$newText" ] || fail "convert after SIGTERM at ${delay}s left a text of neither"
    "$yrdic" lookup --dict pair.txt w0399999 | grep -q 0399999 ||
      fail "convert after SIGTERM at ${delay}s: the new text without its index"
    "$yrdic" convert --from utf8 --type S old.txt --output pair.txt >/dev/null || fail "convert of old.txt"
    oldPair=$(pair)
  fi
done

# A conversion that fails at its index: the index cannot be built (type E
# lines without their mark), or cannot be put in place (a folder of its
# name); the old files stay as they were, and no temporary file is left.
awk 'BEGIN { for (i = 0; i < 150; i++) printf "x%d\n", i }' >unmarked.txt
"$yrdic" convert --from utf8 --type E old.txt --output failing.txt >/dev/null 2>&1
for round in build rename; do
  [ "$round" = rename ] && rm -f failing.YRI && mkdir failing.YRI
  before=$(state | grep -v YMKDIC.LOG)
  if [ "$round" = build ]; then
    "$yrdic" convert --from utf8 --type E unmarked.txt --output failing.txt >"$logs/out" 2>"$logs/err"
  else
    "$yrdic" convert --from utf8 --type S old.txt --output failing.txt >"$logs/out" 2>"$logs/err"
  fi
  code=$?
  [ "$code" = 2 ] || fail "convert failing at its index ($round): status $code, not 2"
  [ "$(state | grep -v YMKDIC.LOG)" = "$before" ] ||
    fail "convert failing at its index ($round): the files changed: $(diff <(echo "$before") <(state | grep -v YMKDIC.LOG))"
  grep -q "failing" "$logs/err" || fail "convert failing at its index ($round) says nothing: $(cat "$logs/err")"
done

[ $status -ne 0 ] || echo "every writing command left the old files and no temporary one after SIGINT and SIGTERM"
exit $status
