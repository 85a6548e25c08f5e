#include "toolkit/commands/list_command.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "toolkit/game_files/game_folder.h"

void runList(const ListRequest& request) {
    // The sprite data is read although the sizes are fixed: a listing says
    // the folder is usable, and a damaged one fails here as in every command.
    // The palettes play no part.
    const GameFolder game = readGameSprites(request.folder);
    if (request.json) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (int sprite = 0; sprite < spriteCount; ++sprite) {
            const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
            rows.push_back({{"sprite", sprite},
                            {"width", entry.width},
                            {"height", entry.height},
                            {"offset", entry.offset},
                            {"bytes", spriteByteCount(entry)}});
        }
        std::printf("%s\n", rows.dump(1).c_str());
        return;
    }
    std::printf("sprite width height  offset bytes\n");
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
        std::printf("%6d %5d %6d %7d %5d\n", sprite, entry.width, entry.height, static_cast<int>(entry.offset),
                    static_cast<int>(spriteByteCount(entry)));
    }
}
