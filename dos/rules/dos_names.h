#pragma once
// DOS file names on a host whose names are case-sensitive: the one set of
// rules that the viewer, the command interpreter, `diet` and the demo maker
// share.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// DOS folds only the ASCII letters; every other byte is its own upper case.
char asciiUpper(char letter);
char asciiLower(char letter);
std::string asciiUpperCased(std::string_view text);
std::string asciiLowerCased(std::string_view text);

// Equal but for the case of ASCII letters, as DOS compares names.
bool sameNameIgnoringCase(std::string_view left, std::string_view right);

// Of several spellings of one name a look-up settles on the least in byte
// order, so that its answer does not depend on the order a folder lists them
// in: keeps `candidate` in `chosen` when it comes first (or nothing was chosen).
void preferSpelling(std::string& chosen, std::string_view candidate);

// The names in a folder ("" for the current one); none when it cannot be listed.
std::vector<std::string> folderEntries(const std::string& folder);

// The entries that name `leaf`: the exact spelling first, then the others
// equal but for case, in the order preferSpelling gives.
std::vector<std::string> spellingsOf(const std::vector<std::string>& entries, std::string_view leaf);

// The entry of the folder that stands for `leaf`, the first of spellingsOf;
// nothing when the folder has none.
std::optional<std::string> findNameIgnoringCase(const std::string& folder, std::string_view leaf);
