#!/usr/bin/env bash
# The live edit loop end to end: the viewer in a real window under a virtual X
# server, `mok2dump watch --export` on a folder, and editors' saves made by
# Pillow (renamed over, written in place, deleted and made again), by two
# editors at once and by ImageMagick's mogrify. After each save the window must
# equal the screen model's picture of the new data, pixel for pixel; a refused
# save changes nothing and the corrected one lands; a palette file changes the
# window's colours; Ctrl+C in the middle of an import leaves no temporary.
#   tests/edit_loop_test.sh BIN_DIR TOOLS_DIR
# Exit 77 (skipped) only where no X server can start.
set -euo pipefail
bin=$(cd "${1:?usage: edit_loop_test.sh BIN_DIR TOOLS_DIR}" && pwd)
tools=$(cd "${2:?usage: edit_loop_test.sh BIN_DIR TOOLS_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"

settle_seconds=20
python=/usr/bin/python3
save_picture="$here/tools/save_picture.py"

require_tools "$bin/mok2dump" "$bin/mok2demo" "$tools/screen_model_render" \
    xdotool:xdotool xwd:x11-apps xwininfo:x11-utils convert:imagemagick mogrify:imagemagick compare:imagemagick
"$python" -c 'import PIL' 2>/dev/null || fail "Pillow is missing for $python (Debian package python3-pil)"

watch_pid=""
note_writer=""
stop_watch() {
    if [ -n "$watch_pid" ] && still_running "$watch_pid"; then
        signal_process TERM "$watch_pid" || true
        wait "$watch_pid" 2>/dev/null || true
    fi
    watch_pid=""
}
stop_helpers() {
    [ -z "$note_writer" ] || signal_process TERM "$note_writer" || true
    stop_watch
}
finish_first=stop_helpers
start_window_test edit-loop
edit="$work/edit"

watch_ready() { grep -q '^watching ' "$work/watch.err" 2>/dev/null || ! still_running "$watch_pid"; }

# start_watch ARGUMENTS...: mok2dump watch -C GAME ARGUMENTS... FOLDER, until
# it says it watches; the one before, if still running, is ended first.
start_watch() {
    stop_watch
    : >"$work/watch.out"
    : >"$work/watch.err"
    lines_seen=0
    # A background job of a script starts ignoring Ctrl+C and Ctrl+\, and a
    # signal ignored at start stays ignored: as from a terminal, it does not.
    env --default-signal=INT,QUIT "$bin/mok2dump" watch -C "$game" "$@" "$edit" >"$work/watch.out" 2>"$work/watch.err" &
    watch_pid=$!
    poll_until 60 watch_ready || true
    grep -q '^watching ' "$work/watch.err" || { cat "$work/watch.err" >&2; fail "watch did not start"; }
}

watch_gone() { ! still_running "$watch_pid"; }
# await_watch_exit: watch's exit status once it has ended.
await_watch_exit() {
    local status=0
    poll_until "$settle_seconds" watch_gone || return 124
    wait "$watch_pid" || status=$?
    watch_pid=""
    return "$status"
}

lines_seen=0
new_lines() { tail -n "+$((lines_seen + 1))" "$work/watch.out"; }
new_line_matches() { new_lines | grep -qE "$1"; }
# await_line REGEX WHAT: a new line of watch's output matches; then later lines are new.
await_line() {
    poll_until "$settle_seconds" new_line_matches "$1" ||
        { cat "$work/watch.out" "$work/watch.err" >&2; fail "$2: watch printed no line matching '$1'"; }
    lines_seen=$(wc -l <"$work/watch.out")
}

# model_picture NAME [KEY WORDS...]: what the window must show now, from the
# screen model started afresh on a copy of the game folder as it is, after
# these keys (BIOS key words, as tests/tools/screen_model_render takes them).
model_picture() {
    local name=$1
    shift
    rm -rf "$work/model"
    cp -r "$game" "$work/model"
    "$tools/screen_model_render" "$work/model" "$@" "@$work/expected/$name.ppm" >"$work/model.log" 2>&1 ||
        { cat "$work/model.log" >&2; fail "the screen model could not render $1"; }
}

previous_picture=""
# shows_the_new_data NAME WHAT [KEY WORDS...]: the window equals the model's
# picture of the data now after the keys typed so far, which must differ from
# the one before.
shows_the_new_data() {
    model_picture "$1" "${@:3}"
    if [ -n "$previous_picture" ] && cmp -s "$work/expected/$previous_picture.ppm" "$work/expected/$1.ppm"; then
        fail "$2: the model's picture shows no change"
    fi
    await_screen "$work/expected/$1.ppm" "$settle_seconds" "$1" || fail "$2: $screen_difference"
    previous_picture=$1
    say "ok: $2 ($screen_wait_ms ms until the window showed it)"
}

# The loop as a modder starts it: one command, the folder made and filled.
start_watch --export --palette 0
[ "$(find "$edit" -name 'S[0-9][0-9][0-9]P0.png' | wc -l)" -eq 460 ] || fail "watch --export did not write 460 pictures"
start_viewer "$bin" "$game" || fail "the viewer did not open its window"
shows_the_new_data start "the first screen"

# Colour 12 of palette 0, for the saves that give a colour as RGB.
colour12=$("$python" -c "
from PIL import Image
print('#%02x%02x%02x' % tuple(Image.open('$edit/S001P0.png').getpalette()[12 * 3:12 * 3 + 3]))")

# Sprite 0 is on show: one pixel a save, each a new colour number.
"$python" "$save_picture" rename "$edit/S000P0.png" 0 0 9
await_line '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}  sprite 0 \(S000P0\.png\): 1 pixel$' "saved by rename"
shows_the_new_data rename "Pillow's save by rename"
# Another file written on and on beside the pictures holds back no import.
(while :; do echo "a note" >>"$edit/notes.txt"; sleep 0.005; done) &
note_writer=$!
"$python" "$save_picture" in-place "$edit/S000P0.png" 1 0 10
await_line '  sprite 0 \(S000P0\.png\): 1 pixel$' "saved in place"
shows_the_new_data in-place "Pillow's save in place, beside a file being written"
signal_process TERM "$note_writer"
wait "$note_writer" 2>/dev/null || true
note_writer=""
"$python" "$save_picture" recreate "$edit/S000P0.png" 2 0 11
await_line '  sprite 0 \(S000P0\.png\): 1 pixel$' "deleted and made again"
shows_the_new_data recreate "Pillow's save after deleting the file"

# A colour palette 0 does not have: refused with the file and the place, and
# nothing changes; the corrected save lands.
"$python" "$save_picture" rename "$edit/S000P0.png" 3 0 '#123457'
await_line '  import refused \(1 problem\); nothing was written$' "a refused save"
grep -q 'S000P0\.png: x 3, y 0: colour #123457 ' "$work/watch.err" || { cat "$work/watch.err" >&2; fail "the refusal does not name the file and place"; }
still_running "$watch_pid" || fail "a refusal ended the watch"
await_screen "$work/expected/$previous_picture.ppm" "$settle_seconds" refused || fail "after a refusal: $screen_difference"
"$python" "$save_picture" rename "$edit/S000P0.png" 3 0 "$colour12"
await_line '  sprite 0 \(S000P0\.png\): 1 pixel$' "the corrected save"
shows_the_new_data corrected "the corrected save after a refusal"

# Sprite 1 in palette 2 with D's report on show: an edit draws the sprite
# again in the palette on show, and the number, the palette and the report
# stay as they were.
right=4d00 left=4b00 digit_0=0b30 digit_2=0332 lower_d=2064
xdotool key Right 2 d
shows_the_new_data report "Right, 2 and d" $right $digit_2 $lower_d
"$python" "$save_picture" rename "$edit/S001P0.png" 1 1 13
await_line '  sprite 1 \(S001P0\.png\): 1 pixel$' "an edit of the sprite on show in another palette"
shows_the_new_data report-kept "an edit under D's report, in palette 2" $right $digit_2 $lower_d
xdotool key Left 0
shows_the_new_data back "Left and 0: sprite 0 in palette 0 again" $right $digit_2 $lower_d $left $digit_0

# A FIFO under a picture's name is refused, not read (a read would wait for
# ever), and the watch goes on.
rm "$edit/S007P0.png"
mkfifo "$edit/S007P0.png"
printf 'x' >"$edit/S007P0.png" &
cat "$edit/S007P0.png" >/dev/null
await_line '  import refused \(1 problem\); nothing was written$' "a FIFO"
grep -q 'S007P0\.png: not a regular file but a FIFO$' "$work/watch.err" || { cat "$work/watch.err" >&2; fail "the FIFO is not named"; }
rm "$edit/S007P0.png"
say "ok: a FIFO under a picture's name refused"

# Two editors saving at once, one by rename and one in place: each sprite is
# imported once.
"$python" "$save_picture" rename "$edit/S001P0.png" 0 0 13 &
first_editor=$!
"$python" "$save_picture" in-place "$edit/S002P0.png" 0 0 13 &
second_editor=$!
wait "$first_editor" "$second_editor"
once_each() { [ "$(new_lines | grep -c "sprite $1 (S00$1P0.png)")" -eq 1 ]; }
both_once() { once_each 1 && once_each 2; }
poll_until "$settle_seconds" both_once ||
    { cat "$work/watch.out" >&2; fail "two editors' saves were not imported"; }
sleep 0.5   # time for a second import of either, which must not come
both_once || { cat "$work/watch.out" >&2; fail "two editors' saves were not imported once each"; }
lines_seen=$(wc -l <"$work/watch.out")
say "ok: two editors' saves at once, imported once each"

# A batch tool over several files: each imported once.
(cd "$edit" && mogrify -fill "$colour12" -draw 'point 4,4' S003P0.png S004P0.png S005P0.png)
for sprite in 3 4 5; do
    poll_until "$settle_seconds" new_line_matches "sprite $sprite \(S00${sprite}P0\.png\)" ||
        { cat "$work/watch.out" "$work/watch.err" >&2; fail "mogrify's save of sprite $sprite was not imported"; }
done
for sprite in 3 4 5; do
    [ "$(new_lines | grep -c "sprite $sprite (")" -eq 1 ] || fail "mogrify's save of sprite $sprite was imported more than once"
done
lines_seen=$(wc -l <"$work/watch.out")
say "ok: mogrify over three files, each imported once"

# Ctrl+C while an import runs: watch ends with status 0, the import done
# whole or not at all, and no temporary anywhere.
"$python" "$save_picture" rename "$edit/S006P0.png" 0 0 14
sleep 0.03
signal_process INT "$watch_pid"
status=0
await_watch_exit || status=$?
[ "$status" -eq 0 ] || fail "Ctrl+C: watch's status is $status, not 0"
leftover=$(cd "$game" && { ls -A | grep -vxE 'Diet\.exe|Mok2\.pal|Sprites\.sqz|Sprites\.sqz\.orig|Sprites\.m2|S001P2\.bmp|\.mok2dump-history';
    ls -A .mok2dump-history 2>/dev/null | grep '^\.'; } || true)
[ -z "$leftover" ] || fail "Ctrl+C left in the game folder: $leftover"
leftover=$(cd "$edit" && ls -A | grep -vxE 'S[0-9]{3}P0\.png|notes\.txt' || true)
[ -z "$leftover" ] || fail "Ctrl+C left in the watched folder: $leftover"
"$bin/mok2dump" list -C "$game" >/dev/null || fail "after Ctrl+C the game folder cannot be read"
say "ok: Ctrl+C during an import: status 0, nothing left behind"

# A palette file as `palettes` names it: the window's colours change.
start_watch
"$bin/mok2dump" palettes -C "$game" -o "$work/palettes" --palette 0 --format gpl
sed '0,/^ *[0-9]\+ \+[0-9]\+ \+[0-9]\+/s//200 40 160/' "$work/palettes/palette0.gpl" >"$edit/.palette0.gpl.tmp"
mv "$edit/.palette0.gpl.tmp" "$edit/palette0.gpl"
await_line '  palette 0 \(palette0\.gpl\): 1 colour$' "a palette file"
shows_the_new_data palette "a palette file saved into the folder"

xdotool key Escape
status=0
await_viewer_exit "$settle_seconds" || status=$?
[ "$status" -eq 0 ] || fail "the viewer ended with status $status after Esc"

# ended_with_one_line WHAT: watch has ended with status 1 and one line on
# standard error after its first.
ended_with_one_line() {
    local status=0
    await_watch_exit || status=$?
    [ "$status" -eq 1 ] || fail "$1: watch's status is $status, not 1"
    [ "$(grep -vc '^watching ' "$work/watch.err")" -eq 1 ] || { cat "$work/watch.err" >&2; fail "$1: not one line"; }
    say "ok: $1: $(tail -n 1 "$work/watch.err")"
}

# --export again keeps every edited file. An archive that something else
# leaves unreadable, and the game folder removed, each end the watch.
before=$(md5sum "$edit/S000P0.png")
start_watch --export --palette 0
[ "$(md5sum "$edit/S000P0.png")" = "$before" ] || fail "watch --export overwrote an edited picture"
cp "$game/Sprites.sqz" "$work/Sprites.sqz.good"
printf 'not an archive' >"$game/.broken"
mv "$game/.broken" "$game/Sprites.sqz"
ended_with_one_line "an archive made unreadable by something else"
mv "$work/Sprites.sqz.good" "$game/Sprites.sqz"
start_watch
rm -rf "$game"
ended_with_one_line "the game folder removed"
echo "PASS: every save landed in the running viewer's window as the model shows it"
