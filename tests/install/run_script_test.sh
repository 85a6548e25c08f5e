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
