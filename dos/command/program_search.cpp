/*
 * Finds the file that a command word names and the native tool that stands for it. The word is
 * split into folder and leaf, the leaf is expanded into candidate names, and the folders are
 * searched in order until one candidate matches a regular file. That file is then classified by
 * its extension or its first two bytes. The tool lookup is a separate step that uses just the stem
 * of the path found.
 */
#include "dos/command/program_search.h"

#include "dos/posix/own_folder.h"
#include "dos/rules/dos_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Tried in this order in each directory when a name has no extension.
constexpr std::array<std::string_view, 3> dosProgramExtensions = {".COM", ".EXE", ".BAT"};

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string_view extensionOf(std::string_view leaf) {
    // Takes the part from the last dot on, dot included: "A.B.COM" gives ".COM", and "diet." gives
    // ".", which is not empty.
    const std::size_t dot = leaf.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : leaf.substr(dot);
}

std::string joinPath(const std::string& folder, std::string_view leaf) {
    if (folder.empty()) {
        // The current directory is written out as "./", so the path always contains a slash.
        return "./" + std::string(leaf);
    }
    return folder.back() == '/' ? folder + std::string(leaf) : folder + "/" + std::string(leaf);
}

bool hasProgramExtension(std::string_view leaf) {
    const std::string_view extension = extensionOf(leaf);
    return std::any_of(dosProgramExtensions.begin(), dosProgramExtensions.end(),
                       [&](std::string_view each) { return sameNameIgnoringCase(extension, each); });
}

// "diet" expands to diet.COM, diet.EXE and diet.BAT, and "diet.exe" stays as it is. A leaf with
// any other extension, such as "a.txt", gives no candidates and so is never found.
std::vector<std::string> candidatesFor(std::string_view leaf) {
    if (!extensionOf(leaf).empty()) {
        return hasProgramExtension(leaf) ? std::vector<std::string>{std::string(leaf)} : std::vector<std::string>{};
    }
    std::vector<std::string> candidates;
    for (const std::string_view extension : dosProgramExtensions) {
        candidates.push_back(std::string(leaf) + std::string(extension));
    }
    return candidates;
}

// The entry of the folder ("" for the current directory) that the candidate
// names: the exact spelling if it qualifies, else the first other spelling in
// name order that does, so that the choice does not depend on the listing's order.
std::optional<std::string> entryFor(const std::vector<std::string>& entries, const std::string& folder,
                                    const std::string& candidate) {
    for (const std::string& entry : spellingsOf(entries, candidate)) {
        const std::string path = joinPath(folder, entry);
        if (isRegularFile(path)) {
            return path;
        }
    }
    return std::nullopt;
}

// A folder given in the word is the only one searched. Otherwise the current directory comes
// first, then the entries of PATH in order; empty entries are skipped.
std::vector<std::string> foldersToSearch(const std::string& namedFolder) {
    if (!namedFolder.empty()) {
        return {namedFolder};
    }
    std::vector<std::string> folders = {""};
    const char* path = std::getenv("PATH");
    std::string_view rest = path == nullptr ? "" : path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        // After the last entry there is no colon, and the empty rest ends the loop.
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return folders;
}

bool startsWithDosSignature(const std::string& path) {
    std::array<char, 2> signature{};
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A file that cannot be opened, or is shorter than two bytes, counts as having no
        // signature and ends up as notDos.
        return false;
    }
    const ssize_t got = read(descriptor, signature.data(), signature.size());
    close(descriptor);
    // DOS takes either byte order of the executable signature.
    return got == 2 && ((signature[0] == 'M' && signature[1] == 'Z') || (signature[0] == 'Z' && signature[1] == 'M'));
}

ProgramKind kindOf(const std::string& path) {
    // The path comes from a candidate with a program extension, so its last dot lies in the leaf
    // and not in a folder's name.
    if (sameNameIgnoringCase(extensionOf(path), ".BAT")) {
        return ProgramKind::batch;
    }
    // A headerless .COM image cannot be told from any other file, so only
    // an MZ program counts; whether it is marked executable here says nothing.
    return startsWithDosSignature(path) ? ProgramKind::dosProgram : ProgramKind::notDos;
}

}  // namespace

std::optional<FoundProgram> findProgram(std::string_view word) {
    // DOS writes folders with backslashes.
    std::string name(word);
    for (char& each : name) {
        if (each == '\\') {
            each = '/';
        }
    }
    const std::size_t slash = name.rfind('/');
    // The slash stays on the folder, so "\diet" searches "/" and is not mistaken for a word
    // without a folder.
    const std::string namedFolder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty()) {
        return std::nullopt;
    }
    const std::vector<std::string> candidates = candidatesFor(leaf);
    for (const std::string& folder : foldersToSearch(namedFolder)) {
        const std::vector<std::string> entries = folderEntries(folder);
        // All candidates are tried in one folder before the next, so a .BAT in the current
        // directory wins over a .COM further along PATH. The first match ends the search even if
        // it turns out to be notDos.
        for (const std::string& candidate : candidates) {
            if (std::optional<std::string> path = entryFor(entries, folder, candidate)) {
                return FoundProgram{*path, kindOf(*path)};
            }
        }
    }
    return std::nullopt;
}

std::string nativeToolFor(const FoundProgram& dosProgram) {
    const std::filesystem::path folder = ownProgramFolder();
    if (folder.empty()) {
        return {};
    }
    // Tool names are in lower case: "GAMES/DIET.EXE" looks for "diet" in the program's own folder.
    const std::string toolName = asciiLowerCased(std::filesystem::path(dosProgram.path).stem().string());
    const std::string tool = (folder / toolName).string();
    // Directories can pass the execute check as well, so the regular file test is needed too.
    return isRegularFile(tool) && isExecutable(tool) ? tool : std::string{};
}
