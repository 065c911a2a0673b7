# bash completion for z310ctl
_z310ctl() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        # Without the bash-completion package: plain words, plain file names.
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        declare -F _filedir >/dev/null || _filedir() {
            if [[ $1 == -d ]]; then
                COMPREPLY=($(compgen -d -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
        }
    fi

    case $prev in
        --program-folder | --config-folder)
            _filedir -d
            return
            ;;
    esac

    local commands="list info apply export import reset flash macros"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --program-folder | --config-folder) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--simulate --program-folder --config-folder --help" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local position=$((cword - i))
    case $command in
        apply)
            ((position == 1)) && COMPREPLY=($(compgen -W "1 2 3 4 5" -- "$cur"))
            ;;
        export | import)
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "1 2 3 4 5" -- "$cur"))
            elif ((position == 2)); then
                _filedir Z310
            fi
            ;;
        flash)
            COMPREPLY=($(compgen -W "--yes" -- "$cur"))
            ;;
        macros)
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "list export import" -- "$cur"))
            elif [[ ${words[i + 1]} == import && position -eq 2 ]] ||
                [[ ${words[i + 1]} == export && position -eq 3 ]]; then
                _filedir macro
            fi
            ;;
    esac
} && complete -F _z310ctl z310ctl
