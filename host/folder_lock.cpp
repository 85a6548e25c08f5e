#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

GameFolderShared::GameFolderShared() : descriptor(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor < 0) {
        return;
    }
    while (flock(descriptor, LOCK_SH) != 0 && errno == EINTR) {}
}

GameFolderShared::~GameFolderShared() {
    // Closing the folder releases the lock.
    if (descriptor >= 0) {
        close(descriptor);
    }
}
