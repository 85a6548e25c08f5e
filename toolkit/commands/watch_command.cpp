#include "toolkit/commands/watch_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/rules/dos_names.h"
#include "formats/game/game_file_names.h"
#include "formats/game/message_text.h"
#include "formats/game/palette_bank_file.h"
#include "formats/palette_files.h"
#include "formats/sprite_file_name.h"
#include "toolkit/commands/export_command.h"
#include "toolkit/commands/folder_watch.h"
#include "toolkit/commands/import_command.h"
#include "toolkit/commands/import_palette_command.h"
#include "toolkit/commands/save_tracker.h"
#include "toolkit/game_files/game_files_write.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A burst of saves is over once the folder has been quiet this long: longer
// than the gaps between the files of one editor's save or of a batch tool's
// run, short enough to look instant.
constexpr auto settleTime = std::chrono::milliseconds(20);
// Once every file of the burst has been closed after writing or renamed into
// place, each is whole, and the wait is only for a next file of the same save,
// which its program writes straight after: a shorter quiet is enough.
constexpr auto wholeSettleTime = std::chrono::milliseconds(5);
// A file left open for writing this long does not hold back the saves that
// are complete; it is imported once it is closed.
constexpr auto longestHeldWrite = std::chrono::seconds(2);
// A game folder that does not read (a game file missing) for this long is
// gone; a shorter gap is an undo or a copy under way (rm, then cp).
constexpr auto longestGameFileGap = std::chrono::seconds(5);
// How often an unreadable game folder is looked at again meanwhile.
constexpr int gameFolderRetryMs = 50;

enum Folder : std::size_t { editsFolder, gameFolder };

// The files import can take: a picture written only for looking at is no
// edit, nor a copy named after its sprite but for another name (S042P3-old.png).
bool isEditFile(const std::string& name, const GameNames& names) {
    const std::optional<SpriteFileName> sprite = parseSpriteFileName(name);
    return (sprite && sprite->format->can.read && givenNameProblem(names, sprite->sprite, sprite->name).empty()) ||
           parsePaletteFileName(name).has_value();
}

bool isGameFile(const std::string& name) {
    return sameNameIgnoringCase(name, spriteArchiveFileName) || sameNameIgnoringCase(name, spriteDataFileName) ||
           sameNameIgnoringCase(name, paletteBankFileName);
}

// "12:03:41.237", the local time an import's line starts with, to the
// millisecond so that a modder can see how soon a save lands.
std::string timeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(ms));
    return text;
}

void reportLine(const std::string& text) {
    std::printf("%s  %s\n", timeOfDay().c_str(), printable(text).c_str());
    std::fflush(stdout);
}

void reportProblems(const std::vector<std::string>& problems, std::size_t count, const std::string& hint = {}) {
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "%s\n", printable(problem).c_str());
    }
    reportLine(importRefusal(count));
    if (!hint.empty()) {
        reportLine(hint);
    }
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) {
            text += ", ";
        }
        text += part;
    }
    return text;
}

struct Watching {
    const WatchRequest& request;
    fs::path edits;
    fs::path game;
    GameNames names;  // as the watch began
    SaveTracker editSaves{};
    SaveTracker gameSaves{};
    Clock::time_point lastChangeAt{};
    // Each edit file as it was when last taken (or when the watch began): the
    // files that differ are the saves whose events the kernel dropped.
    std::map<std::string, FileStamp> stamps{};
    // Each edit file's bytes (a hash of them) when last taken, or when the
    // watch began: a save that leaves them so (tar, rsync, git checkout, "save
    // all" rewriting an export the editor never changed) is no edit, and must
    // not put back a sprite that another file has changed since.
    std::map<std::string, std::size_t> taken{};
    // The game files as the watch's own last import (or its start) left them:
    // once another program changes them (an undo), every file counts again.
    std::map<std::string, FileStamp> gameLeft{};
    std::set<int> palettesNoted{};  // changed, and the note on their old exports given
    std::optional<Clock::time_point> gameUnreadableSince{};
};

// Whether the game folder reads. One that does not is waited for, and the
// saves with it, for longestGameFileGap; then the watch ends by the reason.
bool gameFolderReads(Watching& watching) {
    try {
        readGameFolder(watching.game);
        watching.gameUnreadableSince.reset();
        return true;
    } catch (const ToolError&) {
        const Clock::time_point now = Clock::now();
        if (!watching.gameUnreadableSince) {
            watching.gameUnreadableSince = now;
        }
        if (now - *watching.gameUnreadableSince >= longestGameFileGap) {
            throw;
        }
        return false;
    }
}

