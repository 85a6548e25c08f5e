#pragma once
// The DOS failure messages, and the one table that turns a host error number
// into them.

#include <string_view>

// Every message a failure of this program can end with.
enum class DosError {
    fileNotFound,
    pathNotFound,
    accessDenied,
    tooManyFiles,
    permissionDenied,
    diskFull,
    diskNotReady,
    diskMediaError,
    deviceIoError,
    illegalFunctionCall,
    outOfMemory,
    unprintable,
};

// What was being attempted when the host refused: the same host error can
// mean different things to DOS (a missing name is "File not found" to a
// delete but "Path not found" to an open that creates what is missing).
enum class FileOperation {
    open,    // open or create a file, or list a directory
    read,    // read, seek, or ask a file's length
    write,   // write or close a written file
    remove,  // delete a file
    run,     // start the command interpreter
};

// The exact text printed for the error, e.g. "Path/File access error".
std::string_view dosMessage(DosError error);

// The DOS error for a host errno value met during the operation.
DosError dosErrorFor(int osError, FileOperation operation);

// Shorthand for dosMessage(dosErrorFor(osError, operation)).
std::string_view dosErrorMessage(int osError, FileOperation operation);
