/*
 * Runs one toolkit command from the command line and turns the outcome into an exit status.
 * Commands are registered with the parser first, parsing then marks the one that was named, and
 * only after that does it run, with the same requests object that registration was given. Mistakes
 * in the line return usageStatus with a pointer to --help; other failures return failureStatus.
 */
#include "toolkit/toolkit_main.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "mok2_version.h"
#include "toolkit/commands.h"
#include "toolkit/tool_error.h"

namespace {

constexpr const char* programName = "mok2dump";

void reportUsageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s; see %s --help\n", programName, what.c_str(), programName);
}

// The command the line names, for messages: "export: -o is required".
std::string commandPrefix(const CLI::App& app) {
    // The filter accepts every registered command, and parsed() then finds the one in use. The
    // prefix is empty when parsing failed before reaching a command.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->parsed()) {
            return command->get_name() + ": ";
        }
    }
    return "";
}

// Looks through the registered commands, not the parsed ones, so it works before parsing.
bool namesCommand(const CLI::App& app, const std::string& word) {
    return !app.get_subcommands([&word](const CLI::App* command) { return command->get_name() == word; }).empty();
}

void reportFailure(const std::string& what) { std::fprintf(stderr, "%s: %s\n", programName, what.c_str()); }

// A listing or help that did not reach standard output (a full disk, a closed
// pipe) is a failure, not a success.
int statusAfterOutput(int status) {
    // Both C++ and C output are flushed, because a write error may show only when the buffer is
    // emptied, and the status must be chosen after that.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
        reportFailure("standard output: " + std::generic_category().message(errno));
        return failureStatus;
    }
    return status;
}

}  // namespace

int runToolkit(int argc, char** argv) {
    CLI::App app("The modder's toolkit for Mokkalith 2's sprites; with no arguments, the viewer.", programName);
    app.set_version_flag("--version", std::string(programName) + " " + std::string(mok2Version));
    app.require_subcommand(0, 1);
    app.get_formatter()->label("Subcommands", "Commands");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    CommandRequests requests;
    const std::vector<RegisteredCommand> commands = registerCommands(app, requests);
    app.footer(std::string(programName) + " COMMAND --help shows one command; " + programName +
               " with no arguments starts the viewer.\n");

    // Needs at least one argument after the program's name. A first word that is neither an option
    // nor a command is caught before the parser sees it, so the message can quote it: a mistyped
    // `exprot` gives "no command named 'exprot'".
    const std::string first = argv[1];
    if ((first.empty() || first.front() != '-') && !namesCommand(app, first)) {
        reportUsageError("no command named '" + first + "'");
        return usageStatus;
    }

    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stand before its handler or they would be reported as mistakes.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Alone, --help shows every command's options; after a command, that command's.
        std::cout << app.help("", app.get_subcommands().empty() ? CLI::AppFormatMode::All : CLI::AppFormatMode::Normal);
        return statusAfterOutput(successStatus);
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return statusAfterOutput(successStatus);
    } catch (const CLI::ParseError& error) {
        reportUsageError(commandPrefix(app) + error.what());
        return usageStatus;
    }

    // The parser was told to accept zero commands, so a line with options alone can get this far.
    if (app.get_subcommands().empty()) {
        reportUsageError("no command given");
        return usageStatus;
    }
    try {
        // At most one command can be marked as parsed, so this runs a single one.
        for (const RegisteredCommand& entry : commands) {
            if (entry.subcommand->parsed()) {
                runCommand(entry.command, requests);
            }
        }
        return statusAfterOutput(successStatus);
    } catch (const UsageError& error) {
        // Some mistakes show only while a command runs, such as -o naming the game folder; they
        // are reported in the same form as parsing errors.
        reportUsageError(commandPrefix(app) + error.what());
        return usageStatus;
    } catch (const ToolError& error) {
        reportFailure(error.what());
    } catch (const std::exception& error) {
        reportFailure(error.what());
    }
    // Reached after either of the two handlers above has reported its error.
    return failureStatus;
}
