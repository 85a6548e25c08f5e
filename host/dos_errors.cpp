#include "host/dos_errors.h"

#include <array>
#include <cerrno>
#include <utility>

namespace {

constexpr std::array<std::pair<DosError, std::string_view>, 12> messageTexts{{
    {DosError::fileNotFound, "File not found"},
    {DosError::pathNotFound, "Path not found"},
    {DosError::accessDenied, "Path/File access error"},
    {DosError::tooManyFiles, "Too many files"},
    {DosError::permissionDenied, "Permission denied"},
    {DosError::diskFull, "Disk full"},
    {DosError::diskNotReady, "Disk not ready"},
    {DosError::diskMediaError, "Disk-media error"},
    {DosError::deviceIoError, "Device I/O error"},
    {DosError::illegalFunctionCall, "Illegal function call"},
    {DosError::outOfMemory, "Out of memory"},
    {DosError::unprintable, "Unprintable error"},
}};

// The operations a rule holds for, as a bit set.
using OperationSet = unsigned;

constexpr OperationSet only(FileOperation operation) { return 1U << static_cast<unsigned>(operation); }

constexpr OperationSet fileOperations =
    only(FileOperation::open) | only(FileOperation::read) | only(FileOperation::write) | only(FileOperation::remove);
constexpr OperationSet allOperations = fileOperations | only(FileOperation::run);

struct ErrorRule {
    int osError = 0;
    OperationSet operations = 0;
    DosError error = DosError::unprintable;
};

// The first rule that holds wins, so an operation's own meaning of an error
// comes before the general one.
constexpr ErrorRule errorRules[] = {
    {ENOMEM, allOperations, DosError::outOfMemory},
    // No process slot left is, to DOS, too little memory for the interpreter.
    {EAGAIN, only(FileOperation::run), DosError::outOfMemory},
    // A locked region: the sharing refusal of DOS.
    {EAGAIN, fileOperations, DosError::permissionDenied},

    // Opening creates a missing file, so a missing name there is a directory.
    {ENOENT, only(FileOperation::remove), DosError::fileNotFound},
    {ENOENT, fileOperations, DosError::pathNotFound},
    {ENOTDIR, fileOperations, DosError::pathNotFound},
    {ENAMETOOLONG, fileOperations, DosError::pathNotFound},
    {ELOOP, fileOperations, DosError::pathNotFound},

    {EACCES, fileOperations, DosError::accessDenied},
    {EPERM, fileOperations, DosError::accessDenied},
    {EISDIR, fileOperations, DosError::accessDenied},
    {EBUSY, fileOperations, DosError::accessDenied},
    // A handle opened without the access asked of it (the read-only fallback).
    {EBADF, fileOperations, DosError::accessDenied},
    {EOVERFLOW, fileOperations, DosError::accessDenied},

    // The disk taking no more bytes, whichever limit it met.
    {ENOSPC, only(FileOperation::write), DosError::diskFull},
    {EDQUOT, only(FileOperation::write), DosError::diskFull},
    {EFBIG, only(FileOperation::write), DosError::diskFull},
    // On an open the only thing that needs room is the new directory entry:
    // DOS calls a full directory "Too many files".
    {ENOSPC, only(FileOperation::open), DosError::tooManyFiles},
    {EDQUOT, only(FileOperation::open), DosError::tooManyFiles},
    {EMFILE, fileOperations, DosError::tooManyFiles},
    {ENFILE, fileOperations, DosError::tooManyFiles},

    // A read-only file system is the write-protected disk; a busy program
    // file is a sharing violation.
    {EROFS, fileOperations, DosError::permissionDenied},
    {ETXTBSY, fileOperations, DosError::permissionDenied},

    {ENOMEDIUM, fileOperations, DosError::diskNotReady},
    {ENXIO, fileOperations, DosError::diskNotReady},
    {ENODEV, fileOperations, DosError::diskNotReady},
    {EMEDIUMTYPE, fileOperations, DosError::diskMediaError},
    {EIO, fileOperations, DosError::deviceIoError},
    {EUCLEAN, fileOperations, DosError::deviceIoError},
    {EREMOTEIO, fileOperations, DosError::deviceIoError},
    {ESTALE, fileOperations, DosError::deviceIoError},

    {EINVAL, fileOperations, DosError::illegalFunctionCall},
};

}  // namespace

std::string_view dosMessage(DosError error) {
    for (const auto& [each, text] : messageTexts) {
        if (each == error) {
            return text;
        }
    }
    return "Unprintable error";
}

DosError dosErrorFor(int osError, FileOperation operation) {
    for (const ErrorRule& rule : errorRules) {
        if (rule.osError == osError && (rule.operations & only(operation)) != 0) {
            return rule.error;
        }
    }
    // An interpreter that cannot be started is an illegal call whatever the
    // reason; any other fault of a disk or file is DOS's catch-all.
    return operation == FileOperation::run ? DosError::illegalFunctionCall : DosError::deviceIoError;
}

std::string_view dosErrorMessage(int osError, FileOperation operation) {
    return dosMessage(dosErrorFor(osError, operation));
}
