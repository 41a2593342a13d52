#!/bin/sh
# Installs the build tree into a temporary prefix and checks what a user of
# the library gets: the soname, the command and its man page, the Python
# module, and a C program
# built against the installed headers and library twice, through pkg-config
# and through find_package(yrdic), that runs.
#   install-test.sh BUILD_DIR SOURCE_DIR SOVERSION
set -eu
build=$1 source=$2 soversion=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
library=$(find "$prefix" -name libyrdic.so)
libdir=$(dirname "$library")
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
if [ "$soname" != "libyrdic.so.$soversion" ]; then
  echo "soname of $library is '$soname', not libyrdic.so.$soversion" >&2
  exit 1
fi
for name in yrdic.h yrdic_engine.h; do
  test -f "$prefix/include/$name" || { echo "$name not installed" >&2; exit 1; }
done
"$prefix/bin/yrdic" --version
test -f "$prefix/share/man/man1/yrdic.1.gz" || { echo "man page not installed" >&2; exit 1; }
# The Python module, from where make install puts it, with the command's version.
module_dir=$(dirname "$(find "$prefix" -name 'yrdic.cpython-*.so')")
version=$("$prefix/bin/yrdic" --version | cut -d' ' -f2)
PYTHONPATH=$module_dir python3 -c 'import sys, yrdic; sys.exit(yrdic.__version__ != sys.argv[1])' "$version" ||
  { echo "the installed Python module does not import or has another version" >&2; exit 1; }

# A copy of a sample dictionary in a directory of each build's own.
sjis_dict() {
  mkdir -p "$work/$1"
  cp "$source/samples/eiwa.txt" "$work/$1/eiwa.txt"
}

sjis_dict pkg-config
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
cc -Wall -Wextra -Werror -o "$work/pkg-config/consumer" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --libs yrdic)
LD_LIBRARY_PATH=$libdir "$work/pkg-config/consumer" "$work/pkg-config/eiwa.txt" >/dev/null

sjis_dict find-package
cmake -S "$source/tests/install/consumer" -B "$work/find-package/build" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find-package/build" >/dev/null
"$work/find-package/build/consumer" "$work/find-package/eiwa.txt" >/dev/null
echo "installed, and built against with pkg-config and with find_package"
