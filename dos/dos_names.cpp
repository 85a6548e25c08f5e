/*
 * Compares names byte by byte with ASCII letters folded to upper case, and finds the executable's
 * folder through Linux's /proc.
 */
#include "dos/dos_names.h"

#include <system_error>

namespace {

char asciiUpper(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

}  // namespace

bool sameNameIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (asciiUpper(left[i]) != asciiUpper(right[i])) {
            return false;
        }
    }
    return true;
}

std::filesystem::path ownProgramFolder() {
    std::error_code failure;
    // With the error_code argument a failed read does not throw but ends in the empty path.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path{} : self.parent_path();
}
