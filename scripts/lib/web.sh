# Building the web page with Debian's emscripten (sourced after build.sh).

web_build_dir="$project_dir/build-web"
web_site_dir="$web_build_dir/site"

# Debian's emscripten runs its JavaScript tools with the first `node` on
# PATH, and finds their modules (acorn) only in Debian's own module folder.
debian_node_modules() {
    dirname "$(dpkg -L node-acorn | grep -m1 -E '/(node_modules|nodejs)/acorn$')"
}

# The npm packages of package-lock.json, exactly: fflate and js-sha256 for the page,
# puppeteer-core for its tests, and the sprite-sheet packer whose sheets the
# import tests read back.
ensure_node_modules() {
    if [ ! -d "$project_dir/node_modules/fflate" ] || [ ! -d "$project_dir/node_modules/puppeteer-core" ] ||
        [ ! -d "$project_dir/node_modules/js-sha256" ] ||
        [ ! -d "$project_dir/node_modules/free-tex-packer-core" ] ||
        [ "$project_dir/package-lock.json" -nt "$project_dir/node_modules/.package-lock.json" ]; then
        # Debian's nodejs comes without npm; other builds of it bring their own.
        command -v npm >/dev/null || ensure_packages npm
        (cd "$project_dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

# build_web_page [CMAKE OPTION...]: the page in build-web/site/. The glyph
# maker runs where the build does: it is taken from the native build.
build_web_page() {
    ensure_node_modules
    configure_project "$build_dir"
    build_targets_quietly "$build_dir" make_glyphs
    export NODE_PATH
    NODE_PATH=$(debian_node_modules)
    emcmake cmake -S "$project_dir" -B "$web_build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DMOK2_MAKE_GLYPHS="$build_dir/tools/make_glyphs" "$@" >/dev/null 2>&1
    build_targets_quietly "$web_build_dir" site
}
