#!/usr/bin/env bash
# The web page end to end (tests/web/web_test.mjs, then screen_and_keys_test.mjs
# on the same folder): the native programs make
# what the page must match (the screen model's pictures, D's file, A's 4,600
# files, the toolkit's exports, an edit's report, files and screen), then
# headless Chromium drives the built page.
#   tests/web/web_test.sh SITE_DIR BIN_DIR TOOLS_DIR
set -euo pipefail
site=$(cd "${1:?usage: web_test.sh SITE_DIR BIN_DIR TOOLS_DIR}" && pwd)
bin=$(cd "${2:?usage: web_test.sh SITE_DIR BIN_DIR TOOLS_DIR}" && pwd)
tools=$(cd "${3:?usage: web_test.sh SITE_DIR BIN_DIR TOOLS_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/signal_process.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/mok2-web.XXXXXX")
finish() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "pictures, downloads and folders kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap finish EXIT

"$bin/mok2demo" "$work/game" >/dev/null
cp -r "$work/game" "$work/model"
cp -r "$work/game" "$work/native"
mkdir "$work/expected"

# BIOS key words: End, Left, Left, main-row 5, d, a; a picture after each.
e="$work/expected"
"$tools/screen_model_render" "$work/model" "@$e/01.ppm" 4f00 "@$e/02.ppm" 4b00 "@$e/03.ppm" 4b00 "@$e/04.ppm" \
    0635 "@$e/05.ppm" 2064 "@$e/06.ppm" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; exit 1; }
cp -r "$work/model" "$work/model-after-export"
"$tools/screen_model_render" "$work/model-after-export" 4f00 4b00 4b00 0635 2064 1e61 "@$e/07.ppm" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; exit 1; }

# The native viewer's own A, keys piped in (it ends when they are used up).
(cd "$work/native" && printf 'A' | "$bin/mok2dump" >/dev/null 2>&1 </dev/stdin) || true
mkdir "$work/exported"
mv "$work/native"/S[0-9][0-9][0-9]P[0-9].bmp "$work/exported/"
count=$(find "$work/exported" -name '*.bmp' | wc -l)
[ "$count" -eq 4600 ] || { echo "FAIL: the native A wrote $count files, not 4,600" >&2; exit 1; }

# The toolkit natively, with the options the page's controls are set to.
s="$work/studio"
mkdir -p "$s/pictures-png" "$s/pictures-bmp" "$s/sheet" "$s/edits" "$s/home"
tool() { "$bin/mok2dump" "$@" >/dev/null 2>&1 || { echo "FAIL: mok2dump $*" >&2; exit 1; }; }
tool export -C "$work/game" -o "$s/pictures-png" --palette all --transparent 0 --scale 2
tool export -C "$work/game" -o "$s/pictures-bmp" --format bmp --palette 3
tool sheet -C "$work/game" -o "$s/sheet/sheet.png" --palette 4 --sprites 0-39,271
tool palettes -C "$work/game" -o "$s/palettes"
tool palettes -C "$work/game" -o "$s/edits" --format hex --palette 1
# An edit of sprite 5 and of palette 2, shown while the page applies it:
# import's report on it, the files it writes, and the model's screen after.
tool export -C "$work/game" -o "$s/exported" --sprites 5-6 --palette 2
cp "$s/sheet/sheet.json" "$s/edits/"
python3 "$here/make_edits.py" "$s/edits" pixels:"$s/exported/S005P2.png" palette:"$s/palettes/palette2.gpl" \
    recolour:"$s/exported/S006P2.png" pixels:"$s/sheet/sheet.png"
cp -r "$work/game" "$s/imported"
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --dry-run --palette-file palette2.gpl S005P2.png \
    >../dry-run.out 2>../dry-run.err)
# A picture with colours in no palette: refused as it is, taken by --match nearest.
(cd "$s/edits" && ! "$bin/mok2dump" import -C ../imported --dry-run S006P2.png >../refused.out 2>../refused.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --match nearest --dry-run S006P2.png >../nearest.out 2>../nearest.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --by-index --dry-run S006P2.png >../by-index.out 2>../by-index.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --dry-run --sheet sheet.json >../sheet.out 2>../sheet.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --dry-run --palette-file palette1.hex >../hex.out 2>../hex.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --dry-run --palette-file palette1.hex \
    --palette-file palette2.gpl S005P2.png >../two-palettes.out 2>../two-palettes.err)
