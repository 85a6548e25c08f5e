/*
 * Compares names with only the ASCII letters folded, and looks a name up in a folder that may hold
 * several spellings of it. findNameIgnoringCase lists the folder with folderEntries, has
 * spellingsOf filter and order the names, and takes the first.
 */
#include "dos/rules/dos_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

char asciiUpper(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

char asciiLower(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

std::string asciiUpperCased(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), asciiUpper);
    return folded;
}

std::string asciiLowerCased(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), asciiLower);
    return folded;
}

bool sameNameIgnoringCase(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return asciiUpper(a) == asciiUpper(b); });
}

void preferSpelling(std::string& chosen, std::string_view candidate) {
    // The empty string stands for no choice yet, so the first candidate is taken whatever it is.
    if (chosen.empty() || candidate < chosen) {
        chosen = candidate;
    }
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    std::filesystem::directory_iterator listing(folder.empty() ? "." : folder, error);
    // An error while opening or stepping ends the loop without an exception, and the names
    // gathered so far are returned.
    for (; !error && listing != std::filesystem::directory_iterator{}; listing.increment(error)) {
        entries.push_back(listing->path().filename().string());
    }
    return entries;
}

std::vector<std::string> spellingsOf(const std::vector<std::string>& entries, std::string_view leaf) {
    std::vector<std::string> found;
    for (const std::string& entry : entries) {
        if (sameNameIgnoringCase(entry, leaf)) {
            found.push_back(entry);
        }
    }
    // For the leaf `Readme`, the entries readme, README and Readme come out as Readme, README,
    // readme: the exact one leads and byte order settles the rest.
    std::sort(found.begin(), found.end(), [leaf](const std::string& a, const std::string& b) {
        const bool aExact = a == leaf, bExact = b == leaf;
        return aExact != bExact ? aExact : a < b;
    });
    return found;
}

std::optional<std::string> findNameIgnoringCase(const std::string& folder, std::string_view leaf) {
    const std::vector<std::string> found = spellingsOf(folderEntries(folder), leaf);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}
