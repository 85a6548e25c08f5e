/*
 * Puts place, part and reason into one line, as in "offset 8, stream: ...", and throws it.
 */
#include "dos/diet/fail.h"

#include "dos/diet/diet_codec.h"

namespace diet {

void failAt(std::size_t fileOffset, std::string_view part, const std::string& reason) {
    std::string message = "offset " + std::to_string(fileOffset) + ", ";
    message += part;
    message += ": ";
    message += reason;
    throw Error(message);
}

}  // namespace diet
