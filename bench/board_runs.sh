# What bench/measure, bench/growth and bench/floor share, sourced by each: the
# boards that bench_board writes, and runs of a program on copies of them as
# the door starts it. The sourcing script sets $program (the vkfreq measured),
# $boards (bench_board) and $work (where the states of a board are kept).

# The variables of each board (as bench_board printed them) as env(1)
# arguments, its command line of mode U, and whether it names drive C.
declare -A board_env board_command board_drive

# load_board NAME OUTPUT: takes the board bench_board described in OUTPUT.
load_board() {
    local name=$1 output=$2 line env=()
    while IFS= read -r line; do
        case "$line" in
            COMMAND=*) board_command[$name]=${line#COMMAND=} ;;
            # Drive C is the board's root: the directory a run takes place in.
            VKFREQ_DRIVE_C=*) board_drive[$name]=1 ;;
            *) env+=("$line") ;;
        esac
    done <<<"$output"
    board_env[$name]="${env[*]@Q}"
}

# drive_of NAME DIR: the board's drive C as an env(1) argument, mapped to DIR,
# so that a run on a copy of the board reads and writes that copy.
drive_of() {
    [ -n "${board_drive[$1]:-}" ] && printf 'VKFREQ_DRIVE_C=%q' "$(realpath "$2")"
    return 0
}

# run_program NAME DIR PROGRAM ARGUMENTS [wrapper...]: PROGRAM (a variable's
# name) with ARGUMENTS (one string) in DIR, in the door's environment.
run_program() {
    local name=$1 dir=$2 program_variable=$3 arguments=$4
    shift 4
    # shellcheck disable=SC2086
    (cd "$dir" && eval "env -i PATH=/usr/bin:/bin ${board_env[$name]} $(drive_of "$name" "$dir") $* \"\$$program_variable\" $arguments" >/dev/null)
}

# run NAME MODE DIR [wrapper...]: vkfreq MODE in DIR as the door runs it.
run() {
    local name=$1 mode=$2 dir=$3
    shift 3
    local command=${board_command[$name]}
    run_program "$name" "$dir" program "$mode${command:1}" "$@"
}

# states NAME ROOT: the states the board written in ROOT takes before each
# mode of a session, in $work/NAME.U, NAME.D and NAME.R.
states() {
    local name=$1 root=$2
    [ "$root" -ef "$work/$name.U" ] || cp -a "$root" "$work/$name.U"
    cp -a "$root" "$work/$name.D"
    run "$name" U "$work/$name.D"
    "$boards" before-delivery "$work/$name.D"
    cp -a "$work/$name.D" "$work/$name.R"
    run "$name" D "$work/$name.R"
    "$boards" before-completion "$work/$name.R"
}

commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
