/*
 * Turns a sprite list and a names file into plain text that the page can split by lines. Both
 * entry points read the game names afresh from the folder on each call and share no state between
 * calls. Either one catches a standard exception and returns its message as text, so a caller
 * tells failure from success by the first line.
 */
#include "toolkit/page_animation.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "toolkit/commands/animate_command.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// High half first: 0x3F gives "3F", and 5 gives "05", so a colour is six digits with no
// separators.
void appendHexByte(std::string& text, std::uint8_t value) {
    text += hexDigits[value >> 4];
    text += hexDigits[value & 15];
}

std::string refusal(const std::exception& error) { return std::string("error\n") + error.what(); }

}  // namespace

std::string pageAnimationFrames(const std::string& folder, const std::string& sprites, int palette, bool centred,
                                const std::string& namesFile) {
    try {
        AnimateRequest request;
        request.folder = folder;
        // The number goes back to text so that it passes through the toolkit's own palette parser;
        // the parsed value, not the argument, picks the colours below.
        request.palette = parsePaletteNumber(std::to_string(palette));
        request.align = centred ? CellAlign::centre : CellAlign::topLeft;
        const std::vector<int> list = parseSpriteSequence(sprites, readGameNames(folder, namesFile));
        const GameFolder game = readGameFolder(folder);
        const std::vector<IndexedImage> frames = animationFrames(game, list, request);
        // One size line serves the whole list, and front() needs at least one frame.
        std::string text = std::to_string(frames.front().width) + ' ' + std::to_string(frames.front().height) + '\n';
        for (const PaletteEntry& entry : game.palettes[static_cast<std::size_t>(request.palette)].entries) {
            for (const std::uint8_t component : {entry.red, entry.green, entry.blue}) {
                appendHexByte(text, shownComponent(component));
            }
        }
        text += '\n';
        for (const IndexedImage& frame : frames) {
            for (const std::uint8_t number : frame.pixels) {
                // The mask keeps one digit per pixel, so a frame's line has width x height
                // characters: number 10 becomes "A".
                text += hexDigits[number & 15];
            }
            text += '\n';
        }
        return text;
    } catch (const std::exception& error) {
        return refusal(error);
    }
}

std::string pageNameWords(const std::string& folder, const std::string& namesFile) {
    try {
        std::vector<std::string> words;
        for (const NamesLine& line : readGameNames(folder, namesFile).names.lines) {
            if (!line.name.empty()) {
                words.push_back(line.name);
            }
            for (const std::string& tag : line.tags) {
                words.push_back("#" + tag);
            }
        }
        std::string text;
        // The search stops before the current word, so only a first occurrence is added: of a, b,
        // a, the third finds the first and is skipped.
        for (auto word = words.begin(); word != words.end(); ++word) {
            if (std::find(words.begin(), word, *word) == word) {
                text += *word + '\n';
            }
        }
        return text;
    } catch (const std::exception& error) {
        return refusal(error);
    }
}
