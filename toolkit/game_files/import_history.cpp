#include "toolkit/game_files/import_history.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "dos/diet/diet_codec.h"
#include "dos/posix/replace_file.h"
#include "dos/rules/dos_names.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/game_file_names.h"
#include "formats/game/message_text.h"
#include "toolkit/game_files/game_diff.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The index's layout; a history of a higher one was written by a newer version.
constexpr int historyFormat = 1;
// Far more steps than a history will ever count, and far from overflowing.
constexpr int largestStepNumber = 1 << 30;
// Far more than an index of the steps kept can be.
constexpr std::size_t largestIndexBytes = std::size_t{1} << 20;

std::string historyCommand = "import";
std::optional<std::pair<int, int>> pendingUndo;

fs::path historyFolder(const fs::path& gameFolder) { return gameFolder / historyFolderName; }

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
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos && name != historyIndexName;
}

bool isPrintable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// FNV-1a, 64 bits: it tells a kept file that was cut or changed from the
// one recorded, which is all it is asked; the page's build has no zlib.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3u;
    }
    return hash;
}

nlohmann::json stepJson(const HistoryStep& step) {
    nlohmann::json files = nlohmann::json::array();
    for (const HistoryFile& file : step.files) {
        files.push_back({{"name", file.name}, {"kept", file.kept}, {"bytes", file.bytes}, {"checksum", file.crc}});
    }
    nlohmann::json json = {{"step", step.number},     {"time", step.time},         {"command", step.command},
                           {"changed", step.changed}, {"position", step.position}, {"files", files}};
    if (step.to) {
        json["to"] = *step.to;
    }
    return json;
}

std::string indexText(const History& history) {
    nlohmann::json steps = nlohmann::json::array();
    for (const HistoryStep& step : history.steps) {
        steps.push_back(stepJson(step));
    }
    return nlohmann::json{{"format", historyFormat}, {"next", history.nextNumber}, {"steps", steps}}.dump(1) + "\n";
}

// A step number of the index, whole and from `lowest` to `highest`: the JSON
// reader would cut a larger one down to some other int.
int stepNumberField(const nlohmann::json& json, const char* key, int lowest, int highest) {
    const nlohmann::json& field = json.at(key);
    if (!field.is_number_integer() || field.get<std::int64_t>() < lowest || field.get<std::int64_t>() > highest) {
        throw std::runtime_error(
            std::string(key) + " is " + field.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            "; it must be a step number, " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return field.get<int>();
}

// Throws std::exception (a JSON type error, or std::runtime_error) when a
// field is missing or not what it must be.
HistoryStep stepFromJson(const nlohmann::json& json) {
    HistoryStep step;
    step.number = stepNumberField(json, "step", 1, largestStepNumber);
    step.time = json.at("time").get<std::int64_t>();
    step.command = json.at("command").get<std::string>();
    step.changed = json.at("changed").get<std::string>();
    // A step leaves the folder at itself (an import) or at an earlier state (an undo).
    step.position = stepNumberField(json, "position", 0, step.number);
    if (json.contains("to")) {
        step.to = stepNumberField(json, "to", 0, step.number - 1);
    }
    if (!isPrintable(step.command) || !isPrintable(step.changed)) {
        throw std::runtime_error("a step's text holds control characters");
    }
    for (const nlohmann::json& file : json.at("files")) {
        HistoryFile kept{file.at("name").get<std::string>(), file.at("kept").get<std::string>(),
                         file.at("bytes").get<std::size_t>(), file.at("checksum").get<std::uint64_t>()};
        if (!isGameFileName(kept.name) || !isKeptName(kept.kept)) {
            throw std::runtime_error("step " + std::to_string(step.number) + " names a file that is not the game's");
        }
        step.files.push_back(std::move(kept));
    }
    return step;
}

History historyFromText(const std::vector<std::uint8_t>& text, const fs::path& index) {
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw ToolError(index.string() + ": damaged (not a JSON object); the history is left alone");
    }
    const auto format = json.find("format");
    if (format != json.end() && format->is_number_integer() && format->get<int>() > historyFormat) {
        throw ToolError(index.string() + ": written by a newer version; the history is left alone");
    }
    try {
        if (json.at("format").get<int>() != historyFormat) {
            throw std::runtime_error("an unknown format");
        }
        History history;
        history.nextNumber = stepNumberField(json, "next", 1, largestStepNumber);
        int last = 0;
        for (const nlohmann::json& step : json.at("steps")) {
            history.steps.push_back(stepFromJson(step));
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

// The archive's data unpacked, or the data file's bytes; nothing when neither
// is in the files.
std::optional<std::vector<std::uint8_t>> spriteDataOf(const std::vector<HistoryFile>& files,
                                                      const std::vector<std::span<const std::uint8_t>>& bytes) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (sameNameIgnoringCase(files[i].name, spriteArchiveFileName)) {
            return diet::decompressFile(bytes[i]);
        }
        if (sameNameIgnoringCase(files[i].name, spriteDataFileName)) {
            return std::vector<std::uint8_t>(bytes[i].begin(), bytes[i].end());
        }
    }
    return std::nullopt;
}

std::optional<PaletteBank> bankOf(const std::vector<HistoryFile>& files,
                                  const std::vector<std::span<const std::uint8_t>>& bytes) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (sameNameIgnoringCase(files[i].name, paletteBankFileName)) {
            return paletteBankFromBytes(bytes[i]);
        }
    }
    return std::nullopt;
}

