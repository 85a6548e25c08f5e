/*
 * Records each change to the game files as a numbered step in a history folder inside the game
 * folder: the replaced bytes are kept as files there, and a JSON index lists the steps with sizes
 * and checksums. A change is written in two halves. stageHistoryStep puts the old bytes and the
 * new index under temporary names, and then either placeHistoryStep renames them into place or
 * discardHistoryStep takes them away, with StagedHistoryStep carrying the state between. Reading
 * goes through readHistory, which checks the index field by field. filesAfterStep and filesAsLeft
 * then pick the recorded files that matter, and keptBytes loads one and verifies it.
 */
#include "toolkit/game_files/import_history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "dos/posix/replace_file.h"
#include "dos/rules/dos_names.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/game_file_names.h"
#include "formats/game/message_text.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The index's layout; a history of a higher one was written by a newer version.
constexpr int historyFormat = 1;
// Far more steps than a history will ever count, and far from overflowing.
constexpr int largestStepNumber = 1 << 30;
// Far more than an index of the steps kept can be.
constexpr std::size_t largestIndexBytes = std::size_t{1} << 20;
// More than wording: stageHistoryStep looks for this ending to tell a refusal that lets the change
// go on unrecorded from an error that stops it, and readHistory searches for the same words. The
// messages that spell it out by hand must stay in step with it.
constexpr std::string_view historyLeftAlone = "; the history is left alone";
constexpr const char* nothingWritten = "; nothing was written";

fs::path historyFolder(const fs::path& gameFolder) { return gameFolder / historyFolderName; }

// Prints and returns: a change that cannot be recorded is still carried out, so callers use this
// where the history must not stand in the way.
void sayNotRecorded(const std::string& why) {
    std::fprintf(stderr, "%s: %s; this change is not in the history\n", programName.data(), printable(why).c_str());
}

bool isGameFileName(std::string_view name) {
    return sameNameIgnoringCase(name, spriteArchiveFileName) || sameNameIgnoringCase(name, spriteDataFileName) ||
           sameNameIgnoringCase(name, paletteBankFileName);
}

// Only plain names of the history's own folder: an index cannot lead a
// read or a write anywhere else.
bool isKeptName(std::string_view name) {
    // The leading dot rule refuses "." and ".." as well as the dotted names of temporaries, and
    // the last test keeps a step from claiming the index itself as its kept file. "12-Sprites.sqz"
    // passes; "../Sprites.sqz" and "a/b" do not.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos && name != historyIndexName;
}

bool isPrintable(std::string_view text) {
    // Holds whether char is signed or not: a byte such as 0xE9 is negative when signed and fails
    // the first test, and is above 0x7F when unsigned and fails the second.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// FNV-1a, 64 bits: it tells a kept file that was cut or changed from the
// one recorded, which is all it is asked; the page's build has no zlib.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
    // The multiplication is meant to wrap modulo 2^64, which unsigned arithmetic guarantees. Empty
    // input gives the starting value, so an empty file has a checksum like any other. Changing any
    // of this would make the kept files of existing histories look damaged.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3u;
    }
    return hash;
}

// The inverse of stepFromJson: a key added or renamed here has to change there too. "left", "to"
// and "sprites" are written only when there is something to say, and the reader takes their
// absence as none.
nlohmann::json stepJson(const HistoryStep& step) {
    nlohmann::json files = nlohmann::json::array();
    for (const HistoryFile& file : step.files) {
        nlohmann::json entry = {
            {"name", file.name}, {"kept", file.kept}, {"bytes", file.bytes}, {"checksum", file.crc}};
        if (file.left) {
            entry["left"] = {{"bytes", file.left->bytes}, {"checksum", file.left->crc}};
        }
        files.push_back(entry);
    }
    nlohmann::json json = {{"step", step.number},     {"time", step.time},         {"command", step.command},
                           {"changed", step.changed}, {"position", step.position}, {"files", files}};
    if (step.to) {
        json["to"] = *step.to;
    }
    if (!step.sprites.empty()) {
        json["sprites"] = step.sprites;
    }
    return json;
}

std::string indexText(const History& history) {
    nlohmann::json steps = nlohmann::json::array();
    for (const HistoryStep& step : history.steps) {
        steps.push_back(stepJson(step));
    }
    // dump throws on text that is not valid UTF-8, so the command and changed texts have to be
    // reduced to ASCII before a step gets here. The argument 1 indents by one space, which keeps
    // the index readable by eye.
    return nlohmann::json{{"format", historyFormat}, {"next", history.nextNumber}, {"steps", steps}}.dump(1) + "\n";
}

