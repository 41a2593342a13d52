#!/bin/bash
# GoldenDict, headless under Xvfb, looks a word up in yrdic serve and the
# screen is saved as a PNG: the picture in the README (docs/goldendict.png).
#   tests/serve/goldendict/shot.sh YRDIC WORD OUT.png [SECONDS]
# Runs itself again inside a network namespace of its own (unshare -n, as
# root), where loopback is the only interface: GoldenDict reaches nothing but
# the server. Needs goldendict, xvfb and imagemagick (import).
set -u
if [ "${YRDIC_SHOT_INSIDE:-}" != 1 ]; then
  exec env YRDIC_SHOT_INSIDE=1 unshare -n "$0" "$@"
fi
yrdic=$(realpath "$1") word=$2 out=$(realpath -m "$3") wait=${4:-12}
here=$(cd "$(dirname "$0")" && pwd)
samples=$(cd "$here/../../../samples" && pwd)
ip link set lo up
work=$(mktemp -d)
cp "$samples"/eiwa.txt "$samples"/names.txt "$samples"/phrases.txt "$work/"
port=2628
cat > "$work/serve.conf" <<CONF
[eiwa]
path = eiwa.txt
description = English-Japanese (sample)

[names]
path = names.txt
type = F
description = Names and words whose case matters (sample)

[phrases]
path = phrases.txt
type = T
description = Phrasal verbs (sample)
CONF
"$yrdic" serve --config "$work/serve.conf" --listen "127.0.0.1:$port" --log "$work/serve.log" &
server=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
mkdir -p "$work/home/.goldendict"
sed "s|dict://127.0.0.1:[0-9]*|dict://127.0.0.1:$port|" "$here/config.xml" > "$work/home/.goldendict/config"
display=:$((70 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.out" 2>&1 & xvfb=$!
sleep 2
HOME=$work/home DISPLAY=$display QT_QPA_PLATFORM=xcb goldendict "$word" > "$work/gd.out" 2>&1 & gd=$!
sleep "$wait"
# The screen less the empty (black) part around GoldenDict's window.
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -fuzz 2% -trim +repage "$out"
kill "$gd" 2>/dev/null; sleep 1; kill -9 "$gd" 2>/dev/null
kill "$xvfb" "$server" 2>/dev/null
wait 2>/dev/null
cat "$work/serve.log"
rm -rf "$work"
