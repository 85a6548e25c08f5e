/*
 * Turns the -1 that stands for an absent --transparent into an empty optional.
 */
#include "toolkit/command_options.h"

std::optional<int> chosenTransparentIndex(int transparentIndex) {
    if (transparentIndex == noTransparentIndex) {
        return std::nullopt;
    }
    return transparentIndex;
}
