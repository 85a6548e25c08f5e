#include "host/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "pc/key_mapping.h"
#include "host/keyboard.h"

namespace {

constexpr char escape = 0x1B;
constexpr char deleteCharacter = 0x7F;   // what most terminals send for Backspace
constexpr std::uint16_t backspaceWord = 0x0E08;
// How long the rest of an escape sequence may take to follow its Esc.
constexpr int sequenceRestWaitMs = 15;

struct TerminalState {
    bool raw = false;
    bool usable = false;
    termios saved{};
};
TerminalState terminal;

void restoreOnSignal(int signalNumber) {
    restoreTerminal();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

struct SequenceKey {
    PcKey key;
    KeyModifiers modifiers;
};


std::optional<std::uint8_t> functionKeyScanCode(int number) {
    if (number >= 1 && number <= 10) {
        return static_cast<std::uint8_t>(scanCode::f1 + number - 1);
    }
    if (number == 11) return scanCode::f11;
    if (number == 12) return scanCode::f12;
    return std::nullopt;
}

// xterm's "ESC [ n ~" numbers: the editing keys, then F1-F12 with gaps.
std::optional<PcKey> tildeKey(int number) {
    switch (number) {
    case 1: case 7: return PcKey{scanCode::home, true};
    case 2: return PcKey{scanCode::insert, true};
    case 3: return PcKey{scanCode::del, true};
    case 4: case 8: return PcKey{scanCode::end, true};
    case 5: return PcKey{scanCode::pageUp, true};
    case 6: return PcKey{scanCode::pageDown, true};
    case 11: case 12: case 13: case 14: case 15: return PcKey{*functionKeyScanCode(number - 10), false};
    case 17: case 18: case 19: case 20: case 21: return PcKey{*functionKeyScanCode(number - 11), false};
    case 23: case 24: return PcKey{*functionKeyScanCode(number - 12), false};
    default: return std::nullopt;
    }
}

std::optional<PcKey> finalLetterKey(char final) {
    switch (final) {
    case 'A': return PcKey{scanCode::up, true};
    case 'B': return PcKey{scanCode::down, true};
    case 'C': return PcKey{scanCode::right, true};
    case 'D': return PcKey{scanCode::left, true};
    case 'H': return PcKey{scanCode::home, true};
    case 'F': return PcKey{scanCode::end, true};
    case 'P': case 'Q': case 'R': case 'S': return PcKey{static_cast<std::uint8_t>(scanCode::f1 + final - 'P'), false};
    case 'Z': return PcKey{scanCode::tab, false};   // Shift+Tab
    default: return std::nullopt;
    }
}

// "ESC [ params final" or "ESC O final". The second parameter, when there is
// one, is 1 + a bit set of Shift (1), Alt (2) and Ctrl (4).
std::optional<SequenceKey> sequenceKey(std::string_view params, char final) {
    int numbers[2] = {0, 1};
    int count = 0;
    for (const char c : params) {
        if (c == ';') {
            if (++count > 1) break;
            numbers[count] = 0;
        } else if (c >= '0' && c <= '9') {
            numbers[count] = numbers[count] * 10 + (c - '0');
        }
    }
    const std::optional<PcKey> key = final == '~' ? tildeKey(numbers[0]) : finalLetterKey(final);
    if (!key) {
        return std::nullopt;
    }
    const int bits = numbers[1] - 1;
    KeyModifiers modifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
    if (final == 'Z') {
        modifiers.shift = true;
    }
    return SequenceKey{*key, modifiers};
}

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }

}  // namespace

