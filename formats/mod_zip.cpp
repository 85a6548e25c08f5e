// The mod file's container: a zip, read and written in memory by libzip.

#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include "formats/format_error.h"
#include "formats/mod_file.h"
#include "formats/mod_zip_members.h"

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

// libzip's reason for refusing the whole zip, as the page's own reader words it.
FormatError zipFault(int code) {
    switch (code) {
    case ZIP_ER_NOZIP: return zipRefusal(ZipFault::noEndRecord);
    case ZIP_ER_MULTIDISK: return zipRefusal(ZipFault::severalDisks);
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return zipRefusal(ZipFault::recordsDisagree);
    default: return zipRefusal(ZipFault::unreadable);
    }
}

// libzip's reason for refusing one member, as the page's own reader words it.
FormatError memberFault(int code, const std::string& name) {
    switch (code) {
    case ZIP_ER_CRC: return zipRefusal(ZipFault::crc, name);
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return zipRefusal(ZipFault::doesNotInflate, name);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return zipRefusal(ZipFault::encrypted, name);
    default: return zipRefusal(ZipFault::unreadableMember, name);
    }
}

[[noreturn]] void refuseZip(zip_error_t& error) {
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    throw zipFault(code);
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

// The member's bytes, no more than `limit` whatever its headers say: libzip
// finds the member and hands over the bytes the zip holds for it, which are
// unpacked here as the page's own reader unpacks them, to exactly the size
// and CRC its headers give (libzip's own reading stops at that size, so that
// a stream that inflates further, or to other bytes, read as whole).
std::vector<std::uint8_t> memberBytes(zip_t* archive, zip_uint64_t index, const std::string& name, std::size_t limit,
                                      std::size_t zipBytes) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    constexpr zip_uint64_t needed =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        throw memberFault(zip_error_code_zip(zip_get_error(archive)), name);
    }
    if ((stat.valid & needed) != needed) {
        throw zipRefusal(ZipFault::unreadableMember, name);
    }
    if (stat.size > limit) {
        throw memberTooLarge(name, limit);
    }
    if (stat.encryption_method != ZIP_EM_NONE) {
        throw zipRefusal(ZipFault::encrypted, name);
    }
    // What the format allows, though libzip may read more: a mod is read alike in every build.
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
        throw zipRefusal(ZipFault::method, name, stat.comp_method);
    }
    if (stat.comp_size > zipBytes) {
        throw zipRefusal(ZipFault::recordsDisagree);
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
    if (!file) {
        throw memberFault(zip_error_code_zip(zip_get_error(archive)), name);
    }
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(stat.comp_size));
    std::size_t filled = 0;
    while (filled < packed.size()) {
        const zip_int64_t got = zip_fread(file.get(), packed.data() + filled, packed.size() - filled);
        if (got < 0) {
            throw memberFault(zip_error_code_zip(zip_file_get_error(file.get())), name);
        }
        if (got == 0) {
            throw zipRefusal(ZipFault::recordsDisagree);
        }
        filled += static_cast<std::size_t>(got);
    }
    return unpackedMember(packed, {name, static_cast<std::uint16_t>(stat.comp_method),
                                   static_cast<std::uint32_t>(stat.crc), static_cast<std::size_t>(stat.size)});
}

}  // namespace

Mod readModZip(std::span<const std::uint8_t> bytes, std::span<const SpriteSize> sizes) {
    const OpenZip archive = openZip(bytes);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // The manifest, a folder entry and a picture a sprite, at the most.
    if (count < 0 || std::size_t(count) > sizes.size() + 2) {
        throw zipRefusal(ZipFault::tooManyMembers, {}, std::size_t(count));
    }
    std::vector<std::string> names;
    zip_int64_t manifestIndex = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            throw zipRefusal(ZipFault::recordsDisagree);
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
                                          largestManifestBytes, bytes.size()),
                              sizes);
    refuseMembers(names, mod);
    for (ModSprite& sprite : mod.sprites) {
        const std::string name = spriteMemberName(sprite.sprite);
        const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
        takeSpritePicture(sprite, memberBytes(archive.get(), zip_uint64_t(index), name,
                                              largestSpriteMemberBytes(sprite.width, sprite.height), bytes.size()));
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
