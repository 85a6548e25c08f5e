#pragma once
// Browsers name a key by its position (KeyboardEvent.code: "KeyA", "Digit5",
// "ArrowLeft", "Numpad7"), as USB HID usages number it: the web page's keys
// take the window's two table steps (pc/key_mapping.h) from that usage.

#include <cstdint>
#include <string_view>

// The key's USB HID usage (page 7); 0 for a name the PC keyboard has no key for.
std::uint16_t usageOfKeyCode(std::string_view code);
