# Bash completion for vkboard: its commands, their options, and the files or
# directories their operands name.

_vkboard() {
    local current=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W 'api bridge check demo explain index list request --help --version' -- "$current")
        return
    fi
    # What each command's operands are: files, directories or neither.
    local options operands
    case ${COMP_WORDS[1]} in
        api)
            if [ "$COMP_CWORD" -eq 2 ]; then
                mapfile -t COMPREPLY < <(compgen -W 'dump write --help' -- "$current")
                return
            fi
            options='--help' operands=files ;;
        # Only options; --drive takes LETTER=DIR, --key a file.
        bridge)
            options='--drive --listen --key --connections --help' operands=none
            [ "${COMP_WORDS[COMP_CWORD-1]}" = --key ] && operands=files ;;
        # The board's directory; the DOSBox configuration and the bridge's
        # settings are files.
        check)
            options='--json --dosbox --bridge --help' operands=directories
            case ${COMP_WORDS[COMP_CWORD-1]} in --dosbox | --bridge) operands=files ;; esac ;;
        demo) options='--batch --dos-names --dosbox --help' operands=directories ;;
        # CONF:NAME, which names no local file, then the board's directory;
        # the level after --security is a number.
        explain)
            options='--json --security --help' operands=directories
            [ "$COMP_CWORD" -eq 2 ] && operands=none
            [ "${COMP_WORDS[COMP_CWORD-1]}" = --security ] && operands=none ;;
        # OUT, then the download directories.
        index)
            options='--extended --help' operands=directories
            [ "$COMP_CWORD" -eq 2 ] && operands=files ;;
        # FILE, or with --parked the park's directory; the days after
        # --older-than are a number.
        list)
            options='--batch --json --parked --older-than --remove --help' operands=files
            [[ " ${COMP_WORDS[*]} " == *" --parked "* ]] && operands=directories
            [ "${COMP_WORDS[COMP_CWORD-1]}" = --older-than ] && operands=none ;;
        # OUT, then CONF:NAME entries, which name no local file.
        request)
            options='--help' operands=none
            [ "$COMP_CWORD" -eq 2 ] && operands=files ;;
        *) return ;;
    esac
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
    elif [ "$operands" = directories ]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$current")
    elif [ "$operands" = files ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
    fi
}
complete -o filenames -F _vkboard vkboard
