#!/usr/bin/env bash
# The viewer in a real window, end to end: a virtual X server of its own, a
# demo folder, real key events from xdotool, and screenshots of the window,
# each compared pixel for pixel with the screen model's own picture after the
# same keys (tests/tools/screen_model_render). Then the files that D and A
# wrote, compared byte for byte with the model's, and the two ways out: Esc,
# and a window manager's close request, each with status 0 though the X
# server takes the viewer's own messages late (late_client_messages.so).
#   tests/window_test.sh BIN_DIR TOOLS_DIR   (BIN_DIR holds mok2dump and
#   mok2demo, TOOLS_DIR the test tools screen_model_render, close_window and
#   late_client_messages.so)
# Exit 77 (skipped) only where no X server can start.
set -euo pipefail
bin=$(cd "${1:?usage: window_test.sh BIN_DIR TOOLS_DIR}" && pwd)
tools=$(cd "${2:?usage: window_test.sh BIN_DIR TOOLS_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"

# Seconds a screen may take to show what it should: generous, as CTest runs
# many tests at once; polling makes the usual wait a few tens of ms.
settle_seconds=20
# The export of all 4,600 files, with sanitizers and a loaded machine.
export_seconds=600

require_tools "$bin/mok2dump" "$bin/mok2demo" "$tools/screen_model_render" "$tools/close_window" \
    xdotool:xdotool xwd:x11-apps xdpyinfo:x11-utils xwininfo:x11-utils xset:x11-xserver-utils \
    convert:imagemagick compare:imagemagick
[ -f "$tools/late_client_messages.so" ] || fail "$tools/late_client_messages.so is not built"

start_window_test window
model="$work/model"
cp -r "$game" "$model"

# ---------------------------------------------------------------------------
# The scenario runs twice: first to collect the key words and the points
# where a picture is wanted (plan), then against the window (run).
mode=plan
model_items=()
step_count=0

# expect LABEL "KEY WORDS" [XDOTOOL KEY ARGUMENTS...]: after these keys (sent
# by xdotool) the window must show what the model shows after these words.
expect() {
    local label=$1 words=$2
    shift 2
    step_count=$((step_count + 1))
    local expected
    expected="$work/expected/$(printf '%02d' "$step_count").ppm"
    if [ "$mode" = plan ]; then
        # shellcheck disable=SC2206  # the words are split on purpose
        model_items+=($words "@$expected")
        return
    fi
    [ $# -eq 0 ] || xdotool key "$@"
    await_screen "$expected" "${timeout_seconds:-$settle_seconds}" "$step_count" ||
        fail "step $step_count ($label): $screen_difference"
    say "ok $step_count: $label ($screen_wait_ms ms)"
}

num_lock() { [ "$mode" = plan ] || set_num_lock "$1"; }

# The model's picture of the last step must differ from the one before, or
# the comparison would prove nothing about what that step shows.
changing_steps=()
model_shows_a_change() { [ "$mode" = run ] || changing_steps+=("$step_count"); }

# dump_written NAME: the file is there once the report shows, and it is the
# model's file byte for byte.
dump_written() {
    [ "$mode" = plan ] && return
    [ -f "$game/$1" ] || fail "D wrote no $1"
    cmp -s "$game/$1" "$model/$1" || fail "$1 differs from the model's"
    say "ok: $1 written, as the model wrote it"
}

# All 4,600 files, each equal to the model's; the rest of the folder too.
all_dumps_written() {
    [ "$mode" = plan ] && return
    local count
    count=$(find "$game" -maxdepth 1 -name 'S[0-9][0-9][0-9]P[0-9].bmp' | wc -l)
    [ "$count" -eq 4600 ] || fail "A wrote $count files, not 4,600"
    diff -rq "$game" "$model" >&2 || fail "the files written differ from the model's"
    say "ok: 4,600 files written, each as the model wrote it"
}

# BIOS key words. The keypad's keys by X keycode: their keysyms would make
# xdotool press Num Lock around them.
right=4d00 left=4b00 page_up=4900 page_down=5100 home=4700 end=4f00
up=4800 down=5000 f7=4100 f10=4400 lower_d=2064 upper_d=2044 lower_a=1e61
declare -A keypad_keycode=([0]=90 [1]=87 [2]=88 [3]=89 [4]=83 [5]=84 [6]=85 [7]=79 [8]=80 [9]=81)
declare -A keypad_scan=([0]=52 [1]=4f [2]=50 [3]=51 [4]=4b [5]=4c [6]=4d [7]=47 [8]=48 [9]=49)
keypad_digit_word() { echo "${keypad_scan[$1]}3$1"; }
main_row_digit_word() { printf '%02x3%d' $(( $1 == 0 ? 11 : $1 + 1 )) "$1"; }

scenario() {
    expect "first screen: sprite 0 in palette 0" ""
    expect "Right: sprite 1" "$right" Right
    expect "Left: sprite 0" "$left" Left
    expect "PgDn x3 typed quickly: sprite 30" "$page_down $page_down $page_down" --delay 0 Next Next Next
    expect "PgUp: sprite 20" "$page_up" Prior
    expect "End: sprite 459" "$end" End
    expect "Home: sprite 0" "$home" Home

    num_lock off
    expect "keypad 1, Num Lock off, as End: sprite 459" "$end" "${keypad_keycode[1]}"
    expect "keypad 7 as Home: sprite 0" "$home" "${keypad_keycode[7]}"
    expect "keypad 3 as PgDn: sprite 10" "$page_down" "${keypad_keycode[3]}"
    expect "keypad 3 as PgDn: sprite 20" "$page_down" "${keypad_keycode[3]}"
    expect "keypad 9 as PgUp: sprite 10" "$page_up" "${keypad_keycode[9]}"
    expect "keypad 6 as Right: sprite 11" "$right" "${keypad_keycode[6]}"
    expect "keypad 4 as Left: sprite 10" "$left" "${keypad_keycode[4]}"
    expect "keypad 6 as Right: sprite 11" "$right" "${keypad_keycode[6]}"

    # Away from both ends, a digit taken for a cursor key would move the sprite.
    num_lock on
    local d
    for d in 7 1 9 3 6 4 8 2 5 0; do
        expect "keypad $d, Num Lock on: palette $d, still sprite 11" "$(keypad_digit_word "$d")" \
            "${keypad_keycode[$d]}"
    done
    num_lock off

    expect "main-row 5: palette 5" "$(main_row_digit_word 5)" 5
    expect "main-row 2: palette 2" "$(main_row_digit_word 2)" 2
    # Keys that do nothing, then one that does: only its change may show.
    expect "Up, Down, F7, F10 do nothing; then Right: sprite 12" "$up $down $f7 $f10 $right" Up Down F7 F10 Right

    expect "d: report on row 23" "$lower_d" d
    model_shows_a_change
    dump_written S012P2.bmp
    expect "Right clears the report: sprite 13" "$right" Right
    expect "Shift+D: report on row 23" "$upper_d" D
    model_shows_a_change
    dump_written S013P2.bmp
    timeout_seconds=$export_seconds expect "A: all files, then back to sprite 13 in palette 2" "$lower_a" a
    all_dumps_written
    expect "after A the keys work on: Left gives sprite 12" "$left" Left
}

scenario
say "making the model's pictures ($step_count)"
"$tools/screen_model_render" "$model" "${model_items[@]}" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; fail "the screen model could not render the scenario"; }
# The first screen again in resized windows: bars left and right, and whole
# rows with bars all round.
resized_windows=(1280x800 1100x850)
resized_items=()
for size in "${resized_windows[@]}"; do
    resized_items+=("@$size:$work/expected/$size.ppm")
done
cp -r "$game" "$work/model-resized"
"$tools/screen_model_render" "$work/model-resized" "${resized_items[@]}" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; fail "the screen model could not render the resized windows"; }

