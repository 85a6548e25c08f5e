#pragma once
// The programs that write a game folder take turns through a lock file where
// the kernel cannot lock the folder (some network file systems), and beside
// the kernel's lock with the web page, which can take no other; one rule
// (docs/compatibility.md words it for users):
//  - the file is ".mok2dump-import.lock" in the folder, linked into place
//    whole from a temporary, so that it appears only where no file has that
//    name and never half-written;
//  - it holds one line, "PID HOST BOOT START": the holder's process id, the
//    machine's name, the id of the machine's current boot and the holder's
//    start time in clock ticks after that boot;
//  - it is stale when written on this machine and this boot by a process
//    that no longer runs, or whose pid now belongs to a process that started
//    at another time; when written on this machine in an earlier boot; and,
//    for anything at the name that is not one such line in a regular file,
//    once it is two seconds older than a file just written beside it. One
//    from another machine is never stale: it is waited for, named. The web
//    page, which has no process number, writes "0 page-TOKEN": stale once it
//    is a minute older than a file just written beside it;
//  - a stale one is taken over under a second file, ".mok2dump-import.lock.
//    takeover", made and judged the same way: its holder checks that the
//    stale lock is still the same file, removes it, then takes the lock as a
//    newcomer does. Only the holder or a takeover ever removes the lock, so
//    a newcomer never shares it.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view lockFileName = ".mok2dump-import.lock";
// The holder's line is written as ".mok2dump-import.lock.holder-XXXXXX",
// which the next import removes when a killed program left it.
inline constexpr std::string_view lockTemporaryKind = "holder";

// The lock file this process holds: which file it is, so that only that one
// is ever removed, and its note for an ending signal to remove it.
struct HeldLockFile {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
    int notedSlot = -1;
};

struct LockFileTry {
    enum class Result { taken, held, failed };
    Result result = Result::failed;
    int error = 0;       // failed: the errno of making it
    std::string holder;  // held: who holds it, for the waiting line
    // held by one this rule cannot judge, and only a person can clear
    enum class Unjudged { no, otherMachine, page };
    Unjudged unjudged = Unjudged::no;
};

// One try at the lock file of the open folder `folder` (at `folderPath`):
// takes it, or takes over a stale one and then takes it, or says who holds
// it. Once taken, an ending signal removes it (dos/posix/ending_signals.h).
LockFileTry tryLockFile(int folder, const std::filesystem::path& folderPath, HeldLockFile& held);

// Removes the lock file, if it is still the one this process took.
void releaseLockFile(int folder, HeldLockFile& held);

// Who holds the kernel's lock on the open folder, as "NAME (pid N)", from
// /proc/locks; empty when that cannot be told.
std::string kernelLockHolder(int folder);

// What a program that waits for the folder says it waits for, in the one
// wording every waiter gives: "waiting for mok2view (pid 4321), which has
// the folder locked", or "waiting for mok2dump (pid 4321), which holds
// game/.mok2dump-import.lock" and, for a holder only a person can judge,
// how to clear it. It holds bytes from the lock file and the folder's name
// as they are: the line that gives it quotes it whole.
std::string waitingForFolderLock(int folder);
std::string waitingForLockFile(const LockFileTry& attempt, const std::filesystem::path& lockFile);