std::vector<std::uint16_t> decodeTerminalBytes(std::string_view bytes) {
    std::vector<std::uint16_t> words;
    auto push = [&words](std::uint16_t w) {
        if (w != noKeyWord) words.push_back(w);
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char b = bytes[i];
        if (b != escape) {
            if (b == deleteCharacter) {
                push(backspaceWord);
            } else if (static_cast<unsigned char>(b) < 0x80) {
                const TypedCharacter typed = keyTypingCharacter(b);
                push(biosKeyWord(typed.key, typed.modifiers));
            }
            ++i;
            continue;
        }
        if (i + 1 == bytes.size() || bytes[i + 1] == escape) {
            push(escapeKeyWord);
            ++i;
            continue;
        }
        const char introducer = bytes[i + 1];
        if (introducer != '[' && introducer != 'O') {
            // Esc before a character is how terminals send Alt with it.
            TypedCharacter typed = keyTypingCharacter(introducer);
            typed.modifiers.alt = true;
            push(biosKeyWord(typed.key, typed.modifiers));
            i += 2;
            continue;
        }
        std::size_t j = i + 2;
        if (introducer == '[' && j < bytes.size() && bytes[j] == '[') {
            // The Linux console's F1-F5: ESC [ [ A to E.
            if (j + 1 < bytes.size() && bytes[j + 1] >= 'A' && bytes[j + 1] <= 'E') {
                push(biosKeyWord(PcKey{static_cast<std::uint8_t>(scanCode::f1 + bytes[j + 1] - 'A'), false}, {}));
            }
            i = j + 2;
            continue;
        }
        while (j < bytes.size() && isParameterByte(bytes[j])) ++j;
        while (j < bytes.size() && isIntermediateByte(bytes[j])) ++j;
        if (j >= bytes.size()) {
            break;   // cut off: dropped
        }
        const std::string_view params = bytes.substr(i + 2, j - (i + 2));
        if (const std::optional<SequenceKey> key = sequenceKey(params, bytes[j])) {
            push(biosKeyWord(key->key, key->modifiers));
        }
        i = j + 1;
    }
    return words;
}

bool endsInsideEscapeSequence(std::string_view bytes) {
    const std::size_t last = bytes.rfind(escape);
    if (last == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = bytes.substr(last + 1);
    if (rest.empty()) {
        return true;
    }
    if (rest[0] != '[' && rest[0] != 'O') {
        return false;
    }
    if (rest.size() == 1) {
        return true;
    }
    if (rest[0] == '[' && rest[1] == '[') {
        return rest.size() < 3;
    }
    for (std::size_t k = 1; k < rest.size(); ++k) {
        if (!isParameterByte(rest[k]) && !isIntermediateByte(rest[k])) {
            return false;   // it has its final byte
        }
    }
    return true;
}

bool enterRawTerminal() {
    if (terminal.raw) {
        return true;
    }
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &terminal.saved) != 0) {
        return false;
    }
    termios raw = terminal.saved;
    // No line editing and no echo; Enter arrives as CR (13) as on the PC.
    // Output processing stays on, so line ends still return the carriage.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return false;
    }
    terminal.raw = true;
    terminal.usable = true;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(restoreTerminal);
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            std::signal(s, restoreOnSignal);
        }
    }
    return true;
}

void restoreTerminal() {
    if (terminal.raw) {
        terminal.raw = false;
        // Keys typed but never read are dropped rather than left for the shell.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal.saved);
    }
}

namespace {
bool lent = false;
}  // namespace

void lendTerminal() {
    if (terminal.raw && tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved) == 0) {
        terminal.raw = false;
        lent = true;
    }
}

void takeTerminalBack() {
    if (lent) {
        lent = false;
        enterRawTerminal();
    }
}

bool terminalKeysAvailable() {
    return terminal.raw && terminal.usable;
}

namespace {

// Appends what the terminal holds, waiting at most waitMs for it to hold anything.
void readAvailable(std::string& bytes, int waitMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, waitMs) <= 0) {
        return;
    }
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0) {
        bytes.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
        terminal.usable = false;   // the terminal went away
    } else if (got == 0 && (input.revents & POLLHUP) != 0) {
        terminal.usable = false;
    }
}

}  // namespace

void readTerminalKeys(int waitMs) {
    if (!terminalKeysAvailable()) {
        return;
    }
    std::string bytes;
    readAvailable(bytes, waitMs);
    if (!bytes.empty() && endsInsideEscapeSequence(bytes)) {
        readAvailable(bytes, sequenceRestWaitMs);
    }
    for (const std::uint16_t w : decodeTerminalBytes(bytes)) {
        typeAheadPush(w);
    }
}

void discardTerminalInput() {
    if (terminalKeysAvailable()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}
