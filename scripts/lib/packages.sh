# Debian packages the project needs, and a function that installs the missing ones.

# To build the viewer (the build also compiles its tests and benchmarks).
build_packages="cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libgif-dev libcli11-dev nlohmann-json3-dev libstb-dev
  libzip-dev nettle-dev libpugixml-dev"
# To run every test: the fuzzer, the independent BMP reader, the window
# test under a virtual X server, and node for the sprite-sheet packer that
# the import tests run (npm brings it, from package-lock.json).
test_packages="clang clang-format libclang-rt-14-dev libx11-dev strace nodejs
  python3-pil xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils imagemagick time"
# Tiled's own map renderer (tmxrasterizer) draws the tilesets that sheet --grid writes.
test_packages="$test_packages tiled"
# GIMP, in batch mode, grows an exported picture's colormap as a modder would.
test_packages="$test_packages gimp"
# The manual pages are made with scdoc; checking them and the Debian package
# takes mandoc, dpkg-shlibdeps (dpkg-dev, with file) and lintian.
build_packages="$build_packages scdoc"
test_packages="$test_packages mandoc dpkg-dev file lintian"

# The web page: Debian's emscripten builds it (the native build's packages
# make its glyphs), npm brings its zip writer and, for its tests, the driver of
# Debian's Chromium (both from package-lock.json).
web_packages="emscripten nodejs"
web_test_packages="chromium"

# ensure_packages PACKAGE... installs those that are not installed yet.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
