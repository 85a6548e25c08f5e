/*
 * Recognises the game's files and folder by device and inode, so that another spelling of a path,
 * a symbolic link or a hard link does not hide them. A guard is taken once, as a list of the
 * folder's entries and what each leads to, and the refusals compare output paths with it. They
 * return quietly when a path may be used and throw before anything is written when it may not.
 */
#include "toolkit/output/game_file_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "dos/posix/replace_file.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* importsOnly = "which only import and import-palette change";

// Two files that are both missing do not count as the same: without an identity on each side there
// is no match.
bool sameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) { return a && b && *a == *b; }

// The folder a path lies in, "." for a bare name.
fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Whether the path is the game folder or lies inside it: the path made
// absolute with its links resolved as far as it exists, then it and each
// folder above it compared with the game folder.
bool isInGameFolder(const GameFileGuard& guard, const fs::path& path) {
    std::error_code failure;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, failure), failure);
    if (failure) {
        // When links cannot be resolved, the path is tidied by its text alone, so that ".." parts
        // do not mislead the walk upwards.
        resolved = fs::absolute(path, failure).lexically_normal();
    }
    // Folders that do not exist yet have no identity and are passed over: for game/out/new with
    // only game present, the third step finds the match.
    for (fs::path at = resolved;; at = at.parent_path()) {
        if (sameFile(identityOf(at), guard.folderIdentity)) {
            return true;
        }
        // The root is its own parent, which is where the walk ends.
        if (at == at.parent_path()) {
            return false;
        }
    }
}

// The entry of the game folder that is this file, by its name there.
fs::path gameFileNamed(const GameFileGuard& guard, FileIdentity file, const fs::path& otherwise) {
    const auto entry = std::find_if(guard.entries.begin(), guard.entries.end(),
                                    [&](const GameFolderEntry& e) { return sameFile(e.file, file); });
    return entry == guard.entries.end() ? otherwise : guard.folder / entry->name;
}

}  // namespace

std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat status {};
    // stat follows links, so a link gets the identity of what it leads to, and a link to nothing
    // gets none.
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uintmax_t>(status.st_dev), static_cast<std::uintmax_t>(status.st_ino)};
}

GameFileGuard guardGameFolder(const fs::path& folder) {
    GameFileGuard guard{folder, identityOf(folder), {}};
    std::error_code failure;
    // Errors end the listing without an exception, and the entries read so far are kept.
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        guard.entries.push_back({entry->path().filename().string(), identityOf(entry->path())});
    }
    return guard;
}

namespace {

std::string gameFileRefusal(const fs::path& path, const fs::path& gameFile) {
    return path.string() + ": that is " + gameFile.string() + ", in the game folder, " + importsOnly +
           "; nothing was written";
}

}  // namespace

void refuseOutputFolder(const GameFileGuard& guard, const fs::path& outputFolder, const std::string& named) {
    // An empty path stands for the current folder, which has to be compared like any other.
    const fs::path folder = outputFolder.empty() ? fs::path(".") : outputFolder;
    // Tested first only for the clearer message, as the walk below would match the folder itself
    // too.
    if (sameFile(identityOf(folder), guard.folderIdentity)) {
        throw UsageError(named + ": that is the game folder, " + importsOnly);
    }
    if (isInGameFolder(guard, folder)) {
        throw UsageError(named + ": that is inside the game folder, " + importsOnly);
    }
}

void refuseGameFileOutput(const GameFileGuard& guard, const fs::path& path) {
    const fs::path target = fileReplacedAt(path);
    if (target.empty()) {
        return;  // a loop of links: the write itself fails and says so
    }
    // A target that does not exist yet has no identity and cannot be a game file; only the folder
    // check below can refuse it.
    const std::optional<FileIdentity> file = identityOf(target);
    const bool gameFile = file && std::any_of(guard.entries.begin(), guard.entries.end(),
                                              [&](const GameFolderEntry& entry) { return sameFile(entry.file, file); });
    if (gameFile) {
        throw ToolError(gameFileRefusal(path, gameFileNamed(guard, *file, target.lexically_normal())));
    }
    // A differing target means a link was followed, so its folder has not been through
    // refuseOutputFolder as the path's own has.
    if (target != path && isInGameFolder(guard, folderOf(target))) {
        throw ToolError(gameFileRefusal(path, target.lexically_normal()));
    }
}

void refuseLinkToOtherGameFile(const GameFileGuard& guard, const fs::path& path) {
    const fs::path target = fileReplacedAt(path);
    // Passes names that are no link and links that lead out of the game folder, since neither
    // replaces another of its files.
    if (target.empty() || target == path || !sameFile(identityOf(folderOf(target)), guard.folderIdentity)) {
        return;
    }
    const std::string name = target.filename().string();
    // Compared by name, as it is the entry of that name that the rename would replace; a link to a
    // name the folder did not hold is let through.
    const bool another = name != path.filename().string() &&
                         std::any_of(guard.entries.begin(), guard.entries.end(),
                                     [&](const GameFolderEntry& entry) { return entry.name == name; });
    if (another) {
        throw ToolError(path.string() + ": a link to " + name + ", another of the game's files; nothing was written");
    }
}
