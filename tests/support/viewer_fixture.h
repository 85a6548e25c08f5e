#pragma once
// Runs the viewer's own code in-process on a headless screen, in a scratch
// folder holding a sprite data file and a palette bank.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/scratch_dir.h"

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the sprite data file with these bytes.
    void writeSpriteData(const std::vector<std::uint8_t>& bytes);
    // Does what start-up does from the palette bank to the first sprite.
    void startViewer();

    ScratchDir scratch;
};
