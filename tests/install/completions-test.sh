#!/bin/sh
# The bash and zsh completions know every command that `yrdic --help` lists
# and every option of each command's help, and bash reads its script.
#   completions-test.sh YRDIC SOURCE_DIR
set -eu
yrdic=$1 source=$2
bash_file=$source/resources/completions/yrdic.bash
zsh_file=$source/resources/completions/_yrdic
bash -n "$bash_file"
status=0
commands=$("$yrdic" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } /^$/ { on = 0 }')
for command in $commands; do
  for file in "$bash_file" "$zsh_file"; do
    grep -qw -- "$command" "$file" || { echo "$(basename "$file") does not complete yrdic $command" >&2; status=1; }
  done
  for option in $("$yrdic" "$command" --help | grep -E '^  -' | grep -oE -- '--[a-z][a-z-]*'); do
    for file in "$bash_file" "$zsh_file"; do
      grep -qe "$option\\b" "$file" || { echo "$(basename "$file") does not complete $option of yrdic $command" >&2; status=1; }
    done
  done
done
exit $status
