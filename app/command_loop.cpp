#include "app/command_loop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "dos/rules/dos_names.h"
#include "export/export_all.h"
#include "export/sprite_dump.h"
#include "host/data_file_watch.h"
#include "host/file_names.h"
#include "host/files.h"
#include "host/folder_lock.h"
#include "host/keyboard.h"
#include "host/process_end.h"
#include "pc/key_mapping.h"
#include "screen/palette_view.h"
#include "screen/sprite_view.h"
#include "sprites/sprite_data.h"

using namespace std::string_view_literals;

namespace {

enum class KeyMatch {
    exactly,     // the key text is the row's text
    upperCased,  // the key text upper-cased is the row's text
    digitRange,  // "0" <= key text <= "9" in byte-wise string order
};

struct KeyRow {
    KeyMatch match;
    std::string_view text;
    ViewerCommand command;
    std::string_view help;  // its line in the key panel
};

// Extended keys arrive as character 0 followed by their scan code. Code page
// 437 draws bytes 26 and 27 as right and left arrows.
constexpr KeyRow keyTable[] = {
    {KeyMatch::exactly, extendedKeyText<scanCode::right>, ViewerCommand::nextSprite, "   \x1A: Next sprite"},
    {KeyMatch::exactly, extendedKeyText<scanCode::left>, ViewerCommand::previousSprite, "   \x1B: Previous sprite"},
    {KeyMatch::exactly, extendedKeyText<scanCode::pageUp>, ViewerCommand::tenSpritesBack, "PgUp: 10 sprites back"},
    {KeyMatch::exactly, extendedKeyText<scanCode::pageDown>, ViewerCommand::tenSpritesAhead, "PgDn: 10 sprites ahead"},
    {KeyMatch::exactly, extendedKeyText<scanCode::home>, ViewerCommand::firstSprite, "Home: First sprite"},
    {KeyMatch::exactly, extendedKeyText<scanCode::end>, ViewerCommand::lastSprite, " End: Last sprite"},
    {KeyMatch::upperCased, "D"sv, ViewerCommand::dumpSprite, "   D: Dump sprite"},           // D or d
    {KeyMatch::upperCased, "A"sv, ViewerCommand::dumpAllSprites, "   A: Dump all sprites"},  // A or a
    {KeyMatch::digitRange, ""sv, ViewerCommand::changePalette, " 0-9: Change palette"},      // 0 to 9
    {KeyMatch::exactly, "\x1B"sv, ViewerCommand::quit, " Esc: Exit program"},
};

bool rowMatches(const KeyRow& row, std::string_view keyText) {
    switch (row.match) {
    case KeyMatch::exactly: return keyText == row.text;
    case KeyMatch::upperCased: return asciiUpperCased(keyText) == row.text;
    case KeyMatch::digitRange: return keyText >= "0"sv && keyText <= "9"sv;
    }
    return false;
}

const SpriteEntry& entryAt(std::int16_t index) { return (*spriteCatalogue)[index]; }

void showSpriteAt(std::int16_t index) { showSpriteEntry(index, entryAt(index)); }

// Moves to the new index and shows it; a move that changes nothing draws nothing.
void moveTo(int index) {
    const auto target = static_cast<std::int16_t>(std::clamp(index, 0, lastSpriteIndex));
    if (target == viewerState.spriteIndex) {
        return;
    }
    viewerState.spriteIndex = target;
    showSpriteAt(target);
}

void carryOut(ViewerCommand command, std::string_view keyText) {
    const std::int16_t sprite = viewerState.spriteIndex;
    const std::int16_t palette = viewerState.paletteIndex;
    switch (command) {
    case ViewerCommand::nextSprite: moveTo(sprite + 1); break;
    case ViewerCommand::previousSprite: moveTo(sprite - 1); break;
    case ViewerCommand::tenSpritesBack: moveTo(sprite - 10); break;
    case ViewerCommand::tenSpritesAhead: moveTo(sprite + 10); break;
    case ViewerCommand::firstSprite: moveTo(0); break;
    case ViewerCommand::lastSprite: moveTo(lastSpriteIndex); break;
    case ViewerCommand::dumpSprite:
        writeSpriteBmp(makeDumpFileName(palette, sprite), bmpHeader, paletteBank[palette], entryAt(sprite).width,
                       entryAt(sprite).height);
        break;
    case ViewerCommand::dumpAllSprites:
        // What a viewer killed half-way through writing a dump left goes first.
        removeLeftDumpTemporaries();
        exportAll(*spriteCatalogue, paletteBank, bmpHeader);
        applyPalette(paletteBank[palette], palette);
        showSpriteAt(sprite);
        break;
    case ViewerCommand::changePalette:
        // Applied again even when it is the palette in use.
        viewerState.paletteIndex = static_cast<std::int16_t>(keyText[0] - '0');
        applyPalette(paletteBank[viewerState.paletteIndex], viewerState.paletteIndex);
        break;
    case ViewerCommand::quit: {
        const GameFolderShared importsWait;
        deleteMatching(spriteDataFileName);
    }
        endProgram();
    case ViewerCommand::none: break;
    }
}

// The data files another program (an import) may replace while the viewer
// runs, in the order the file watch is given them.
enum WatchedFile : std::size_t { watchedSpriteData, watchedPaletteBank };

// Such a change draws the sprite on show again from the new data, and reads
// the palette bank again; nothing else changes.
void reloadChangedData() {
    const std::vector<bool> changed = takeDataFileChanges();
    if (changed.size() > watchedPaletteBank && changed[watchedPaletteBank]) {
        loadPaletteBank(paletteBank);
        loadColourRegisters(paletteBank[viewerState.paletteIndex]);
    }
    if (changed.size() > watchedSpriteData && changed[watchedSpriteData]) {
        redrawSpriteEntry(entryAt(viewerState.spriteIndex));
    }
}

}  // namespace

std::vector<std::string_view> keyHelpLines() {
    std::vector<std::string_view> lines;
    for (const KeyRow& row : keyTable) {
        lines.push_back(row.help);
    }
    return lines;
}

ViewerCommand matchKeyTable(std::string_view keyText) {
    for (const KeyRow& row : keyTable) {
        if (rowMatches(row, keyText)) {
            return row.command;
        }
    }
    return ViewerCommand::none;
}

void runCommandPass() {
    const std::string keyText = pollKey();
    // After the wait for a key: a key typed after a change finds it shown.
    reloadChangedData();
    if (keyText.empty()) {
        // Redirected keyboard input that is used up ends the run normally,
        // leaving the sprite data file in place.
        if (keyInputEnded()) {
            endProgram();
        }
        return;
    }
    carryOut(matchKeyTable(keyText), keyText);
}

void commandLoop() {
    // A preview is the folder as it was at the start with the mods over it:
    // an import meanwhile shows at the next start.
    if (!modPreview) {
        startDataFileWatch({std::string(spriteDataFileName), std::string(paletteBankFileName)});
    }
    for (;;) {
        runCommandPass();
    }
}
