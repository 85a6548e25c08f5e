#include "toolkit/command_line.h"
#include "toolkit/viewer_handover.h"

// Arguments mean the toolkit; none, the viewer, a program of its own that
// this one becomes, in the same process and on the same terminal; --mod
// first, the viewer showing the game with mods over it.
int main(int argc, char** argv) {
    if (argc <= 1) {
        return handOverToViewer(argv);
    }
    if (asksForModPreview(argc, argv)) {
        return previewMods(argc, argv);
    }
    return runToolkit(argc, argv);
}