// The index's fields, each checked for its kind before it is taken, so that
// what a damaged or hand-edited index holds is said in the history's words.
const nlohmann::json& fieldOf(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) {
        throw std::runtime_error(std::string("what should hold \"") + key + "\" is not an object");
    }
    const auto found = json.find(key);
    if (found == json.end()) {
        throw std::runtime_error(std::string("no \"") + key + "\"");
    }
    // The reference points into `json`, so it is good only while the caller's document lives.
    return *found;
}

const nlohmann::json& listField(const nlohmann::json& json, const char* key) {
    const nlohmann::json& field = fieldOf(json, key);
    if (!field.is_array()) {
        throw std::runtime_error(std::string(key) + " is not a list");
    }
    return field;
}

std::string textField(const nlohmann::json& json, const char* key) {
    const nlohmann::json& field = fieldOf(json, key);
    if (!field.is_string()) {
        throw std::runtime_error(std::string(key) + " is not a text");
    }
    return field.get<std::string>();
}

std::int64_t integerField(const nlohmann::json& json, const char* key) {
    const nlohmann::json& field = fieldOf(json, key);
    // True for negative and unsigned numbers alike, but not for one written with a fraction: 3.0
    // is refused even though its value is whole.
    if (!field.is_number_integer()) {
        throw std::runtime_error(std::string(key) + " is not a whole number");
    }
    return field.get<std::int64_t>();
}

// A count of bytes, or a checksum: whole, not below 0, and one this build can hold.
template <typename Count>
Count countField(const nlohmann::json& json, const char* key) {
    const nlohmann::json& field = fieldOf(json, key);
    // The parser stores a whole number of 0 or more as unsigned, so this one test refuses -1, 1.5
    // and "7" together. The second test matters where Count is narrower than 64 bits: with a
    // 32-bit size_t, 5000000000 is refused instead of being cut to 705032704.
    if (!field.is_number_unsigned() || field.get<std::uint64_t>() > std::numeric_limits<Count>::max()) {
        throw std::runtime_error(std::string(key) + " is not a whole number of 0 or more");
    }
    return static_cast<Count>(field.get<std::uint64_t>());
}

