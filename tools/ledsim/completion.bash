# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# shellcheck shell=bash disable=SC2207 # compgen words, split as bash-completion does
# bash completion for ledsim: the verbs from "ledsim --help", each verb's
# options from "ledsim VERB --help", so that the grammar's table stays
# their one home.

_ledsim()
{
    local cur prev words cword
    _init_completion || return

    if ((cword == 1)); then
        local verbs
        verbs=$("$1" --help 2>/dev/null | sed -nE 's/^  ledsim ([a-z]+) .*/\1/p' | sort -u)
        COMPREPLY=($(compgen -W "$verbs --help --version" -- "$cur"))
        return
    fi
    local verb=${words[1]}

    case $prev in
        --trace | --record | --junit | -o)
            _filedir
            return
            ;;
        --board)
            _filedir ini
            return
            ;;
        --tolerance | --period-tolerance | --rate | --for)
            return
            ;;
    esac

    # run and sample: the command starts at the first word after the
    # board (run) or the directory (sample), or after "--".
    if [[ $verb == run || $verb == sample ]]; then
        local i operands=0
        for ((i = 2; i < cword; i++)); do
            case ${words[i]} in
                --)
                    _command_offset $((i + 1))
                    return
                    ;;
                --trace | --record | --board | --rate | --for) ((i++)) ;;
                -*) ;;
                *)
                    if ((++operands == 2)); then
                        _command_offset "$i"
                        return
                    fi
                    ;;
            esac
        done
        if ((operands == 1)) && [[ $cur != -* ]]; then
            _command_offset "$cword"
            return
        fi
    fi

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_parse_help "$1" "$verb --help")" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    case $verb in
        run | check | leds) _filedir ini ;;
        diff) _filedir rec ;;
        plot) _filedir '@(rec|trace|txt)' ;;
        capture | sample) _filedir -d ;;
        plug | unplug)
            # Inside a run: the board's LEDs, and their lamps.
            local leds
            leds=$(command ls /sys/class/leds 2>/dev/null)
            COMPREPLY=($(compgen -W "$leds ${leds//:+([a-z])/}" -- "$cur"))
            ;;
    esac
} && complete -F _ledsim ledsim
