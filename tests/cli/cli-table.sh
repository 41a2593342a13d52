#!/usr/bin/env bash
# yrdic as a program among the system's tools: a table of invocations, each
# with the exit status and the message expected, and beside it, where one
# applies, the same situation for grep or sort, which must end the same way.
# Then the output for programs: --json parsed, --format filled in.
#   cli-table.sh YRDIC SAMPLES_DIR
set -uo pipefail
yrdic=$1 samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 XDG_CONFIG_HOME=$work/config
cp "$samples/eiwa.txt" "$work/eiwa.txt"
"$yrdic" index --type E "$work/eiwa.txt" >/dev/null || { echo "cannot index the sample" >&2; exit 1; }
dict=$work/eiwa.txt
mkdir "$work/folder"
: >"$work/empty.txt"
printf 'went\n' >"$work/word"
status=0

# run COMMAND...: the command's status in $code and its messages in $err.
run() {
  "$@" >/dev/null 2>"$work/err"
  code=$?
  err=$(cat "$work/err")
}
# check NAME STATUS MESSAGE-PART: the last run ended with STATUS and said MESSAGE-PART.
check() {
  if [ "$code" != "$2" ] || [[ "$err" != *"$3"* ]]; then
    echo "FAIL $1: status $code (expected $2), messages '$err' (expected to hold '$3')" >&2
    status=1
  fi
}
# Each situation: yrdic, then the peer in the same situation.
to_full() { "$@" >/dev/full; }
to_closed_pipe() { (trap "" PIPE; { sleep 0.2; "$@"; } | true; exit "${PIPESTATUS[0]}"); }
many_words() { yes went | head -n 20000; }
to_head() { many_words | "$@" | head -n 1 >/dev/null; return "${PIPESTATUS[1]}"; }

run to_full "$yrdic" lookup --dict "$dict" went
check "lookup to a full disk" 2 "yrdic: write error: No space left on device"
run to_full grep -a went "$dict"
check "grep to a full disk" 2 "write error: No space left on device"
run to_full "$yrdic" --help
check "--help to a full disk" 2 "write error"
run to_full "$yrdic" index --type E "$dict"
check "index's report to a full disk" 2 "write error"

run to_closed_pipe "$yrdic" lookup --dict "$dict" went
check "lookup to a closed pipe, SIGPIPE ignored" 2 "yrdic: write error: Broken pipe"
run to_closed_pipe grep -a went "$dict"
check "grep to a closed pipe, SIGPIPE ignored" 2 "write error: Broken pipe"

run to_head "$yrdic" lookup --dict "$dict" --batch
check "lookup --batch | head" 141 ""
run to_head grep -a went
check "grep | head" 141 ""

run "$yrdic" lookup --dict "$work/folder" went
check "a folder as the dictionary" 2 "yrdic: $work/folder: Is a directory"
run grep went "$work/folder"
check "grep of a folder" 2 "$work/folder: Is a directory"
run "$yrdic" index --type E "$work/folder"
check "index of a folder" 2 "yrdic: $work/folder: Is a directory"
run "$yrdic" sort --type E "$work/folder"
check "sort of a folder" 2 "$work/folder: Is a directory"
run sort "$work/folder"
check "sort(1) of a folder" 2 "Is a directory"

run "$yrdic" lookup --dict "$work/missing.txt" went
check "a missing dictionary" 2 "yrdic: $work/missing.txt: No such file or directory"
run grep went "$work/missing.txt"
check "grep of a missing file" 2 "$work/missing.txt: No such file or directory"
run "$yrdic" sort --type E "$work/missing.txt"
check "sort of a missing file" 2 "$work/missing.txt: No such file or directory"
run sort "$work/missing.txt"
check "sort(1) of a missing file" 2 "No such file or directory"
run "$yrdic" convert --from tab "$work/missing.txt" --output "$work/out.txt"
check "convert of a missing file" 2 "$work/missing.txt: No such file or directory"

run "$yrdic" lookup --dict /dev/null went
check "a device as the dictionary" 2 "yrdic: /dev/null: not a regular file"
run "$yrdic" lookup --dict "$work/empty.txt" went
check "an empty dictionary" 2 "yrdic: $work/empty.txt: the file is empty"
run "$yrdic" index "$work/empty.txt"
check "index of an empty file" 2 "the file is empty"

run "$yrdic" lookup --dict "$dict" --frobnicate went
check "an unknown option" 2 "yrdic lookup: The following argument was not expected: --frobnicate"
run grep --frobnicate went "$dict"
check "grep's unknown option" 2 "unrecognized option"
run "$yrdic" --frobnicate
check "an unknown option of the program" 2 "yrdic: unknown option '--frobnicate'"
run "$yrdic" lookup went
check "no dictionary, none configured" 2 "add one to $XDG_CONFIG_HOME/yrdic/config with: yrdic add NAME PATH"

run "$yrdic" lookup --dict "$dict" went
check "a word found" 0 ""
run "$yrdic" lookup --dict "$dict" zzzz
check "a word not found" 1 ""
run grep zzzz "$dict"
check "grep finds nothing" 1 ""

for short in -h -V; do
  run "$yrdic" "$short"
  check "yrdic $short" 0 ""
done
[ "$("$yrdic" -V)" = "$("$yrdic" --version)" ] || { echo "FAIL -V is not --version" >&2; status=1; }
[ "$("$yrdic" lookup -h)" = "$("$yrdic" lookup --help)" ] || { echo "FAIL lookup -h is not --help" >&2; status=1; }

