// What a shipped level must satisfy: bounds, one piece a cell, known colours, sensible pipes
// and pairs, and three holders for every roll of a colour.
#include "levels/model/LevelValidator.h"
#include "LevelBuilder.h"
#include "levels/model/BlockKinds.h"

#include <gtest/gtest.h>

#include <functional>

namespace tangle::levels {
namespace {

using testing::LevelBuilder;

// A sound 2x2 level: two rolls of 8 and one of 16, a pipe emitting a 16.
LevelBuilder Sound() {
    // The colours balance at three holders a roll: two rolls of 8 need 6, and one roll of 16 plus
    // the one in the pipe need 6, which the two columns supply as 3 + 3 each. The order of the
    // calls fixes the block indexes that the fault cases use: 0 is at (0, 1), 1 at (1, 1), 2 is
    // the 16 at (1, 0) and 3 the pipe at (0, 0).
    LevelBuilder b(2, 2);
    b.Roll(0, 1, 8).Roll(1, 1, 8).Roll(1, 0, 16).Pipe(0, 0, 0, 1, {16});
    b.Column({8, 8, 8, 16, 16, 16}).Column({8, 8, 8, 16, 16, 16});
    return b;
}

TEST(LevelValidator, ASoundLevelHasNoFaults) {
    EXPECT_TRUE(ValidateLevel(Sound().Build()).empty());
    auto counts = CountColors(Sound().Build());
    EXPECT_EQ(counts[16].rolls, 2) << "pipe emissions count as rolls";
    EXPECT_EQ(counts[16].holders, 6);
}

// One way to spoil the sound level. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits only.
struct Broken {
    const char* name;
    std::function<void(LevelData&)> spoil;
    const char* fault;
};

class LevelValidatorFaults : public ::testing::TestWithParam<Broken> {};

TEST_P(LevelValidatorFaults, AreReported) {
    // Each case spoils its own freshly built level, so no change carries over to another case.
    LevelData l = Sound().Build();
    GetParam().spoil(l);
    std::vector<std::string> faults = ValidateLevel(l);
    // One change can break several rules: turning block 2 from 16 into 3 also leaves six holders
    // of 16 for a single roll. The faults are therefore joined, and the expected one may stand
    // anywhere among them.
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_NE(all.find(GetParam().fault), std::string::npos) << all;
}

// Block numbers and cells in the expected texts refer to the level from Sound, so a change there
// has to be followed here. In the Imbalance case pop_back takes the last holder of the first
// column, a 16, which leaves 5 where 2 rolls need 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelValidatorFaults,
    ::testing::Values(Broken{"GridTooSmall",
                             [](LevelData& l) {
                                 // The height of 3 is fine by itself; the width of 0 is what makes
                                 // the grid too small.
                                 l.gridSize = {0, 3};
                             },
                             "grid size 0x3"},
                      Broken{"OutsideTheGrid",
                             [](LevelData& l) {
                                 // Cells run from 0 to 1 in a grid of width 2, so x = 2 is the
                                 // first value outside.
                                 l.blocks[0].position = {2, 0};
                             },
                             "block 0 at (2, 0) lies outside the grid"},
                      Broken{"NoPosition", [](LevelData& l) { l.blocks[1].position.reset(); },
                             "block 1 has no position"},
                      Broken{"UnknownType", [](LevelData& l) { l.blocks[0].type = 7; },
                             "block 0 at (0, 1) has type 7, which the game reads as a roll"},
                      Broken{"ColourCodeOne", [](LevelData& l) { l.blocks[0].state.color = 1; },
                             "block 0 at (0, 1) has unknown colour code 1"},
                      Broken{"SharedCell",
                             [](LevelData& l) {
                                 // This is the cell of block 0, which stays where it is.
                                 l.blocks[1].position = {0, 1};
                             },
                             "shares its cell"},
                      Broken{"UnknownColour", [](LevelData& l) { l.blocks[2].state.color = 3; },
                             "unknown colour code 3"},
                      Broken{"Imbalance", [](LevelData& l) { l.blindQueues[0].column.pop_back(); },
                             "colour 16 has 5 knot holders for 2 rolls (needs 6)"},
                      Broken{"PipeFacesOut",
                             [](LevelData& l) {
                                 // From (0, 0) this direction leads to (-1, 0), left of the grid.
                                 l.blocks[3].targetDirection = {-1, 0};
                             },
                             "emits outside the grid"},
                      Broken{"PipeFacesNowhere",
                             [](LevelData& l) {
                                 // The cell (1, 1) lies inside the grid, so it is the diagonal
                                 // direction itself that has to be reported.
                                 l.blocks[3].targetDirection = {1, 1};
                             },
                             "faces (1, 1)"},
                      Broken{"LonelyPartner",
                             [](LevelData& l) {
                                 // Block 0 now points from (0, 1) at the roll on (1, 1). That roll
                                 // exists but has no link of its own, so a neighbour in the right
                                 // cell is not enough: it has to point back.
                                 l.blocks[0].type = LinkedType;
                                 l.blocks[0].targetDirection = {1, 0};
                             },
                             "has no partner pointing back"},
                      Broken{"NoColumns", [](LevelData& l) { l.blindQueues.clear(); },
                             "no queue columns"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tangle::levels
