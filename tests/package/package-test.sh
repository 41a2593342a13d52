#!/usr/bin/env bash
# Uses the Windows package as a host developer does: unpacked into an empty
# folder, a C host built from its files alone with mingw (once through each
# import library) and the demo from its examples, all run under wine from that
# folder. Then checks that yrdic.lib gives the names that a Microsoft compiler's
# calls use and that they import the DLL's plain names.
# usage: package-test.sh ZIP win32|win64 CC LLVM_READOBJ OBJDUMP WINE_RUN HOST.c WORK_DIR
set -euo pipefail
zip=$1 target=$2 cc=$3 readobj=$4 objdump=$5 wine_run=$6 host_source=$7 work=$8
status=0
fail() {
  echo "package: $*" >&2
  status=1
}

rm -rf "$work"
mkdir -p "$work"
cd "$work"
cmake -E tar xf "$zip"
name=$(basename "$zip" .zip)
cd "$name"

expected="NOTICE README.txt examples/lookup_demo.c examples/screenshot.h libyrdic.dll.a
  samples/eiwa.txt samples/names.txt samples/phrases.txt samples/terms.txt samples/waei.txt
  yrdic.def yrdic.dll yrdic.exe yrdic.h yrdic.lib"
expected=$(echo $expected)
files=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "${files% }" = "$expected" ] || fail "holds '${files% }', expected '$expected'"

cp "$host_source" host.c
"$cc" -Wall -Werror -I. host.c libyrdic.dll.a -o host.exe
"$cc" -Wall -Werror -I. host.c yrdic.lib -o host_msvc_lib.exe
"$cc" -Wall -I. examples/lookup_demo.c libyrdic.dll.a -lgdi32 -mwindows -o lookup_demo.exe

for host in host.exe host_msvc_lib.exe; do
  "$wine_run" "$host" >/dev/null || fail "$host under wine: status $?"
  rm -f samples/*.YRI
done
"$wine_run" lookup_demo.exe --samples samples --shot popup.png --word take >/dev/null ||
  fail "lookup_demo.exe under wine: status $?"
[ -s popup.png ] || fail "lookup_demo.exe saved no screenshot"
# The tool runs from the folder alone too.
release=${name#yrdic-}
release=${release%-$target}
version=$("$wine_run" yrdic.exe --version | tr -d '\r') || fail "yrdic.exe under wine: status $?"
[ "$version" = "yrdic $release (Dic Version 1.0)" ] || fail "yrdic.exe --version: '$version'"

# What a program linked with yrdic.lib imports from yrdic.dll: the plain names.
imports=$("$objdump" -p host_msvc_lib.exe |
  sed -n '/DLL Name: yrdic.dll/,/^$/s/^[[:space:]]*[0-9a-f]\+[[:space:]]\+[0-9]\+[[:space:]]\+//p' |
  LC_ALL=C sort | tr '\n' ' ')
[ "$imports" = "DicMakeIndex DicStart DicVersion EndDictionary InitDictionary " ] ||
  fail "host_msvc_lib.exe imports '$imports' from yrdic.dll"

# Each import member of yrdic.lib as "name-type symbol": the symbol that a call
# of a Microsoft compiler names, and how the imported name follows from it.
members=$("$readobj" yrdic.lib | awk '
  /^Name type:/ { type = $3 }
  /^Symbol:/ && $2 !~ /^__imp_/ { print type, $2 }' | LC_ALL=C sort | tr '\n' ' ')
if [ "$target" = win32 ]; then
  # "undecorate": the imported name is the symbol without its _ and @bytes.
  want="undecorate _DicMakeIndex@16 undecorate _DicStart@32 undecorate _DicVersion@4 undecorate _EndDictionary@0 undecorate _InitDictionary@0 "
else
  want="name DicMakeIndex name DicStart name DicVersion name EndDictionary name InitDictionary "
fi
[ "$members" = "$want" ] || fail "yrdic.lib holds '$members', expected '$want'"
[ $status -ne 0 ] || echo "package $name: files, hosts under wine and yrdic.lib as expected"
exit $status
