# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# shellcheck shell=bash disable=SC2207 # compgen words, split as bash-completion does
# bash completion for ledhost: its options from "ledhost --help", and the
# words of each command, LEDs and colours as its help names them.

_ledhost()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --plugin)
            _filedir so
            return
            ;;
        --script)
            _filedir led
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_parse_help "$1")" -- "$cur"))
        return
    fi

    # The words of the command being written: those after the last ",".
    local i start=1
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --plugin | --script) ((i++)); start=$((i + 1)) ;;
            -*) start=$((i + 1)) ;;
            ,) start=$((i + 1)) ;;
            *,) start=$((i + 1)) ;;
        esac
    done
    local command=${words[start]} position=$((cword - start))
    local help leds colours
    help=$("$1" --help 2>/dev/null)
    # "LED     a name: default status ... status2, or status+status2 ...".
    leds=$(sed -n '/^  LED  /,/identifier/p' <<<"$help" | tr -s ' \n' '  ' |
        sed -E 's/.*a name: //; s/, or .*//')
    colours=$(sed -nE 's/^  COLOUR +(.*), or a code.*/\1/p' <<<"$help")
    case $position in
        0) COMPREPLY=($(compgen -W "set trigger network brightness panel wait" -- "$cur")) ;;
        1)
            case $command in
                set | trigger) COMPREPLY=($(compgen -W "$leds status+status2" -- "$cur")) ;;
                network) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
            esac
            ;;
        2)
            [[ $command == set ]] && COMPREPLY=($(compgen -W "$colours" -- "$cur"))
            [[ $command == trigger ]] &&
                COMPREPLY=($(compgen -W "$(cat /sys/class/leds/*/trigger 2>/dev/null | tr -d '[]')" -- "$cur"))
            ;;
        3) [[ $command == trigger ]] && COMPREPLY=($(compgen -W "$colours" -- "$cur")) ;;
    esac
} && complete -F _ledhost ledhost
