#include "toolkit/game_files/game_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dos/rules/replace_file.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

bool lockOrWait(int descriptor, int how) {
    int result = 0;
    do {
        result = ::flock(descriptor, how);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

FolderLock::FolderLock(const fs::path& gameFolder) : folder(gameFolder) {
    requireFolder(folder);
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw ToolError(folder.string() + ": " + std::generic_category().message(errno));
    }
    if (!lockOrWait(descriptor, LOCK_EX | LOCK_NB) && errno == EWOULDBLOCK) {
        std::fprintf(stderr, "%s: another import is writing there; waiting for it to finish\n", folder.c_str());
        lockOrWait(descriptor, LOCK_EX);
    }
}

FolderLock::~FolderLock() {
    // Closing the folder releases the lock.
    ::close(descriptor);
}

void removeLeftTemporaries(const FolderLock& lock) {
    std::error_code failure;
    for (fs::directory_iterator entry(lock.folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        if (isReplacementTemporary(entry->path().filename().string(), importTemporaryKind)) {
            ::unlink(entry->path().c_str());
        }
    }
}
