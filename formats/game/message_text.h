#pragma once
// Text for messages that the programs print: lists in words, counts and
// sizes, and (from dos/rules, where every program finds it) the one rule by
// which bytes from files are quoted so that none can speak to the terminal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dos/rules/printable_text.h"

// Items for a message: "a", "a or b", "a, b or c".
std::string listInWords(const std::vector<std::string>& items);

// A count with its noun: "1 pixel", "3 pixels".
std::string plural(std::size_t count, std::string_view one, std::string_view many);

// "32 × 14", as the messages give a size.
std::string sizeText(int width, int height);
