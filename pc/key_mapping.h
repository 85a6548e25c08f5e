#pragma once
// From a key pressed on the host to the BIOS key word (scan code in the high
// byte, character in the low byte), in two table steps: the key's position to
// its PC scan code, then the scan code and the shift states to the key word.

#include <cstdint>
#include <string_view>

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool numLock = false;
    bool capsLock = false;
};

// A key as the host reports it. Its position is a USB HID keyboard usage
// (page 7), which is also how SDL numbers its scancodes. The letter is the one
// the user's layout puts on that key, 'a' to 'z', or 0 when it is no letter.
struct HostKey {
    std::uint16_t usage = 0;
    char layoutLetter = 0;
    KeyModifiers modifiers;
};

// A PC keyboard key: its scan code and whether it is one of the keys the
// enhanced keyboard added with an E0h prefix (the grey cursor block, the
// keypad's Enter and /), which ignore Num Lock.
struct PcKey {
    std::uint8_t scanCode = 0;
    bool extended = false;
    bool operator==(const PcKey&) const = default;
};

// The scan codes that more than the key tables name: the terminal decoder
// and the viewer's command table use these too. The cursor block's keys share
// them with their keypad twins.
namespace scanCode {
inline constexpr std::uint8_t escape = 0x01, tab = 0x0F, enter = 0x1C;
inline constexpr std::uint8_t f1 = 0x3B, f11 = 0x57, f12 = 0x58;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pageUp = 0x49, left = 0x4B, right = 0x4D;
inline constexpr std::uint8_t end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53;
}  // namespace scanCode

inline constexpr std::uint16_t noKeyWord = 0;
// Esc: character 27. A request to close the window arrives as it.
inline constexpr std::uint16_t escapeKeyWord = scanCode::escape << 8 | 0x1B;

// The text an extended key reads as: character 0, then its scan code.
template <std::uint8_t code>
inline constexpr char extendedKeyChars[2] = {'\0', static_cast<char>(code)};
template <std::uint8_t code>
inline constexpr std::string_view extendedKeyText{extendedKeyChars<code>, 2};

// Step 1. Letters follow the layout; every other key goes by its position.
// A key the PC keyboard does not have gives scan code 0.
PcKey pcKeyFor(const HostKey& key);

// Step 2, as the BIOS keyboard interrupt does it: Alt over Ctrl over Shift;
// Caps Lock inverts Shift for letters and Num Lock inverts it on the keypad.
// noKeyWord for shift keys, locks and combinations the BIOS ignores.
std::uint16_t biosKeyWord(PcKey key, KeyModifiers modifiers);

// Both steps.
std::uint16_t keyWordFor(const HostKey& key);

// Alt+Enter switches the window between full screen and a window; the
// program never sees it.
bool togglesFullScreen(const HostKey& key);

// The main-block key that types this ASCII character, with Shift or Ctrl
// where it takes one; scan code 0 when no key types it. For text read from a
// terminal, which delivers characters rather than keys.
struct TypedCharacter {
    PcKey key;
    KeyModifiers modifiers;
};
TypedCharacter keyTypingCharacter(char character);
