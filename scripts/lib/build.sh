# Configures and builds the project in a build folder (build/ unless told).

project_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir="$project_dir/build"
jobs=$(nproc 2>/dev/null || echo 2)

# build_project DIR [CMAKE OPTION...]
# Configures every time (a second or so), so that packages installed since
# the last build are found.
build_project() {
    local dir=$1
    shift
    cmake -S "$project_dir" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
