#!/usr/bin/env bash
# yrdic.exe under wine: index and lookup of the samples, the encodings of
# what it reads and writes, and its exit statuses. Without a console it
# writes the ANSI code page (932 here); --utf8 makes it UTF-8 both ways.
# usage: cli.sh yrdic.exe WINE_RUN SAMPLES_DIR WORK_DIR
set -uo pipefail
exe=$1 wine_run=$2 samples=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cp "$samples"/eiwa.txt "$samples"/waei.txt "$work"/
cd "$work"
status=0

sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# Runs yrdic.exe with STDIN as its input: the exit status in $code, the
# output with CR LF made LF in out, the errors in err.
run() {
  local input=$1
  shift
  printf '%s' "$input" | "$wine_run" "$exe" "$@" >out.raw 2>err.raw
  code=$?
  out=$(tr -d '\r' <out.raw)
  err=$(tr -d '\r' <err.raw)
}
expect() { # NAME CODE OUT [ERR-PART]
  if [ "$code" != "$2" ] || [ "$out" != "$3" ] || { [ -n "${4:-}" ] && [[ "$err" != *"$4"* ]]; }; then
    echo "FAIL $1: status $code, output '$out', errors '$err'" >&2
    status=1
  fi
}

went=$(printf '■went → goの過去\n■go → 行く\n　〓〓〓 1 〓〓〓')
thanks=$(printf '■ありがとう → thank you\n　〓〓〓 1 〓〓〓')

run "" index --type E eiwa.txt
expect "index, built" 0 "$(sjis "辞書のインデックス(eiwa.YRI)を作成しました")"
run "" index --type P waei.txt
expect "index of type P" 0 "$(sjis "辞書のインデックス(waei.YRI)を作成しました")"

run "" lookup --dict eiwa.txt went
expect "lookup, code page 932" 0 "$(sjis "$went")"
run "" --utf8 lookup --dict eiwa.txt went
expect "lookup --utf8" 0 "$went"
# A Japanese argument reaches the program in the ANSI code page.
run "" lookup --dict waei.txt ありがとう
expect "Japanese argument" 0 "$(sjis "$thanks")"
run "$(sjis ありがとう)" lookup --dict waei.txt --batch
expect "standard input in code page 932" 0 "$(sjis "$thanks")"
run "ありがとう" lookup --batch --utf8 --dict waei.txt
expect "standard input in UTF-8" 0 "$thanks"

run "" lookup --dict eiwa.txt zzz
expect "nothing found" 1 ""
cp eiwa.txt other.txt
run "" lookup --dict other.txt went
expect "no index" 2 "" "$(sjis "other.txt にはインデックスがありません")"
run "" index --type X eiwa.txt
expect "usage error" 2 "" "yrdic index:"
printf '\x81\xa1b : x\r\n\x81\xa1a : y\r\n' >unsorted.txt
run "" index unsorted.txt
expect "built with an error" 1 "$(sjis "辞書のインデックス(unsorted.YRI)を作成しました
エラー数 1個")" "YMKDIC.LOG"

[ $status -ne 0 ] || echo "yrdic.exe: index, lookup, encodings and exit statuses as expected"
exit $status
