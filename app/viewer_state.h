#pragma once
#include <cstdint>

// What the viewer has on show. Only the command loop changes it.
struct ViewerState {
    std::int16_t spriteIndex = 0;   // 0 to 459
    std::int16_t paletteIndex = 0;  // 0 to 9
};
