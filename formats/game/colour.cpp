/*
 * Writes a colour as upper-case hex, two digits a component, so 10 becomes 0A.
 */
#include "formats/game/colour.h"

#include <cstdio>

std::string hexColour(const Colour& colour, bool withAlpha) {
    // The longer form takes 10 bytes with its terminator.
    char text[16];
    if (withAlpha) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", colour.red, colour.green, colour.blue, colour.alpha);
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    }
    return text;
}
