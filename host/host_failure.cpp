/*
 * Pairs the DOS message with strerror's reason in one fatal report.
 */
#include "host/host_failure.h"

#include <cstring>
#include <string>

#include "host/program_end.h"

void failWithHostError(int osError, FileOperation operation, std::string_view subject, std::string_view action,
                       std::source_location where) {
    const FailureDetail detail{std::string(subject), action, std::strerror(osError)};
    // Passing `where` on reports the caller's location, not this one.
    reportFatalError(dosErrorMessage(osError, operation), detail, where);
}
