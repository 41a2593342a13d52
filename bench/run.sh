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
# The Release tree and the inputs are made by bench/data.sh.
set -euo pipefail

runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi

source "$(dirname "$0")/data.sh"

# The machines are shared: the ratios come from the medians of repetitions
# that take turns.
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
fi
echo "== library (cores: $(nproc))"
"$build/bench/lookup_bench" --data "$data" "$@"

batch() { "$yrdic" lookup --dict "$data/$1.txt" --batch <"$data/words.txt" >/dev/null || [ $? -eq 1 ]; }
one_word() { echo zzzzqqq | "$yrdic" lookup --dict "$data/$1.txt" --batch >/dev/null || [ $? -eq 1 ]; }

echo
echo "== yrdic lookup --batch, $words words, median of $runs runs"
for dict in large small; do
  all=$(median_ns batch $dict)
  start=$(median_ns one_word $dict)
  awk -v dict=$dict -v all="$all" -v start="$start" -v words="$words" 'BEGIN {
    printf "%-6s  %8.1f ms in all, %6.1f us per word (%.1f ms of it start, index load and one word)\n",
           dict, all / 1e6, all / 1e3 / words, start / 1e6
  }'
done

echo
echo "== index build"
"$root/bench/build_bench" --runs "$runs"
