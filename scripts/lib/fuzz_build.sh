# The fuzz targets' own build (clang, libFuzzer, AddressSanitizer and UBSan)
# in build-fuzz/, shared by scripts/fuzz-diet and scripts/fuzz-readers.

fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fuzz_build="$fuzz_root/build-fuzz"

# build_fuzz_targets SCRIPT TARGET...: configures every time (so that targets
# added since the last run are known) and builds only what changed.
build_fuzz_targets() {
    local script=$1 log
    shift
    if ! command -v clang++ >/dev/null; then
        echo "$script: clang++ not found (Debian packages clang and libclang-rt-14-dev)" >&2
        exit 1
    fi
    if ! log=$(cmake -S "$fuzz_root/tests/fuzz" -B "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++ 2>&1); then
        echo "$log" >&2
        exit 1
    fi
    if ! log=$(cmake --build "$fuzz_build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" --target "$@" 2>&1); then
        echo "$log" >&2
        exit 1
    fi
}
