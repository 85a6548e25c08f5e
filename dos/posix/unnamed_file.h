#pragma once
// A file that has no name anywhere: how mok2dump hands the viewer's program
// what it needs (a preview of mods) when it becomes that program.

#include <cstdint>
#include <span>

// A file of these bytes that stays open across a replacement of the process
// (exec), for the program that replaces it to read; -1 with errno's reason
// when none can be made. Linux's memory files; the page has no such use.
int unnamedFileHolding(std::span<const std::uint8_t> bytes);
