#pragma once
// The viewer's own arguments. It takes none, as it always has; mok2dump
// --mod hands it a preview of mods through a descriptor it inherits
// (mok2view --preview-fd N). Anything else is a usage error.

#include <optional>

#include "formats/game/preview_file.h"

// The preview handed over, or nothing when there are no arguments. Ends the
// program with one line on standard error for other arguments, or a
// descriptor that holds no whole preview.
std::optional<PreviewData> takePreviewHandover(int argc, char** argv);
