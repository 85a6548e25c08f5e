#!/usr/bin/env bash
# Each PROGRAM's --help: status 0, the usage on standard output, and every
# switch it shows named in its manual PAGE, so the page cannot fall behind.
#   tests/install/man_usage_test.sh PROGRAM PAGE [PROGRAM PAGE...]
set -euo pipefail
[ $# -ge 2 ] && [ $(($# % 2)) -eq 0 ] || { echo "usage: man_usage_test.sh PROGRAM PAGE..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

empty=$(mktemp -d "${TMPDIR:-/tmp}/mok2-usage.XXXXXX")
trap 'rm -rf "$empty"' EXIT
while [ $# -gt 0 ]; do
    program=$1 page=$2
    shift 2
    name=$(basename "$program")
    usage=$(cd "$empty" && timeout 20 "$program" --help </dev/null 2>/dev/null) ||
        fail "$name --help did not end with status 0"
    [ -n "$usage" ] || fail "$name --help printed nothing on standard output"
    text=$(mandoc -T ascii -O width=400 "$page" | sed 's/.\x08//g')
    switches=$(grep -oE -- '(^|[][ (,|])--?[A-Za-z?][A-Za-z]*' <<<"$usage" | sed -E 's/^[][ (,|]//' | sort -u)
    [ -n "$switches" ] || fail "$name --help shows no switch: $usage"
    for switch in $switches; do
        grep -qF -- "$switch" <<<"$text" || fail "$page does not name $name's switch $switch"
    done
done
