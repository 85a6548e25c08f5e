#pragma once
// Copies of the programs in a folder of their own that any user can reach,
// for a run as another user (ordinaryUserId): the build tree may lie in a
// folder only its owner can enter (root's home).

#include <filesystem>

class ProgramsForAnyUser {
public:
    ProgramsForAnyUser();
    ~ProgramsForAnyUser();
    ProgramsForAnyUser(const ProgramsForAnyUser&) = delete;
    ProgramsForAnyUser& operator=(const ProgramsForAnyUser&) = delete;
    std::filesystem::path folder;
};
