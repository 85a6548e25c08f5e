#!/usr/bin/env bash
# Every command and option that `mok2dump --help` lists is in mok2dump(1),
# each option in its own command's entry, so the page cannot fall behind
# the program.
#   tests/install/man_options_test.sh MOK2DUMP PAGE
set -euo pipefail
program=${1:?usage: man_options_test.sh MOK2DUMP PAGE}
page=${2:?usage: man_options_test.sh MOK2DUMP PAGE}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

# In an empty folder: a viewer that took --help for no argument finds nothing there.
empty=$(mktemp -d "${TMPDIR:-/tmp}/mok2-man.XXXXXX")
trap 'rm -rf "$empty"' EXIT
help=$(cd "$empty" && timeout 20 "$program" --help </dev/null 2>&1) || fail "$program --help failed: $help"
# The help lists each command at the left margin after "Subcommands:" (or
# "Commands:"), and
# its options indented below it ("-h,--help" names one option twice).
pairs=$(awk '/^(Subcommands|Commands):/ { listing = 1; next }
             listing && /^[a-z]/ { command = $1; print command, "" }
             listing && /^    -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print command, names[i] }' <<<"$help")
# The options whose value is one of a list of words, as the help lists them
# ("export --format png|bmp|ppm"): the page gives the same list, so that a
# format added to a table reaches the page.
choices=$(awk '/^(Subcommands|Commands):/ { listing = 1; next }
               listing && /^[a-z]/ { command = $1 }
               listing && /^    -/ && $2 ~ /^[a-z]+(\|[a-z]+)+$/ { print command, $1, $2 }' <<<"$help")
[ -n "$pairs" ] || fail "$program --help lists no command: $help"

# The page as text on lines wide enough not to wrap, without overstrikes.
text=$(mandoc -T ascii -O width=400 "$page" | sed 's/.\x08//g')
for option in --help --version; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || fail "$page does not name $option"
done
# An entry: from a line at the left margin of the text that starts with the
# command's name to the next such line or section.
entry_of() {
    awk -v command="$1" '/^[A-Z]/ { inside = 0 } /^       [^ ]/ { inside = ($1 == command) } inside' <<<"$text"
}
while read -r command option; do
    entry=$(entry_of "$command")
    [ -n "$entry" ] || fail "$page has no entry for the command $command"
    [ -n "$option" ] && [ "$option" != "-h" ] && [ "$option" != "--help" ] || continue
    grep -qE -- "(^|[^A-Za-z-])$option([^A-Za-z-]|$)" <<<"$entry" ||
        fail "$page does not give $command's option $option"
done <<<"$pairs"
while read -r command option list; do
    [ -n "$command" ] || continue
    grep -qF -- "$option $list" <<<"$(entry_of "$command")" ||
        fail "$page does not list $command's $option as the program does: $list"
done <<<"$choices"
