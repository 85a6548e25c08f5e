#pragma once
// A first pass over JSON text from a stranger, before its tree is built: how
// deep it nests, and the keys an object gives twice, which JSON readers would
// each settle differently. The tree is then built without a parser callback,
// which is quadratic in an object's members.

#include <string>
#include <string_view>
#include <vector>

// A key given twice, with the path of the object that holds it.
struct RepeatedKey {
    std::string path;  // "frames", "frames.S001.frame", "sprites[]", or empty for the top object
    std::string key;
};

// Thrown at the first object or array deeper than the limit.
struct JsonTooDeep {};

// The keys given twice in the text, in its order. Throws JsonTooDeep past
// `maxNesting` levels; text that is not JSON is left to the tree's parse,
// which names the fault.
std::vector<RepeatedKey> repeatedJsonKeys(std::string_view text, int maxNesting);

// "\"x\" is given twice in frames.S001", the key and path made printable.
std::string repeatedKeyText(const RepeatedKey& repeated);
