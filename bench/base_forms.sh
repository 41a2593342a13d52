#!/usr/bin/env bash
# The base forms on Debian's dictionaries, DicStart's strategy beside the
# programs' (bench/base_forms_bench):
#   1. English-Japanese FreeDict: the irregular forms of
#      bench/base-forms/irregular.txt; every fifth line of WordNet's
#      exception lists whose base the dictionary has; the 1000 most frequent
#      words of the Jargon File and the licences in /usr/share/common-licenses
#      (those that are headwords: is any other entry first?);
#   2. EDICT: the conjugated words of bench/base-forms/japanese.txt, looked
#      up and as the start of a text (yrdic_longest);
#   3. the cost of a look-up over the English and the Japanese words.
#
#   bench/base_forms.sh [--rounds N]
set -euo pipefail

rounds=20
if [ "${1:-}" = --rounds ]; then rounds=$2; shift 2; fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
data=${DATA_DIR:-$root/build/bench-data}/base-forms
(cd "$root" && cmake --preset bench -B "$build" >/dev/null)
cmake --build "$build" -j6 --target yrdic_cli base_forms_bench >/dev/null
bench=$build/bench/base_forms_bench
lists=$root/bench/base-forms
mkdir -p "$data"

[ -f "$data/eng-jpn.txt" ] ||
  "$build/yrdic" convert --from dictd /usr/share/dictd/freedict-eng-jpn.index --output "$data/eng-jpn.txt" >/dev/null
[ -f "$data/edict.txt" ] || "$build/yrdic" convert --from edict /usr/share/edict/edict --output "$data/edict.txt" >/dev/null

# WordNet's exception forms, every fifth line, with the bases the dictionary has.
python3 - "$data/eng-jpn.txt" "$data/exceptions.txt" <<'PY'
import sys
heads = set()
for line in open(sys.argv[1], "rb"):
    if line.startswith(b"\x81\xa1"):
        heads.add(line[2:].split(b" : ")[0].decode("cp932", "replace").lower())
lines = []
for part in ["noun", "verb", "adj", "adv"]:
    for line in open("/usr/share/wordnet/%s.exc" % part):
        fields = [f.replace("_", " ") for f in line.split()]
        if len(fields) >= 2:
            lines.append(fields)
with open(sys.argv[2], "w") as out:
    for fields in lines[::5]:
        bases = [b for b in fields[1:] if b in heads and b != fields[0]]
        if bases:
            out.write("\t".join([fields[0]] + bases) + "\n")
PY
{ zcat /usr/share/dictd/jargon.dict.dz; cat /usr/share/common-licenses/GPL-3 /usr/share/common-licenses/Apache-2.0 \
    /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/MPL-2.0; } |
  tr -c "A-Za-z'\n" ' ' | tr ' ' '\n' | grep -E "^[A-Za-z]+('[a-z]+)?$" | tr 'A-Z' 'a-z' | grep -vE "^[b-hj-z]$" |
  sort | uniq -c | sort -k1,1rn -k2 | awk 'NR <= 1000 {print $2}' >"$data/frequent.txt"

echo "== English-Japanese FreeDict: irregular forms"
"$bench" "$data/eng-jpn.txt" E reach "$lists/irregular.txt"
echo "== English-Japanese FreeDict: WordNet's exception forms (every fifth, base in the dictionary)"
"$bench" "$data/eng-jpn.txt" E reach "$data/exceptions.txt"
echo "== English-Japanese FreeDict: the 1000 most frequent words"
"$bench" "$data/eng-jpn.txt" E own "$data/frequent.txt"
echo "== EDICT: conjugated verbs and adjectives"
"$bench" "$data/edict.txt" P reach "$lists/japanese.txt"
"$bench" "$data/edict.txt" P longest "$lists/japanese.txt"
echo "== Cost of a look-up"
cat "$data/frequent.txt" "$lists/irregular.txt" >"$data/english-words.txt"
echo -n "English (FreeDict): "
"$bench" "$data/eng-jpn.txt" E time "$data/english-words.txt" "$rounds"
echo -n "Japanese (EDICT):   "
"$bench" "$data/edict.txt" P time "$lists/japanese.txt" "$rounds"