std::string changeSummary(const std::vector<HistoryFile>& files, const std::vector<std::span<const std::uint8_t>>& was,
                          const std::vector<std::span<const std::uint8_t>>& now) {
    GameDifference difference;
    try {
        const auto dataWas = spriteDataOf(files, was);
        const auto dataNow = spriteDataOf(files, now);
        if (dataWas && dataNow) {
            difference.sprites = spriteDifferences(builtCatalogue(), *dataWas, *dataNow);
            difference.dataBytesWas = std::min<std::size_t>(dataWas->size(), spriteDataFileBytes);
            difference.dataBytesNow = std::min<std::size_t>(dataNow->size(), spriteDataFileBytes);
        }
    } catch (const diet::Error&) {
        return "the sprite data";
    }
    const auto bankWas = bankOf(files, was);
    const auto bankNow = bankOf(files, now);
    if (bankWas && bankNow) {
        difference.palettes = paletteDifferences(*bankWas, *bankNow);
    }
    return differenceSummary(difference);
}

std::size_t keptByteCount(const History& history) {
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
std::string useHistoryFolder(const fs::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return folder.string() + ": " + std::generic_category().message(errno);
        }
        if (::mkdir(folder.c_str(), 0777) != 0) {
            return folder.string() + ": cannot make the folder: " + std::generic_category().message(errno);
        }
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        return folder.string() + ": not a folder; the history is left alone";
    }
    return {};
}

std::string writeKept(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const ReplaceOutcome outcome =
        writeFileReplacing(path, bytes, newFilePermissions(), Durability::flushed, LinkAtName::replaced);
    return outcome.succeeded() ? std::string()
                               : path.string() + ": cannot write: " + std::generic_category().message(outcome.error);
}

// Everything in the history's folder that the index does not name: files
// of dropped steps, and those of a step that was killed before its index.
void removeUnnamed(const fs::path& folder, const History& history) {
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
    if (::lstat(index.c_str(), &status) != 0 && errno == ENOENT) {
        return {};
    }
    try {
        return historyFromText(readWholeFile(index, largestIndexBytes), index);
    } catch (const ToolError& error) {
        const std::string what = error.what();
        if (what.find("the history is left alone") != std::string::npos) {
            throw;
        }
        throw ToolError(what + "; the history is left alone");
    }
}

void setHistoryCommand(std::string_view command) { historyCommand = command; }

void noteUndoStep(int to, int position) { pendingUndo = std::pair{to, position}; }

PendingHistoryStep pendingHistoryStep(const GameFilesUpdate& update) {
    PendingHistoryStep step;
    const bool archive = std::any_of(update.files.begin(), update.files.end(), [](const GameFileWrite& file) {
        return sameNameIgnoringCase(file.path.filename().string(), spriteArchiveFileName);
    });
    for (const GameFileWrite& file : update.files) {
        const std::string name = file.path.filename().string();
        // A kept original is new, and the data file beside an archive is
        // made again from it.
        if (!file.before.exists || !isGameFileName(name) ||
            (archive && sameNameIgnoringCase(name, spriteDataFileName))) {
            continue;
        }
        try {
            step.oldBytes.push_back(readGameFile(file.path).bytes);
        } catch (const ToolError& error) {
            sayNotRecorded(error.what());
            return {};
        }
        step.files.push_back({name, "", step.oldBytes.back().size(), checksum(step.oldBytes.back())});
        step.newBytes.emplace_back(file.bytes);
    }
    return step;
}

