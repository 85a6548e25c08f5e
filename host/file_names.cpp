#include "host/file_names.h"

#include "dos/posix/replace_file.h"
#include "dos/rules/dos_names.h"
#include "dos/rules/dos_wildcards.h"
#include "host/dos_errors.h"
#include "host/fatal_report.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace {

// A name split into the folder it lies in (kept with its final slash, empty
// for the current directory) and its last part.
struct SplitName {
    std::string folder;
    std::string leaf;
};

SplitName splitName(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) {
        return {"", std::string(name)};
    }
    return {std::string(name.substr(0, slash + 1)), std::string(name.substr(slash + 1))};
}

const char* folderToList(const SplitName& split) { return split.folder.empty() ? "." : split.folder.c_str(); }

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entries of one folder by their upper-cased names. Making a new file
// must first rule out an entry that differs only in case, and listing the
// folder for each of 4,600 dump files would take time that grows with the
// square of their number, so the listing is kept while the folder's change
// time shows that nobody else has changed it.
struct FolderIndex {
    std::string folder;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    std::unordered_map<std::string, std::string> entries;  // upper-cased name -> name on disk
    bool valid = false;
};

FolderIndex folderIndex;

bool sameFolderState(const FolderIndex& index, const std::string& folder, const struct stat& info) {
    return index.valid && index.folder == folder && index.device == info.st_dev && index.inode == info.st_ino &&
           index.changed.tv_sec == info.st_mtim.tv_sec && index.changed.tv_nsec == info.st_mtim.tv_nsec;
}

void rememberFolderState(FolderIndex& index, const std::string& folder, const struct stat& info) {
    index.folder = folder;
    index.device = info.st_dev;
    index.inode = info.st_ino;
    index.changed = info.st_mtim;
    index.valid = true;
}

// The index of the folder, listed again only when the folder has changed.
const FolderIndex* currentIndex(const SplitName& split) {
    struct stat info {};
    if (stat(folderToList(split), &info) != 0) {
        return nullptr;
    }
    if (sameFolderState(folderIndex, split.folder, info)) {
        return &folderIndex;
    }
    DIR* folder = opendir(folderToList(split));
    if (folder == nullptr) {
        return nullptr;
    }
    folderIndex.entries.clear();
    folderIndex.valid = false;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view entryName = entry->d_name;
        preferSpelling(folderIndex.entries[asciiUpperCased(entryName)], entryName);
    }
    closedir(folder);
    rememberFolderState(folderIndex, split.folder, info);
    return &folderIndex;
}

}  // namespace

HostName hostNameFor(std::string_view name) {
    std::string asGiven(name);
    struct stat info {};
    if (stat(asGiven.c_str(), &info) == 0) {
        return {asGiven, true, isReadOnlyMode(info.st_mode)};
    }
    if (lstat(asGiven.c_str(), &info) == 0) {
        return {asGiven, true, false, true};
    }
    const SplitName split = splitName(name);
    const FolderIndex* index = currentIndex(split);
    if (index == nullptr) {
        return {asGiven, false};  // the open that follows reports why
    }
    const auto found = index->entries.find(asciiUpperCased(split.leaf));
    if (found == index->entries.end()) {
        return {asGiven, false};
    }
    std::string onDisk = split.folder + found->second;
    const bool readOnly = isReadOnlyFile(onDisk);
    const bool linkToNothing = stat(onDisk.c_str(), &info) != 0 && lstat(onDisk.c_str(), &info) == 0;
    return {std::move(onDisk), true, readOnly, linkToNothing};
}

FileStamp fileStamp(std::string_view name) {
    const HostName host = hostNameFor(name);
    struct stat info {};
    if (!host.exists || stat(host.name.c_str(), &info) != 0) {
        return {};
    }
    constexpr std::int64_t nsPerSecond = 1'000'000'000;
    return {true,
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            info.st_mtim.tv_sec * nsPerSecond + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * nsPerSecond + info.st_ctim.tv_nsec};
}

namespace {

// What a thing that is no regular file is, in a few words.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return S_ISSOCK(mode) ? "a socket" : "not a regular file";
}

constexpr std::string_view notAFile = ", not a file";
constexpr std::string_view notWrittenThrough = ", not written through";

}  // namespace

std::string whyNotAFile(std::string_view name) {
    struct stat info {};
    if (stat(hostNameFor(name).name.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return {};
    }
    return kindOf(info.st_mode) + std::string(notAFile);
}

std::string whyNotOwnFile(std::string_view name) {
    const std::string hostName = hostNameFor(name).name;
    struct stat info {};
    if (lstat(hostName.c_str(), &info) != 0) {
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(hostName, unreadable).string();
        return "a symbolic link to " + (unreadable ? std::string("a name it cannot read") : target) +
               std::string(notWrittenThrough);
    }
    if (!S_ISREG(info.st_mode)) {
        return kindOf(info.st_mode) + std::string(notAFile);
    }
    if (info.st_nlink > 1) {
        return "a hard link to another file" + std::string(notWrittenThrough);
    }
    return {};
}

bool isLinkToNothing(std::string_view name) { return hostNameFor(name).linkToNothing; }

void noteFileCreated(std::string_view name) {
    const SplitName split = splitName(name);
    struct stat info {};
    if (!folderIndex.valid || folderIndex.folder != split.folder || stat(folderToList(split), &info) != 0 ||
        folderIndex.device != info.st_dev || folderIndex.inode != info.st_ino) {
        return;
    }
    preferSpelling(folderIndex.entries[asciiUpperCased(split.leaf)], split.leaf);
    folderIndex.changed = info.st_mtim;
}

void deleteMatching(std::string_view pattern) {
    std::vector<std::string> doomed;
    if (!hasDosWildcards(pattern)) {
        // A plain name is one file: the one that opening the name would open.
        const HostName host = hostNameFor(pattern);
        if (host.exists && isRegularFile(host.name)) {
            doomed.push_back(host.name);
        }
    } else {
        const SplitName split = splitName(pattern);
        DIR* folder = opendir(folderToList(split));
        if (folder == nullptr) {
            failWithHostError(errno, FileOperation::open, folderToList(split), "list");
        }
        // Names are gathered before any is deleted, so that the listing does
        // not change under readdir.
        while (const dirent* entry = readdir(folder)) {
            if (!matchesDosWildcard(split.leaf, entry->d_name)) {
                continue;
            }
            std::string path = split.folder + entry->d_name;
            if (isRegularFile(path)) {
                doomed.push_back(std::move(path));
            }
        }
        closedir(folder);
    }
    if (doomed.empty()) {
        failWithHostError(ENOENT, FileOperation::remove, pattern, "delete");
    }
    for (const std::string& path : doomed) {
        if (isReadOnlyFile(path)) {
            reportFatalError(dosMessage(DosError::accessDenied), {path, "delete", "read-only file"});
        }
        if (unlink(path.c_str()) != 0) {
            failWithHostError(errno, FileOperation::remove, path, "delete");
        }
    }
}