(cd "$s/edits" && "$bin/mok2dump" import -C ../imported --palette-file palette2.gpl S005P2.png >/dev/null 2>&1)
cp -r "$s/imported"/Sprites.sqz* "$s/imported"/Mok2.pal* "$s/imported/.mok2dump-history" "$s/home/"
# Right five times to sprite 5, then main-row 2.
"$tools/screen_model_render" "$s/imported" 4d00 4d00 4d00 4d00 4d00 0332 "@$e/studio-after.ppm" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; exit 1; }
cp -r "$work/game" "$s/model-before"
"$tools/screen_model_render" "$s/model-before" 4d00 4d00 4d00 4d00 4d00 0332 "@$e/studio-before.ppm" >"$work/model.log" 2>&1 ||
    { cat "$work/model.log" >&2; exit 1; }

# Visits of the page over one folder after a native import: the same edits
# made natively, for the page's folder to equal in every file; a folder of
# edits as native import FOLDER reads it (its own sprite files, not those of
# the folder inside it, which import would refuse); and a folder holding two
# spellings of the archive, the exact one already edited.
v="$work/visits"
mkdir -p "$v/pictures/deeper" "$v/spellings"
cp -r "$work/game" "$v/pristine"
cp -r "$work/game" "$v/native"
(cd "$s/edits" && "$bin/mok2dump" import -C "$v/native" S005P2.png >/dev/null &&
    "$bin/mok2dump" import -C "$v/native" --palette-file palette2.gpl >/dev/null &&
    "$bin/mok2dump" import -C "$v/native" --match nearest S006P2.png >/dev/null) 2>/dev/null
