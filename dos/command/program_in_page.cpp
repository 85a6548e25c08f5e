// In the web page a program is one compiled into it: the file found names it
// (dos/rules/in_page_program.h). Any other file cannot run there.
#include "dos/command/program_launch.h"

#include <array>
#include <fstream>
#include <span>
#include <string_view>

#include "dos/diet/diet_program.h"
#include "dos/rules/in_page_program.h"

namespace {

struct InPageProgram {
    std::string_view name;
    int (*run)(std::span<const std::string> arguments);
};

constexpr std::array<InPageProgram, 1> inPagePrograms{{{"diet", runDietProgram}}};

// The name the file's first line gives after the mark; "" for any other file.
std::string programNamedBy(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line.starts_with(inPageProgramMark) ? line.substr(inPageProgramMark.size()) : std::string{};
}

}  // namespace

int launchProgram(const std::string& program, const std::vector<std::string>& words) {
    const std::string name = programNamedBy(program);
    for (const InPageProgram& each : inPagePrograms) {
        if (!name.empty() && each.name == name) {
            return each.run(std::span(words).subspan(1));
        }
    }
    sayBadCommand();
    return exitCode(ExitStatus::notFound);
}
