// Previews show the pieces in their palette colours with their marks.
#include "levels/render/PreviewRenderer.h"
#include "LevelBuilder.h"
#include "levels/model/Palette.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

// Counts only pixels that match in all three channels, so a pixel blended with its surroundings,
// even slightly, is not counted.
int CountPixels(const Canvas& c, Rgb color) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb p = c.At(x, y);
            n += p.r == color.r && p.g == color.g && p.b == color.b;
        }
    return n;
}

TEST(PreviewRenderer, DrawsEveryColourInUse) {
    LevelData l = testing::LevelBuilder(3, 2)
                      .Roll(0, 1, 8)
                      .Roll(1, 1, 16)
                      .Pipe(1, 0, 0, 1, {32})
                      .Column({8, 16, 32})
                      .Build();
    Canvas c = RenderPreview(l, {});
    // The 32 has no roll of its own; it occurs only in the pipe and the column, so it must be
    // drawn from there.
    for (int code : {8, 16, 32})
        EXPECT_GT(CountPixels(c, CodeColor(code)), 20) << code;
    // No piece has the code 512, so a single pixel of its colour would mean that the colours are
    // mixed up or used for something else.
    EXPECT_EQ(CountPixels(c, CodeColor(512)), 0);
}

TEST(PreviewRenderer, MarksChangeTheRoll) {
    LevelData plain = testing::LevelBuilder(1, 1).Roll(0, 0, 8).Column({8}).Build();
    int plainPixels = CountPixels(RenderPreview(plain, {}), CodeColor(8));
    // The four builder methods share one signature, so a list of member pointers can run the same
    // check for each.
    for (auto mark : {&testing::LevelBuilder::Hidden, &testing::LevelBuilder::Frozen,
                      &testing::LevelBuilder::Key, &testing::LevelBuilder::Locked}) {
        testing::LevelBuilder b(1, 1);
        b.Roll(0, 0, 8);
        (b.*mark)();
        // The mark was set right after Roll because it goes to the last block added. The level
        // otherwise equals the plain one, so fewer pixels of the roll's colour can come only from
        // the mark.
        LevelData marked = b.Column({8}).Build();
        EXPECT_LT(CountPixels(RenderPreview(marked, {}), CodeColor(8)), plainPixels);
    }
}

TEST(PreviewRenderer, TheContainerRowFollowsTheLevelIndex) {
    LevelData l = testing::LevelBuilder(1, 1).Roll(0, 0, 8).Column({8}).Build();
    PreviewOptions early, late;
    late.levelIndex = 30;
    // Both previews show the same level, so the added width comes from the index alone: a later
    // level has more containers in its row.
    EXPECT_GT(RenderPreview(l, late).width(), RenderPreview(l, early).width());
}

} // namespace
} // namespace tangle::levels
