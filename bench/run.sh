#!/usr/bin/env bash
# Every benchmark of yrdic in one run, with the ratios they are judged by:
#   1. the library (Google Benchmark, bench/lookup_bench.cpp): DicStart on the
#      2-million-entry dictionary and on a 100-entry one for the same words,
#      a fresh index load against reading the index file once, and the
#      choice of the first block, linear and bisected;
#   2. the command: yrdic lookup --batch over the word list, per word;
#   3. the index build (bench/build_bench).
#
#   bench/run.sh [--runs N] [benchmark options for lookup_bench]
#
# Builds a Release tree in build/bench (BUILD_DIR overrides) and makes the
# inputs once in build/bench-data (DATA_DIR overrides): large.txt from
# gen_dict (seed 1, 2000000 entries, about 150 MB), words.txt (1000 words)
# and small.txt (100 entries of large.txt) from gen_words, and their indexes.
set -euo pipefail

runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
data=${DATA_DIR:-$root/build/bench-data}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target yrdic_cli gen_dict gen_words lookup_bench >/dev/null
yrdic=$build/yrdic

mkdir -p "$data"
if [ ! -f "$data/large.txt" ]; then
  "$build/bench/gen_dict" --output "$data/large.txt.part"
  mv "$data/large.txt.part" "$data/large.txt"
fi
if [ ! -f "$data/words.txt" ] || [ ! -f "$data/small.txt" ]; then
  "$build/bench/gen_words" --dict "$data/large.txt" --words "$data/words.txt.part" \
    --small "$data/small.txt.part"
  mv "$data/words.txt.part" "$data/words.txt"
  mv "$data/small.txt.part" "$data/small.txt"
fi
for dict in large small; do
  if [ ! -f "$data/$dict.YRI" ] || [ "$data/$dict.txt" -nt "$data/$dict.YRI" ]; then
    "$yrdic" index --type E "$data/$dict.txt" >/dev/null
  fi
done
cat "$data/large.txt" >/dev/null

echo "== library (cores: $(nproc))"
"$build/bench/lookup_bench" --data "$data" "$@"

# The median of runs timings of a command, in nanoseconds.
now() { date +%s%N; }
median_ns() {
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(now); "$@"; t1=$(now)
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
batch() { "$yrdic" lookup --dict "$data/$1.txt" --batch <"$data/words.txt" >/dev/null || [ $? -eq 1 ]; }
empty_batch() { "$yrdic" lookup --dict "$data/$1.txt" --batch </dev/null >/dev/null || [ $? -eq 1 ]; }

echo
echo "== yrdic lookup --batch, $(wc -l <"$data/words.txt") words, median of $runs runs"
words=$(wc -l <"$data/words.txt")
for dict in large small; do
  all=$(median_ns batch $dict)
  start=$(median_ns empty_batch $dict)
  awk -v dict=$dict -v all="$all" -v start="$start" -v words="$words" 'BEGIN {
    printf "%-6s  %8.1f ms in all, %6.1f us per word (%.1f ms of it start and index load)\n",
           dict, all / 1e6, all / 1e3 / words, start / 1e6
  }'
done

echo
echo "== index build"
"$root/bench/build_bench" --runs "$runs"
