// The native stand-in for DIET: restores and writes DIET data files, with the
// command line and the plain one-line messages of the DOS tool.

#include <cstdio>
#include <string>
#include <vector>

#include "dos/diet/command_line.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/file_io.h"
#include "dos/diet/header.h"

namespace {

// Far above any data file the format can describe; keeps a wrong argument
// (a disk image, say) from being read whole.
constexpr std::size_t maxInputBytes = std::size_t{64} << 20;

constexpr int succeeded = 0;
constexpr int failed = 1;   // the file could not be converted
constexpr int misused = 2;  // the command line was wrong

std::vector<std::uint8_t> convert(const diet::Request& request,
                                  const std::vector<std::uint8_t>& input) {
    if (request.action == diet::Action::Restore) {
        return diet::decompressFile(input);
    }
    if (diet::fileEra(input)) {
        throw diet::Error("already compressed by DIET");
    }
    return diet::compressToFile(input);
}

int run(const diet::Request& request) {
    // File names are DOS names: case does not matter for a file that exists.
    const std::string outputPath = diet::dosNameOnDisk(diet::outputPathOf(request));
    try {
        const diet::FileContents input = diet::readWholeFile(diet::dosNameOnDisk(request.input), maxInputBytes);
        const std::vector<std::uint8_t> output = convert(request, input.bytes);
        diet::writeFileReplacing(outputPath, output, input.permissions);
        std::printf("%s -> %s  %zu -> %zu bytes  %s\n", request.input.c_str(), outputPath.c_str(),
                    input.bytes.size(), output.size(),
                    request.action == diet::Action::Restore ? "restored" : "compressed");
        return succeeded;
    } catch (const diet::FileError& error) {
        std::printf("Error: %s\n", error.what());
    } catch (const diet::Error& error) {
        std::printf("Error: %s: %s\n", request.input.c_str(), error.what());
    } catch (const std::bad_alloc&) {
        std::printf("Error: %s: not enough memory\n", request.input.c_str());
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    diet::Request request;
    try {
        request = diet::parseCommandLine(arguments);
    } catch (const diet::UsageError& error) {
        std::printf("Error: %s\n%s", error.what(), diet::usageText);
        return misused;
    }
    if (request.action == diet::Action::ShowUsage) {
        std::fputs(diet::usageText, stdout);
        return arguments.empty() ? misused : succeeded;
    }
    return run(request);
}
