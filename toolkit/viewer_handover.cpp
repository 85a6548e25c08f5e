/*
 * Replaces the running process with the viewer, either bare or with a preview of mods. For a
 * preview, the command line becomes a request, the game data and mods are read and combined in
 * memory, and the result goes into an unnamed file. The viewer learns of that file only through
 * the descriptor number among its arguments, so the descriptor stays open here. Both routes end in
 * becomeViewer, which comes back only with a failure status.
 */
#include "toolkit/viewer_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/posix/helper_program.h"
#include "dos/posix/unnamed_file.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "formats/game/preview_file.h"
#include "toolkit/command_line.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/import/mod_plan.h"
#include "toolkit/import/mod_source.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view modOption = "--mod";

// Mods keep their command line order; an unset folder means the current one, and then no change of
// directory is made.
struct PreviewRequest {
    std::vector<std::string> mods;
    std::optional<std::string> folder;
};

PreviewRequest parsePreview(int argc, char** argv) {
    PreviewRequest request;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == modOption) {
            // Checked before the index moves on, since argv[argc] is null and cannot make a
            // string. The word after --mod is taken as it stands, even if it starts with a dash.
            if (i + 1 == argc) {
                throw UsageError("--mod needs a mod file or folder");
            }
            request.mods.emplace_back(argv[++i]);
        } else if (word.starts_with(std::string(modOption) + "=")) {
            // Skips the option and its equals sign, 5 + 1 characters: --mod=a gives a.
            request.mods.emplace_back(word.substr(modOption.size() + 1));
        } else if (word.starts_with("-") || request.folder) {
            // A second bare word lands here too, as only one folder is accepted.
            throw UsageError("mok2dump --mod FILE [--mod FILE]... [GAME] shows the game with the mods over it; " +
                             std::string(word) + " is none of that");
        } else {
            request.folder = std::string(word);
        }
    }
    return request;
}

// Becomes the viewer with these arguments after the program's name.
int becomeViewer(char** argv, const std::vector<std::string>& more) {
    const fs::path viewer = helperProgramPath(viewerProgramName);
    // These pointers borrow from argv and more, which must both outlive the call below.
    std::vector<char*> arguments = {argv[0]};
    for (const std::string& word : more) {
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    // A return from replaceProcessWith means failure, and its result is read as an errno value.
    const int reason = viewer.empty() ? ENOENT : replaceProcessWith(viewer, arguments.data());
    std::fprintf(stderr, "%s: cannot start the viewer %s: %s\n", programName.data(),
                 printable(viewer.empty() ? std::string(viewerProgramName) : viewer.string()).c_str(),
                 std::strerror(reason));
    return exitCode(ExitStatus::notFound);
}

}  // namespace

int handOverToViewer(char** argv) { return becomeViewer(argv, {}); }

bool asksForModPreview(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    const std::string_view first = argv[1];
    return first == modOption || first.starts_with(std::string(modOption) + "=");
}

int previewMods(int argc, char** argv) {
    try {
        const PreviewRequest request = parsePreview(argc, argv);
        const fs::path folder = request.folder ? fs::path(*request.folder) : fs::path(".");
        const GameFolder game = readGameFolder(folder);
        std::vector<Mod> mods;
        for (const std::string& mod : request.mods) {
            mods.push_back(readModAt(mod));
        }
        const GameState modded = withMods(GameState{game.spriteData, game.palettes}, game.catalogue, mods, false);
        const int descriptor = unnamedFileHolding(previewFileBytes({modded.spriteData, modded.palettes}));
        if (descriptor < 0) {
            throw ToolError(std::string("cannot hold the preview for the viewer: ") + std::strerror(errno));
        }
        // Comes after the folder and mods are read, because relative paths on the command line
        // count from the starting directory.
        if (request.folder && chdir(folder.c_str()) != 0) {
            throw ToolError(folder.string() + ": " + std::strerror(errno));
        }
        return becomeViewer(argv, {std::string(previewDescriptorOption), std::to_string(descriptor)});
    } catch (const UsageError& error) {
        reportUsageError(error.what());
        return exitCode(ExitStatus::usage);
    } catch (const ToolError& error) {
        reportFailure(error.what());
        return exitCode(ExitStatus::failure);
    }
}
