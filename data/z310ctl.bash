# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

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
        --program-folder | --config-folder | --record)
            _filedir -d
            return
            ;;
        --out)
            _filedir
            return
            ;;
        --profile)
            COMPREPLY=($(compgen -W "1 2 3 4 5" -- "$cur"))
            return
            ;;
    esac

    local commands="list info apply export import reset flash macros set key diagnose"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --program-folder | --config-folder | --profile | --out | --record) ((i++)) ;;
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
    # Options after the command do not count as its words.
    local j
    for ((j = i + 1; j < cword; j++)); do
        case ${words[j]} in
            --profile) ((position -= 2, j++)) ;;
            --*) ((position--)) ;;
        esac
    done
    case $command in
        info)
            COMPREPLY=($(compgen -W "--json" -- "$cur"))
            ;;
        diagnose)
            COMPREPLY=($(compgen -W "--json --out --record" -- "$cur"))
            ;;
        set)
            local effects="trial-of-light breathe constantly-bright drip no-trace-of-snow
                running-away dapeng-wings thick-and-thin-hair digital-age flow-by-direction
                colorful-clouds peak-circuit hundreds-of-flowers starry meteor right-and-left
                zhongzhichengcheng speed-passion"
            case $prev in
                effect) COMPREPLY=($(compgen -W "$effects" -- "$cur")) ;;
                colour | color) COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8 9" -- "$cur")) ;;
                brightness | speed) COMPREPLY=($(compgen -W "0 1 2 3 4 5" -- "$cur")) ;;
                rollover) COMPREPLY=($(compgen -W "16 full" -- "$cur")) ;;
                game-mode) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
                repeat) COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur")) ;;
                *)
                    if [[ ${words[cword - 2]} == repeat ]]; then
                        COMPREPLY=($(compgen -W "$(seq 0 31)" -- "$cur"))
                    else
                        COMPREPLY=($(compgen -W "effect colour brightness speed rollover
                            game-mode repeat --profile" -- "$cur"))
                    fi
                    ;;
            esac
            ;;
        key)
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "1 2 3 4 --profile" -- "$cur"))
            elif ((position == 2)); then
                COMPREPLY=($(compgen -W "launch text disable" -- "$cur"))
            elif ((position == 3)) && [[ $prev == launch ]]; then
                _filedir
            fi
            ;;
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
