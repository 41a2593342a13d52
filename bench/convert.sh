#!/usr/bin/env bash
# yrdic sort and yrdic convert, timed (median of N runs):
#   1. yrdic sort of large.txt (2 million lines) shuffled, into a file beside it;
#   2. yrdic convert of Debian's freedict-eng-jpn (dictd files) with its index;
#   3. yrdic convert of Debian's EDICT (EUC-JP, about 19 MB) with its index.
# The goals: a few seconds for 1, under a second for 2, under 3 seconds for 3.
#
#   bench/convert.sh [--runs N]
set -euo pipefail

runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi

source "$(dirname "$0")/data.sh"

if [ ! -f "$data/shuffled.txt" ] || [ "$data/large.txt" -nt "$data/shuffled.txt" ]; then
  # A fixed random source: the same order on every machine.
  shuf --random-source=<(yes) "$data/large.txt" >"$data/shuffled.txt.part"
  mv "$data/shuffled.txt.part" "$data/shuffled.txt"
fi
out=$data/convert
mkdir -p "$out"

sort_large() { "$yrdic" sort --type E "$data/shuffled.txt" --output "$out/sorted.txt" >/dev/null; }
convert_freedict() {
  "$yrdic" convert --from dictd /usr/share/dictd/freedict-eng-jpn.index --output "$out/freedict.txt" >/dev/null
}
convert_edict() { "$yrdic" convert --from edict /usr/share/edict/edict --output "$out/edict.txt" >/dev/null; }

sort_large
"$yrdic" index --type E "$out/sorted.txt" | grep -q 'を作成しました$' || {
  echo "bench: the sorted dictionary did not index without errors" >&2
  exit 1
}
mapfile -t t < <(medians_ns sort_large convert_freedict convert_edict)
lines=$(wc -l <"$data/shuffled.txt")
echo
echo "== yrdic sort and yrdic convert (with the index), median of $runs runs"
awk -v lines="$lines" -v s="${t[0]}" -v f="${t[1]}" -v e="${t[2]}" 'BEGIN {
  printf "%-44s %8.2f s   (goal: a few seconds)\n", "sort, " lines " lines shuffled", s / 1e9
  printf "%-44s %8.2f s   (goal: under 1 s)\n", "convert --from dictd freedict-eng-jpn", f / 1e9
  printf "%-44s %8.2f s   (goal: under 3 s)\n", "convert --from edict edict", e / 1e9
}'
