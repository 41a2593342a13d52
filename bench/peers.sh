#!/usr/bin/env bash
# yrdic beside a peer that users pick for the same job: the console client
# sdcv with a dictionary made by the tab-file converter of stardict-tools
# (both Debian packages, installed here when missing). The same generated
# content (bench/data.sh) goes to sdcv as UTF-8 and to yrdic as Shift-JIS,
# and one run times, for each:
#   building the index: yrdic index, and tabfile on the tab file;
#   the batch look-up of the word list: yrdic lookup --batch with the words
#   on standard input, and sdcv -n -e with the words as arguments (sdcv does
#   not read words from standard input with -n).
# Whole commands are timed, process start and index loading included; the
# median of several runs counts, after one run that is not counted.
#
#   bench/peers.sh [--runs N]
set -euo pipefail

runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi

sudo=
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
if ! command -v sdcv >/dev/null || [ ! -x /usr/lib/stardict-tools/tabfile ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends sdcv stardict-tools >/dev/null
fi
tabfile=/usr/lib/stardict-tools/tabfile

source "$(dirname "$0")/data.sh"

# The tab file: headword TAB definition, as the type E lines give them
# (the field up to the colon less its trailing spaces, the text after the
# colon less its leading spaces), in UTF-8.
peer=$data/peer
mkdir -p "$peer/work" "$peer/dict"
if [ ! -f "$peer/large.tab" ] || [ "$data/large.txt" -nt "$peer/large.tab" ]; then
  iconv -f CP932 -t UTF-8 "$data/large.txt" |
    sed -n 's/^■ *\([^:]*[^ :]\) *: *\(.*\)\r$/\1\t\2/p' >"$peer/large.tab.part"
  mv "$peer/large.tab.part" "$peer/large.tab"
fi

build_yrdic() { "$yrdic" index --type E --output "$peer/work/large.YRI" "$data/large.txt" >/dev/null; }
build_sdcv() {
  cp "$peer/large.tab" "$peer/work/large.tab"
  "$tabfile" "$peer/work/large.tab" >/dev/null 2>&1
}
# The copy of the tab file is not tabfile's work.
copy_tab() { cp "$peer/large.tab" "$peer/work/large.tab"; }

build_sdcv
mv "$peer/work/large.ifo" "$peer/work/large.idx" "$peer/work/large.dict.dz" "$peer/dict/"
rm -f "$peer/dict/"*.oft "$HOME/.cache/sdcv/"*large* 2>/dev/null || true

mapfile -t wordList <"$data/words.txt"
look_up_yrdic() { "$yrdic" lookup --dict "$data/large.txt" --batch <"$data/words.txt" >/dev/null || [ $? -eq 1 ]; }
look_up_sdcv() { sdcv -n -e -x -2 "$peer/dict" "${wordList[@]}" >/dev/null 2>&1; }
one_yrdic() { echo zzzzqqq | "$yrdic" lookup --dict "$data/large.txt" --batch >/dev/null || [ $? -eq 1 ]; }
one_sdcv() { sdcv -n -e -x -2 "$peer/dict" zzzzqqq >/dev/null 2>&1; }

look_up_yrdic; look_up_sdcv
build_yrdic_ns=$(median_ns build_yrdic)
copy_ns=$(median_ns copy_tab)
build_sdcv_ns=$(( $(median_ns build_sdcv) - copy_ns ))
look_yrdic_ns=$(median_ns look_up_yrdic)
look_sdcv_ns=$(median_ns look_up_sdcv)
one_yrdic_ns=$(median_ns one_yrdic)
one_sdcv_ns=$(median_ns one_sdcv)

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores; $(stat -c %s "$data/large.txt") bytes, $(grep -c . "$peer/large.tab") entries, $words words; median of $runs runs"
awk -v by="$build_yrdic_ns" -v bs="$build_sdcv_ns" -v ly="$look_yrdic_ns" -v ls="$look_sdcv_ns" \
    -v oy="$one_yrdic_ns" -v os="$one_sdcv_ns" -v words="$words" 'BEGIN {
  printf "| %-34s | %12s | %12s | %13s |\n", "", "yrdic", "sdcv", "yrdic / sdcv"
  printf "|%s|%s|%s|%s|\n", "------------------------------------", "-------------:", "-------------:", "--------------:"
  printf "| %-34s | %9.0f ms | %9.0f ms | %13.2f |\n", "building the index", by / 1e6, bs / 1e6, by / bs
  printf "| %-34s | %9.1f ms | %9.1f ms | %13.2f |\n", "batch look-up of the word list", ly / 1e6, ls / 1e6, ly / ls
  printf "| %-34s | %9.1f us | %9.1f us | %13.2f |\n", "  per word", ly / 1e3 / words, ls / 1e3 / words, ly / ls
  printf "| %-34s | %9.1f ms | %9.1f ms | %13.2f |\n", "  of it: start, load, one word", oy / 1e6, os / 1e6, oy / os
  printf "| %-34s | %9.1f us | %9.1f us | %13.2f |\n", "  per word beyond the first", (ly - oy) / 1e3 / (words - 1), (ls - os) / 1e3 / (words - 1), (ly - oy) / (ls - os)
}'
