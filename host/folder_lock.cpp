#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "host/process_end.h"
#include "host/status_line.h"

namespace {

// How often the viewer looks again at a lock file another program holds.
constexpr auto lockPollInterval = std::chrono::milliseconds(20);

GameFolderShared* heldNow = nullptr;

void release(GameFolderShared& lock) {
    releaseLockFile(lock.descriptor, lock.lockFile);
    // Closing the folder releases the kernel's lock.
    if (lock.descriptor >= 0) {
        close(lock.descriptor);
        lock.descriptor = -1;
    }
    if (heldNow == &lock) {
        heldNow = nullptr;
    }
}

// Nothing to undo by hand: an ending signal removes the lock file (it is
// noted as a temporary), and the kernel's lock ends with the process. The
// registration makes sure the ending signals are handled while it is held.
void nothingToUndo() {}

// "mok2dump: waiting for ...": the wait named in the words an import gives it.
void sayWaiting(const std::string& waiting) {
    writeBelowStatusLine(std::string(programName) + ": " + printable(waiting) + "\n");
}

int lockShared(int folder, int how) {
    int result = 0;
    while ((result = flock(folder, LOCK_SH | how)) != 0 && errno == EINTR) {}
    return result;
}

// The kernel's lock, shared, waiting while an import holds it alone; false
// where the file system has no such locks.
bool takeFolderLock(int folder) {
    if (lockShared(folder, LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK) {
        return false;
    }
    sayWaiting(waitingForFolderLock(folder));
    return lockShared(folder, 0) == 0;
}

// The lock file, waiting while another program holds it and naming the
// holder once (again when another takes its place); none where it cannot
// be made.
void takeLockFile(int folder, HeldLockFile& held) {
    std::string saidHolder;
    for (;;) {
        const LockFileTry attempt = tryLockFile(folder, ".", held);
        if (attempt.result != LockFileTry::Result::held) {
            return;
        }
        if (attempt.holder != saidHolder) {
            sayWaiting(waitingForLockFile(attempt, lockFileName));
            saidHolder = attempt.holder;
        }
        std::this_thread::sleep_for(lockPollInterval);
    }
}

}  // namespace

GameFolderShared::GameFolderShared() : descriptor(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor < 0) {
        return;
    }
    addCleanUp(nothingToUndo, InSignalHandler::safe);
    // The web page can take no kernel lock and takes turns through the lock
    // file alone, as imports do where the folder cannot be locked: the viewer
    // takes it beside the folder's lock, where it can make it.
    takeFolderLock(descriptor);
    takeLockFile(descriptor, lockFile);
    heldNow = this;
}

GameFolderShared::~GameFolderShared() { release(*this); }

void letGoOfGameFolder() {
    if (heldNow != nullptr) {
        release(*heldNow);
    }
}
