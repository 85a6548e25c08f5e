#include "toolkit/import/mod_source.h"

#include <string>
#include <system_error>

#include "formats/format_error.h"
#include "toolkit/game_files/game_folder.h"
#include "toolkit/output/tool_error.h"

namespace fs = std::filesystem;

namespace {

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
    if (fs::is_symlink(fs::symlink_status(path, failure))) {
        throw FormatError("member '" + name + "' is a link; a mod folder holds only its own files");
    }
    if (fs::file_size(path, failure) > limit && !failure) {
        throw FormatError("member '" + name + "' is larger than " + std::to_string(limit) +
                          " bytes, more than it can hold");
    }
    return readWholeFile(path, limit);
}

// The folder's files by the names a zip would give them: "sprites/S042.png".
std::vector<std::string> folderMemberNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::none, failure), end;
         !failure && entry != end; entry.increment(failure)) {
        std::string name = entry->path().lexically_relative(folder).generic_string();
        if (entry->is_directory(failure) && !entry->is_symlink(failure)) {
            name += '/';
        }
        names.push_back(std::move(name));
        if (names.size() > spriteCount + 2) {
            throw FormatError("more members than a mod of every sprite has");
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
    Mod mod = readModManifest(folderMember(folder, std::string(modManifestName), largestManifestBytes), sizes);
    refuseMembers(names, mod);
    for (ModSprite& sprite : mod.sprites) {
        takeSpritePicture(sprite, folderMember(folder, spriteMemberName(sprite.sprite),
                                               largestSpriteMemberBytes(sprite.width, sprite.height)));
    }
    return mod;
}

}  // namespace

std::vector<SpriteSize> catalogueSizes(const SpriteCatalogue& catalogue) {
    std::vector<SpriteSize> sizes;
    for (const SpriteEntry& entry : catalogue) {
        sizes.push_back({entry.width, entry.height});
    }
    return sizes;
}

Mod readModAt(const fs::path& path) {
    const std::vector<SpriteSize> sizes = catalogueSizes(builtCatalogue());
    std::error_code failure;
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
