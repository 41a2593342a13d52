#!/usr/bin/env bash
# Every benchmark of yrdic in one run, with the ratios they are judged by:
#   1. the library (Google Benchmark, bench/lookup_bench.cpp): DicStart on the
#      2-million-entry dictionary and on a 100-entry one for the same words,
#      a fresh index load against reading the index file once, and the
#      choice of the first block, linear and bisected;
#   2. the command: yrdic lookup --batch over the word list, per word, on
#      both dictionaries and beside the floor (bench/floor.c) on the large;
#   3. engines in 1, 2, 4, 8 and all threads (bench/threads) beside the
#      floor and the machine's own scaling;
#   4. the index build (bench/build_bench) on large.txt and on skewed.txt,
#      whose definitions have the lengths of the dictionaries users have.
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
batch_large() { batch large; }
batch_small() { batch small; }
one_large() { one_word large; }
one_small() { one_word small; }
floor_batch() { "$build/bench/floor" "$data/large.YRI" "$data/large.txt" <"$data/words.txt" >/dev/null; }
floor_one() { echo zzzzqqq | "$build/bench/floor" "$data/large.YRI" "$data/large.txt" >/dev/null; }

echo
echo "== yrdic lookup --batch beside the floor (bench/floor), $words words, median of $runs runs"
batch_large; floor_batch
mapfile -t t < <(medians_ns batch_large one_large batch_small one_small floor_batch floor_one)
awk -v words="$words" -v bl="${t[0]}" -v ol="${t[1]}" -v bs="${t[2]}" -v os="${t[3]}" \
    -v bf="${t[4]}" -v of="${t[5]}" 'BEGIN {
  printf "%-22s %10s %10s %18s %14s\n", "", "in all", "per word", "start and 1 word", "each further"
  row("yrdic, large", bl, ol); row("yrdic, small", bs, os); row("floor, large", bf, of)
  printf "%-22s %10s %10.2f %18s %14.2f   (goal: at most 1.5)\n", "yrdic / floor, large", "",
         bl / bf, "", (bl - ol) / (bf - of)
}
function row(name, all, one) {
  printf "%-22s %7.1f ms %7.1f us %15.1f ms %11.1f us\n", name, all / 1e6, all / 1e3 / words,
         one / 1e6, (all - one) / 1e3 / (words - 1)
}'

echo
echo "== engines in threads (bench/threads)"
"$build/bench/threads" --dict "$data/large.txt" --words "$data/words.txt"

for dict in large skewed; do
  echo
  echo "== index build, $dict.txt"
  "$root/bench/build_bench" --dict "$data/$dict.txt" --runs "$runs"
done

"$root/bench/convert.sh" --runs "$runs"
