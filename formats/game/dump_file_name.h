#pragma once
// The names the viewer gives its dumps: S042P3.bmp for sprite 42 in palette 3.

#include <cstdint>
#include <string>
#include <string_view>

// "S***P*.bmp" with the digits filled in: sprite 42, palette 3 gives S042P3.bmp.
std::string makeDumpFileName(std::int16_t palette, std::int16_t sprite);

// A name of that form, in any case: what a dump's temporary is named after.
bool isDumpFileName(std::string_view name);
