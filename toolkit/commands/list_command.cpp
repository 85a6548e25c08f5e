#include "toolkit/commands/list_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolkit/commands/mod_commands.h"
#include "toolkit/commands/selection.h"
#include "toolkit/game_files/game_folder.h"

namespace {

struct SizeGroup {
    int width = 0;
    int height = 0;
    std::vector<int> sprites;
};

// The largest groups first; groups of one count the same by size.
std::vector<SizeGroup> sizeGroups(const SpriteCatalogue& catalogue) {
    // The pair key orders the map by width, then height, and each list of sprites is ascending
    // because the loop counts upwards.
    std::map<std::pair<int, int>, std::vector<int>> bySize;
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = catalogue[static_cast<std::size_t>(sprite)];
        bySize[{entry.width, entry.height}].push_back(sprite);
    }
    std::vector<SizeGroup> groups;
    // The reference is not const so that each list can be moved out; the map is not used again.
    for (auto& [size, sprites] : bySize) {
        groups.push_back({size.first, size.second, std::move(sprites)});
    }
    // Stability keeps the map's order among equal counts: 8x8 with 3 sprites, 16x8 with 5 and
    // 16x16 with 3 come out as 16x8, 8x8, 16x16.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SizeGroup& a, const SizeGroup& b) { return a.sprites.size() > b.sprites.size(); });
    return groups;
}

void listSameSize(const SpriteCatalogue& catalogue, bool json) {
    const std::vector<SizeGroup> groups = sizeGroups(catalogue);
    if (json) {
        // An ordered_json keeps the keys in the order written here, where plain json would sort
        // them by name.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const SizeGroup& group : groups) {
            rows.push_back({{"width", group.width},
                            {"height", group.height},
                            {"count", group.sprites.size()},
                            {"sprites", group.sprites}});
        }
        std::printf("%s\n", rows.dump(1).c_str());
        return;
    }
    // The last column as --sprites takes it.
    std::printf("width height count sprites\n");
    for (const SizeGroup& group : groups) {
        std::printf("%5d %6d %5zu %s\n", group.width, group.height, group.sprites.size(),
                    spriteRanges(group.sprites).c_str());
    }
}

// "knight-walk-1 #knight #walk"; "-" for no name, which no name can be.
std::string nameAndTags(const GameNames& names, int sprite) {
    std::string text = spriteName(names.names, sprite);
    if (text.empty()) {
        text = "-";
    }
    for (const std::string& tag : spriteTags(names.names, sprite)) {
        text += " #";
        text += tag;
    }
    return text;
}

}  // namespace

void runList(const ListRequest& request) {
    // The sprite data is read although the sizes are fixed: a listing says
    // the folder is usable, and a damaged one fails here as in every command.
    // The palettes play no part.
    if (!request.mod.empty()) {
        runShow({request.mod, request.json});
        return;
    }
    const GameNames names = readGameNames(request.folder, request.names);
    const GameFolder game = readGameSprites(request.folder);
    if (request.sameSize) {
        listSameSize(game.catalogue, request.json);
        return;
    }
    // The name and tag columns come only with a names file, so that a
    // listing without one is as it always was.
    const bool named = !names.file.empty();
    if (request.json) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (int sprite = 0; sprite < spriteCount; ++sprite) {
            const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
            nlohmann::ordered_json row = {{"sprite", sprite},
                                          {"width", entry.width},
                                          {"height", entry.height},
                                          {"offset", entry.offset},
                                          {"bytes", spriteByteCount(entry)}};
            if (named) {
                const std::string name = spriteName(names.names, sprite);
                row["name"] = name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(name);
                row["tags"] = spriteTags(names.names, sprite);
            }
            rows.push_back(std::move(row));
        }
        std::printf("%s\n", rows.dump(1).c_str());
        return;
    }
    std::printf("sprite width height  offset bytes%s\n", named ? " name tags" : "");
    for (int sprite = 0; sprite < spriteCount; ++sprite) {
        const SpriteEntry& entry = game.catalogue[static_cast<std::size_t>(sprite)];
        std::printf("%6d %5d %6d %7d %5d", sprite, entry.width, entry.height, static_cast<int>(entry.offset),
                    static_cast<int>(spriteByteCount(entry)));
        if (named) {
            std::printf(" %s\n", nameAndTags(names, sprite).c_str());
        } else {
            std::printf("\n");
        }
    }
}
