# shellcheck shell=bash disable=SC2034,SC2154  # sourced: $work comes from the caller, results go to it
# Helpers for driving the viewer's real window under a virtual X server, for
# tests/window_test.sh, bench/idle-cpu and scripts/make-screenshot (sourced).
# The caller sets $work (a scratch folder); they set $x_pid, $DISPLAY, $viewer_pid,
# $window_id and $screen_shot (the last screenshot taken by await_screen).
# A caller may set $viewer_preload to a library preloaded into the viewer.

window_width_px=960
window_height_px=720
window_title=mok2dump

session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$session_dir/support/signal_process.sh"
x_pid=""
x_number_file=""
viewer_pid=""
viewer_preload=""
window_id=""
screen_shot=""
screen_wanted=""
# Set by await_screen: how long the last match took, and why the last one failed.
screen_wait_ms=0
screen_difference=""

say() { echo "$*" >&2; }
fail() {
    say "FAIL: $*"
    exit 1
}

# Polls a command every 20 ms until it succeeds or the seconds run out.
poll_until() {
    local seconds=$1
    shift
    local deadline=$(($(date +%s%N) + seconds * 1000000000))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

x_display_named() { grep -q '^[0-9][0-9]*$' "$x_number_file"; }
x_started_or_failed() { x_display_named || ! still_running "$x_pid"; }

# Starts Xvfb on a display it picks itself (-displayfd), so parallel runs never
# collide. -noreset keeps the server's state (Num Lock above all) when the
# short-lived xdotool and xset clients disconnect. Returns 1 where X cannot start.
start_x_server() {
    command -v Xvfb >/dev/null || { say "Xvfb is not installed (package xvfb)"; return 1; }
    x_number_file="$work/x-display"
    : >"$x_number_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$x_number_file" >"$work/xvfb.log" 2>&1 &
    x_pid=$!
    poll_until 15 x_started_or_failed || true
    if ! x_display_named; then
        say "Xvfb did not start:"
        tail -n 5 "$work/xvfb.log" >&2
        stop_x_server
        return 1
    fi
    DISPLAY=":$(cat "$x_number_file")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    # Without this, SDL falls back to a window nobody can see when X is not there.
    export SDL_VIDEODRIVER=x11
    poll_until 10 xdpyinfo >/dev/null 2>&1 || { say "Xvfb on $DISPLAY does not answer"; return 1; }
}

stop_x_server() {
    if [ -n "$x_pid" ]; then
        signal_process TERM "$x_pid" || true
        wait "$x_pid" 2>/dev/null || true
        x_pid=""
    fi
}

window_found_or_viewer_gone() {
    window_id=$(xdotool search --onlyvisible --pid "$viewer_pid" --name "^${window_title}\$" 2>/dev/null | head -n 1)
    [ -n "$window_id" ] || viewer_gone
}
viewer_gone() { ! still_running "$viewer_pid"; }

# start_viewer BIN_DIR GAME_DIR: mok2dump with keys from the window alone
# (standard input /dev/null is no file and no pipe), then waits for its window.
start_viewer() {
    local bin=$1 game=$2
    # A sanitized build reports what system libraries keep at exit as leaks.
    local lsan="suppressions=$session_dir/window_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # A sanitized build wants its runtime first among the libraries, unless told.
    local asan=${ASAN_OPTIONS:-}
    [ -z "$viewer_preload" ] || asan="verify_asan_link_order=0${asan:+:$asan}"
    (cd "$game" && LSAN_OPTIONS=$lsan ASAN_OPTIONS=$asan LD_PRELOAD=$viewer_preload \
        exec "$bin/mok2dump" </dev/null >"$work/viewer.out" 2>"$work/viewer.err") &
    viewer_pid=$!
    window_id=""
    poll_until 30 window_found_or_viewer_gone || true
    if [ -z "$window_id" ]; then
        say "no window named $window_title appeared; the viewer said:"
        cat "$work/viewer.out" "$work/viewer.err" >&2
        return 1
    fi
    timeout 10 xdotool windowfocus --sync "$window_id" || { say "the window did not take the focus"; return 1; }
}

# Ends the viewer if it still runs (only the one this session started).
stop_viewer() {
    if [ -n "$viewer_pid" ] && still_running "$viewer_pid"; then
        signal_process TERM "$viewer_pid" || true
        wait "$viewer_pid" 2>/dev/null || true
    fi
    viewer_pid=""
}

# await_viewer_exit SECONDS: the viewer's exit status, once it has ended.
await_viewer_exit() {
    poll_until "$1" viewer_gone || return 124
    local status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=""
    return "$status"
}

# screenshot OUT.rgb: the window's client area as raw RGB.
screenshot() {
    xwd -id "$window_id" -silent | convert xwd:- -depth 8 "rgb:$1"
}

# ppm_size FILE.ppm: "WIDTHxHEIGHT" of a PPM written by screen_model_render,
# whose header is "P6", the size and 255 on three lines.
ppm_size() {
    sed -n '2{s/ /x/p;q}' "$1"
}

# ppm_to_rgb IN.ppm OUT.rgb: the pixels, which are the last 3 x W x H bytes.
ppm_to_rgb() {
    local size
    size=$(ppm_size "$1")
    tail -c $((${size%x*} * ${size#*x} * 3)) "$1" >"$2"
}

# rgb_to_png IN.rgb SIZE OUT.png, without time stamps: the same picture gives
# the same file.
rgb_to_png() {
    convert -size "$2" -depth 8 "rgb:$1" -strip -define png:exclude-chunks=date,time "png:$3"
}

screen_matches() { screenshot "$screen_shot" && cmp -s "$screen_shot" "$screen_wanted"; }

# await_screen EXPECTED.ppm SECONDS NAME: polls screenshots of the window
# until one equals the model's picture; sets screen_wait_ms. On time-out
# keeps both pictures and their difference in $work/shots/NAME-*.png, says
# how many pixels differ in screen_difference, and returns 1.
await_screen() {
    local expected=$1 seconds=$2 name=$3
    local want="${expected%.ppm}.rgb"
    mkdir -p "$work/shots"
    screen_shot="$work/shots/$name.rgb"
    screen_wanted=$want
    [ -f "$want" ] || ppm_to_rgb "$expected" "$want"
    local start
    start=$(date +%s%N)
    if poll_until "$seconds" screen_matches; then
        screen_wait_ms=$((($(date +%s%N) - start) / 1000000))
        return 0
    fi
    local base="$work/shots/$name" size shot_size
    size=$(ppm_size "$expected")
    shot_size=$(xwininfo -id "$window_id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    if [ "$shot_size" != "$size" ]; then
        screen_difference="the window is $shot_size, the model's picture $size"
        return 1
    fi
    rgb_to_png "$screen_shot" "$size" "$base-window.png"
    rgb_to_png "$want" "$size" "$base-model.png"
    local differing
    differing=$(compare -metric AE "$base-window.png" "$base-model.png" "$base-difference.png" 2>&1 || true)
    screen_difference="after $seconds s the window still differs from the model in $differing of"
    screen_difference+=" $((${size%x*} * ${size#*x})) pixels (pictures in $work/shots)"
    return 1
}

# num_lock_state: "on" or "off", as the server's indicator shows it.
num_lock_state() {
    xset q | sed -n 's/.*Num Lock: *\([a-z]*\).*/\1/p'
}

num_lock_as_wanted() { [ "$(num_lock_state)" = "$num_lock_wanted" ]; }

# set_num_lock on|off: presses Num Lock (by its keysym, which only toggles the
# lock) when the indicator says otherwise, and checks that it took.
set_num_lock() {
    num_lock_wanted=$1
    num_lock_as_wanted || xdotool key Num_Lock
    poll_until 5 num_lock_as_wanted || fail "Num Lock is $(num_lock_state), wanted $num_lock_wanted"
}

# cpu_ticks PID: user + system time of the process so far, in clock ticks.
cpu_ticks() {
    # The command name (field 2) may hold blanks; count from the closing parenthesis.
    sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# require_tools TOOL...: fails unless each is there: a path must be an
# executable file, COMMAND:PACKAGE a command on the PATH (from that Debian
# package).
require_tools() {
    local tool
    for tool in "$@"; do
        case $tool in
            */*) [ -x "$tool" ] || fail "$tool is not built" ;;
            *) command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})" ;;
        esac
    done
}

# start_window_test NAME: makes $work (kept, with its screenshots and logs,
# when the test fails), ends the viewer and the X server on exit (after the
# caller's $finish_first, a command, if it set one), starts the X server
# (skipping, with 77, where none can start) and makes a demo game folder in
# $game from $bin/mok2demo.
finish_first=""
start_window_test() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/mok2-$1.XXXXXX")
    trap finish_window_test EXIT
    if ! start_x_server; then
        echo "SKIP: no X server can be started here, so the window cannot be tested"
        exit 77
    fi
    say "X server on $DISPLAY"
    game="$work/game"
    "$bin/mok2demo" "$game" >/dev/null
    mkdir "$work/expected"
}

finish_window_test() {
    local status=$?
    [ -z "$finish_first" ] || $finish_first
    stop_viewer
    stop_x_server
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        say "screenshots and logs kept in $work"
    else
        rm -rf "$work"
    fi
}
