#!/bin/sh
# The Debian package as a user gets it: made with CPack from the build tree,
# checked by lintian (no errors), unpacked into a scratch root (dpkg -x), and
# used from there: its yrdic converts Debian's FreeDict English-Japanese
# dictionary and adds it to the user's config in one command and looks a
# word up with no --dict in a second; its Python module looks words up; its
# files (soname, man page, completions, unit, conffile) are where Debian
# keeps them.
#   deb-test.sh BUILD_DIR SOURCE_DIR SOVERSION
set -eu
build=$1 source=$2 soversion=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack"
deb=$(ls "$work"/out/*.deb)
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian" >&2; fail "lintian reports errors"; }
root=$work/root
dpkg -x "$deb" "$root"
dpkg-deb --ctrl-tarfile "$deb" | tar -x -O ./conffiles | grep -qx /etc/yrdic/serve.conf || fail "serve.conf is no conffile"

library=$(find "$root/usr/lib" -name "libyrdic.so.$soversion")
[ -n "$library" ] || fail "no libyrdic.so.$soversion"
objdump -p "$library" | grep -q "SONAME *libyrdic.so.$soversion" || fail "the soname of $library"
for file in usr/include/yrdic.h usr/include/yrdic_engine.h usr/share/man/man1/yrdic.1.gz \
            usr/share/bash-completion/completions/yrdic usr/share/zsh/vendor-completions/_yrdic \
            usr/share/doc/yrdic/copyright usr/share/doc/yrdic/NOTICE lib/systemd/system/yrdic-serve.service; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
find "$root" -name yrdic.pc | grep -q . || fail "no pkg-config file"
find "$root" -name yrdicConfig.cmake | grep -q . || fail "no CMake package"
unit=$root/lib/systemd/system/yrdic-serve.service
for line in DynamicUser=yes StateDirectory=yrdic "ExecStart=/usr/bin/yrdic serve --config /etc/yrdic/serve.conf"; do
  grep -q "^$line" "$unit" || fail "the unit has no $line"
done

yrdic=$root/usr/bin/yrdic
version=$("$yrdic" --version)
[ "$(echo "$version" | cut -d' ' -f2)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "yrdic --version says $version"
export XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
freedict=/usr/share/dictd/freedict-eng-jpn.index
if [ -f "$freedict" ]; then
  (cd "$work" && "$yrdic" convert --from dictd "$freedict" --output eng-jpn.txt --add eng-jpn >/dev/null) ||
    fail "convert --add of FreeDict"
  "$yrdic" lookup --format '%d %h' biggest | grep -q '^eng-jpn big' || fail "lookup without --dict"
fi
cp "$source/samples/eiwa.txt" "$work/eiwa.txt"

PYTHONPATH=$root/usr/lib/python3/dist-packages python3 - "$work/eiwa.txt" "$(dpkg-deb -f "$deb" Version)" <<'PY' ||
import sys
import yrdic
assert yrdic.__version__ == sys.argv[2], yrdic.__version__
records = yrdic.Engine().add(sys.argv[1]).lookup("went")
assert [(r["headword"], r["definition"], r["reached"]) for r in records] == \
    [("went", "goの過去", "word"), ("go", "行く", "redirect")], records
assert yrdic.Engine().add(sys.argv[1], name="eiwa").lookup("dogs")[0]["database"] == "eiwa"
try:
    yrdic.Engine().add(sys.argv[1] + ".missing", "E")
    raise SystemExit("no error for a missing dictionary")
except yrdic.Error as error:
    assert error.code_name == "dictionary unusable" and error.errno == 2, (error, error.code_name)
PY
  fail "the Python module"
echo "the package passes lintian, and its yrdic and Python module work from a scratch root"
