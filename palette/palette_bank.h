#pragma once
// The ten palettes of the palette-bank file, read by the viewer, and their
// loading into the display's colour registers.

#include "formats/game/game_file_names.h"
#include "formats/game/palette_bank_file.h"

// Reads the palette-bank file's ten records, as paletteBankFromBytes takes them.
void loadPaletteBank(PaletteBank& bank);

// From here on the bank comes from this record rather than the file: a
// preview of mods, fixed for the run.
void usePaletteBankInMemory(const PaletteBank& bank);

// Programs the 16 display colours' registers with the palette.
void loadColourRegisters(const PaletteRecord& palette);
