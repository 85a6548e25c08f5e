/*
 * Replaces game files whole and keeps the first old copy of each. Every write goes through
 * writeReplacing, which leaves the work to writeFileReplacing and turns a failed outcome into a
 * ToolError with the path, the step and the system's reason. The refusals of readGameFile and
 * refuseReadOnly say that nothing was written, so a caller needs both before its first
 * replacement.
 */
#include "toolkit/game_files_write.h"

#include <system_error>

#include "dos/rules/replace_file.h"
#include "toolkit/game_folder.h"
#include "toolkit/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned permissionBits = 07777;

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

unsigned permissionsOf(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        throw ToolError(path.string() + ": " + error.message());
    }
    return static_cast<unsigned>(status.permissions()) & permissionBits;
}

void writeReplacing(const fs::path& path, std::span<const std::uint8_t> bytes, unsigned permissions) {
    const ReplaceOutcome outcome = writeFileReplacing(path, bytes, permissions);
    if (!outcome.succeeded()) {
        throw ToolError(path.string() + ": " + stepName(outcome.failedStep) + ": " + std::generic_category().message(outcome.error));
    }
}

}  // namespace

std::vector<std::uint8_t> readGameFile(const fs::path& path) {
    // One byte past the limit is asked for, because readFileStart cuts without a word: were the
    // limit 100, files of 101 and 5000 bytes would both come back as 101 and be refused, while one
    // of 100 passes whole.
    std::vector<std::uint8_t> bytes = readFileStart(path, largestArchiveBytes + 1);
    if (bytes.size() > largestArchiveBytes) {
        throw ToolError(path.string() + ": too large for a game file; nothing was written");
    }
    return bytes;
}

std::string keptOriginalName(const fs::path& path) {
    return path.filename().string() + std::string(keptOriginalSuffix);
}

void refuseReadOnly(const fs::path& path) {
    if (isReadOnlyFile(path)) {
        throw ToolError(path.string() + ": read-only; nothing was written");
    }
}

KeptOriginal replaceGameFile(const fs::path& path, std::span<const std::uint8_t> oldBytes,
                             std::span<const std::uint8_t> bytes) {
    // Read before any write, so a file whose status cannot be had fails with the folder unchanged.
    const unsigned permissions = permissionsOf(path);
    KeptOriginal kept = KeptOriginal::alreadyThere;
    // The old bytes go to disk before the file is replaced: if keeping them fails, the exception
    // leaves the game file as it was.
    if (!findInFolder(path.parent_path(), keptOriginalName(path))) {
        writeReplacing(path.parent_path() / keptOriginalName(path), oldBytes, permissions);
        kept = KeptOriginal::keptNow;
    }
    writeReplacing(path, bytes, permissions);
    return kept;
}

void rewriteGameFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    writeReplacing(path, bytes, permissionsOf(path));
}
