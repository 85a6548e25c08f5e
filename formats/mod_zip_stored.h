#pragma once
// The mod file's container written and read by this folder's own code, for
// the build that has no libzip (the page): the same bytes as pack's, field
// for field as docs/mod-format.md gives them, and the same checks and
// refusals as the libzip reader's.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/mod_file.h"

// Byte for byte what modZipBytes makes with libzip.
std::vector<std::uint8_t> storedModZipBytes(const std::vector<ModMember>& members);

// What readModZip reads, with stored and deflated members alike. Throws FormatError.
Mod readStoredModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes);