void recordHistoryStep(const FolderLock& lock, const PendingHistoryStep& pending) {
    const std::optional<std::pair<int, int>> undo = std::exchange(pendingUndo, std::nullopt);
    if (pending.files.empty()) {
        return;
    }
    const fs::path folder = historyFolder(lock.folder);
    try {
        if (const std::string problem = useHistoryFolder(folder); !problem.empty()) {
            sayNotRecorded(problem);
            return;
        }
        History history = readHistory(lock.folder);
        HistoryStep step;
        step.number = history.nextNumber;
        step.time =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        step.command = historyCommand;
        const std::vector<std::span<const std::uint8_t>> was(pending.oldBytes.begin(), pending.oldBytes.end());
        step.changed = changeSummary(pending.files, was, pending.newBytes);
        step.position = undo ? undo->second : step.number;
        if (undo) {
            step.to = undo->first;
        }
        for (std::size_t i = 0; i < pending.files.size(); ++i) {
            HistoryFile file = pending.files[i];
            file.kept = std::to_string(step.number) + "-" + file.name;
            if (const std::string problem = writeKept(folder / file.kept, pending.oldBytes[i]); !problem.empty()) {
                removeUnnamed(folder, history);
                sayNotRecorded(problem);
                return;
            }
            step.files.push_back(file);
        }
        const History before = history;
        history.steps.push_back(step);
        history.nextNumber = step.number + 1;
        std::vector<HistoryStep> dropped;
        while (history.steps.size() > 1 &&
               (history.steps.size() > historyStepLimit || keptByteCount(history) > historyByteLimit)) {
            dropped.push_back(history.steps.front());
            history.steps.erase(history.steps.begin());
        }
        const std::string text = indexText(history);
        if (const std::string problem =
                writeKept(folder / historyIndexName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
            !problem.empty()) {
            removeUnnamed(folder, before);
            sayNotRecorded(problem);
            return;
        }
        removeUnnamed(folder, history);
        for (const HistoryStep& gone : dropped) {
            std::fprintf(stderr, "%s: history: step %d (%s at %s) dropped, the oldest: the history keeps %s\n",
                         programName.data(), gone.number, printable(stepTitle(gone)).c_str(),
                         stepTimeText(gone.time, "%H:%M:%S").c_str(), limitsText().c_str());
        }
    } catch (const std::exception& error) {
        sayNotRecorded(error.what());
    }
}

std::vector<std::uint8_t> keptBytes(const fs::path& gameFolder, const HistoryFile& file) {
    const fs::path path = historyFolder(gameFolder) / file.kept;
    std::vector<std::uint8_t> bytes = readWholeFile(path, largestArchiveBytes);
    if (bytes.size() != file.bytes || checksum(bytes) != file.crc) {
        throw ToolError(path.string() + ": damaged (not the bytes the index records); nothing was written");
    }
    return bytes;
}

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

GameFilesUpdate undoUpdate(const fs::path& gameFolder, const History& history, int to) {
    GameFilesUpdate update;
    std::optional<std::vector<std::uint8_t>> archiveData;
    for (const HistoryFile& file : filesAfterStep(history, to)) {
        const std::vector<std::uint8_t> bytes = keptBytes(gameFolder, file);
        const std::optional<fs::path> path = findInFolder(gameFolder, file.name);
        if (!path) {
            throw ToolError((gameFolder / file.name).string() + ": no longer in the folder; nothing was written");
        }
        refuseReadOnly(*path);
        if (readGameFile(*path).bytes != bytes) {
            addRewrite(update, *path, bytes);
        }
        if (sameNameIgnoringCase(file.name, spriteArchiveFileName)) {
            try {
                archiveData = diet::decompressFile(bytes);
            } catch (const diet::Error& error) {
                throw ToolError(path->string() + ": the history's copy does not unpack: " + error.what() +
                                "; nothing was written");
            }
        }
    }
    const std::optional<fs::path> unpacked = findInFolder(gameFolder, spriteDataFileName);
    if (unpacked && archiveData && findInFolder(gameFolder, spriteArchiveFileName)) {
        refuseReadOnly(*unpacked);
        if (readGameFile(*unpacked).bytes != *archiveData) {
            addRewrite(update, *unpacked, *archiveData);
        }
    }
    return update;
}

std::string stepTimeText(std::int64_t time, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string stepTitle(const HistoryStep& step) {
    return step.to ? step.command + " to " + std::to_string(*step.to) : step.command;
}
