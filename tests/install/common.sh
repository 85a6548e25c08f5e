# Shared by the install and package tests.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The programs that go on PATH; `command` and `diet` must not.
programs_on_path="mok2demo mok2dump"
helpers="command diet"
# Each has a manual page in section 1.
manual_pages="mok2demo mok2dump diet"

# check_bin_folder LISTING: LISTING holds the names in bin/, one a line.
check_bin_folder() {
    local found
    found=$(sort <<<"$1" | tr '\n' ' ')
    [ "$found" = "$programs_on_path " ] || fail "bin/ holds '$found', not '$programs_on_path '"
}

# export_all_with PROGRAMS_DIR WORK: makes a demo folder with the mok2demo in
# PROGRAMS_DIR, then runs the mok2dump there on it, headless and with COMSPEC
# unset, with A then Esc piped in. Each must find its helpers on its own.
export_all_with() {
    local bin=$1 game="$2/game" status=0
    env -u COMSPEC "$bin/mok2demo" "$game" >/dev/null || fail "$bin/mok2demo could not make a demo folder"
    (cd "$game" && printf 'A\033' |
        env -u COMSPEC -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MOK2DUMP_SCREEN_DUMP \
            timeout 600 "$bin/mok2dump" >"$2/viewer.out" 2>&1) || status=$?
    [ "$status" -eq 0 ] || { cat "$2/viewer.out" >&2; fail "$bin/mok2dump ended with status $status"; }
    local dumps
    dumps=$(find "$game" -name 'S[0-9][0-9][0-9]P[0-9].bmp' -size +0 | wc -l)
    [ "$dumps" -eq 4600 ] || { cat "$2/viewer.out" >&2; fail "A wrote $dumps BMP files, not 4600"; }
    [ ! -e "$game/Sprites.m2" ] || fail "Esc left Sprites.m2 behind"
}
