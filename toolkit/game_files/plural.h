#pragma once
// A count as every message of the toolkit gives it.

#include <cstddef>
#include <string>
#include <string_view>

// "1 pixel", "3 pixels".
inline std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}
