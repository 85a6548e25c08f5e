#pragma once
// What the options that several commands share leave behind, read by the
// commands as they run.

#include <optional>

// --transparent's value while the option is not given.
inline constexpr int noTransparentIndex = -1;

// The transparent index chosen, when the option was given.
std::optional<int> chosenTransparentIndex(int transparentIndex);
