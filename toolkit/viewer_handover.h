#pragma once
// mok2dump becoming the viewer's own program: with no command, as the viewer
// always was; with --mod, showing the game with mods over it.

// mok2dump with no arguments. Returns only when the viewer cannot be
// started, with the status and a line on standard error.
int handOverToViewer(char** argv);

// True when the command line asks for a preview of mods: it opens with --mod.
bool asksForModPreview(int argc, char** argv);

// mok2dump --mod FILE [--mod FILE]... [GAME]: the mods (files or folders)
// put on the game folder's data in memory, in order, then the viewer shown
// that, in GAME (else the current folder). A mod that does not fit is
// refused in one line before the screen starts, and no game file is
// written. Returns only on failure, with the status.
int previewMods(int argc, char** argv);
