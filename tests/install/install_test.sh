#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the programs on PATH, the helpers
# under libexec, a manual page for each program, the documents; and the
# installed copy runs a demo folder out of the box.
#   tests/install/install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=${1:?usage: install_test.sh CMAKE BUILD_DIR}
build=${2:?usage: install_test.sh CMAKE BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/mok2-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

check_bin_folder "$(ls "$prefix/bin")"
for helper in $helpers; do
    [ -x "$prefix/libexec/mok2dump/$helper" ] || fail "libexec/mok2dump/$helper is missing"
done
for program in $manual_pages; do
    [ -s "$prefix/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
for document in README.md compatibility.md LICENSE copyright changelog.gz; do
    [ -s "$prefix/share/doc/mok2dump/$document" ] || fail "share/doc/mok2dump/$document is missing"
done

export_all_with "$prefix/bin" "$work"
