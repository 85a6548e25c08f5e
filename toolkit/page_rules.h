#pragma once
// The toolkit's rules that the web page needs before it hands the toolkit a
// command, so that the page takes them from here rather than keeping copies:
// the game folder's names and what a dropped file is to import.

#include <cstdint>
#include <string>
#include <string_view>

// "KEY\tVALUE" a line: archive, data, bank (the game files), kept (the
// suffix of an original kept beside a game file), history (the history's
// folder) and lock (the lock file imports take turns through).
std::string pageFolderNames();

// What import takes a dropped file as: "picture" (a sprite's file in a
// format the toolkit reads), "atlas", "palette N" (its name gives the
// palette), "palette" (a palette file that names none), or "" for none of these.
std::string droppedFileKind(std::string_view name);

// The refusal of a dropped file the toolkit would not read for its size, in
// the toolkit's words; "" for one it reads.
std::string droppedFileSizeRefusal(std::string_view name, std::uintmax_t bytes);

// The refusal of a dropped mod file (`member` empty) or of a dropped mod
// folder's member (its name inside the folder, the position-th from 0) for
// its size or number, in the words a mod's reader gives; "" for one it reads.
std::string droppedModSizeRefusal(const std::string& mod, const std::string& member, std::uintmax_t bytes,
                                  std::size_t position);

// The saves (names in EDITS, one a line) imported into GAME as `watch
// GAME EDITS` imports a burst of them, with --palette and --transparent
// when not -1 and --match by its name (or --by-index, for "by-index");
// the status as the command's.
int pageWatchBurst(const std::string& game, const std::string& edits, const std::string& saves, int palette,
                   int transparent, std::string_view match);
