/*
 * Resolves the kernel's link to the running executable and keeps only its folder.
 */
#include "dos/posix/own_folder.h"

#include <system_error>

std::filesystem::path ownProgramFolder() {
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::filesystem::path{} : self.parent_path();
}
