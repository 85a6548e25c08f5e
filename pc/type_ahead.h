#pragma once
// The BIOS keyboard's type-ahead buffer: a ring of key words (scan code in
// the high byte, character in the low byte); a key that finds it full is lost.

#include <cstdint>
#include <string>

inline constexpr int typeAheadCapacity = 15;

// Queues a key word as the keyboard interrupt would; false when the buffer is full.
bool typeAheadPush(std::uint16_t keyWord);
// Takes the oldest key word; false when none is waiting.
bool typeAheadPop(std::uint16_t& keyWord);
bool typeAheadEmpty();
void typeAheadClear();

// A key word as the program reads it: one character for an ordinary key;
// character 0 and the scan code for an extended key.
std::string keyText(std::uint16_t keyWord);
