# Configures and builds the project in a build folder (build/ unless told).

project_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir="$project_dir/build"
# As many jobs as processors, unless CMAKE_BUILD_PARALLEL_LEVEL (the builds)
# or CTEST_PARALLEL_LEVEL (the tests) says otherwise, as cmake and ctest
# would take them.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$jobs}

# configure_project DIR [CMAKE OPTION...]
# Configures every time (a second or so), so that packages installed since
# the last build are found. An option left out keeps the value in DIR's cache.
configure_project() {
    local dir=$1
    shift
    # Ninja compiles every object at once, where Makefiles compile a library
    # only once the libraries below it are linked. A folder already configured
    # keeps its generator, and CMAKE_GENERATOR, if set, has the last word.
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$project_dir" -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# build_project DIR [CMAKE OPTION...]: configures, then builds everything.
build_project() {
    local dir=$1
    shift
    configure_project "$dir" "$@"
    cmake --build "$dir" -j "$jobs"
}

# build_targets_quietly DIR TARGET...: builds only those targets, and shows
# the compiler's output only when the build fails.
build_targets_quietly() {
    local dir=$1
    shift
    local log="$dir/build-for-run.log"
    if ! cmake --build "$dir" -j "$jobs" --target "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "the build failed; its whole output is in $log" >&2
        return 1
    fi
}
