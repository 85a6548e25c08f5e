#include "formats/json_outline.h"

#include <set>

#include <nlohmann/json.hpp>

#include "formats/game/message_text.h"

namespace {

using nlohmann::json;

// Event by event (nlohmann's SAX interface): the keys of every open object,
// to find repeated ones, and the key at each depth, to name their place.
struct Outline {
    explicit Outline(int most) : maxNesting(most), keyAtDepth(std::size_t(most) + 2) {}

    int maxNesting;
    std::vector<std::set<std::string>> openObjects;
    std::vector<std::string> keyAtDepth;
    std::vector<RepeatedKey> repeated;
    int depth = 0;  // the containers open around the next event

    bool opening() {
        if (depth >= maxNesting) {
            throw JsonTooDeep{};
        }
        ++depth;
        return true;
    }
    bool start_object(std::size_t) {
        openObjects.emplace_back();
        return opening();
    }
    bool start_array(std::size_t) {
        keyAtDepth[std::size_t(depth) + 1] = "[]";
        return opening();
    }
    bool end_object() {
        openObjects.pop_back();
        --depth;
        return true;
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool key(std::string& key) {
        keyAtDepth[std::size_t(depth)] = key;
        if (!openObjects.back().insert(key).second) {
            repeated.push_back({pathTo(depth), key});
        }
        return true;
    }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(json::binary_t&) { return true; }
    // The tree's parse that follows meets the same fault and names it.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::string pathTo(int below) const {
        std::string path;
        for (int d = 1; d < below; ++d) {
            const std::string& key = keyAtDepth[std::size_t(d)];
            path += path.empty() || key == "[]" ? key : "." + key;
        }
        return path;
    }
};

}  // namespace

std::vector<RepeatedKey> repeatedJsonKeys(std::string_view text, int maxNesting) {
    Outline outline(maxNesting);
    json::sax_parse(text, &outline);
    return std::move(outline.repeated);
}

std::string repeatedKeyText(const RepeatedKey& repeated) {
    // Built up by appending: GCC 12 at -O3 warns falsely of overlap in "\"" + text.
    std::string problem = "\"";
    problem += printable(repeated.key);
    problem += "\" is given twice in ";
    problem += repeated.path.empty() ? std::string("the top object") : printable(repeated.path);
    return problem;
}
