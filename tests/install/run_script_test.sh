#!/usr/bin/env bash
# ./scripts/run's command line: each case is answered before anything is
# installed or built.
#   tests/install/run_script_test.sh SOURCE_DIR
set -euo pipefail
run="${1:?usage: run_script_test.sh SOURCE_DIR}/scripts/run"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

# arguments | status | text expected in the output
cases=(
    "--help|0|usage: ./scripts/run [GAME_DIR]"
    "-h|0|usage: ./scripts/run [GAME_DIR]"
    "one two|2|one game folder at most"
    "--fast|2|unknown option --fast"
    "/no/such/folder|2|/no/such/folder is not a folder"
)
for each in "${cases[@]}"; do
    IFS='|' read -r arguments want_status want_text <<<"$each"
    status=0
    # shellcheck disable=SC2086  # the arguments are split on purpose
    output=$(timeout 20 "$run" $arguments 2>&1 </dev/null) || status=$?
    [ "$status" -eq "$want_status" ] || fail "scripts/run $arguments: status $status, not $want_status"
    grep -qF -- "$want_text" <<<"$output" || fail "scripts/run $arguments said: $output"
    ! grep -q "Building" <<<"$output" || fail "scripts/run $arguments started a build"
done

# When the demo folder is made again: a file missing, or a Diet.exe from
# before mok2demo wrote a DOS program (a copy of the native tool).
. "$(dirname "$run")/lib/demo_folder.sh"
demo=$(mktemp -d "${TMPDIR:-/tmp}/mok2-run-demo.XXXXXX")
trap 'rm -rf "$demo"' EXIT
# files | Diet.exe starts with | current?
folders=(
    "Diet.exe Sprites.sqz Mok2.pal|MZ|yes"
    "Diet.exe Sprites.sqz Mok2.pal|\x7fELF|no"
    "Diet.exe Sprites.sqz Mok2.pal||no"
    "Diet.exe Mok2.pal|MZ|no"
    "Sprites.sqz Mok2.pal||no"
)
for each in "${folders[@]}"; do
    IFS='|' read -r files start want <<<"$each"
    rm -rf "${demo:?}"/*
    for file in $files; do : >"$demo/$file"; done
    [ ! -e "$demo/Diet.exe" ] || printf "$start" >"$demo/Diet.exe"
    got=no
    demo_folder_is_current "$demo" && got=yes
    [ "$got" = "$want" ] || fail "a demo folder of '$files' with Diet.exe starting '$start': current $got, not $want"
done

# The scripts' parallel jobs: the processors, unless cmake's and ctest's own
# variables say otherwise.
jobs_of() { (unset CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL; export "$@"; . "$(dirname "$run")/lib/build.sh"; echo "$jobs $test_jobs"); }
[ "$(jobs_of PATH="$PATH")" = "$(nproc) $(nproc)" ] || fail "jobs with nothing set: $(jobs_of PATH="$PATH")"
[ "$(jobs_of CMAKE_BUILD_PARALLEL_LEVEL=3)" = "3 3" ] || fail "jobs with CMAKE_BUILD_PARALLEL_LEVEL=3: $(jobs_of CMAKE_BUILD_PARALLEL_LEVEL=3)"
[ "$(jobs_of CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=5)" = "3 5" ] ||
    fail "jobs with both set: $(jobs_of CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=5)"
