#!/bin/sh
# Compiles a host's use of include/yrdic.h in each language mode that hosts
# use: C89 and C++98 (and the newest modes) with gcc, with both mingw-w64
# compilers, and with clang in the Microsoft compilers' mode when it is there.
#   header-test.sh SOURCE_DIR
set -u
source=$1
include=$source/include
host=$source/tests/header/host.c
status=0
checked=0

# compile LABEL COMPILER ARGS...: compiles host.c, or says which mode failed.
compile() {
  label=$1
  shift
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "skipped (no $1): $label"
    return
  fi
  checked=$((checked + 1))
  if ! "$@" -fsyntax-only -Wall -Wextra -Werror -I"$include" "$host"; then
    echo "yrdic.h does not compile as $label" >&2
    status=1
  fi
}

for cc in gcc i686-w64-mingw32-gcc x86_64-w64-mingw32-gcc; do
  compile "C89 ($cc)" $cc -std=c89 -pedantic-errors
  compile "C99 ($cc)" $cc -std=c99 -pedantic-errors
done
for cxx in g++ i686-w64-mingw32-g++ x86_64-w64-mingw32-g++; do
  compile "C++98 ($cxx)" $cxx -x c++ -std=c++98 -pedantic-errors
  compile "C++17 ($cxx)" $cxx -x c++ -std=c++17 -pedantic-errors
done
# The Microsoft compilers' dialect: 32-bit and 64-bit, C89 and C++98, with
# the SDK's declarations of the types the header takes from windows.h.
sdk="-isystem $source/tests/header/msvc-sdk"
for target in i686-pc-windows-msvc x86_64-pc-windows-msvc; do
  compile "C89 (clang, $target)" clang --target=$target -fms-compatibility -fms-extensions \
    -nostdinc $sdk -std=c89 -pedantic-errors
  compile "C++98 (clang, $target)" clang --target=$target -fms-compatibility -fms-extensions \
    -nostdinc $sdk -x c++ -std=c++98 -pedantic-errors
done
echo "yrdic.h compiled in $checked modes"
exit $status