// An import that failed on the game folder is tried again once the folder
// reads again; anything else (a read-only file, a full disk) is one more
// refusal, and the next save tries again.
void refuseOrRetry(Watching& watching, const ToolError& error, const std::vector<std::string>& names) {
    if (!gameFolderReads(watching)) {
        for (const std::string& name : names) {
            noteFileEvent(watching.editSaves, FileEvent::movedIn, name);
        }
        return;
    }
    reportProblems({error.what()}, 1);
}

// Pictures exported before a palette changed hold its old colours, which
// the new palette no longer has: said once a palette, with the ways out.
void noteOldExports(Watching& watching, int palette) {
    if (watching.request.colours.byIndex || !watching.palettesNoted.insert(palette).second) {
        return;
    }
    reportLine("pictures exported in palette " + std::to_string(palette) +
               " before now hold its old colours: watch with --by-index to take their colour numbers as they "
               "are, or export them again");
}

// Each palette file's line: what it changed, or that it changed nothing.
void reportPalettes(Watching& watching, const ImportOutcome& outcome, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < outcome.palettes.size(); ++i) {
        const PaletteChange& change = outcome.palettes[i];
        if (!change.note.empty()) {
            std::fprintf(stderr, "%s: %s\n", names[i].c_str(), change.note.c_str());
        }
        const std::string what = "palette " + std::to_string(change.palette) + " (" + names[i] + ")";
        reportLine(what + (change.changedColours == 0
                               ? ": nothing changed"
                               : ": " + plural(std::size_t(change.changedColours), "colour", "colours")));
        if (change.changedColours > 0) {
            noteOldExports(watching, change.palette);
        }
    }
}

// One burst is one import: its palette files and pictures land together or
// not at all, the pictures matched against the palettes' new colours.
// True when the saves were taken (changing something or not), false when
// refused or put off.
bool importSaves(Watching& watching, const std::vector<std::string>& saves) {
    ImportRequest request;
    request.command = "watch";
    request.folder = watching.game.string();
    request.palette = watching.request.palette;
    request.transparentIndex = watching.request.transparentIndex;
    request.colours = watching.request.colours;
    request.names = watching.request.names;
    std::vector<std::string> names;
    std::vector<std::string> paletteNames;
    for (const std::string& name : saves) {
        const std::string path = (watching.edits / name).string();
        if (const std::optional<PaletteFileName> palette = parsePaletteFileName(name)) {
            request.paletteFiles.push_back({palette->palette, path});
            paletteNames.push_back(name);
        } else {
            request.files.push_back(path);
            names.push_back(name);
        }
    }
    try {
        const ImportOutcome outcome = importSprites(request);
        for (const std::string& note : outcome.notes) {
            std::fprintf(stderr, "%s\n", note.c_str());
        }
        if (!outcome.problems.empty()) {
            reportProblems(outcome.problems, outcome.problemCount, outcome.hint);
            return false;
        }
        reportPalettes(watching, outcome, paletteNames);
        if (names.empty()) {
            return true;
        }
        if (outcome.changes.empty()) {
            reportLine(joined(names) + ": nothing changed");
            return true;
        }
        std::vector<std::string> parts;
        for (const SpriteChange& change : outcome.changes) {
            // The file by its name alone: every one is in the watched folder.
            const std::string part = "sprite " + spriteLabel(outcome.names, change.sprite) + " (" +
                                     fs::path(change.label).filename().string() + "): " +
                                     changeReport(change, plural(std::size_t(change.changedPixels), "pixel", "pixels"));
            if (!change.warning.empty()) {
                std::fprintf(stderr, "%s\n", printable(change.warning).c_str());
            }
            // A sprite whose colours were moved has a line of its own, its report being long.
            if (change.moves.colours > 0) {
                reportLine(part);
            } else {
                parts.push_back(part);
            }
        }
        if (!parts.empty()) {
            reportLine(joined(parts));
        }
        return true;
    } catch (const ToolError& error) {
        refuseOrRetry(watching, error, saves);
        return false;
    }
}

// The edit files of the folder, each with its stamp.
std::map<std::string, FileStamp> editFileStamps(const fs::path& folder, const GameNames& names) {
    std::map<std::string, FileStamp> stamps;
    std::error_code failure;
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (isEditFile(name, names)) {
            stamps[name] = stampOf(entry->path());
        }
    }
    return stamps;
}

