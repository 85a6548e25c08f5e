#pragma once
#include <string_view>

#include "formats/game/preview_file.h"

// Returns only if the file exists and is not empty; otherwise deletes it (so
// no empty file is left behind), says "Can't find <name>.", waits for a key
// and ends the program. A link to nothing is missing, and is left alone; a
// FIFO, a device or a socket is named in a fatal report, never opened.
void checkRequiredFile(std::string_view name);

// Has the decompressor unpack the sprite archive, under the game folder's
// lock (host/folder_lock.h); its status is not read.
void decompressArchive();

// The three file checks, in order, then the decompression, then the same
// check of the sprite data file it should have made: a data file that was
// there before and that the decompressor left unchanged is missing too (and
// is left as it is). A data file name that is a link or anything but a plain
// file of its own is refused before the decompressor runs and after it.
void startupChecks();

// A preview of mods (mok2dump --mod): the sprites and palettes shown, dumped
// and written to the working copy are the preview's for the whole run; the
// game's own files are never written.
void putPreviewInPlace(const PreviewData& preview);

// The whole start-up sequence, from the banner to the first sprite on show.
void startUp();

// The part after the checks and the decompression: header template, palette
// bank, catalogue and viewer state, then the graphics screen with palette 0,
// the panels and sprite 0.
void prepareViewer();
