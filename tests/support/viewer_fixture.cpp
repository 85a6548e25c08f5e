/*
 * Gives each viewer test its own scratch folder with patterned game files. SetUp does not start
 * the viewer, so a test can replace the sprite data before calling startViewer.
 */
#include "support/viewer_fixture.h"

#include <cstdlib>

#include "app/startup.h"
#include "host/display.h"
#include "host/keyboard.h"
#include "palette/palette_bank.h"
#include "sprites/sprite_data.h"
#include "support/test_data.h"

void ViewerTest::SetUp() {
    // Never a window in these tests.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Must come before the writes, whose names are relative to the current folder.
    scratch = enterScratchDir();
    writeSpriteData(patternSpriteData());
    writeFileBytes(std::string(paletteBankFileName), patternPaletteFile());
    typeAheadClear();
}

void ViewerTest::TearDown() {
    restoreStartupMode();
    leaveScratchDir(scratch);
}

void ViewerTest::writeSpriteData(const std::vector<std::uint8_t>& bytes) {
    writeFileBytes(std::string(spriteDataFileName), bytes);
}

void ViewerTest::startViewer() { prepareViewer(); }
