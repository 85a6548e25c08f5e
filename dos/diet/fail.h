#pragma once
// One wording for every fault of a data file, so that each names where it
// happened (file offset) and in which part (header field or token kind).

#include <cstddef>
#include <string>
#include <string_view>

namespace diet {

[[noreturn]] void failAt(std::size_t fileOffset, std::string_view part, const std::string& reason);

}  // namespace diet
