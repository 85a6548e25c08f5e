#pragma once
// Notice of the viewer's data files in the current directory being replaced
// or rewritten by another program (an import while the viewer runs), from
// the kernel: a look costs one system call and never waits.

struct DataFileChanges {
    bool spriteData = false;    // Sprites.m2
    bool paletteBank = false;   // Mok2.pal
};

// From here on, completed changes to the two files are noted. Where the
// kernel cannot watch, none ever is.
void startDataFileWatch();

// The changes completed since the last look: a file renamed over the name,
// or closed by a writer that wrote to it. Opening and closing without a
// write, as the viewer itself reads its files, is no change.
DataFileChanges takeDataFileChanges();