cp -r "$work/game" "$v/page"
(cd "$s/edits" && "$bin/mok2dump" import -C "$v/page" S005P2.png >/dev/null 2>&1)
cp "$s/edits/S005P2.png" "$v/pictures/"
cp "$s/edits/S006P2.png" "$v/pictures/deeper/"
(cd "$v" && "$bin/mok2dump" import -C pristine --dry-run pictures >folder.out 2>folder.err)
cp "$work/game"/* "$v/spellings/"
mv "$v/spellings/Sprites.sqz" "$v/spellings/SPRITES.SQZ"
cp "$v/page/Sprites.sqz" "$v/spellings/Sprites.sqz"
(cd "$s/edits" && "$bin/mok2dump" import -C "$v/spellings" --dry-run S005P2.png >"$v/spellings.out" 2>"$v/spellings.err")

# The folder written by the page itself: the edit of sprite 5 and palette 2
# natively in one import, then undone, then sprite 5
# imported again, then palette 2 saved into a watched folder, then another
# program's game files and sprite 5 again, each natively, for the page's folder
# to equal.
w="$work/writable"
mkdir -p "$w"
cp -r "$work/game" "$w/applied"
(cd "$s/edits" && "$bin/mok2dump" import -C "$w/applied" --palette-file palette2.gpl S005P2.png >/dev/null 2>&1)
cp -r "$w/applied" "$w/undone"
"$bin/mok2dump" undo -C "$w/undone" >/dev/null 2>&1
cp -r "$w/undone" "$w/again"
(cd "$s/edits" && "$bin/mok2dump" import -C "$w/again" S005P2.png >/dev/null 2>&1)
cp -r "$w/again" "$w/watched"
mkdir "$w/watch-edits"
"$bin/mok2dump" watch -C "$w/watched" "$w/watch-edits" >"$w/watch.log" 2>&1 &
watch_pid=$!
for _ in $(seq 1 1000); do grep -q '^watching' "$w/watch.log" && break; sleep 0.02; done
cp "$s/edits/palette2.gpl" "$w/watch-edits/"
for _ in $(seq 1 1000); do grep -q 'palette 2 (palette2.gpl)' "$w/watch.log" && break; sleep 0.02; done
signal_process TERM "$watch_pid"
wait "$watch_pid" || true
grep -q 'palette 2 (palette2.gpl): 2 colours' "$w/watch.log" || { cat "$w/watch.log" >&2; exit 1; }
# Another program puts back the archive and palettes before the edits; then sprite 5 again.
cp -r "$w/watched" "$w/outside"
cp "$w/undone/Sprites.sqz" "$w/undone/Mok2.pal" "$w/outside/"
(cd "$s/edits" && "$bin/mok2dump" import -C "$w/outside" S005P2.png >/dev/null 2>&1)

# A mod packed natively from the imported folder, and applied natively to a
# fresh copy: what the page's report, apply and saved mod must equal; and a mod
# whose sprite 6 was made from another edit of it than this folder has.
d="$work/mods"
mkdir -p "$d/home"
tool pack -C "$s/imported" -o "$d/edit.m2mod"
cp -r "$work/game" "$d/applied"
cp -r "$work/game" "$d/nearest"
cp -r "$work/game" "$d/dithered"
(cd "$d" && "$bin/mok2dump" show edit.m2mod >show.out 2>show.err &&
    "$bin/mok2dump" apply -C applied --dry-run edit.m2mod >dry-run.out 2>dry-run.err &&
    "$bin/mok2dump" apply -C applied edit.m2mod >/dev/null 2>&1 &&
    "$bin/mok2dump" pack -C applied -o changes.m2mod >/dev/null 2>&1)
cp -r "$d/applied"/Sprites.sqz* "$d/applied"/Mok2.pal* "$d/applied/.mok2dump-history" "$d/home/"
(cd "$s/edits" && "$bin/mok2dump" import -C "$d/nearest" --match nearest S006P2.png >/dev/null 2>&1 &&
    "$bin/mok2dump" import -C "$d/dithered" --match dither S006P2.png >/dev/null 2>&1)
tool pack -C "$d/dithered" --from "$d/nearest" -o "$d/other-base.m2mod"
# The mod applied natively to a folder with an import of its own (its .orig
# and history), and to one a running viewer has unpacked Sprites.m2 in, for
# the page's folder opened for writing to equal.
cp -r "$d/nearest" "$d/write-start"
cp -r "$work/game" "$d/unpacked-start"
(cd "$d/unpacked-start" && "$bin/diet" -OSprites.m2 -R Sprites.sqz >/dev/null)
for start in write unpacked; do
    cp -r "$d/$start-start" "$d/$start-applied"
    (cd "$d" && "$bin/mok2dump" apply -C "$start-applied" edit.m2mod >/dev/null 2>&1)
done
(cd "$d" && ! "$bin/mok2dump" apply -C "$work/game" --dry-run other-base.m2mod >refused.out 2>refused.err)
# The same mod unpacked into a folder, as a modder edits one by hand.
/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$d/edit.m2mod" "$d/edit-folder"
cp -r "$work/game" "$d/folder-applied"
(cd "$d" && "$bin/mok2dump" show edit-folder >folder-show.out 2>folder-show.err &&
    "$bin/mok2dump" apply -C folder-applied --dry-run edit-folder >folder-dry-run.out 2>folder-dry-run.err)

# The runs the page plays, as animate writes them, in the viewer's colours.
m="$work/motion"
mkdir -p "$m"
printf '# the knight\n120-123 knight-walk #knight #walk\n124 knight-fall #knight\n' >"$m/names.txt"
tool animate -C "$work/game" -o "$m/walk.gif" --sprites 127-120,121 --palette 3 --align centre
tool animate -C "$work/game" -o "$m/named.gif" --sprites knight-walk --names "$m/names.txt" --palette 3
for run in walk named; do /usr/bin/python3 "$here/shown_frames.py" "$m/$run.gif" >"$m/$run.json"; done

node "$here/web_test.mjs" "$site" "$work"
node "$here/screen_and_keys_test.mjs" "$site" "$work"
node "$here/studio_test.mjs" "$site" "$work"
node "$here/mods_test.mjs" "$site" "$work"
node "$here/nothing_lost_test.mjs" "$site" "$work"
node "$here/folder_write_test.mjs" "$site" "$work"
node "$here/turns_test.mjs" "$bin" "$work"
node "$here/motion_test.mjs" "$site" "$work"
