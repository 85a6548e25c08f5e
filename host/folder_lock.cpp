#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "host/process_end.h"

namespace {

// How often the viewer looks again at a lock file an import holds.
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

}  // namespace

GameFolderShared::GameFolderShared() : descriptor(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor < 0) {
        return;
    }
    int result = 0;
    while ((result = flock(descriptor, LOCK_SH)) != 0 && errno == EINTR) {}
    if (result != 0) {
        addCleanUp(nothingToUndo, InSignalHandler::safe);
        while (tryLockFile(descriptor, ".", lockFile).result == LockFileTry::Result::held) {
            std::this_thread::sleep_for(lockPollInterval);
        }
    }
    heldNow = this;
}

GameFolderShared::~GameFolderShared() { release(*this); }

void letGoOfGameFolder() {
    if (heldNow != nullptr) {
        release(*heldNow);
    }
}
