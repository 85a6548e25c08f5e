# shellcheck shell=bash
# The one way the shell tests and benchmarks signal a process (sourced): kill
# takes 0 as the whole process group and -1 as every process the caller may
# signal (for root, the machine), so an empty or wrong pid must never reach
# it, nor a pid this shell did not start.

# Whether PID is a process this shell started, directly or through one it started.
own_descendant() {
    local pid=$1 depth stat
    case $pid in '' | *[!0-9]* | 0*) return 1 ;; esac
    for depth in $(seq 64); do
        [ "$pid" -gt 1 ] || return 1
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
        # The command's name is in parentheses and may hold any byte.
        stat=${stat##*) }
        pid=${stat#* }
        pid=${pid%% *}
        [ "$pid" != "$$" ] || return 0
    done
    return 1
}

# signal_process SIGNAL PID: sends SIGNAL (a name or a number; 0 only asks
# whether it runs) to PID when it is this shell's own; refuses anything else.
signal_process() {
    own_descendant "$2" && kill "-$1" "$2" 2>/dev/null
}

# Whether PID, a process this shell started, is still running.
still_running() { signal_process 0 "$1"; }
