# bash completion of yrdic: its commands, each command's options, the
# dictionary types and formats, and the names of the user's dictionaries.
_yrdic()
{
    local cur prev command i
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --utf8) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "index lookup sort convert serve list add remove --utf8 --help --version -h -V" -- "$cur"))
        return
    fi
    case $prev in
        --type) COMPREPLY=($(compgen -W "E F P S T" -- "$cur")); return ;;
        --from) COMPREPLY=($(compgen -W "utf8 tab dictd stardict edict" -- "$cur")); return ;;
        --max|--following|--format|--listen|--http|--threads|--max-*|--idle-timeout|--header-timeout|--check-interval|--cors|--add|--encoding|--log-level)
            return ;;
        --dict|--output|--config|--log) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    local options
    case $command in
        index) options="--type --output --help" ;;
        lookup) options="--dict --no-inflect --phrases --prefix --max --following --raw --batch --classic --json --format --help" ;;
        sort) options="--type --output --help" ;;
        convert) options="--from --type --encoding --output --no-index --strict --add --help" ;;
        serve) options="--dict --config --listen --threads --max-connections --idle-timeout --header-timeout --check-interval --max-commands --max-line --max-matches --max-definitions --no-build --log --log-level --http --no-dict --cors --help" ;;
        list) options="--help" ;;
        add) options="--type --help" ;;
        remove)
            options="--help $(yrdic list 2>/dev/null | awk 'NR > 1 { print $1 }')" ;;
    esac
    if [[ $cur == -* || $command == remove ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _yrdic yrdic
