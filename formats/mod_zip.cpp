// The mod file's container: a zip, read and written in memory by libzip.

#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include "formats/format_error.h"
#include "formats/mod_file.h"

namespace {

// 1980-01-01 00:00, the first time a zip can hold: the same mod is the same
// bytes whenever and wherever it is packed.
constexpr zip_uint16_t fixedDosTime = 0;
constexpr zip_uint16_t fixedDosDate = (1 << 5) | 1;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using OpenZip = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void refuseZip(zip_error_t& error) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw FormatError("not a readable zip: " + reason);
}

OpenZip openZip(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        refuseZip(error);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        refuseZip(error);
    }
    zip_error_fini(&error);
    return OpenZip(archive);
}

// At most `limit` bytes of the member: one that holds more, whatever its
// header says, is refused before more is inflated.
std::vector<std::uint8_t> memberBytes(zip_t* archive, zip_uint64_t index, const std::string& name, std::size_t limit) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        throw FormatError("member '" + name + "': " + zip_strerror(archive));
    }
    const auto tooLarge = [&name, limit] {
        return FormatError("member '" + name + "' inflates past " + std::to_string(limit) +
                           " bytes, more than it can hold");
    };
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
        throw tooLarge();
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        throw FormatError("member '" + name + "': " + zip_strerror(archive));
    }
    std::vector<std::uint8_t> bytes(limit + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            throw FormatError("member '" + name + "': " + zip_file_strerror(file.get()));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > limit) {
        throw tooLarge();
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

Mod readModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes) {
    const OpenZip archive = openZip(bytes);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // The manifest, a folder entry and a picture a sprite, at the most.
    if (count < 0 || std::size_t(count) > sizes.size() + 2) {
        throw FormatError("more members (" + std::to_string(count) + ") than a mod of every sprite has");
    }
    std::vector<std::string> names;
    zip_int64_t manifestIndex = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            throw FormatError(std::string("a member without a name: ") + zip_strerror(archive.get()));
        }
        names.emplace_back(name);
        refuseMemberName(names.back());
        if (names.back() == modManifestName && manifestIndex < 0) {
            manifestIndex = i;
        }
    }
    if (manifestIndex < 0) {
        throw FormatError("no " + std::string(modManifestName) + ": not a mod");
    }
    Mod mod = readModManifest(memberBytes(archive.get(), zip_uint64_t(manifestIndex), names[std::size_t(manifestIndex)],
                                          largestManifestBytes),
                              sizes);
    refuseMembers(names, mod);
    for (ModSprite& sprite : mod.sprites) {
        const std::string name = spriteMemberName(sprite.sprite);
        const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
        takeSpritePicture(sprite, memberBytes(archive.get(), zip_uint64_t(index), name,
                                              largestSpriteMemberBytes(sprite.width, sprite.height)));
    }
    return mod;
}

std::vector<std::uint8_t> modZipBytes(const std::vector<ModMember>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target == nullptr ? nullptr : zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_source_free(target);
        zip_error_fini(&error);
        throw FormatError("cannot make the zip: " + reason);
    }
    zip_error_fini(&error);
    // The archive frees its source when it closes; the bytes are read from it after.
    zip_source_keep(target);
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> kept(target, zip_source_free);
    for (const ModMember& m : members) {
        zip_source_t* content = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
        const zip_int64_t index =
            content == nullptr ? -1 : zip_file_add(archive, m.name.c_str(), content, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(archive, zip_uint64_t(index), fixedDosTime, fixedDosDate, 0) != 0) {
            const std::string reason = zip_strerror(archive);
            if (index < 0) {
                zip_source_free(content);
            }
            zip_discard(archive);
            throw FormatError("cannot make the zip: " + reason);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw FormatError("cannot make the zip: " + reason);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    std::vector<std::uint8_t> bytes;
    if (zip_source_stat(target, &stat) != 0 || zip_source_open(target) != 0) {
        throw FormatError("cannot read the zip made");
    }
    bytes.resize(stat.size);
    const zip_int64_t got = zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    if (got < 0 || zip_uint64_t(got) != stat.size) {
        throw FormatError("cannot read the zip made");
    }
    return bytes;
}
