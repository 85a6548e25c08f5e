/*
 * Lists the steps a game folder's history keeps and puts the folder back to one of them. Both
 * entry points read the history afresh and share no state but the folder itself. They take the
 * default step from the same helper, so the step the listing announces is the one a plain undo
 * goes to. The listing only reads, while the undo works under the folder's lock: it picks a step,
 * gathers the kept copies into an edit, has it planned, and commits only if the plan shows no
 * foreign change and something to write.
 */
#include "toolkit/commands/history_command.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/game/message_text.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/game_files/game_folder_lock.h"
#include "toolkit/game_files/import_history.h"
#include "toolkit/import/game_edit.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

std::string timeText(std::int64_t time) { return stepTimeText(time, "%Y-%m-%d %H:%M:%S"); }

// The step a plain undo goes back to: just before the import the folder's
// state comes from. Nothing when that lies before the oldest step kept.
std::optional<int> plainUndoTarget(const History& history) {
    // A position below the oldest number means the folder already stands before every step kept.
    // With steps 5 to 8 and a last position of 5 the target is 4; once that undo is recorded at
    // position 4, there is none.
    if (history.steps.empty() || history.steps.back().position < history.steps.front().number) {
        return std::nullopt;
    }
    // Counted from the position, not from the last step's number, so repeated undos walk
    // backwards. If step 8 was an undo to position 6, the next goes to 5; counting from 8 would
    // give 7 and bring back what was undone.
    return history.steps.back().position - 1;
}

// Where the folder stands after going back to step `to`: an import's own
// number, an undo's position, the number itself for the state before the
// oldest step.
int positionAfter(const History& history, int to) {
    // An undo passes on its own position. Say step 3 went back to 1 and step 4 is an import:
    // undoing 4 goes to step 3 but stands at 1, so the next undo goes to 0, not to the undone step
    // 2.
    for (const HistoryStep& step : history.steps) {
        if (step.number == to) {
            return step.position;
        }
    }
    return to;
}

// Reads the oldest step, so the history must not be empty; both callers have returned or thrown by
// then.
std::string stepNamed(const History& history, int to) {
    if (to < history.steps.front().number) {
        return "before step " + std::to_string(history.steps.front().number) + ", the oldest kept";
    }
    return "after step " + std::to_string(to);
}

// What a step changed, and which sprites by number and name:
// "3 sprites (9 pixels): 120-122 (knight-walk)".
std::string changedText(const HistoryStep& step, const GameNames& names) {
    return step.sprites.empty() ? step.changed : step.changed + ": " + namedSpriteRanges(names, step.sprites);
}

void printHistoryJson(const History& history, const GameNames& names) {
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const HistoryStep& step : history.steps) {
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (const HistoryFile& file : step.files) {
            files.push_back(file.name);
        }
        // A step without a target gets a null "to", so the key is there for every step.
        steps.push_back({{"step", step.number},
                         {"time", timeText(step.time)},
                         {"command", step.command},
                         {"to", step.to ? nlohmann::ordered_json(*step.to) : nlohmann::ordered_json()},
                         {"changed", step.changed},
                         {"sprites", step.sprites},
                         {"files", files}});
        // As list gives them: with a names file, each sprite's name or null.
        if (!names.file.empty()) {
            nlohmann::ordered_json spriteNames = nlohmann::ordered_json::array();
            for (const int sprite : step.sprites) {
                const std::string name = spriteName(names.names, sprite);
                spriteNames.push_back(name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(name));
            }
            steps.back()["names"] = spriteNames;
        }
    }
    const std::optional<int> target = plainUndoTarget(history);
    const nlohmann::ordered_json document = {
        {"steps", steps}, {"undoTo", target ? nlohmann::ordered_json(*target) : nlohmann::ordered_json()}};
    std::printf("%s\n", document.dump(1).c_str());
}

// A column's width in characters: a mod's title may be any UTF-8.
std::size_t characterCount(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 character (10xxxxxx): the two bytes C3 A9 of
    // "é" count as one.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

std::string paddedTo(const std::string& text, std::size_t width) {
    // The min keeps the unsigned subtraction from wrapping when the text is wider than the column;
    // such text comes back unpadded.
    return text + std::string(width - std::min(width, characterCount(text)), ' ');
}

}  // namespace

