#!/usr/bin/env bash
# The manual pages as built: mandoc finds no fault in them. scdoc opens every
# paragraph with a macro that mandoc calls redundant; that alone is let pass.
#   tests/install/man_pages_test.sh PAGE...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: man_pages_test.sh PAGE..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

for page in "$@"; do
    [ -s "$page" ] || fail "$page is missing"
    findings=$(mandoc -T lint -W warning "$page" 2>&1 | grep -v 'skipping paragraph macro' || true)
    [ -z "$findings" ] || fail "mandoc finds faults in $page:
$findings"
    # scdoc markup that it did not take is left in the page as asterisks.
    ! grep -n '\*' "$page" || fail "$page shows scdoc markup as text"
done
