/*
 * Joins words and numbers into short pieces of message text.
 */
#include "formats/game/message_text.h"

#include <string>

std::string listInWords(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item is tested before the last, so a single item gets no " or "; an empty list
        // gives empty text.
        text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    }
    return text;
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string sizeText(int width, int height) { return std::to_string(width) + " × " + std::to_string(height); }
