/*
 * Reads a mod from a folder or a zip into a Mod, with limits worked out from the built catalogue's
 * sprite sizes. For a folder the order is names, manifest, members against the manifest, then
 * pictures, so a bad name is refused before a file is opened. The readers throw FormatError with
 * only the reason, and readModAt adds the path and turns it into a ToolError. modSizeRefusal draws
 * on the same limits, so its answer agrees with what the reading would refuse.
 */
#include "toolkit/import/mod_source.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "formats/format_error.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

// The manifest, a folder entry and a picture a sprite, at the most.
constexpr std::size_t mostFolderMembers = std::size_t(spriteCount) + 2;

std::string tooManyMembers() { return "more members than a mod of every sprite has"; }

std::string memberTooLarge(const std::string& name, std::size_t limit) {
    return "member '" + name + "' is larger than " + std::to_string(limit) + " bytes, more than it can hold";
}

// The most a member of this name can hold: the manifest's limit, a sprite's
// picture's, and for a name that is neither the largest of those (the
// manifest's), as no member holds more whatever it is called.
std::size_t memberLimit(const std::string& name, std::span<const SpriteSize> sizes) {
    const std::string_view prefix = modSpriteFolder;
    if (name.starts_with(prefix) && name.size() > prefix.size() + 1) {
        // For "sprites/S042.png" this skips the folder and the letter and takes "042", giving
        // sprite 42. The size test above ensures at least one character is there.
        const std::string digits = name.substr(prefix.size() + 1, 3);
        // Only digits, and at most three, reach stoi, so it can neither throw on other text nor
        // overflow.
        const int sprite = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
                               ? std::stoi("0" + digits)
                               : -1;
        // The name is built again from the number and compared whole, so "S42.png" or a different
        // extension does not get a picture's limit but falls through to the manifest's.
        if (sprite >= 0 && std::size_t(sprite) < sizes.size() && spriteMemberName(sprite) == name) {
            const SpriteSize& size = sizes[std::size_t(sprite)];
            return largestSpriteMemberBytes(size.width, size.height);
        }
    }
    return largestManifestBytes;
}

// A mod file holds a picture a sprite at the most, each within its limit.
std::size_t largestModFileBytes(std::span<const SpriteSize> sizes) {
    std::size_t bytes = largestManifestBytes;
    for (const SpriteSize& size : sizes) {
        bytes += largestSpriteMemberBytes(size.width, size.height);
    }
    return bytes;
}

// A mod folder's member: a plain file inside it, never a link that could
// lead elsewhere.
std::vector<std::uint8_t> folderMember(const fs::path& folder, const std::string& name, std::size_t limit) {
    const fs::path path = folder / name;
    std::error_code failure;
    // symlink_status looks at the entry itself, while file_size below would follow a link, so this
    // test has to come first.
    if (fs::is_symlink(fs::symlink_status(path, failure))) {
        throw FormatError("member '" + name + "' is a link; a mod folder holds only its own files");
    }
    // On an error file_size returns the largest possible value, which would pass for too large.
    // The call sets `failure` before it is tested, so such a file goes on to readWholeFile
    // instead.
    if (fs::file_size(path, failure) > limit && !failure) {
        throw FormatError(memberTooLarge(name, limit));
    }
    return readWholeFile(path, limit);
}

// The folder's files by the names a zip would give them: "sprites/S042.png".
std::vector<std::string> folderMemberNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code failure;
    // With no options set, the walk does not go down into linked directories, and a directory that
    // may not be opened ends it with a failure instead of being skipped.
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::none, failure), end;
         !failure && entry != end; entry.increment(failure)) {
        std::string name = entry->path().lexically_relative(folder).generic_string();
        // A directory gets the closing slash it has in a zip. A link to one does not, so it is
        // listed like a file.
        if (entry->is_directory(failure) && !entry->is_symlink(failure)) {
            name += '/';
        }
        names.push_back(std::move(name));
        // Checked inside the loop, so a huge folder named by mistake is given up at the first
        // member too many and not walked to its end.
        if (names.size() > mostFolderMembers) {
            throw FormatError(tooManyMembers());
        }
    }
    if (failure) {
        throw ToolError(folder.string() + ": cannot read the folder: " + failure.message());
    }
    return names;
}

Mod readModFolder(const fs::path& folder, std::span<const SpriteSize> sizes) {
    const std::vector<std::string> names = folderMemberNames(folder);
    for (const std::string& name : names) {
        refuseMemberName(name);
    }
    // The manifest comes before the pictures because it says which sprites the mod has, and so
    // which files to read and how large each may be.
    Mod mod = readModManifest(folderMember(folder, std::string(modManifestName), largestManifestBytes), sizes);
    refuseMembers(names, mod);
    for (ModSprite& sprite : mod.sprites) {
        takeSpritePicture(sprite, folderMember(folder, spriteMemberName(sprite.sprite),
                                               largestSpriteMemberBytes(sprite.width, sprite.height)));
    }
    return mod;
}

}  // namespace

std::string modSizeRefusal(const std::string& mod, const std::string& member, std::uintmax_t bytes,
                           std::size_t position) {
    const std::vector<SpriteSize> sizes = catalogueSizes(builtCatalogue());
    if (member.empty()) {
        const std::size_t limit = largestModFileBytes(sizes);
        return bytes > limit ? tooLongToRead(mod, bytes, limit) : std::string();
    }
    // Positions count from 0, so this one is the first past the limit, the same member at which
    // folderMemberNames stops.
    if (position >= mostFolderMembers) {
        return mod + ": " + tooManyMembers();
    }
    const std::size_t limit = memberLimit(member, sizes);
    return bytes > limit ? mod + ": " + memberTooLarge(member, limit) : std::string();
}

std::vector<SpriteSize> catalogueSizes(const SpriteCatalogue& catalogue) {
    std::vector<SpriteSize> sizes;
    for (const SpriteEntry& entry : catalogue) {
        sizes.push_back({entry.width, entry.height});
    }
    return sizes;
}

Mod readModAt(const fs::path& path) {
    if (path.empty()) {
        throw UsageError("a mod's name is empty; name a mod file (NAME" + std::string(modFileExtension) +
                         ") or a mod folder");
    }
    const std::vector<SpriteSize> sizes = catalogueSizes(builtCatalogue());
    std::error_code failure;
    // Only FormatError is caught: a ToolError from the folder walk already names the folder and
    // passes through unchanged.
    try {
        if (fs::is_directory(path, failure)) {
            return readModFolder(path, sizes);
        }
        const std::vector<std::uint8_t> bytes = readWholeFile(path, largestModFileBytes(sizes));
        if (!looksLikeZip(bytes)) {
            throw FormatError("not a mod file (a zip) nor a mod folder");
        }
        return readModZip(bytes, sizes);
    } catch (const FormatError& error) {
        throw ToolError(path.string() + ": " + error.what());
    }
}
