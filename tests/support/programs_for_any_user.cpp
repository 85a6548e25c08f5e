/*
 * Makes a fresh temporary folder, opens it to other users and copies the built programs into it;
 * the destructor removes it again.
 */
#include "support/programs_for_any_user.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "support/run_program.h"

namespace fs = std::filesystem;

ProgramsForAnyUser::ProgramsForAnyUser() {
    std::string pattern = (fs::temp_directory_path() / "mok2dump-programs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the programs");
    folder = pattern;
    // mkdtemp creates the folder for its owner alone, so others must be given read and enter
    // rights.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const char* name : {"mok2dump", "mok2view", "command", "diet"}) {
        fs::copy_file(builtProgram(name), folder / name);
    }
}

ProgramsForAnyUser::~ProgramsForAnyUser() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
