// The mod file's container in the page, which has no libzip: the formats
// folder's own zip, which writes libzip's bytes and reads as its reader does.

#include "formats/mod_zip_stored.h"

Mod readModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes) {
    return readStoredModZip(bytes, sizes);
}

std::vector<std::uint8_t> modZipBytes(const std::vector<ModMember>& members) { return storedModZipBytes(members); }