// A step number of the index, whole and from `lowest` to `highest`: the JSON
// reader would cut a larger one down to some other int.
int stepNumberField(const nlohmann::json& json, const char* key, int lowest, int highest) {
    const nlohmann::json& field = fieldOf(json, key);
    // Compared as 64 bits before it becomes an int: 4294967297 would otherwise arrive as 1 and
    // pass for a real step.
    if (!field.is_number_integer() || field.get<std::int64_t>() < lowest || field.get<std::int64_t>() > highest) {
        throw std::runtime_error(
            std::string(key) + " is " + field.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            "; it must be a step number, " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return field.get<int>();
}

// Throws std::runtime_error when a field is missing or not what it must be.
HistoryStep stepFromJson(const nlohmann::json& json) {
    HistoryStep step;
    // Read first because the limits of "position" and "to" depend on it, as do the messages
    // further down.
    step.number = stepNumberField(json, "step", 1, largestStepNumber);
    step.time = integerField(json, "time");
    step.command = textField(json, "command");
    step.changed = textField(json, "changed");
    // A step leaves the folder at itself (an import) or at an earlier state (an undo).
    step.position = stepNumberField(json, "position", 0, step.number);
    // Present only for an undo, which must go back to before itself: step 5 may name 0 to 4, where
    // 0 stands for the folder before the first step.
    if (json.contains("to")) {
        step.to = stepNumberField(json, "to", 0, step.number - 1);
    }
    // Bytes above ASCII are refused here as well, since isPrintable takes 0x20 to 0x7E.
    // stageHistoryStep replaces such bytes before writing, so an index it wrote passes.
    if (!isPrintable(step.command) || !isPrintable(step.changed)) {
        throw std::runtime_error("a step's text holds control characters");
    }
    // Listed by name when shown, so each must be a sprite's number.
    for (const nlohmann::json& sprite :
         json.contains("sprites") ? listField(json, "sprites") : nlohmann::json::array()) {
        // The range is tested on the 64-bit value, so a number too large for an int cannot be cut
        // down to a valid sprite.
        if (!sprite.is_number_integer() || sprite.get<std::int64_t>() < 0 ||
            sprite.get<std::int64_t>() > lastSpriteIndex) {
            throw std::runtime_error("step " + std::to_string(step.number) + " lists a sprite that is none");
        }
        step.sprites.push_back(sprite.get<int>());
    }
    for (const nlohmann::json& file : listField(json, "files")) {
        HistoryFile kept{textField(file, "name"), textField(file, "kept"), countField<std::size_t>(file, "bytes"),
                         countField<std::uint64_t>(file, "checksum"), std::nullopt};
        // Without "left" the sum stays empty, which filesAsLeft takes to mean that what the step
        // left in the folder is unknown.
        if (file.contains("left")) {
            const nlohmann::json& left = fieldOf(file, "left");
            kept.left = FileSum{countField<std::size_t>(left, "bytes"), countField<std::uint64_t>(left, "checksum")};
        }
        // `kept` is later joined to the history folder's path and read by keptBytes, so it is
        // checked here, before any caller can see the step.
        if (!isGameFileName(kept.name) || !isKeptName(kept.kept)) {
            throw std::runtime_error("step " + std::to_string(step.number) + " names a file that is not the game's");
        }
        step.files.push_back(std::move(kept));
    }
    return step;
}

History historyFromText(const std::vector<std::uint8_t>& text, const fs::path& index) {
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value, tested on the next line.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw ToolError(index.string() + ": damaged (not a JSON object); the history is left alone");
    }
    // Looked at before anything else is read, so that a higher format is reported as newer and not
    // as damaged because its other fields differ.
    const auto format = json.find("format");
    if (format != json.end() && format->is_number_integer() && format->get<int>() > historyFormat) {
        throw ToolError(index.string() + ": written by a newer version; the history is left alone");
    }
    try {
        if (integerField(json, "format") != historyFormat) {
            throw std::runtime_error("an unknown format");
        }
        History history;
        history.nextNumber = stepNumberField(json, "next", 1, largestStepNumber);
        int last = 0;
        for (const nlohmann::json& step : listField(json, "steps")) {
            history.steps.push_back(stepFromJson(step));
            // Numbers must rise strictly and stay below "next". With next at 7, steps 4 and 6 are
            // accepted, while 6 followed by 6, or a step 7, is refused. Because of this the number
            // that stageHistoryStep takes from `nextNumber` is not in use, nor are the kept names
            // built from it.
            if (history.steps.back().number <= last || history.steps.back().number >= history.nextNumber) {
                throw std::runtime_error("steps out of order");
            }
            last = history.steps.back().number;
        }
        return history;
    } catch (const std::exception& error) {
        throw ToolError(index.string() + ": damaged (" + error.what() + "); the history is left alone");
    }
}

// The text with every byte that is not printable ASCII shown as '?'.
std::string asciiOnly(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c < 0x20 || c >= 0x7F; }, '?');
    return text;
}

std::size_t keptByteCount(const History& history) {
    // Adds up the sizes the index records, without looking at the disk, so steps that are not
    // placed yet count too.
    std::size_t total = 0;
    for (const HistoryStep& step : history.steps) {
        for (const HistoryFile& file : step.files) {
            total += file.bytes;
        }
    }
    return total;
}

std::string limitsText() {
    return std::to_string(historyStepLimit) + " steps and " + std::to_string(historyByteLimit >> 20) + " MiB";
}

// A folder of our own, made if missing; a link or a file under the name is
// someone else's and is left alone.
std::string useHistoryFolder(const fs::path& folder, bool& made) {
    // Returns an empty string on success and the reason otherwise. `made` is true only when this
    // call created the folder, which tells discardStaged whether it may remove it again.
    made = false;
    struct stat status {};
    // lstat and not stat, so that a symbolic link is seen as a link and refused below, instead of
    // being followed to a folder somewhere else.
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return folder.string() + ": " + std::generic_category().message(errno);
        }
        if (::mkdir(folder.c_str(), 0777) != 0) {
            return folder.string() + ": cannot make the folder: " + std::generic_category().message(errno);
        }
        made = true;
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        // The ending decides what happens next: stageHistoryStep lets the change go on unrecorded
        // for this reason, but stops it for the failures above.
        return folder.string() + ": not a folder; the history is left alone";
    }
    return {};
}

void removeUnnamed(const fs::path& folder, const History& history);

