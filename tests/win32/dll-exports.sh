#!/bin/sh
# Checks what yrdic.dll shows the loader: exactly the five exports by their
# plain names, and imports from Windows system DLLs only (no mingw runtime).
# usage: dll-exports.sh OBJDUMP yrdic.dll
set -eu
objdump=$1
dll=$2
listing=$($objdump -p "$dll")

exports=$(printf '%s\n' "$listing" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="DicMakeIndex DicStart DicVersion EndDictionary InitDictionary "
status=0
if [ "$exports" != "$expected" ]; then
  echo "exports: '$exports', expected '$expected'" >&2
  status=1
fi

imports=$(printf '%s\n' "$listing" | sed -n 's/^[[:space:]]*DLL Name: //p')
for name in $imports; do
  case $(printf '%s' "$name" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll) ;;
    *)
      echo "imports $name, which is not a Windows system DLL" >&2
      status=1
      ;;
  esac
done
echo "exports: $exports"
echo "imports: $(echo $imports)"
exit $status
