// The board's feedback: a refused tap shakes and flashes the roll and leaves everything where
// it was; a full roll clears with a burst in its own colour.
#include <gtest/gtest.h>

#include <map>

#include "BoardWorld.h"
#include "game/board/effects/RefusedTapShake.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

namespace tangle::test {
namespace {

using Positions = std::map<const host::GameObject*, host::Vec3>;

// Records where each direct child stands relative to the roll. The keys are plain pointers, so the
// snapshot is usable while those parts exist.
Positions PartPositions(const Roll& roll) {
    Positions out;
    for (host::Transform* child : roll.transform()->children())
        out[child->gameObject()] = child->localPosition();
    return out;
}

// Searches direct children by name and returns null when the roll has no flash.
host::GameObject* FlashOf(const Roll& roll) {
    for (host::Transform* child : roll.transform()->children())
        if (child->gameObject()->name() == "RefusalFlash") return child->gameObject();
    return nullptr;
}

// One refused tap and what leads up to it.
struct ShakeCase {
    const char* what;
    std::vector<LevelFile> level;
    int fillContainers; // front rolls tapped first, from x = 0
    int x, y;           // the roll then tapped
    bool startGame;
    bool shakes;
};

// In the full row, the taps at x = 0 to 3 take four containers, so the fifth roll at x = 4 is
// refused although it stands in the front row. In the last case the tapped roll is in the front
// row too, and the level not having started is what stops it.
std::vector<ShakeCase> ShakeCases() {
    const std::string blocked =
        LevelText(3, 2, {{0, 1, 8}, {0, 0, 16}, {2, 0, 32}, {1, 0, 0}, {1, 1, 0}}, {{2}});
    const std::string fullRow =
        LevelText(5, 1, {{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {3, 0, 8}, {4, 0, 8}}, {{2}});
    return {
        {"no free way out", {LevelFile::FromText(blocked)}, 0, 0, 0, true, true},
        {"ice left on it", {Fixture("frozen")}, 0, 0, 2, true, true},
        {"every container taken", {LevelFile::FromText(fullRow)}, 4, 4, 0, true, true},
        {"before the start", {LevelFile::FromText(blocked)}, 0, 0, 1, false, false},
    };
}

TEST(BoardEffects, ARefusedTapShakesAndFlashesTheRollAndPutsEverythingBack) {
    for (const ShakeCase& c : ShakeCases()) {
        SCOPED_TRACE(c.what);
        BoardWorld world(c.level);
        // The unstarted case gets two frames of a sixtieth of a second instead of a start.
        if (c.startGame)
            world.Begin();
        else
            world.Run(2.f / 60);
        for (int x = 0; x < c.fillContainers; ++x)
            ASSERT_TRUE(world.Tap(x, 0));
        world.Run(Roll::JumpDuration + 0.1f); // the jumps are over
        Roll* roll = world.RollAt(c.x, c.y);
        ASSERT_NE(roll, nullptr);
        // Taken after the earlier jumps and before the tap, so the later comparison measures the
        // shake alone.
        const Positions before = PartPositions(*roll);
        const bool movable = roll->isMovable;
        const int vibrations = world.Vibrations();

        // Tap returns true for a refused roll as well, so this shows that the tap reached a roll,
        // not that it was accepted.
        ASSERT_TRUE(world.Tap(c.x, c.y));
        ASSERT_EQ(world.RollAt(c.x, c.y), roll) << "refused: it stays";
        auto* shake = roll->GetComponent<RefusedTapShake>();
        if (!c.shakes) {
            // A roll that has no shake component and one whose shake is idle are both fine here.
            EXPECT_TRUE(shake == nullptr || !shake->Running());
            continue;
        }
        ASSERT_NE(shake, nullptr);
        // An eighth of the way in the first swing is at its widest.
        world.Run(RefusedTapShake::Duration / 16);
        // One part displaced sideways by more than 0.01 is enough; the parts need not all swing.
        bool moved = false;
        for (const auto& [part, base] : before)
            moved |= std::abs(part->transform()->localPosition().x - base.x) > 0.01f;
        EXPECT_TRUE(moved) << "the roll shakes";
        // Looked up after the tap, so the test does not depend on the flash existing beforehand.
        host::GameObject* flash = FlashOf(*roll);
        ASSERT_NE(flash, nullptr);
        EXPECT_TRUE(flash->activeSelf());
        EXPECT_GT(flash->GetComponent<host::ModelRenderer>()->alpha, 0.3f);
        EXPECT_EQ(flash->GetComponent<host::ModelRenderer>()->color, RefusedTapShake::FlashColor);

        // Together with the earlier sixteenth this goes past the full duration, so the shake has
        // ended.
        world.Run(RefusedTapShake::Duration);
        EXPECT_FALSE(shake->Running());
        for (const auto& [part, base] : before) {
            // Compared exactly, without a tolerance: the parts must return to their stored places,
            // or small errors would add up over repeated taps.
            const host::Vec3 now = part->transform()->localPosition();
            EXPECT_EQ(now.x, base.x) << part->name();
            EXPECT_EQ(now.y, base.y) << part->name();
            EXPECT_EQ(now.z, base.z) << part->name();
        }
        // The flash object is still there, merely inactive.
        EXPECT_FALSE(flash->activeSelf());
        // Shown only: the roll, the board and the device are as they were.
        EXPECT_EQ(roll->isMovable, movable);
        EXPECT_FALSE(roll->isMoved);
        EXPECT_EQ(world.Vibrations(), vibrations);
    }
}

TEST(BoardEffects, AFullRollClearsWithABurstInItsOwnColour) {
    BoardWorld world("quick_win");
    world.Begin();
    // A Ref tests false once the roll is destroyed, which a raw pointer could not tell. The colour
    // is copied now because the roll is gone when the burst is checked.
    host::Ref<Roll> roll = world.RollAt(0, 1);
    const host::Color colour = roll->ModelColor();
    ASSERT_TRUE(world.Tap(0, 1));
    ASSERT_TRUE(world.RunUntil([&] { return !roll; }, 6));
    // One more frame after the roll has gone, before the bursts are counted.
    world.Run(1.f / 60);
    int bursts = 0;
    // Bursts that are idle or of another colour are passed over; exactly one must match.
    for (host::ParticleBurst* burst : world.engine.FindObjectsOfType<host::ParticleBurst>())
        if (burst->isPlaying() && burst->color == colour) {
            ++bursts;
            EXPECT_NE(burst->secondColor, colour) << "a lighter second colour";
            EXPECT_GT(burst->secondColor.a, 0);
        }
    EXPECT_EQ(bursts, 1);
}

} // namespace
} // namespace tangle::test
