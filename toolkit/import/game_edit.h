#pragma once
// One edit of a game folder, whichever command makes it (import,
// import-palette, watch, undo, a mod's apply): the command builds a request
// of what it has in hand, the planner works out the files to write and what
// changes, and the commit puts them in place all or nothing and records the
// step in the history from the plan and the bytes already read.
//
//     const FolderLock lock(folder);           // waits for another import to finish
//     removeLeftTemporaries(lock);
//     const GameFolder game = readGameFolder(folder);
//     GameEdit edit;
//     edit.command = "apply mymod";            // the history lists the step so
//     edit.sprites.push_back(spriteEditOfPixels(game.catalogue, 42, pixels, basePixels));
//     edit.palettes.push_back({5, record, baseRecord});
//     const GameEditPlan plan = planGameEdit(lock, edit, &game);
//     if (!plan.spritesNotAtBase.empty() || !plan.palettesNotAtBase.empty()) { ... refuse, naming them }
//     for (const std::string& line : commitGameEdit(lock, plan)) { ... "wrote LINE" }
//
// The commit writes nothing unless every game file and the history's step can
// be made whole (a full disk, a file-size limit, a signal: nothing changes);
// the first replacement of a game file keeps the old one as NAME.orig. A plan
// made before the lock was taken may be committed too: the data on disk is
// compared with what the plan was made from, and a change is refused. Ctrl+C
// or another ending signal during the commit ends the program once the files
// are all in place, or their temporaries removed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/game/palette_bank_file.h"
#include "sprites/catalogue.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/import/palette_import.h"

// A sprite's new planes, as the viewer reads them, and those the edit was
// made against: the folder must still hold them (nothing: whatever it holds).
struct SpriteEdit {
    int sprite = 0;
    std::vector<std::uint8_t> block;
    std::optional<std::vector<std::uint8_t>> base;
};

// The same from pixels, one colour index a byte, top row first (as spritePixels gives them).
SpriteEdit spriteEditOfPixels(const SpriteCatalogue& catalogue, int sprite, std::span<const std::uint8_t> pixels,
                              std::optional<std::span<const std::uint8_t>> basePixels = std::nullopt);

// A palette's new colours (the reserved bytes are the bank's own and kept),
// and the colours the edit was made against.
struct PaletteEdit {
    int palette = 0;
    PaletteRecord record;
    std::optional<PaletteRecord> base;
};

// A whole game file as the history kept it, put back by an undo.
struct RestoredFile {
    std::string name;  // Sprites.sqz, Mok2.pal
    std::vector<std::uint8_t> bytes;
};

struct UndoTarget {
    int to = 0;        // the step the folder goes back to
    int position = 0;  // the import whose result that leaves the folder with
};

struct GameEdit {
    std::string command = "import";  // what the history lists the step as
    std::vector<SpriteEdit> sprites;
    std::vector<PaletteEdit> palettes;  // in order; a later one of the same palette wins
    std::vector<RestoredFile> restored;
    std::optional<UndoTarget> undo;
    // The game files as the history's newest steps left them: one that holds
    // anything else was changed by another program, and the plan names it.
    std::vector<HistoryFile> expected;
};

struct GameEditPlan {
    GameFilesUpdate update;  // nothing when nothing changes
    std::string command;
    std::optional<UndoTarget> undo;
    std::string changed;                  // "1 sprite (3 pixels)", as the history lists it
    std::vector<int> sprites;             // the sprites it changes, in number order, for the history
    std::vector<PaletteChange> palettes;  // one for each palette edit, in order
    std::vector<int> spritesNotAtBase;    // the folder holds other planes than the edit's base
    std::vector<int> palettesNotAtBase;
    std::vector<std::string> changedElsewhere;  // game files not as the history's last step left them
};

// Reads the game files the edit replaces (checking each is a regular,
// writable file) and makes their new bytes, writing nothing. `game` is the
// folder as the sprite edits were made from it (readGameFolder); an edit of
// only palettes or restored files needs none. Throws ToolError naming a file
// that is read-only, gone, or no longer what `game` holds.
GameEditPlan planGameEdit(const FolderLock& lock, const GameEdit& edit, const GameFolder* game = nullptr);

// The bank's palettes with the edits' colours, as the plan writes them; for
// matching pictures against the new colours before the plan is made.
PaletteBank withPaletteEdits(PaletteBank bank, const std::vector<PaletteEdit>& edits);

// What each palette edit changes, in order, each against the bank as the
// edits before it left it: what a plan of them reports, for a dry run that
// makes none.
std::vector<PaletteChange> paletteChanges(PaletteBank bank, const std::vector<PaletteEdit>& edits);

// Puts the plan's files in place and records its step, all or nothing, under
// the folder's lock. Returns a line for each file written ("Sprites.sqz (the
// old one kept as Sprites.sqz.orig)"). Throws ToolError, with nothing written,
// when the plan found files not at their base or changed elsewhere, a file
// has changed since it was read, is a link to another game file, or a file
// or the history's step cannot be made whole.
std::vector<std::string> commitGameEdit(const FolderLock& lock, const GameEditPlan& plan);