for n in "${changing_steps[@]}"; do
    cmp -s "$work/expected/$(printf '%02d' $((n - 1))).ppm" "$work/expected/$(printf '%02d' "$n").ppm" &&
        fail "the model's picture of step $n shows no change"
done

mode=run
step_count=0
# A message the viewer sends itself may be taken after its window is gone,
# as on a busy machine: the viewer must still end cleanly.
viewer_preload="$tools/late_client_messages.so"
start_viewer "$bin" "$game" || fail "the viewer did not open its window"
read -r width height < <(xwininfo -id "$window_id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
if [ "$width" != "$window_width_px" ] || [ "$height" != "$window_height_px" ]; then
    fail "the window is ${width}x${height}, not ${window_width_px}x${window_height_px}"
fi
scenario

# ended_as_by_esc WHAT: the viewer has ended with status 0, its window gone
# and the sprite data file deleted.
ended_as_by_esc() {
    local status=0
    await_viewer_exit "$settle_seconds" || status=$?
    [ "$status" -ne 124 ] || fail "$1 did not end the viewer"
    [ "$status" -eq 0 ] || fail "after $1 the viewer's status is $status, not 0"
    [ ! -e "$game/Sprites.m2" ] || fail "$1 left Sprites.m2 behind"
    [ -z "$(xdotool search --name "^${window_title}\$" 2>/dev/null)" ] || fail "the window is still there after $1"
    say "ok: $1 closed the window, deleted Sprites.m2, status 0"
}

xdotool key Escape
ended_as_by_esc Esc

# The window manager's close button: a WM_DELETE_WINDOW request, taken as Esc.
start_viewer "$bin" "$game" || fail "the viewer did not open its window a second time"
await_screen "$work/expected/01.ppm" "$settle_seconds" second-run || fail "second run: $screen_difference"
say "ok: second run, first screen"
# Resized (at the screen's corner, so that all of it can be captured): the
# picture keeps its shape in the letterbox, as the model's draw rectangle has it.
xdotool windowmove "$window_id" 0 0
for size in "${resized_windows[@]}"; do
    xdotool windowsize "$window_id" "${size%x*}" "${size#*x}"
    await_screen "$work/expected/$size.ppm" "$settle_seconds" "$size" ||
        fail "window resized to $size: $screen_difference"
    say "ok: window resized to $size"
done
"$tools/close_window" "$window_id"
ended_as_by_esc "the window manager's close request"
echo "PASS: the window showed what the model shows at every step"
