// mok2demo [--force] DIR: makes a demo folder that the viewer can open. It
// replaces a game file already there only when that holds its own bytes,
// unless --force is given.
// mok2demo --preview FILE.ppm [PALETTE [FIRST [COUNT [SCALE]]]]: a contact
// sheet of the demo sprites, for looking at the art.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "demo/demo_folder.h"
#include "demo/palettes.h"
#include "demo/preview.h"
#include "demo/sprite_art.h"
#include "dos/diet/diet_codec.h"
#include "dos/posix/ending_signals.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "dos/rules/printable_text.h"

using namespace demo;

namespace {

constexpr const char* usageText =
    "usage: mok2demo [--force] DIR\n"
    "       mok2demo --preview FILE.ppm [PALETTE [FIRST [COUNT [SCALE]]]]\n"
    "       mok2demo --help | --version\n";

// Past this a sheet would take gigabytes for no better look at the art.
constexpr int maxScale = 16;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One of the preview's numbers: the argument at `position` if given, which
// must be a whole number from `least` to `most`.
int previewNumber(int argc, char** argv, int position, const char* what, int least, int most, int fallback) {
    if (position >= argc) {
        return fallback;
    }
    const std::string_view text(argv[position]);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < least || value > most) {
        throw UsageError(std::string(what) + " must be " + std::to_string(least) + " to " + std::to_string(most) +
                         ", not " + std::string(text));
    }
    return value;
}

int writePreview(int argc, char** argv, const SpriteCatalogue& catalogue) {
    if (argc > 7) {
        throw UsageError("--preview takes at most five values");
    }
    const int paletteNumber = previewNumber(argc, argv, 3, "the palette number", 0, demoPaletteCount - 1, 0);
    const int first = previewNumber(argc, argv, 4, "the first sprite", 0, spriteCount - 1, 0);
    const SheetRange range{first, previewNumber(argc, argv, 5, "the count", 1, spriteCount, spriteCount),
                           previewNumber(argc, argv, 6, "the scale", 1, maxScale, 3)};
    const std::vector<std::uint8_t> data = buildSpriteData(catalogue);
    const std::vector<std::uint8_t> sheet =
        contactSheetPpm(data, catalogue, demoPalettes()[static_cast<std::size_t>(paletteNumber)], range);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "mok2demo: cannot write %s: %s\n", printable(argv[2]).c_str(), std::strerror(errno));
        return exitCode(ExitStatus::failure);
    }
    return exitCode(ExitStatus::success);
}

struct FolderRequest {
    std::string folder;
    OtherFiles others = OtherFiles::refuse;
};

// `DIR` or `--force DIR`, in either order; nothing else.
std::optional<FolderRequest> folderRequest(int argc, char** argv) {
    FolderRequest request;
    bool named = false;
    for (int at = 1; at < argc; ++at) {
        const std::string_view word(argv[at]);
        if (word == "--force" && request.others == OtherFiles::refuse) {
            request.others = OtherFiles::replace;
        } else if (!word.starts_with('-') && !named) {
            request.folder = word;
            named = true;
        } else {
            return std::nullopt;
        }
    }
    if (named && request.folder.empty()) {
        throw UsageError("the folder's name is empty");
    }
    return named ? std::optional(request) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // A signal while a game file is written leaves neither it cut nor a temporary.
    handleEndingSignals(endBySignal);
    SpriteCatalogue catalogue;
    buildCatalogue(catalogue);
    try {
        const std::string_view first = argc > 1 ? argv[1] : "";
        if (argc == 2 && (first == "--help" || first == "-h")) {
            std::fputs(usageText, stdout);
            return exitCode(ExitStatus::success);
        }
        if (argc == 2 && first == "--version") {
            std::printf("mok2demo (%s) %s\n", programName.data(), mok2Version.data());
            return exitCode(ExitStatus::success);
        }
        if (argc >= 3 && first == "--preview") {
            return writePreview(argc, argv, catalogue);
        }
        const std::optional<FolderRequest> request = folderRequest(argc, argv);
        if (!request) {
            std::fputs(usageText, stderr);
            return exitCode(ExitStatus::usage);
        }
        const DemoFolderSizes sizes = makeDemoFolder(request->folder, catalogue, request->others);
        std::printf("%s: %zu bytes (%zu unpacked)\n%s: %zu bytes\n%s: %zu bytes\n", spriteArchiveFileName.data(),
                    sizes.archiveBytes, sizes.spriteDataBytes, paletteBankFileName.data(), sizes.paletteBytes,
                    decompressorFileName.data(), sizes.decompressorBytes);
        return exitCode(ExitStatus::success);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "mok2demo: %s\n%s", printable(error.what()).c_str(), usageText);
        return exitCode(ExitStatus::usage);
    } catch (const diet::Error& error) {
        std::fprintf(stderr, "mok2demo: cannot compress the sprite data: %s\n", printable(error.what()).c_str());
    } catch (const std::exception& error) {
        // Its messages name the folder as given: its control bytes are quoted.
        std::fprintf(stderr, "mok2demo: %s\n", printable(error.what()).c_str());
    }
    return exitCode(ExitStatus::failure);
}
