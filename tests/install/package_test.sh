#!/usr/bin/env bash
# The Debian package, one step per CTest test:
#   build     cpack makes mok2dump_<version>_<arch>.deb in PACKAGE_DIR
#   contents  its file list and control fields
#   run       unpacked into a temporary root, it runs a demo folder
#   version   the package, `mok2dump --version` and the manual page agree
#   lintian   Debian's package checker reports no error
#   tests/install/package_test.sh STEP CPACK BUILD_DIR PACKAGE_DIR VERSION
set -euo pipefail
usage="usage: package_test.sh build|contents|run|version|lintian CPACK BUILD_DIR PACKAGE_DIR VERSION"
step=${1:?$usage}
cpack=${2:?$usage}
build=${3:?$usage}
package_dir=${4:?$usage}
version=${5:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

deb="$package_dir/mok2dump_${version}_$(dpkg --print-architecture).deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/mok2-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# unpack: the package's files under $work/root.
unpack() {
    dpkg-deb -x "$deb" "$work/root"
}

case $step in
build)
    rm -rf "$package_dir"
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$package_dir" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    [ -f "$deb" ] || fail "cpack made $(ls "$package_dir"/*.deb 2>/dev/null || echo nothing), not $deb"
    ;;
contents)
    dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||' >"$work/files"
    check_bin_folder "$(sed -n 's|^usr/bin/\([^/][^/]*\)$|\1|p' "$work/files")"
    for helper in $helpers; do
        grep -qx "usr/libexec/mok2dump/$helper" "$work/files" || fail "usr/libexec/mok2dump/$helper is missing"
    done
    for program in $manual_pages; do
        grep -qx "usr/share/man/man1/$program.1.gz" "$work/files" || fail "no manual page for $program"
    done
    for document in README.md compatibility.md copyright changelog.gz; do
        grep -qx "usr/share/doc/mok2dump/$document" "$work/files" || fail "usr/share/doc/mok2dump/$document is missing"
    done
    # The run-time libraries are computed from the programs, not listed by hand.
    dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends does not name SDL2: $(dpkg-deb -f "$deb" Depends)"
    [ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "no Section"
    dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^@> ]+@[^> ]+>$' || fail "the Maintainer has no name and address"
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "the Description has no long text"
    ;;
run)
    unpack
    export_all_with "$work/root/usr/bin" "$work"
    ;;
version)
    unpack
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version)"
    mkdir "$work/empty"
    printed=$(cd "$work/empty" && timeout 60 "$work/root/usr/bin/mok2dump" --version </dev/null 2>&1) || true
    [ "$printed" = "mok2dump $version" ] || fail "mok2dump --version printed '$printed', not 'mok2dump $version'"
    for program in $manual_pages; do
        # grep -q would end the pipe early, and zcat's SIGPIPE fail it (pipefail).
        zcat "$work/root/usr/share/man/man1/$program.1.gz" | grep "^\.TH .*\"mok2dump $version\"" >/dev/null ||
            fail "the manual page of $program does not carry version $version"
    done
    ;;
lintian)
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
        cat "$work/lintian.log" >&2
        fail "lintian reports an error"
    }
    cat "$work/lintian.log"
    ;;
*)
    fail "$usage"
    ;;
esac
