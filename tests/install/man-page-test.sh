#!/bin/sh
# The man page documents every command that `yrdic --help` lists and every
# option in the option list of each command's help.
#   man-page-test.sh YRDIC MAN_PAGE
set -eu
yrdic=$1 page=$2
commands=$("$yrdic" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } /^$/ { on = 0 }')
if [ -z "$commands" ]; then
  echo "yrdic --help lists no commands" >&2
  exit 1
fi
status=0
for command in $commands; do
  if ! grep -qF ".SS \"yrdic $command" "$page"; then
    echo "the man page has no section for yrdic $command" >&2
    status=1
  fi
  for option in $("$yrdic" "$command" --help | grep -E '^  -' | grep -oE -- '--[a-z][a-z-]*'); do
    if ! grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$page"; then
      echo "the man page does not document $option of yrdic $command" >&2
      status=1
    fi
  done
done
exit $status
