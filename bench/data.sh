# Sourced by bench/run.sh and bench/peers.sh: builds the Release tree and
# makes the benchmarks' inputs once. Sets root, build, data and yrdic.
#   build  build/bench, or BUILD_DIR
#   data   build/bench-data, or DATA_DIR: large.txt from gen_dict (seed 1,
#          2000000 entries, about 150 MB), words.txt (1000 words) and
#          small.txt (100 entries of large.txt) from gen_words, their indexes
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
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
if [ ! -f "$data/words.txt" ] || [ ! -f "$data/small.txt" ] || [ "$data/large.txt" -nt "$data/words.txt" ]; then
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
words=$(wc -l <"$data/words.txt")
cat "$data/large.txt" >/dev/null

now() { date +%s%N; }
# The median of $runs timings of a command, in nanoseconds.
median_ns() {
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(now); "$@"; t1=$(now)
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
