#include "app/startup.h"

#include <array>
#include <new>
#include <string>

#include "app/command_loop.h"
#include "app/program_state.h"
#include "host/command_runner.h"
#include "host/display.h"
#include "host/fatal_report.h"
#include "host/file_names.h"
#include "host/files.h"
#include "host/folder_lock.h"
#include "host/key_wait.h"
#include "host/process_end.h"
#include "palette/palette_bank.h"
#include "screen/layout.h"
#include "screen/palette_view.h"
#include "screen/sprite_view.h"
#include "sprites/sprite_data.h"

namespace {

constexpr std::string_view banner = "Mokkalith 2 Sprite dumper by the mok2dump team, 20 Feb 2007.";

constexpr std::array<std::string_view, 3> requiredFiles{decompressorFileName, spriteArchiveFileName,
                                                        paletteBankFileName};

// "Diet -OSprites.m2 -R Sprites.sqz": the decompressor by its DOS command name.
std::string decompressorCommandLine() {
    const std::string_view program = decompressorFileName.substr(0, decompressorFileName.find('.'));
    std::string line(program);
    line += " -O";
    line += spriteDataFileName;
    line += " -R ";
    line += spriteArchiveFileName;
    return line;
}

// "Can't find <name>.", a key, and the end: the display never changed, so
// the text stays on the screen.
[[noreturn]] void reportMissingFile(std::string_view name) {
    writeText("Can't find " + std::string(name) + ".", LineEnd::yes);
    waitForAnyKey();
    endProgram(ExitStatus::failure);
}

// The decompressor writes the sprite data file, and the viewer deletes it:
// only a plain file of the folder's own may stand there.
void refuseDataFileNotOwn() {
    if (const std::string why = whyNotOwnFile(spriteDataFileName); !why.empty()) {
        reportFatalError(dosMessage(DosError::accessDenied), {hostNameFor(spriteDataFileName).name, "unpack", why});
    }
}

}  // namespace

void checkRequiredFile(std::string_view name) {
    // Opening a link to nothing would make a file wherever it points.
    if (isLinkToNothing(name)) {
        reportMissingFile(name);
    }
    // A FIFO would hold the open until something writes to it.
    if (const std::string why = whyNotAFile(name); !why.empty()) {
        reportFatalError(dosMessage(DosError::accessDenied), {hostNameFor(name).name, "open", why});
    }
    // Opening creates a missing file, so missing and empty look alike here.
    const ByteFile file = openByteFile(name, ExistingContents::keep);
    const std::int32_t length = fileLength(file);
    closeFile(file);
    if (length != 0) {
        return;
    }
    deleteMatching(name);
    reportMissingFile(name);
}

void decompressArchive() {
    const GameFolderShared importsWait;
    runCommand(decompressorCommandLine());
}

void startupChecks() {
    for (const std::string_view name : requiredFiles) {
        checkRequiredFile(name);
    }
    // Whichever interpreter runs the decompressor, what it writes through a
    // link at the name lands outside the folder or on a game file: such a
    // name is refused before it runs, and whatever it made is looked at after.
    refuseDataFileNotOwn();
    // A data file left by an earlier run is kept whatever happens, but only
    // one that the decompressor has just written counts.
    const FileStamp leftover = fileStamp(spriteDataFileName);
    decompressArchive();
    refuseDataFileNotOwn();
    // A decompressor that failed leaves no data file, an empty one, or the
    // leftover as it was: that is reported while its own reason is still on
    // the screen.
    // An empty one is deleted by the check below, as any empty required file is.
    if (leftover.exists && leftover.size > 0 && fileStamp(spriteDataFileName) == leftover) {
        reportMissingFile(spriteDataFileName);
    }
    checkRequiredFile(spriteDataFileName);
}

void startUp() {
    writeText(banner, LineEnd::yes);
    startupChecks();
    if (modPreview) {
        putPreviewInPlace(*modPreview);
    }
    prepareViewer();
}

void putPreviewInPlace(const PreviewData& preview) {
    // The working copy the decompressor made carries the mods, and goes at Esc
    // as ever; it is written in turn with imports, which rewrite it too.
    {
        const GameFolderShared importsWait;
        replaceFileWhole(spriteDataFileName, preview.spriteData);
    }
    useSpriteDataInMemory(preview.spriteData);
    usePaletteBankInMemory(preview.palettes);
}

void prepareViewer() {
    initBmpHeader(bmpHeader);
    loadPaletteBank(paletteBank);

    spriteCatalogue.reset(new (std::nothrow) SpriteCatalogue);
    if (!spriteCatalogue) {
        reportFatalError("Out of memory");
    }
    buildCatalogue(*spriteCatalogue);

    viewerState = ViewerState{};
    enterGraphicsMode();
    applyPalette(paletteBank[viewerState.paletteIndex], viewerState.paletteIndex);
    drawPalettePanel();
    drawKeyPanel(keyHelpLines());
    drawTitleBlock();
    showSpriteEntry(viewerState.spriteIndex, (*spriteCatalogue)[viewerState.spriteIndex]);
}
