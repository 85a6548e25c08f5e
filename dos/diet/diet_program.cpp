#include "dos/diet/diet_program.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "dos/diet/command_line.h"
#include "dos/diet/diet_codec.h"
#include "dos/diet/file_io.h"
#include "dos/diet/format.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "dos/rules/printable_text.h"

namespace {

// Far above any archive the format can describe (era A keeps no length); keeps
// a wrong argument (a disk image, say) from being read whole. An input to
// compress is held to the format's own limit before it is read.
constexpr std::size_t maxArchiveBytes = std::size_t{64} << 20;

// Errors and warnings go to standard error, named as this program's, for under
// the viewer they share the screen with its own; the summary of a run that
// worked goes to standard output.
// A name's control bytes are quoted, so that none reaches the terminal.
void report(const std::string& text) { std::fprintf(stderr, "diet: %s\n", printable(text).c_str()); }

// Only a file that decodes whole is an archive: a plain file may start with a
// signature by chance (era A's is six bytes).
bool isWholeArchive(const diet::Request& request, const std::vector<std::uint8_t>& input) {
    if (!diet::fileEra(input)) {
        return false;
    }
    try {
        diet::decompressFile(input);
        return true;
    } catch (const diet::Error& error) {
        report("warning: " + request.input + ": starts like a DIET data file but is not one (" + error.what() +
               "); compressing it as it is");
        return false;
    }
}

std::vector<std::uint8_t> convert(const diet::Request& request, const std::vector<std::uint8_t>& input) {
    if (request.action == diet::Action::Restore) {
        return diet::decompressFile(input);
    }
    if (isWholeArchive(request, input)) {
        throw diet::Error("already compressed by DIET");
    }
    return diet::compressToFile(input);
}

int run(const diet::Request& request) {
    // File names are DOS names: case does not matter for a file that exists.
    const std::string outputPath = diet::dosNameOnDisk(diet::outputPathOf(request));
    const std::size_t maxInputBytes =
        request.action == diet::Action::Restore ? maxArchiveBytes : diet::maxOriginalBytes;
    try {
        // A file that may not be replaced is refused before any work.
        const diet::LinksOut linksOut =
            request.output.empty() || request.followLinksOut ? diet::LinksOut::followed : diet::LinksOut::refused;
        const diet::OutputTarget target = diet::prepareOutput(outputPath, linksOut);
        const std::vector<std::uint8_t> input = diet::readWholeFile(diet::dosNameOnDisk(request.input), maxInputBytes);
        const std::vector<std::uint8_t> output = convert(request, input);
        diet::writeFileReplacing(target, output);
        // A result sent to standard output must not have the summary in it.
        std::fprintf(target.standardOutput ? stderr : stdout, "%s -> %s  %zu -> %zu bytes  %s\n",
                     printable(request.input).c_str(), printable(outputPath).c_str(), input.size(), output.size(),
                     request.action == diet::Action::Restore ? "restored" : "compressed");
        return exitCode(ExitStatus::success);
    } catch (const diet::FileError& error) {
        report(error.what());
    } catch (const diet::Error& error) {
        report(request.input + ": " + error.what());
    } catch (const std::bad_alloc&) {
        report(request.input + ": not enough memory");
    }
    return exitCode(ExitStatus::failure);
}

}  // namespace

int runDietProgram(std::span<const std::string> arguments) {
    diet::Request request;
    try {
        request = diet::parseCommandLine(arguments);
    } catch (const diet::UsageError& error) {
        report(error.what());
        std::fputs(diet::usageText, stderr);
        return exitCode(ExitStatus::usage);
    }
    if (request.action == diet::Action::ShowVersion) {
        std::printf("diet (%s) %s\n", programName.data(), mok2Version.data());
        return exitCode(ExitStatus::success);
    }
    if (request.action == diet::Action::ShowUsage) {
        // Asked for, the usage is the output; given nothing to do, it is the complaint.
        std::fputs(diet::usageText, arguments.empty() ? stderr : stdout);
        return arguments.empty() ? exitCode(ExitStatus::usage) : exitCode(ExitStatus::success);
    }
    return run(request);
}