# Japanese under a Japanese locale.
run env LC_ALL=ja_JP.UTF-8 "$yrdic" lookup --dict "$work/empty.txt" went
check "an empty dictionary, Japanese" 2 "ファイルが空です"
run env LC_ALL=ja_JP.UTF-8 "$yrdic" lookup --dict "$dict" went
check "a word found, Japanese" 0 ""
to_full env LC_ALL=ja_JP.UTF-8 "$yrdic" lookup --dict "$dict" went 2>"$work/err"
code=$? err=$(cat "$work/err")
check "a full disk, Japanese" 2 "書き込みエラー"

# --json: a document a line per word, parsed; --format: a line per entry.
printf 'went\ndogs\nzzzz\n' | "$yrdic" lookup --dict "$dict" --batch --json >"$work/json"
/usr/bin/python3 - "$work/json" "$dict" <<'PY' || status=1
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
docs = [json.loads(line) for line in lines]
assert [d["word"] for d in docs] == ["went", "dogs", "zzzz"], docs
went = docs[0]["entries"]
assert [(e["headword"], e["definition"], e["reached"]) for e in went] == \
    [("went", "goの過去", "word"), ("go", "行く", "redirect")], went
assert all(e["database"] == sys.argv[2] and e["dict"] == 1 for e in went), went
assert [(e["headword"], e["reached"], e["candidate"]) for e in docs[1]["entries"]] == [("dog", "base", "dog")], docs[1]
assert docs[2]["entries"] == [], docs[2]
PY
got=$("$yrdic" lookup --dict "$dict" --format '%i|%h|%D|%r|%w|%%\t.' went)
expected=$(printf '1|went|goの過去|word|went|%%\t.\n1|go|行く|redirect|went|%%\t.')
[ "$got" = "$expected" ] || { echo "FAIL --format: '$got'" >&2; status=1; }
run "$yrdic" lookup --dict "$dict" --format '%q' went
check "an unknown placeholder" 2 "unknown placeholder %q"

# The user's dictionaries: added, listed, used without --dict, an index out
# of date rebuilt with a line saying so, removed.
config=$XDG_CONFIG_HOME/yrdic/config
cp "$samples/names.txt" "$work/names.txt"
run "$yrdic" list
check "list of no config" 0 "no dictionaries in $config"
(cd "$work" && "$yrdic" add eiwa eiwa.txt >/dev/null) || { echo "FAIL add eiwa" >&2; status=1; }
run "$yrdic" add names "$work/names.txt" --type F
check "add, with its index built" 0 ""
run "$yrdic" add eiwa "$work/names.txt"
check "add of a name in use" 2 "a dictionary is already named eiwa in $config"
printf 'a\tb\n' >"$work/tab.txt"
run "$yrdic" convert --from tab "$work/tab.txt" --output "$work/tab-out.txt" --add eiwa
check "convert --add of a name in use" 2 "a dictionary is already named eiwa"
[ ! -e "$work/tab-out.txt" ] || { echo "FAIL convert --add of a name in use wrote its output" >&2; status=1; }
run "$yrdic" add other "$work/folder"
check "add of a folder" 2 "$work/folder: Is a directory"
listed=$("$yrdic" list | awk 'NR > 1 { print $1, $2, $3, $4, $5 }')
expected=$(printf 'eiwa E 40 current %s
names F 18 current %s' "$work/eiwa.txt" "$work/names.txt")
[ "$listed" = "$expected" ] || { echo "FAIL list: '$listed'" >&2; status=1; }
got=$("$yrdic" lookup --format '%d %h' Tokyo went)
[ "$got" = "$(printf 'names Tokyo\n\neiwa went\neiwa go\n')" ] || { echo "FAIL lookup without --dict: '$got'" >&2; status=1; }
printf '\x81\xa1zzz : new\r\n' >>"$work/eiwa.txt"
touch -d '+1 minute' "$work/eiwa.txt"
[ "$("$yrdic" list | awk '$1 == "eiwa" { print $4, $5, $6, $7 }')" = "out of date $work/eiwa.txt" ] ||
  { echo "FAIL list of an index out of date" >&2; status=1; }
run "$yrdic" lookup zzz
check "an index out of date, rebuilt" 0 "yrdic: eiwa: indexed $work/eiwa.txt again"
# Saved again while a batch runs: the next word is answered from the new
# text, the index built again with a line saying so.
coproc batch { "$yrdic" lookup --batch --format '%h %D' 2>"$work/batch.err"; }
echo cat >&"${batch[1]}"
read -r -t 10 first <&"${batch[0]}" && read -r -t 10 _ <&"${batch[0]}"
printf '\x81\xa1zzzz : newer\r\n' >>"$work/eiwa.txt"
touch -d '+2 minutes' "$work/eiwa.txt"
echo zzzz >&"${batch[1]}"
read -r -t 10 second <&"${batch[0]}"
exec {batch[1]}>&-
wait "$batch_PID"
[ "$first|$second" = "cat 猫|zzzz newer" ] || { echo "FAIL a batch over a dictionary saved again: '$first|$second'" >&2; status=1; }
grep -q "^yrdic: the dictionary $work/eiwa.txt had changed: its index .* was built again" "$work/batch.err" ||
  { echo "FAIL no line for the index built again: $(cat "$work/batch.err")" >&2; status=1; }
run "$yrdic" remove names
check "remove" 0 ""
run "$yrdic" remove names
check "remove of an unknown name" 2 "no dictionary is named names in $config"
[ "$(grep -c '^\[' "$config")" = 1 ] || { echo "FAIL the config after remove: $(cat "$config")" >&2; status=1; }

[ $status -ne 0 ] || echo "every invocation ended as expected"
exit $status
