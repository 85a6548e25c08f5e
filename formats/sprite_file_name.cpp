#include "formats/sprite_file_name.h"

#include "formats/names_file.h"

// The names with an image format's extension; the rest of the names, which
// need no format, are in sprite_names.cpp.

std::string spriteFileName(const ImageFormat& format, int palette, int sprite) {
    std::string name = makeDumpFileName(static_cast<std::int16_t>(palette), static_cast<std::int16_t>(sprite));
    return name.replace(name.rfind('.'), std::string::npos, format.extension);
}

std::string namedSpriteFileName(const ImageFormat& format, int palette, int sprite, std::string_view name) {
    const std::string plain = spriteFileName(format, palette, sprite);
    if (name.empty()) {
        return plain;
    }
    // Built by appending: GCC 12 at -O3 falsely takes an insert for an overlapping copy.
    const std::size_t dot = plain.rfind('.');
    std::string fileName = plain.substr(0, dot);
    fileName += spriteNameMark;
    fileName += name;
    fileName += plain.substr(dot);
    return fileName;
}

std::optional<SpriteFileName> parseSpriteFileName(std::string_view fileName) {
    const ImageFormat* format = imageFormatOfFile(fileName);
    if (format == nullptr) {
        return std::nullopt;
    }
    const std::optional<SpriteStem> stem = parseSpriteStem(fileName.substr(0, fileName.rfind('.')));
    if (!stem) {
        return std::nullopt;
    }
    return SpriteFileName{stem->sprite, stem->palette, format, stem->name};
}