// The bytes written under a temporary name beside `path`, not yet flushed:
// the wait for the disk comes once the game files are in place.
std::string prepareKept(const fs::path& path, std::span<const std::uint8_t> bytes, PreparedReplacement& prepared) {
    const ReplaceOutcome outcome = prepareReplacement(path, bytes, newFilePermissions(), importTemporaryKind, prepared,
                                                      Durability::unflushed, LinkAtName::replaced);
    return outcome.succeeded() ? std::string()
                               : path.string() + ": cannot write: " + std::generic_category().message(outcome.error);
}

// Flushed, then renamed into place with the folder flushed; a temporary
// that could not be put in place is removed.
std::string placeKept(PreparedReplacement& prepared) {
    ReplaceOutcome outcome = flushPreparedReplacement(prepared);
    if (outcome.succeeded()) {
        outcome = completeReplacement(prepared);
    }
    // These two cases are the ones in which the temporary is taken to be still there under its own
    // name. Any other failure returns its message without discarding anything.
    if (outcome.failedStep == ReplaceStep::flush && prepared.durability == Durability::unflushed) {
        discardReplacement(prepared);
    } else if (outcome.failedStep == ReplaceStep::rename) {
        discardReplacement(prepared);
    }
    return outcome.succeeded()
               ? std::string()
               : prepared.target.string() + ": cannot write: " + std::generic_category().message(outcome.error);
}

// Undoes a step that was staged or partly placed. `fromKept` is the first kept file whose
// temporary still needs discarding. If the second of three fails to be placed, the first already
// has its final name, placeKept has dealt with the second, and the caller passes 2, so that only
// the third is discarded here. The first then goes in the sweep below.
void discardStaged(StagedHistoryStep& staged, std::size_t fromKept) {
    for (std::size_t i = fromKept; i < staged.kept.size(); ++i) {
        discardReplacement(staged.kept[i]);
    }
    // Empty when the index was not prepared, or when the caller reset it because its temporary is
    // already dealt with.
    if (!staged.index.temporary.empty()) {
        discardReplacement(staged.index);
    }
    // Swept against the history from before this step: that does not name the step's kept files,
    // so those already renamed go, while the files of steps about to be dropped stay.
    removeUnnamed(staged.folder, staged.before);
    // rmdir refuses a folder that still holds something, so files that could not be removed keep
    // the folder as well.
    if (staged.madeFolder) {
        ::rmdir(staged.folder.c_str());  // the history began with this step: none is left
    }
}

// Everything in the history's folder that the index does not name: files
// of dropped steps, and those of a step that was killed before its index.
void removeUnnamed(const fs::path& folder, const History& history) {
    // The index goes into the set first, or the sweep would delete it. Temporaries are not in the
    // set, so this may run only once the staged ones have been placed or discarded. A file that
    // cannot be removed is passed over and left for a later sweep.
    std::set<std::string> named{std::string(historyIndexName)};
    for (const HistoryStep& step : history.steps) {
        for (const HistoryFile& file : step.files) {
            named.insert(file.kept);
        }
    }
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!named.contains(entry.path().filename().string())) {
            fs::remove(entry.path(), error);
        }
    }
}

}  // namespace

History readHistory(const fs::path& gameFolder) {
    const fs::path folder = historyFolder(gameFolder);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        throw ToolError(folder.string() + ": not a folder; the history is left alone");
    }
    const fs::path index = folder / historyIndexName;
    // Only a missing index counts as an empty history. After any other failure the read below is
    // tried, so that its error gives the reason.
    if (::lstat(index.c_str(), &status) != 0 && errno == ENOENT) {
        return {};
    }
    try {
        return historyFromText(readWholeFile(index, largestIndexBytes), index);
    } catch (const ToolError& error) {
        // Messages from historyFromText already say that the history is left alone, while those
        // from readWholeFile do not; the test keeps the words from appearing twice.
        const std::string what = error.what();
        if (what.find("the history is left alone") != std::string::npos) {
            throw;
        }
        throw ToolError(what + "; the history is left alone");
    }
}

FileSum sumOf(std::span<const std::uint8_t> bytes) { return {bytes.size(), checksum(bytes)}; }

