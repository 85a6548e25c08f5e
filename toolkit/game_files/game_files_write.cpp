/*
 * Replaces game files by renaming temporaries that were made in full beforehand. addReplacement
 * and addRewrite queue the writes in a GameFilesUpdate, stageGameFiles makes a temporary for each
 * and then compares stamps, and placeGameFiles renames them in the order queued. Entry i of
 * StagedGameFiles belongs to file i of the update, so the update must not change between staging
 * and placing. What has been staged must be either placed or discarded. Staging and placing return
 * a failure's text, empty on success; reading and queueing throw ToolError.
 */
#include "toolkit/game_files/game_files_write.h"

#include <sys/stat.h>

#include <system_error>

#include "dos/posix/replace_file.h"
#include "dos/posix/signals_held_while_writing.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/game_file_guard.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The nine read, write and execute bits together with set-user-ID, set-group-ID and sticky, so a
// replaced file keeps those as well.
constexpr unsigned permissionBits = 07777;
constexpr const char* nothingWritten = "; nothing was written";

const char* stepName(ReplaceStep step) {
    switch (step) {
    case ReplaceStep::followLink: return "cannot follow the link";
    case ReplaceStep::createTemporary: return "cannot make a temporary file beside it";
    case ReplaceStep::write: return "cannot write the temporary file";
    case ReplaceStep::setMode: return "cannot set the temporary file's permissions";
    case ReplaceStep::flush: return "cannot flush the temporary file to disk";
    case ReplaceStep::rename: return "cannot rename the temporary file over it";
    case ReplaceStep::none: break;
    }
    return "";
}

// Gives the path, the step and the system's reason, as in "PATH: cannot flush the temporary file
// to disk: No space left on device".
std::string failureText(const fs::path& path, const ReplaceOutcome& outcome) {
    return path.string() + ": " + stepName(outcome.failedStep) + ": " + std::generic_category().message(outcome.error);
}

unsigned permissionsOf(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        throw ToolError(path.string() + ": " + error.message());
    }
    return static_cast<unsigned>(status.permissions()) & permissionBits;
}

void discardAll(const std::vector<PreparedReplacement>& made, std::size_t from = 0) {
    for (std::size_t i = from; i < made.size(); ++i) {
        discardReplacement(made[i]);
    }
}

// Every temporary made, or none left and the failure's text.
std::string makeAll(const GameFilesUpdate& update, std::vector<PreparedReplacement>& made) {
    for (const GameFileWrite& file : update.files) {
        PreparedReplacement prepared;
        const ReplaceOutcome outcome =
            prepareReplacement(file.path, file.bytes, file.permissions, importTemporaryKind, prepared);
        if (!outcome.succeeded()) {
            discardAll(made);
            made.clear();
            return failureText(file.path, outcome) + nothingWritten;
        }
        // Added to the list before the signal is looked at, so that an interruption removes this
        // temporary along with the earlier ones.
        made.push_back(prepared);
        if (endingSignalHeld()) {
            discardAll(made);
            made.clear();
            return "interrupted" + std::string(nothingWritten);
        }
    }
    return {};
}

// Each file still the one the update was made from, at the last moment
// before the renames; or the text of the first that is not.
std::string refuseChangedFiles(const GameFilesUpdate& update) {
    for (const GameFileWrite& file : update.files) {
        // A new file was queued with an empty stamp, and stampOf gives the same for a missing
        // path, so this one test also refuses a new file whose name has been taken meanwhile.
        if (stampOf(file.path) != file.before) {
            return changedSinceRead(file.path);
        }
    }
    return {};
}

}  // namespace

// A rename in the file's own folder, of a file already whole, fails only when
// something else is changing the folder; what was put in place before it is
// said. The folder is flushed once after the renames (a running viewer sees
// the last file no later for the first one's flush), and also after a kept
// original, which must be lasting before the file it keeps is replaced.
std::string placeGameFiles(const GameFilesUpdate& update, StagedGameFiles& staged) {
    const std::vector<PreparedReplacement>& made = staged.made;
    std::string flushFailure;
    // Keeps just the first flush failure and lets the renames go on. A text returned for it at the
    // end therefore does not mean that the files are not in place: by then every rename has
    // succeeded.
    const auto flushAfter = [&](std::size_t i) {
        const ReplaceOutcome flushed = flushFolderOf(made[i].target);
        if (!flushed.succeeded() && flushFailure.empty()) {
            flushFailure = update.files[i].path.string() +
                           ": cannot flush the folder to disk: " + std::generic_category().message(flushed.error);
        }
    };
    for (std::size_t i = 0; i < made.size(); ++i) {
        const ReplaceOutcome outcome = renameReplacement(made[i]);
        if (!outcome.succeeded()) {
            // Starts at i, since the temporary whose rename failed is still to be removed; those
            // before it have already become the real files.
            discardAll(made, i);
            std::string placed;
            for (std::size_t before = 0; before < i; ++before) {
                placed +=
                    (placed.empty() ? "; already in place: " : ", ") + update.files[before].path.filename().string();
            }
            // The files already renamed stay in place, so their folder is flushed here: the loop
            // ends before the flush that follows the last file.
            if (i > 0) {
                flushAfter(i - 1);
            }
            const std::string failure =
                failureText(update.files[i].path, outcome) + (placed.empty() ? nothingWritten : placed);
            staged.made.clear();
            return failure;
        }
        // An empty `before` marks a new file, such as a kept original. With a .orig, its game file
        // and a rewritten palette file queued, the flushes come after the first and the third.
        if (!update.files[i].before.exists || i + 1 == made.size()) {
            flushAfter(i);
        }
    }
    staged.made.clear();
    return flushFailure;
}

