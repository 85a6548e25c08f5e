/*
 * Settles for each candidate whether it is taken and in which palette, keeping both result lists
 * parallel to the candidates. A palette asked for acts as a filter; without one everything is
 * taken, and a sprite found in several palettes becomes the problem. The lists are filled even
 * then, so a caller must look at `problem` before using them.
 */
#include "toolkit/import/palette_choice.h"

#include <map>
#include <set>

namespace {

// "3", "3 and 4", "0, 1, 2 and 9".
std::string paletteList(const std::set<int>& palettes) {
    std::string text;
    std::size_t n = 0;
    for (const int palette : palettes) {
        text += n == 0 ? "" : n + 1 == palettes.size() ? " and " : ", ";
        text += std::to_string(palette);
        ++n;
    }
    return text;
}

// Sprites with a single palette add nothing to the message. With sprite 42 in 3 and 4 and sprite
// 50 in 4 and 7, it says that 2 sprites come in palettes 3, 4 and 7.
std::string severalPalettes(const std::map<int, std::set<int>>& palettesOf) {
    std::set<int> all;
    std::size_t sprites = 0;
    int first = -1;
    for (const auto& [sprite, palettes] : palettesOf) {
        if (palettes.size() > 1) {
            all.insert(palettes.begin(), palettes.end());
            // Keeps the first sprite in conflict, the lowest number as the map is ordered; it is
            // named only if no other follows.
            first = sprites++ == 0 ? sprite : first;
        }
    }
    if (sprites == 0) {
        return {};
    }
    const std::string which =
        sprites == 1 ? "sprite " + std::to_string(first) + " comes" : std::to_string(sprites) + " sprites come";
    return which + " in palettes " + paletteList(all) + "; take one with --palette N";
}

}  // namespace

PaletteChoice choosePalettes(std::span<const PaletteCandidate> candidates, std::optional<int> asked,
                             std::optional<int> fallback) {
    PaletteChoice choice;
    choice.taken.assign(candidates.size(), false);
    choice.palette.assign(candidates.size(), std::nullopt);
    if (asked) {
        std::set<int> named;
        bool any = false;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::optional<int>& palette = candidates[i].palette;
            if (!palette || *palette == *asked) {
                choice.taken[i] = true;
                choice.palette[i] = asked;
                any = true;
            } else {
                named.insert(*palette);
            }
        }
        // When nothing matched, every candidate named another palette, so `named` cannot be empty
        // here. An empty candidate list is no problem.
        if (!any && !candidates.empty()) {
            choice.problem = "nothing in palette " + std::to_string(*asked) + "; the names give palette" +
                             (named.size() == 1 ? " " : "s ") + paletteList(named);
        }
        return choice;
    }
    std::map<int, std::set<int>> palettesOf;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        choice.taken[i] = true;
        choice.palette[i] = candidates[i].palette ? candidates[i].palette : fallback;
        if (choice.palette[i]) {
            // A set, so two pictures of one sprite in the same palette are no conflict. The
            // fallback counts like a named palette: an unnamed picture with fallback 3 conflicts
            // with one named P4.
            palettesOf[candidates[i].sprite].insert(*choice.palette[i]);
        }
    }
    choice.problem = severalPalettes(palettesOf);
    return choice;
}
