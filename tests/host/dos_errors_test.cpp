/*
 * Checks how a host errno, taken together with the file operation that met it, becomes a DOS error
 * and its message text. The first test holds the mapping to a table of exact messages. The others
 * sweep ranges of values for rules the table alone cannot show: texts are never empty or shared,
 * and certain errors belong to certain operations. Everything goes through dosErrorFor, dosMessage
 * and dosErrorMessage with plain numbers, so no file is touched and the order of the tests does
 * not matter.
 */
#include "host/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

namespace {

// Names the operation in failure messages. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when an operation is added.
const char* operationName(FileOperation operation) {
    switch (operation) {
    case FileOperation::open: return "open";
    case FileOperation::read: return "read";
    case FileOperation::write: return "write";
    case FileOperation::remove: return "remove";
    case FileOperation::run: return "run";
    }
    // Reached only by a value outside the enumeration; without it the function could end with no
    // result.
    return "?";
}

TEST(DosErrorTable, HostErrorsGiveTheExactDosMessage) {
    struct Case {
        int osError;
        FileOperation operation;
        std::string_view message;
    };
    // The operation matters as much as the number. ENOSPC is "Disk full" to a write, "Too many
    // files" to an open and the catch-all "Device I/O error" to a delete; EAGAIN is "Permission
    // denied" to a write but "Out of memory" to a run. A change to one pair therefore needs a look
    // at the other operations with the same number.
    const Case cases[] = {
        // A missing name: the file itself to a delete, a directory to an
        // open (which creates a missing file).
        {ENOENT, FileOperation::remove, "File not found"},
        {ENOENT, FileOperation::open, "Path not found"},
        {ENOTDIR, FileOperation::open, "Path not found"},
        {ENOTDIR, FileOperation::remove, "Path not found"},
        {ENAMETOOLONG, FileOperation::open, "Path not found"},
        {ELOOP, FileOperation::open, "Path not found"},

        {EACCES, FileOperation::open, "Path/File access error"},
        {EACCES, FileOperation::remove, "Path/File access error"},
        {EPERM, FileOperation::open, "Path/File access error"},
        {EPERM, FileOperation::remove, "Path/File access error"},
        {EISDIR, FileOperation::open, "Path/File access error"},
        {EBUSY, FileOperation::remove, "Path/File access error"},
        {EBADF, FileOperation::write, "Path/File access error"},
        {EBADF, FileOperation::read, "Path/File access error"},
        {EOVERFLOW, FileOperation::read, "Path/File access error"},

        {ENOSPC, FileOperation::write, "Disk full"},
        {EDQUOT, FileOperation::write, "Disk full"},
        {EFBIG, FileOperation::write, "Disk full"},
        // No room for a new directory entry.
        {ENOSPC, FileOperation::open, "Too many files"},
        {EDQUOT, FileOperation::open, "Too many files"},
        {EMFILE, FileOperation::open, "Too many files"},
        {ENFILE, FileOperation::open, "Too many files"},

        {EROFS, FileOperation::open, "Permission denied"},
        {EROFS, FileOperation::write, "Permission denied"},
        {EROFS, FileOperation::remove, "Permission denied"},
        {ETXTBSY, FileOperation::open, "Permission denied"},
        {EAGAIN, FileOperation::write, "Permission denied"},

        {ENOMEDIUM, FileOperation::read, "Disk not ready"},
        {ENXIO, FileOperation::open, "Disk not ready"},
        {ENODEV, FileOperation::open, "Disk not ready"},
        {EMEDIUMTYPE, FileOperation::open, "Disk-media error"},
        {EIO, FileOperation::read, "Device I/O error"},
        {EIO, FileOperation::write, "Device I/O error"},
        {EUCLEAN, FileOperation::read, "Device I/O error"},
        {ESTALE, FileOperation::open, "Device I/O error"},
        {EREMOTEIO, FileOperation::write, "Device I/O error"},

        {EINVAL, FileOperation::read, "Illegal function call"},
        {ENOMEM, FileOperation::open, "Out of memory"},

        // Starting the interpreter: short of memory or process slots, or not
        // startable at all.
        {ENOMEM, FileOperation::run, "Out of memory"},
        {EAGAIN, FileOperation::run, "Out of memory"},
        {ENOENT, FileOperation::run, "Illegal function call"},
        {EACCES, FileOperation::run, "Illegal function call"},
        {ENOEXEC, FileOperation::run, "Illegal function call"},
        {ETXTBSY, FileOperation::run, "Illegal function call"},
        {E2BIG, FileOperation::run, "Illegal function call"},

        // Errors the table does not name are DOS's catch-all for a disk fault.
        {ETIMEDOUT, FileOperation::write, "Device I/O error"},
        {ENOTCONN, FileOperation::write, "Device I/O error"},
        {EOPNOTSUPP, FileOperation::write, "Device I/O error"},
        {EDOM, FileOperation::open, "Device I/O error"},
        {ECONNRESET, FileOperation::read, "Device I/O error"},
        {ENOSPC, FileOperation::remove, "Device I/O error"},
    };
    for (const Case& each : cases) {
        // EXPECT and not ASSERT, so that one run lists every pair that is off, each with the
        // host's description and the operation.
        EXPECT_EQ(dosErrorMessage(each.osError, each.operation), each.message)
            << strerrordesc_np(each.osError) << " during " << operationName(each.operation);
    }
}

// Each error reads as a text no other error has; `unprintable` is the last
// of the enumeration.
TEST(DosErrorTable, EveryDosErrorHasItsOwnText) {
    std::set<std::string_view> texts;
    // The sweep relies on the enumerators running from 0 to unprintable without a gap, because
    // each number in between is cast to a DosError. An error added after unprintable would not be
    // visited.
    for (int k = 0; k <= static_cast<int>(DosError::unprintable); ++k) {
        const std::string_view text = dosMessage(static_cast<DosError>(k));
        EXPECT_FALSE(text.empty()) << "error " << k;
        // insert reports false in second when the text is in the set already, which is how a
        // duplicate shows. The set holds views, so the texts must outlive the loop.
        EXPECT_TRUE(texts.insert(text).second) << "error " << k << " shares \"" << text << "\"";
    }
}

// Whatever the host error, a failed start reads only as one of its two
// messages, and only a delete can find a file missing.
TEST(DosErrorTable, RunAndDeleteMessagesStayTheirOwn) {
    // Linux numbers its errors well below 200, so the sweep also takes in 0 and numbers that name
    // no error. These must obey the same rules, since the mapping has to answer for any number.
    constexpr int beyondEveryHostError = 200;
    for (int osError = 0; osError < beyondEveryHostError; ++osError) {
        // Compares the DosError itself and not its text, so a reworded message leaves this test
        // alone.
        const DosError runError = dosErrorFor(osError, FileOperation::run);
        EXPECT_TRUE(runError == DosError::outOfMemory || runError == DosError::illegalFunctionCall)
            << strerrordesc_np(osError);
        // Remove is left out because ENOENT on a delete is the one "File not found" in the table
        // above, and run is covered by the stricter check before this loop.
        for (const FileOperation operation : {FileOperation::open, FileOperation::read, FileOperation::write}) {
            EXPECT_NE(dosErrorFor(osError, operation), DosError::fileNotFound)
                << strerrordesc_np(osError) << " during " << operationName(operation);
        }
    }
}

}  // namespace