void runHistory(const HistoryRequest& request) {
    requireFolder(request.folder);
    const History history = readHistory(request.folder);
    const GameNames names = readGameNames(request.folder, request.names);
    // Comes before the test for an empty history, so JSON output is still a document then, with no
    // steps and a null "undoTo".
    if (request.json) {
        printHistoryJson(history, names);
        return;
    }
    if (history.steps.empty()) {
        std::printf("no history: nothing has been imported into %s since it began\n",
                    printable(request.folder).c_str());
        return;
    }
    // The history's index is a file in the game folder: what it says is quoted as file content.
    std::vector<std::string> titles;
    std::size_t width = std::string_view("import-palette").size();
    for (const HistoryStep& step : history.steps) {
        // Made printable before it is measured, so the width is that of the text shown.
        titles.push_back(printable(stepTitle(step)));
        width = std::max(width, characterCount(titles.back()));
    }
    std::printf("step  time                 %s  changed\n", paddedTo("command", width).c_str());
    for (std::size_t i = 0; i < history.steps.size(); ++i) {
        const HistoryStep& step = history.steps[i];
        std::printf("%4d  %s  %s  %s\n", step.number, timeText(step.time).c_str(), paddedTo(titles[i], width).c_str(),
                    printable(changedText(step, names)).c_str());
    }
    if (const std::optional<int> target = plainUndoTarget(history)) {
        std::printf("undo goes back to the folder as it was %s\n", stepNamed(history, *target).c_str());
    } else {
        std::printf("undo can go back no further; undo --to N goes to a step listed\n");
    }
}

void runUndo(const UndoRequest& request) {
    const fs::path folder(request.folder);
    requireFolder(folder);
    // Taken before the history is read and held until the function ends, so the steps chosen from
    // are still the current ones at the commit.
    const FolderLock lock(folder);
    removeLeftTemporaries(lock);
    const History history = readHistory(folder);
    if (history.steps.empty()) {
        throw ToolError(folder.string() + ": no history to undo; nothing was written");
    }
    const int oldest = history.steps.front().number;
    const int newest = history.steps.back().number;
    std::optional<int> to = request.to;
    // One below the oldest is allowed, as the state before it: with steps 5 to 8 kept, 4 to 8 pass
    // and 3 or 9 are refused.
    if (to && (*to < oldest - 1 || *to > newest)) {
        throw UsageError("--to " + std::to_string(*to) + ": the history keeps steps " + std::to_string(oldest) +
                         " to " + std::to_string(newest) + " (and " + std::to_string(oldest - 1) +
                         ", the folder before them)");
    }
    if (!to) {
        to = plainUndoTarget(history);
        if (!to) {
            throw ToolError(folder.string() + ": nothing further to undo: the folder is as it was before step " +
                            std::to_string(oldest) + ", the oldest the history keeps; nothing was written");
        }
    }

    GameEdit edit;
    edit.command = "undo";
    edit.undo = UndoTarget{*to, positionAfter(history, *to)};
    // With --anyway the edit carries no expected files, so the plan is given nothing to hold the
    // folder's present files against.
    if (!request.anyway) {
        edit.expected = filesAsLeft(history);
    }
    // Every kept copy read and checked before anything is written.
    for (const HistoryFile& file : filesAfterStep(history, *to)) {
        // A copy that fails here throws while the folder's game files are still untouched.
        edit.restored.push_back({file.name, keptBytes(folder, file)});
    }
    const GameEditPlan plan = planGameEdit(lock, edit);
    if (!plan.changedElsewhere.empty()) {
        // Names every changed file before the throw, whose message gives only their count.
        for (const std::string& path : plan.changedElsewhere) {
            std::fprintf(stderr, "%s: changed since the history's last step, by another program\n",
                         printable(path).c_str());
        }
        throw ToolError("undo refused (" + plural(plan.changedElsewhere.size(), "file", "files") +
                        " changed); nothing was written; undo --anyway puts the folder back all the same, "
                        "keeping what is there now in the history");
    }
    if (plan.update.files.empty()) {
        std::printf("nothing changed: the folder already is as it was %s; nothing was written\n",
                    stepNamed(history, *to).c_str());
        return;
    }
    // The commit runs once, before the loop's first pass, so no "wrote" line appears if it throws.
    for (const std::string& line : commitGameEdit(lock, plan)) {
        std::printf("wrote %s\n", printable(line).c_str());
    }
    std::printf("undone: the folder is as it was %s\n", stepNamed(history, *to).c_str());
}