// The kernel dropped events: every edit file that is not as it was when last
// taken counts as saved, whatever its times say (tar and cp -p keep old ones).
void takeLostSaves(Watching& watching) {
    std::size_t found = 0;
    for (const auto& [name, stamp] : editFileStamps(watching.edits, watching.names)) {
        const auto known = watching.stamps.find(name);
        if (known == watching.stamps.end() || known->second != stamp) {
            noteFileEvent(watching.editSaves, FileEvent::movedIn, name);
            ++found;
        }
    }
    noteFileEvent(watching.gameSaves, FileEvent::movedIn, std::string(spriteArchiveFileName));
    reportLine("the kernel dropped file events (its queue was full); every file looked at again: " +
               plural(found, "file", "files") + " changed");
}

// The game files of the folder, each with its stamp.
std::map<std::string, FileStamp> gameFileStamps(const fs::path& folder) {
    std::map<std::string, FileStamp> stamps;
    std::error_code failure;
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (isGameFile(name)) {
            stamps[name] = stampOf(entry->path());
        }
    }
    return stamps;
}

// A change to the game files that the watch did not make puts every file's
// bytes in play again: saving an edit once more after an undo imports it.
void noteGameChanges(Watching& watching) {
    std::map<std::string, FileStamp> now = gameFileStamps(watching.game);
    if (now != watching.gameLeft) {
        watching.taken.clear();
        watching.gameLeft = std::move(now);
    }
}