// Call with the folder locked, before the game files are replaced, and keep the lock until the
// step is placed or discarded: the step number and the index are worked out from what is read
// here. A returned text means the change must not go ahead. An empty one means it may, either with
// a step staged or, when nothing is to be recorded or the history cannot be used, with
// `staged.staged` left false, which turns the later calls into no-ops.
std::string stageHistoryStep(const FolderLock& lock, const NewHistoryStep& pending, StagedHistoryStep& staged) {
    staged = {};
    // When the archive is among the replaced files, the unpacked data file is not recorded beside
    // it. A change of the archive, the data file and the palette bank keeps two files; a change of
    // the data file alone keeps that one.
    const bool archive = std::any_of(pending.files.begin(), pending.files.end(), [](const ReplacedGameFile& file) {
        return sameNameIgnoringCase(file.name, spriteArchiveFileName);
    });
    // Points into `pending.files`, which stays untouched for the whole call.
    std::vector<const ReplacedGameFile*> kept;
    for (const ReplacedGameFile& file : pending.files) {
        if (isGameFileName(file.name) && !(archive && sameNameIgnoringCase(file.name, spriteDataFileName))) {
            kept.push_back(&file);
        }
    }
    if (kept.empty()) {
        return {};
    }
    const fs::path folder = historyFolder(lock.folder);
    History history;
    try {
        if (const std::string problem = useHistoryFolder(folder, staged.madeFolder); !problem.empty()) {
            // A folder that is not ours to use costs only the record of this change. One that
            // cannot be made or looked at stops the change before anything is written.
            if (problem.ends_with(historyLeftAlone)) {
                sayNotRecorded(problem);
                return {};
            }
            return problem + nothingWritten;
        }
        history = readHistory(lock.folder);
    } catch (const ToolError& error) {
        sayNotRecorded(error.what());
        return {};
    }
    HistoryStep step;
    step.number = history.nextNumber;
    step.time =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The index holds only printable text; a label from elsewhere (a mod's name) is shown as it can be.
    step.command = asciiOnly(pending.command);
    step.changed = asciiOnly(pending.changed);
    step.sprites = pending.sprites;
    // An import leaves the folder at its own number, so step 7 has position 7. An undo has the
    // position its caller worked out, with `to` naming the step asked for.
    step.position = pending.undoTo ? pending.undoPosition : step.number;
    step.to = pending.undoTo;
    staged.folder = folder;
    // Copied before the new step is added: this is the state that discardStaged goes back to.
    staged.before = history;
    for (const ReplacedGameFile* file : kept) {
        const FileSum was = sumOf(file->was);
        // The old bytes are kept under a name led by the step number, such as "7-Sprites.sqz", so
        // that steps which replace the same game file do not collide. The sums of the old bytes
        // let keptBytes verify the copy; the sum of the new ones records what the step left in the
        // folder.
        HistoryFile recorded{file->name, std::to_string(step.number) + "-" + file->name, was.bytes, was.crc,
                             sumOf(file->now)};
        PreparedReplacement prepared;
        // On failure `prepared` has not joined `staged.kept`, so discardStaged handles just the
        // files prepared before it.
        if (const std::string problem = prepareKept(folder / recorded.kept, file->was, prepared); !problem.empty()) {
            discardStaged(staged, 0);
            staged = {};
            return problem + nothingWritten;
        }
        staged.kept.push_back(prepared);
        step.files.push_back(std::move(recorded));
    }
    history.steps.push_back(step);
    history.nextNumber = step.number + 1;
    // Drops from the oldest end until both limits are met, but stops at one step, so the new one
    // is kept even if it is over the byte limit by itself. Only the list in memory shrinks here.
    // The dropped steps' files stay on disk until placeHistoryStep sweeps, so discarding the new
    // step loses nothing.
    while (history.steps.size() > 1 &&
           (history.steps.size() > historyStepLimit || keptByteCount(history) > historyByteLimit)) {
        staged.dropped.push_back(history.steps.front());
        history.steps.erase(history.steps.begin());
    }
    const std::string text = indexText(history);
    if (const std::string problem = prepareKept(
            folder / historyIndexName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, staged.index);
        !problem.empty()) {
        // Reset so that discardStaged does not try to discard an index that was not prepared.
        staged.index = {};
        discardStaged(staged, 0);
        staged = {};
        return problem + nothingWritten;
    }
    staged.after = std::move(history);
    // Set last, once everything is prepared; placeHistoryStep and discardHistoryStep do nothing
    // without it.
    staged.staged = true;
    return {};
}

// Meant for when the game files are already in place, which is why a failure is reported and not
// returned. The kept files are renamed first and the index last, so a program killed in between
// leaves the old index, still valid, and some unnamed files for a later sweep.
void placeHistoryStep(StagedHistoryStep& staged) {
    if (!staged.staged) {
        return;
    }
    // Cleared before any work, so that a second call, or a discardHistoryStep after this one, does
    // nothing.
    staged.staged = false;
    for (std::size_t i = 0; i < staged.kept.size(); ++i) {
        if (const std::string problem = placeKept(staged.kept[i]); !problem.empty()) {
            // placeKept has dealt with file i itself, so discarding starts at the next one.
            discardStaged(staged, i + 1);
            sayNotRecorded(problem);
            return;
        }
    }
    if (const std::string problem = placeKept(staged.index); !problem.empty()) {
        // placeKept has handled the index's temporary. Passing the full count below skips the kept
        // files too: they have their final names by now and are removed by the sweep.
        staged.index = {};
        discardStaged(staged, staged.kept.size());
        sayNotRecorded(problem);
        return;
    }
    // Has to wait for the new index: while the old one is in force, it still names the files of
    // the dropped steps.
    removeUnnamed(staged.folder, staged.after);
    for (const HistoryStep& gone : staged.dropped) {
        std::fprintf(stderr, "%s: history: step %d (%s at %s) dropped, the oldest: the history keeps %s\n",
                     programName.data(), gone.number, printable(stepTitle(gone)).c_str(),
                     stepTimeText(gone.time, "%H:%M:%S").c_str(), limitsText().c_str());
    }
}

// The other way out after staging, for a change that did not go through: the temporaries go, and
// the folder too if this step made it.
void discardHistoryStep(StagedHistoryStep& staged) {
    if (!staged.staged) {
        return;
    }
    staged.staged = false;
    discardStaged(staged, 0);
}

// Walks from the newest step back and takes the first record of each game file, whose `left` is
// what the folder should hold now if nothing else has changed the file since.
std::vector<HistoryFile> filesAsLeft(const History& history) {
    std::vector<HistoryFile> files;
    for (auto step = history.steps.rbegin(); step != history.steps.rend(); ++step) {
        for (const HistoryFile& file : step->files) {
            const bool known = std::any_of(files.begin(), files.end(), [&file](const HistoryFile& f) {
                return sameNameIgnoringCase(f.name, file.name);
            });
            if (!known) {
                files.push_back(file);
            }
        }
    }
    // Done after the search and not during it. If step 5 replaced the palette bank without
    // recording a sum and step 2 did record one, the file is left out; filtering earlier would
    // return step 2's outdated sum as the current one.
    std::erase_if(files, [](const HistoryFile& file) { return !file.left; });
    return files;
}

// Gives the bytes a game file had before the step that recorded it. The error says that nothing
// was written, so a caller restoring several files has to load them all before it replaces the
// first.
std::vector<std::uint8_t> keptBytes(const fs::path& gameFolder, const HistoryFile& file) {
    const fs::path path = historyFolder(gameFolder) / file.kept;
    std::vector<std::uint8_t> bytes = readWholeFile(path, largestArchiveBytes);
    if (bytes.size() != file.bytes || checksum(bytes) != file.crc) {
        throw ToolError(path.string() + ": damaged (not the bytes the index records); nothing was written");
    }
    return bytes;
}

// Finds which kept copies bring the folder back to how step `to` left it. Steps run oldest first
// and the first record of a file wins, because each copy holds the bytes from before its step. If
// the palette bank was replaced in steps 3, 4 and 6, going to 3 takes step 4's copy, and going to
// 0 takes step 3's. A file not replaced after `to` is not listed. Steps already dropped cannot be
// seen here, so `to` should reach back no further than the state just before the oldest step kept.
std::vector<HistoryFile> filesAfterStep(const History& history, int to) {
    std::vector<HistoryFile> files;
    for (const HistoryStep& step : history.steps) {
        if (step.number <= to) {
            continue;
        }
        for (const HistoryFile& file : step.files) {
            const bool known = std::any_of(files.begin(), files.end(), [&file](const HistoryFile& f) {
                return sameNameIgnoringCase(f.name, file.name);
            });
            if (!known) {
                files.push_back(file);
            }
        }
    }
    return files;
}

std::string stepTimeText(std::int64_t time, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format may produce at most 31 characters: when the text and its ending zero do not fit,
    // strftime returns 0 and the contents of the buffer are unspecified.
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string stepTitle(const HistoryStep& step) {
    // An undo with the command "undo" and `to` 3 reads "undo to 3". The optional itself is tested,
    // not its number, so going back to 0 is named as well.
    return step.to ? step.command + " to " + std::to_string(*step.to) : step.command;
}