FileStamp stampOf(const fs::path& path) {
    struct stat status {};
    // stat follows links, so the stamp is that of the file a link leads to. A failure of any kind
    // gives the empty stamp, the same as for a missing file.
    if (::stat(path.c_str(), &status) != 0) {
        return {};
    }
    // Seconds and nanoseconds joined in one number, so 1 s and 500,000,000 ns become
    // 1,500,000,000. The values returned below must keep the order of FileStamp's fields.
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return {true,
            static_cast<std::uintmax_t>(status.st_dev),
            static_cast<std::uintmax_t>(status.st_ino),
            static_cast<std::uintmax_t>(status.st_size),
            ns(status.st_mtim),
            ns(status.st_ctim)};
}

GameFileContent readGameFile(const fs::path& path) {
    // Stamped first: whatever happens to the file after this is seen at the commit.
    GameFileContent content{{}, stampOf(path)};
    // One byte more than the limit is asked for, because readFileStart cuts a longer file without
    // saying so. Were the limit 10, a file of 25 bytes would come back as 11 and be refused below.
    content.bytes = readFileStart(path, largestArchiveBytes + 1);
    if (content.bytes.size() > largestArchiveBytes) {
        throw ToolError(path.string() + ": too large for a game file" + nothingWritten);
    }
    return content;
}

std::string changedSinceRead(const fs::path& path) {
    return path.string() + ": changed since the import read it" + nothingWritten + "; run the import again";
}

std::string keptOriginalName(const fs::path& path) {
    return path.filename().string() + std::string(keptOriginalSuffix);
}

void refuseReadOnly(const fs::path& path) {
    if (isReadOnlyFile(path)) {
        throw ToolError(path.string() + ": read-only" + nothingWritten);
    }
}

void addReplacement(GameFilesUpdate& update, const fs::path& path, const GameFileContent& old,
                    std::span<const std::uint8_t> bytes) {
    const unsigned permissions = permissionsOf(path);
    std::string line = path.filename().string();
    // The search ignores case, so a kept original spelled in other capitals also counts and no
    // second one is made. When there is none, the copy is queued ahead of the replacement, since
    // placeGameFiles works in that order.
    if (!findInFolder(path.parent_path(), keptOriginalName(path))) {
        // Must still be missing when it is put in place: a .orig is never overwritten.
        update.files.push_back({path.parent_path() / keptOriginalName(path), old.bytes, permissions, FileStamp{}, {}});
        line += " (the old one kept as " + keptOriginalName(path) + ")";
    }
    update.files.push_back({path, {bytes.begin(), bytes.end()}, permissions, old.stamp, old.bytes});
    update.report.push_back(line);
}

void addRewrite(GameFilesUpdate& update, const fs::path& path, const GameFileContent& old,
                std::span<const std::uint8_t> bytes) {
    // Unlike addReplacement, this queues no .orig; the old bytes go along only in the entry's
    // `was`.
    update.files.push_back({path, {bytes.begin(), bytes.end()}, permissionsOf(path), old.stamp, old.bytes});
    update.report.push_back(path.filename().string());
}

void refuseLinksToOtherGameFiles(const FolderLock& lock, const GameFilesUpdate& update) {
    const GameFileGuard guard = guardGameFolder(lock.folder);
    for (const GameFileWrite& file : update.files) {
        refuseLinkToOtherGameFile(guard, file.path);
    }
}

// The lock is not used in the body: asking for it makes the caller have one. The stamps are
// compared after all the temporaries are made, because that writing takes time in which another
// program could change a file.
std::string stageGameFiles(const FolderLock&, const GameFilesUpdate& update, StagedGameFiles& staged) {
    std::string failure = makeAll(update, staged.made);
    if (failure.empty()) {
        failure = refuseChangedFiles(update);
    }
    if (!failure.empty()) {
        discardGameFiles(staged);
    }
    return failure;
}

void discardGameFiles(StagedGameFiles& staged) {
    discardAll(staged.made);
    staged.made.clear();
}
