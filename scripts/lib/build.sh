# Configures (once) and builds the project in build/.

project_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir="$project_dir/build"
jobs=$(nproc 2>/dev/null || echo 2)

# build_project DIR [CMAKE OPTION...]
build_project() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$project_dir" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs"
}
