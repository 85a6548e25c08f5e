# When ./scripts/run makes its demo folder again.

# demo_folder_is_current DIR: true when DIR holds the three game files and its
# Diet.exe is a DOS program; a folder made before mok2demo wrote one holds a
# copy of the native tool, which the command interpreter will not run.
demo_folder_is_current() {
    local dir=$1 required
    for required in Diet.exe Sprites.sqz Mok2.pal; do
        [ -f "$dir/$required" ] || return 1
    done
    [ "$(head -c 2 "$dir/Diet.exe")" = MZ ]
}
