#pragma once
// DOS names on a host whose names are case-sensitive.

#include <cstdint>
#include <string>
#include <string_view>

// The name on disk that a DOS name stands for: the name itself when it
// exists, else an entry of its directory equal to it but for letter case,
// else (a file still to be made) the name as given.
struct HostName {
    std::string name;
    bool exists = false;         // false: a file still to be made, under the name as given
    bool readOnly = false;       // DOS's read-only attribute: a regular file nobody may write
    bool linkToNothing = false;  // a symbolic link whose target is missing: opening it makes the target
};
HostName hostNameFor(std::string_view name);

// Whether the file the name stands for is a link to nothing, which opening
// would turn into a new file wherever the link points.
bool isLinkToNothing(std::string_view name);

// Why the name cannot be read as a file, for what is neither a regular file
// nor a folder (through links): "a FIFO, not a file". Such a thing is never
// opened, since a FIFO would wait for a writer. Empty otherwise.
std::string whyNotAFile(std::string_view name);

// Why the name cannot be a file of this folder's own, one the program has
// written or will delete: a symbolic link ("a symbolic link to X, not written
// through"), a file with other hard links, anything but a regular file.
// Empty for a regular file with no other name, and for nothing at all.
std::string whyNotOwnFile(std::string_view name);

// What tells one state of a file from another: which file the name leads to
// (through links), how long it is, and when its contents and its entry last
// changed. A file written again, in place or under a new name, differs.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(std::string_view name);

// Tells the lookup that this process has just made the file, so that the
// folder's new change time does not cost a fresh listing.
void noteFileCreated(std::string_view name);

// Deletes every regular file whose name matches; * and ? are wildcards, as
// DOS reads them (dos/rules/dos_wildcards.h). No match ends the program with
// "File not found".
void deleteMatching(std::string_view pattern);
