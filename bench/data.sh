# Sourced by bench/run.sh and bench/peers.sh: builds the Release tree and
# makes the benchmarks' inputs once. Sets root, build, data and yrdic.
#   build  build/bench, or BUILD_DIR
#   data   build/bench-data, or DATA_DIR: large.txt from gen_dict (seed 1,
#          2000000 entries, about 150 MB), words.txt (1000 words) and
#          small.txt (100 entries of large.txt) from gen_words, their indexes;
#          skewed.txt (seed 1, 2000000 entries, definitions of 20 to 1000
#          bytes, mean about 70, most of them short), for the build
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
data=${DATA_DIR:-$root/build/bench-data}
(cd "$root" && cmake --preset bench -B "$build" >/dev/null)
cmake --build "$build" -j8 --target yrdic_cli gen_dict gen_words lookup_bench floor threads >/dev/null
yrdic=$build/yrdic

mkdir -p "$data"
if [ ! -f "$data/large.txt" ]; then
  "$build/bench/gen_dict" --output "$data/large.txt.part"
  mv "$data/large.txt.part" "$data/large.txt"
fi
if [ ! -f "$data/skewed.txt" ]; then
  "$build/bench/gen_dict" --definitions 20,70,1000 --output "$data/skewed.txt.part"
  mv "$data/skewed.txt.part" "$data/skewed.txt"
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

# Timings read bash's own clock (microseconds): no process is started to
# read it, so a timing holds the command alone.
# The median of $runs timings of a command, in nanoseconds.
median_ns() {
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=${EPOCHREALTIME/./}; "$@"; t1=${EPOCHREALTIME/./}
    times+=($(((t1 - t0) * 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
# The medians of $runs timings of each command, in nanoseconds, one a line
# in the order given; the commands take turns, so that a busy moment of the
# machine falls on all of them alike.
medians_ns() {
  local -A times=()
  local t0 t1 cmd
  for _ in $(seq "$runs"); do
    for cmd in "$@"; do
      t0=${EPOCHREALTIME/./}; $cmd; t1=${EPOCHREALTIME/./}
      times[$cmd]+="$(((t1 - t0) * 1000)) "
    done
  done
  for cmd in "$@"; do
    printf '%s\n' ${times[$cmd]} | sort -n | sed -n "$(((runs + 1) / 2))p"
  done
}