// A hash of the file's bytes; nothing when it does not read.
std::optional<std::size_t> contentOf(const fs::path& path) {
    try {
        const std::vector<std::uint8_t> bytes = readWholeFile(path, largestInputFileBytes);
        return std::hash<std::string_view>{}({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const ToolError&) {
        return std::nullopt;
    }
}

void noteContents(Watching& watching) {
    for (const auto& [name, stamp] : watching.stamps) {
        if (const std::optional<std::size_t> content = contentOf(watching.edits / name)) {
            watching.taken[name] = *content;
        }
    }
}

struct EditSaves {
    std::vector<std::string> names;
    std::map<std::string, std::size_t> contents;  // what each held when read, to note once taken
};

// The saves taken, each stamped before it is read; those whose bytes are as
// last taken are passed over.
EditSaves takeEditSaves(Watching& watching) {
    EditSaves saves;
    for (const std::string& name : takeSaves(watching.editSaves)) {
        watching.stamps[name] = stampOf(watching.edits / name);
        const std::optional<std::size_t> content = contentOf(watching.edits / name);
        const auto known = watching.taken.find(name);
        if (content && known != watching.taken.end() && known->second == *content) {
            continue;
        }
        saves.names.push_back(name);
        if (content) {
            saves.contents[name] = *content;
        }
    }
    return saves;
}

// A burst taken is remembered as it was; one refused is forgotten, so that
// saving the same bytes again (once the palette is mended, say) tries again.
void noteTaken(Watching& watching, const EditSaves& saves, bool taken) {
    for (const std::string& name : saves.names) {
        const auto content = saves.contents.find(name);
        if (taken && content != saves.contents.end()) {
            watching.taken[name] = content->second;
        } else {
            watching.taken.erase(name);
        }
    }
}

// A file made with its content already in it: a hard link (ln tmp.png
// S042P3.png), a whole save that no write or rename will follow. A file made
// by an editor is empty until its first write.
bool savedByLink(const Watching& watching, const FolderChange& change) {
    std::error_code failure;
    const fs::path path = watching.edits / change.name;
    return change.event == FileEvent::created && fs::is_regular_file(fs::symlink_status(path, failure)) &&
           fs::file_size(path, failure) > 0 && !failure;
}

void takeWake(Watching& watching, const FolderWake& wake) {
    for (const std::size_t folder : wake.foldersGone) {
        const std::string& path = folder == gameFolder ? watching.request.folder : watching.request.watched;
        throw ToolError(path + ": the folder was removed or moved away; the watch ends");
    }
    if (wake.eventsLost) {
        takeLostSaves(watching);
    }
    // Only changes to the files that matter hold a burst open: a log written
    // on and on beside the pictures, or the viewer's dumps, do not.
    bool noted = wake.eventsLost;
    for (const FolderChange& change : wake.changes) {
        if (change.folder == editsFolder && isEditFile(change.name, watching.names)) {
            noteFileEvent(watching.editSaves, savedByLink(watching, change) ? FileEvent::movedIn : change.event,
                          change.name);
            noted = true;
        } else if (change.folder == gameFolder && isGameFile(change.name)) {
            // A game file deleted is a change to check as much as one written.
            noteFileEvent(watching.gameSaves, change.event == FileEvent::removed ? FileEvent::movedIn : change.event,
                          change.name);
            noted = true;
        }
    }
    if (noted) {
        watching.lastChangeAt = Clock::now();
    }
}

// How long the folder must be quiet before the saves can be taken.
Clock::duration quietNeeded(const SaveTracker& saves) {
    if (!savesComplete(saves)) {
        return longestHeldWrite;
    }
    return savesWhole(saves) ? Clock::duration(wholeSettleTime) : Clock::duration(settleTime);
}

bool settled(const SaveTracker& saves, Clock::duration quiet) {
    return !saves.saved.empty() && quiet >= quietNeeded(saves);
}

// How long to sleep before the saves waiting could settle; -1 when none wait.
int waitMs(const Watching& watching) {
    if (watching.gameUnreadableSince) {
        return gameFolderRetryMs;  // the saves wait for the game folder
    }
    std::optional<Clock::duration> soonest;
    for (const SaveTracker* saves : {&watching.editSaves, &watching.gameSaves}) {
        if (!saves->saved.empty()) {
            soonest = std::min(soonest.value_or(Clock::duration::max()), quietNeeded(*saves));
        }
    }
    if (!soonest) {
        return -1;
    }
    const Clock::time_point due = watching.lastChangeAt + *soonest;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// The folder as it resolves now; its name as given when no link is on the
// way, so that messages name files as the user knows them. (Such a folder
// moved or removed later ends the watch.)
fs::path resolvedFolder(const std::string& folder) {
    std::error_code failure;
    const fs::path resolved = fs::canonical(folder, failure);
    if (failure) {
        return folder;
    }
    fs::path named = fs::absolute(folder, failure).lexically_normal();
    if (named.filename().empty()) {
        named = named.parent_path();  // "edit/"
    }
    return resolved == named ? fs::path(folder) : resolved;
}

void prepareFolder(const WatchRequest& request) {
    const fs::path edits(request.watched);
    std::error_code failure;
    if (fs::equivalent(edits, request.folder, failure)) {
        throw UsageError(edits.string() + ": that is the game folder; watch a folder of exported pictures");
    }
    if (request.exportFirst) {
        ExportRequest exporting;
        exporting.folder = request.folder;
        exporting.output = request.watched;
        exporting.palettes = request.palette ? std::vector<int>{*request.palette} : allPalettes();
        exporting.transparentIndex = request.transparentIndex;
        exporting.keepExisting = true;
        exporting.outputNamed = request.watched;
        runExport(exporting);
    } else if (!fs::exists(edits, failure)) {
        throw ToolError(edits.string() + ": no such folder (--export makes it)");
    } else if (!fs::is_directory(edits, failure)) {
        throw ToolError(edits.string() + ": not a folder; watch the folder the pictures are in");
    }
}

}  // namespace

void importWatchBurst(const WatchRequest& request, const std::vector<std::string>& saves) {
    refuseMixedColourOptions(request.colours);
    Watching watching{.request = request,
                      .edits = request.watched,
                      .game = request.folder,
                      .names = readGameNames(request.folder, request.names)};
    importSaves(watching, saves);
}

void runWatch(const WatchRequest& request) {
    refuseMixedColourOptions(request.colours);
    readGameFolder(request.folder);
    prepareFolder(request);
    // The folders as they resolve now: a link repointed later changes neither
    // the folder watched nor the one read.
    Watching watching{.request = request,
                      .edits = resolvedFolder(request.watched),
                      .game = resolvedFolder(request.folder),
                      .names = readGameNames(request.folder, request.names)};
    FolderWatch watch;
    startFolderWatch(watch, {watching.edits, watching.game});
    watching.stamps = editFileStamps(watching.edits, watching.names);
    noteContents(watching);
    watching.gameLeft = gameFileStamps(watching.game);
    std::fprintf(stderr, "watching %s for saves, imported into %s; Ctrl+C ends\n", printable(request.watched).c_str(),
                 printable(request.folder).c_str());
    for (;;) {
        const FolderWake wake = waitForFolderChanges(watch, waitMs(watching));
        if (wake.endAsked) {
            return;
        }
        takeWake(watching, wake);
        const Clock::duration quiet = Clock::now() - watching.lastChangeAt;
        if (settled(watching.gameSaves, quiet) || watching.gameUnreadableSince) {
            // Written by something else, or by the import just done: it must still read.
            takeSaves(watching.gameSaves);
            gameFolderReads(watching);
            noteGameChanges(watching);
        }
        if (settled(watching.editSaves, quiet) && !watching.gameUnreadableSince) {
            try {
                const EditSaves saves = takeEditSaves(watching);
                if (!saves.names.empty()) {
                    noteTaken(watching, saves, importSaves(watching, saves.names));
                    watching.gameLeft = gameFileStamps(watching.game);
                }
            } catch (const EndAsked&) {
                return;  // Ctrl+C while the import waited for another to finish: nothing was written
            }
        }
    }
}
