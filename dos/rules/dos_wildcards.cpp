/*
 * Matches a name against a DOS pattern by splitting both at their last dot and comparing base with
 * base and extension with extension.
 */
#include "dos/rules/dos_wildcards.h"

#include "dos/rules/dos_names.h"

namespace {

struct NameParts {
    std::string_view base;
    std::string_view extension;
};

// The base is everything before the last dot, the extension everything after it.
NameParts splitExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        // The empty extension makes `*` match `README` but not `README.TXT`, while `*.*` matches
        // both.
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool partMatches(std::string_view pattern, std::string_view part) {
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char wanted = pattern[at];
        if (wanted == '*') {
            return true;
        }
        if (at >= part.size()) {
            // Past the end the part is padding, which only ? matches.
            if (wanted != '?') {
                return false;
            }
            continue;
        }
        if (wanted != '?' && asciiUpper(wanted) != asciiUpper(part[at])) {
            return false;
        }
    }
    // Characters the pattern does not reach are a mismatch: `AB` rejects `ABC`, while `AB?`
    // accepts both `AB` and `ABC`.
    return part.size() <= pattern.size();
}

}  // namespace

bool hasDosWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool matchesDosWildcard(std::string_view pattern, std::string_view name) {
    // Tested before the split, because `.profile` would otherwise become an empty base with an
    // extension, and `*.*` would match it.
    if (name.starts_with('.')) {
        return false;
    }
    const NameParts wanted = splitExtension(pattern);
    const NameParts given = splitExtension(name);
    return partMatches(wanted.base, given.base) && partMatches(wanted.extension, given.extension);
}
