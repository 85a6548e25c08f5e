// What the web page is given to play: a run's frames in the toolkit's own
// order and sizes, a names file's words to choose from, and a refusal in the
// toolkit's words. (The page test checks the frames' pixels and colours
// against animate's GIF.)

#include "toolkit/page_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "toolkit/game_folder_fixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class PageAnimation : public GameFolderTest {};

TEST_F(PageAnimation, FramesComeInTheOrderGivenOnTheLargestSpritesCanvas) {
    // Sprite 128 is 24 × 14, 127 is 40 × 34: the canvas is 40 × 34.
    const std::vector<std::string> lines = linesOf(pageAnimationFrames("game", "128,127-126,128", 3, true, ""));
    ASSERT_EQ(lines.size(), 2u + 4u) << lines.front();
    EXPECT_EQ(lines[0], "40 34");
    EXPECT_EQ(lines[1].size(), 16u * 6u);
    for (std::size_t k = 2; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].size(), 40u * 34u) << "frame " << k - 1;
    }
    EXPECT_EQ(lines[2], lines[5]) << "sprite 128 twice gives the same frame";
    EXPECT_NE(lines[3], lines[4]);
}

TEST_F(PageAnimation, ANamesFilesWordsAreOfferedOnceEachAndRefusalsInTheToolkitsWords) {
    const std::string names = "120-123 knight-walk #knight #walk\n124 knight-fall #knight\n300-301 #walk\n";
    writeFileBytes("names.txt", {names.begin(), names.end()});
    EXPECT_EQ(pageNameWords("game", "names.txt"), "knight-walk\n#knight\n#walk\nknight-fall\n");
    EXPECT_EQ(pageNameWords("game", ""), "") << "the game folder holds no names file";
    EXPECT_EQ(linesOf(pageAnimationFrames("game", "knight-walk", 0, false, "names.txt")).size(), 2u + 4u);
    const struct {
        std::string sprites;
        std::string namesFile;
        std::string says;
    } refused[] = {
        {"120,999", "", "error\n--sprites: 999 is past the last sprite, 459"},
        {"knight-walk", "", "error\n--sprites: 'knight-walk' is not a sprite number or a range A-B, and no names"},
        {"1", "missing.txt", "error\nmissing.txt"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(pageAnimationFrames("game", c.sprites, 0, false, c.namesFile).rfind(c.says, 0), 0u)
            << pageAnimationFrames("game", c.sprites, 0, false, c.namesFile);
    }
}

}  // namespace
