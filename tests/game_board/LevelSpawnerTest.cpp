/*
 * Checks how level texts become boards: what is refused, what is skipped, where tiles, walls and
 * containers stand, and what state rolls and pipes start in. Most tests build a BoardWorld, adjust
 * the spawner if needed, call Begin and then look pieces up by name or read the captured log.
 * Anything that influences the build has to be set before Begin, since the level is read and built
 * there. Later tests clear and reload levels within one world, and the last one builds the whole
 * shipped list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "BoardWorld.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/RollContainer.h"
#include "host/TempDir.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"
#include "levelformat/LevelLimits.h"

namespace tangle::test {
namespace {

using host::Vec3;

// Compares each axis on its own, so a failure names the axis that is off by more than 0.0001.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A missing object is recorded as a failure with its name and the test goes on with a zero vector,
// so the caller needs no null check.
Vec3 PositionOf(const BoardWorld& world, const std::string& name) {
    host::GameObject* object = world.Find(name);
    EXPECT_NE(object, nullptr) << name;
    return object ? object->transform()->position() : Vec3{};
}

// A null model counts as not shown, so EXPECT_FALSE(ModelShown(...)) passes both for a model
// switched off and for one that was removed. The object's own active flag is read, not that of its
// parents.
bool ModelShown(const host::Ref<host::GameObject>& model) {
    return model && model->activeSelf();
}

TEST(LevelSpawner, TextsThatBuildNothingLogTheirError) {
    struct Case {
        LevelFile file;
        std::string error;
    };
    std::vector<Case> cases = {
        {Fixture("empty"), "JSON file is empty!"},
        {Fixture("missing_file"), "JSON file is empty!"},
        {Fixture("bad_prefix_only"), "Failed to parse JSON data!"},
        {Fixture("bad_not_json"), "Failed to parse JSON data!"},
        {Fixture("bad_wrong_type"), "Failed to parse JSON data!"},
    };
    // A new world for each text keeps the log of one case from satisfying the next. Begin also
    // calls StartGame after the failed build, so starting play without a level has to be harmless
    // here.
    for (const Case& c : cases) {
        BoardWorld world({c.file});
        world.Begin();
        EXPECT_TRUE(world.log.Contains(c.error)) << c.file.ResourcePath();
        EXPECT_FALSE(world.Find("Tile_0_0")) << c.file.ResourcePath();
        EXPECT_TRUE(world.rollsManager->rollContainers.empty());
        EXPECT_TRUE(world.spawner->columnTransforms.empty());
        EXPECT_FALSE(world.spawner->levelData);
    }
}

// Trailing spaces are legal JSON, so the parser would accept this text and the refusal can come
// only from the length check. The message must give the full length, level.size() plus twice the
// limit, and calls index 0 "Level 1".
TEST(LevelSpawner, AShippedLevelLongerThanAnyLevelIsNotReadWholeAndSaysWhy) {
    testing_support::TempDir assets;
    const std::string level = LevelText(3, 2, {{0, 0, 8}}, {{8}});
    // A valid level padded past the limit: only its length is wrong.
    testing_support::WriteBytes(assets / "levels/level_000.json",
                                level + std::string(2 * LevelLimits::MaxTextBytes, ' '));
    BoardWorld world({LevelFile::FromResource("levels/level_000")});
    // Replacing the asset root after construction still works because the LevelFile holds a
    // resource path that is not read until Begin.
    world.engine.SetAssetRoot(assets.path());
    world.Begin();
    const auto file = assets / "levels/level_000.json";
    EXPECT_TRUE(world.log.Contains("Level 1 cannot be played: " + file.string() + ": the text is " +
                                   std::to_string(level.size() + 2 * LevelLimits::MaxTextBytes) +
                                   " bytes, more than the limit of " +
                                   std::to_string(LevelLimits::MaxTextBytes)));
    EXPECT_FALSE(world.Find("Tile_0_0"));
    EXPECT_FALSE(world.spawner->levelData);
}

// The list has one level, so index 1 is the first one past its end and 5 is well beyond it.
TEST(LevelSpawner, LevelIndexOutsideTheListBuildsNothing) {
    // A stored index below the first level plays the first (GameManagerTest).
    for (int index : {1, 5}) {
        BoardWorld world({Fixture("quick_win")}, index);
        world.Begin();
        // Exactly one error: the refusal must not set off further errors in the steps that follow
        // it.
        EXPECT_EQ(world.log.Count(host::LogLevel::Error), 1u) << index;
        EXPECT_TRUE(world.log.ContainsSubstring("outside the level list"));
        EXPECT_FALSE(world.Find("Tile_0_0"));
        EXPECT_TRUE(world.rollsManager->rollContainers.empty());
    }
}

TEST(LevelSpawner, LogsEachBuildStep) {
    BoardWorld world("quick_win");
    world.Begin();
    // Matched by its beginning, since the level's own text follows on the same line.
    EXPECT_TRUE(world.log.ContainsSubstring("JSON Content: {"));
    for (const char* line :
         {"Loaded level data: Grid 2x2, 4 blocks, 3 columns", "Creating grid: 2x2",
          "Generated grid: 2x2", "Generated 3 boundary walls with consistent 0.5 spacing from grid",
          "Spawned 4 blocks"})
        EXPECT_TRUE(world.log.Contains(line)) << line;
    EXPECT_EQ(world.log.Count(host::LogLevel::Error), 0u);
}

// Loads one level with and without the prefix and compares the rolls at (0, 1) and (1, 1), an
// obstacle and the column count. The ASSERTs come first because RollAt returns null for a missing
// roll and the next line dereferences it.
TEST(LevelSpawner, VersionPrefixBuildsTheSameLevel) {
    BoardWorld plain("quick_win");
    BoardWorld prefixed("prefixed");
    plain.Begin();
    prefixed.Begin();
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}}) {
        ASSERT_TRUE(plain.RollAt(x, y));
        ASSERT_TRUE(prefixed.RollAt(x, y));
        EXPECT_EQ(plain.RollAt(x, y)->colorId, prefixed.RollAt(x, y)->colorId);
    }
    EXPECT_TRUE(prefixed.Find("Obstacle_0_0"));
    EXPECT_EQ(prefixed.spawner->columnTransforms.size(), 3u);
}

// The cases sit on both sides of each step: 4 containers up to index 3, 5 from index 4, 6 from
// index 12 and 7 from index 24. Index 300 shows that the count stays at 7.
TEST(LevelSpawner, ContainerCountFollowsTheLevelIndex) {
    struct Case {
        int levelIndex;
        int containers;
    };
    for (Case c : {Case{0, 4}, {3, 4}, {4, 5}, {11, 5}, {12, 6}, {23, 6}, {24, 7}, {300, 7}}) {
        // The list needs levelIndex + 1 entries for the index to be valid; for index 300 that is
        // 301 copies of the same fixture.
        std::vector<LevelFile> levels(size_t(c.levelIndex + 1), Fixture("quick_win"));
        BoardWorld world(levels, c.levelIndex);
        world.Begin();
        EXPECT_EQ(int(world.rollsManager->rollContainers.size()), c.containers) << c.levelIndex;
    }
}

TEST(LevelSpawner, ContainersStandCentredOnTheirAnchor) {
    BoardWorld world("quick_win");
    // Spacing and anchor are changed before Begin because the containers are placed during the
    // build.
    world.spawner->rollContainerSpacing = 1.5f;
    world.spawner->rollContainerCenter->transform()->SetPosition({0, 0.2f, 3});
    world.Begin();
    const auto& containers = world.rollsManager->rollContainers;
    ASSERT_EQ(containers.size(), 4u);
    // Four containers span three gaps of 1.5, which is 4.5, so the first stands at -2.25 and the
    // last at 2.25 around the anchor's x of 0.
    float xs[] = {-2.25f, -0.75f, 0.75f, 2.25f};
    for (size_t i = 0; i < 4; ++i) {
        ExpectNear(containers[i]->transform()->position(), {xs[i], 0.2f, 3});
        EXPECT_EQ(containers[i]->transform()->parent(),
                  world.spawner->rollContainerCenter->transform());
    }
}

// With 3 columns the middle one lies on the centre, giving x from -1 to 1; with 2 rows the centre
// falls between them, giving z of -0.5 and 0.5. Height comes from the grid centre.
TEST(LevelSpawner, TilesAreCentredOnTheGridCentre) {
    BoardWorld world({LevelFile::FromText(LevelText(3, 2, {{0, 0, 8}}, {{8}}))});
    world.spawner->gridCenter->transform()->SetPosition({0, 0.5f, 0});
    world.Begin();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            ExpectNear(PositionOf(world, CellName(TilePrefix, x, y)),
                       {float(x) - 1.f, 0.5f, float(y) - 0.5f});
    ExpectNear(world.spawner->GetGridWorldPosition(2, 1), {1, 0.5f, 0.5f});
    // A cell off the grid gives the zero vector, not a position extended past the edge. The tiles
    // here stand at height 0.5, so zero cannot be mistaken for one of them.
    ExpectNear(world.spawner->GetGridWorldPosition(3, 0), {});
    ExpectNear(world.spawner->GetGridWorldPosition(0, -1), {});
    ExpectNear(PositionOf(world, "Roll_0_0"), {-1, 0.5f, -0.5f});
}

TEST(LevelSpawner, WallsFrameTheBackAndBothSides) {
    BoardWorld world({LevelFile::FromText(LevelText(4, 5, {{0, 4, 8}}, {{8}}))});
    world.Begin();
    // The walls share one name, so they are told apart by their order among the spawner's
    // children: left, right, then back. Creating them in another order would break the checks
    // below.
    std::vector<host::Transform*> walls;
    for (host::Transform* child : world.spawner->transform()->children())
        if (child->gameObject()->name() == "Wall(Clone)") walls.push_back(child);
    ASSERT_EQ(walls.size(), 3u);
    // Tiles run x −1.5 … 1.5 and z −5 … −1 around the grid centre (0, 0, −3).
    float w = world.spawner->boundaryWallSpacing;
    // The outer tile edge is half a cell beyond the last tile centre, at x = -2 here and z = -5.5
    // at the back. With a spacing of 0.5 the side walls would stand at x = -2.2 and 2.2 and the
    // back wall at z = -5.8.
    ExpectNear(walls[0]->position(), {-2.f - (w - 0.3f), 0, -3.1f});
    ExpectNear(walls[1]->position(), {2.f + (w - 0.3f), 0, -3.1f});
    ExpectNear(walls[2]->position(), {0, 0, -5.5f - (w - 0.2f)});
    // The side walls are turned by 90 and 270 degrees, so their local x runs along the rows and
    // its scale equals the 5 rows. The back wall is not turned and takes the 4 columns plus 2.
    EXPECT_FLOAT_EQ(walls[0]->localScale().x, 5);
    EXPECT_FLOAT_EQ(walls[1]->localScale().x, 5);
    EXPECT_NEAR(walls[0]->eulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(walls[1]->eulerAngles().y, 270, 1e-3);
    EXPECT_FLOAT_EQ(walls[2]->localScale().x, 4 + 2);
}

// These texts are well-formed JSON whose content leaves nothing playable, so the log has to name
// the fault instead of reporting a parse error, and the spawner must end up with no children and
// no level data.
TEST(LevelSpawner, LevelsThatCannotBePlayedAreRefusedWithTheirFault) {
    struct Case {
        std::string text, fault;
    };
    // Sizes 0 and 65 are the nearest values outside the range of 1 to 64. In the last case one
    // block is too far right and the other has a negative row; a single block on the grid would
    // make the level playable.
    const Case cases[] = {
        {LevelText(0, 3, {{0, 0, 8}}, {{8}}), "gridSize.x: 0 is outside 1 to 64"},
        {LevelText(3, 65, {{0, 0, 8}}, {{8}}), "gridSize.y: 65 is outside 1 to 64"},
        {LevelText(2, 2, {}, {{8}}), "blocks: the level has none, so there is nothing to play"},
        {LevelText(3, 2, {{.x = 5, .y = 0, .color = 8}, {.x = 2, .y = -1, .color = 8}}, {{8}}),
         "blocks: none of the 2 lies on the 3 x 2 grid"},
    };
    for (const Case& c : cases) {
        BoardWorld world({LevelFile::FromText(c.text)});
        world.Begin();
        EXPECT_TRUE(world.log.Contains("Level 1 cannot be played: " + c.fault)) << c.fault;
        EXPECT_FALSE(world.log.Contains("Failed to parse JSON data!")) << "it parsed: " << c.fault;
        EXPECT_TRUE(world.spawner->transform()->children().empty());
        EXPECT_FALSE(world.spawner->levelData);
    }
}

// Blocks off the grid or without a position are skipped, each with its line; values the level
// rules read their own way are built as they say; the rest of the level is built and plays.
TEST(LevelSpawner, BlocksOffTheGridAreSkippedAndTheRestIsBuilt) {
    // Of these seven, two are off the grid and two lose their position below, which leaves the
    // rolls at (1, 1) and (0, 1) and the pipe at (2, 1).
    std::vector<BlockSpec> blocks = {
        {.x = 3, .y = 0, .color = 8},            // off the right edge
        {.x = 1, .y = 1, .color = 1},            // colour code 1: palette entry 3
        {.x = 0, .y = -1, .color = 8},           // off the back
        {.x = 0, .y = 1, .color = 8, .type = 7}, // type 7: not a pipe, so a roll
        {.x = 2, .y = 1, .type = 3, .dx = 1, .dy = 0, .attachments = {8}}, // faces off the board
        {.x = 0, .y = 0, .color = 8}, // its position removed below
        {.x = 0, .y = 0, .color = 8}, // its position null below
    };
    // BlockSpec has no way to leave a position out, so the text is parsed again, edited and
    // written back.
    nlohmann::ordered_json level =
        nlohmann::ordered_json::parse(LevelText(3, 2, blocks, {{8, 1000}}));
    // Indexes 5 and 6 are the last two blocks of the list above, so adding or reordering blocks
    // there means changing these too. A missing key and a null value must be treated alike.
    level["blocks"][5].erase("position");
    level["blocks"][6]["position"] = nullptr;
    BoardWorld world({LevelFile::FromText(level.dump())});
    world.Begin();
    EXPECT_TRUE(world.log.Contains("Block position (3, 0) is out of grid bounds!"));
    EXPECT_TRUE(world.log.Contains("Block position (0, -1) is out of grid bounds!"));
    // The lines are counted, not just searched for, because both blocks without a position log the
    // same text and one of them alone would satisfy Contains.
    const auto lines = world.log.Texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Block position is null, skipping..."), 2);
    EXPECT_FALSE(world.log.Contains("Failed to parse JSON data!"));
    EXPECT_TRUE(world.log.Contains("Spawned 7 blocks")) << "skipped ones are counted";
    EXPECT_FALSE(world.Find("Roll_3_0"));
    EXPECT_FALSE(world.Find("Roll_0_-1"));
    EXPECT_FALSE(world.RollAt(0, 0)) << "a block without a position is not put at (0, 0)";
    ASSERT_TRUE(world.RollAt(1, 1));
    EXPECT_EQ(world.RollAt(1, 1)->colorId, 1);
    // The roll keeps code 1 as its colour id; the palette entry is chosen when the colour is
    // looked up.
    EXPECT_EQ(world.spawner->GetColor(1), world.spawner->colors[3]);
    ASSERT_TRUE(world.RollAt(0, 1));
    EXPECT_EQ(world.RollAt(0, 1)->colorId, 8);
    EXPECT_TRUE(world.Find("Pipe_2_1"));
    EXPECT_EQ(world.spawner->columnTransforms.size(), 1u) << "holder colour 1000 is built too";
    EXPECT_TRUE(world.Tap(1, 1)) << "the level plays";
}

// Colour 0 decides first for types 0 and 1 and gives an obstacle; type 3 gives a pipe; another
// block with a colour becomes a roll.
TEST(LevelSpawner, BlocksBecomeRollsPipesOrObstacles) {
    std::vector<BlockSpec> blocks = {
        {.x = 0, .y = 0, .color = 0, .type = 1}, // colour 0: an obstacle even as type 1
        {.x = 1, .y = 0, .color = 8, .type = 3}, // type 3: a pipe whatever its colour
        {.x = 2, .y = 0, .color = 16},           // a roll
        {.x = 2, .y = 0, .color = 0},            // a second block on a cell is built too
    };
    BoardWorld world({LevelFile::FromText(LevelText(3, 2, blocks, {{8}}))});
    world.Begin();
    host::GameObject* obstacle = world.Find("Obstacle_0_0");
    ASSERT_TRUE(obstacle);
    EXPECT_EQ(obstacle->tag(), ObstacleTag);
    EXPECT_TRUE(world.Find("Pipe_1_0"));
    EXPECT_FALSE(world.Find("Roll_1_0"));
    ASSERT_TRUE(world.RollAt(2, 0));
    EXPECT_EQ(world.RollAt(2, 0)->colorId, 16);
    // The roll and the obstacle share cell (2, 0) and are found separately because the name prefix
    // differs by kind.
    EXPECT_TRUE(world.Find("Obstacle_2_0"));
    EXPECT_TRUE(world.log.Contains("Spawned 4 blocks"));
}

// A level without queues is reported but not refused: its blocks are still built.
TEST(LevelSpawner, MissingQueuesAreReported) {
    BoardWorld world("no_queues");
    world.Begin();
    EXPECT_TRUE(world.log.Contains("No blind queues data found!"));
    EXPECT_TRUE(world.RollAt(0, 0));
}

// Gives each of five blocks a different mix of flags and checks which child objects remain and
// which model is on show. Row y = 1 is the front row, so the rolls at y = 0 start out blocked.
TEST(LevelSpawner, RollStateComesFromTheBlock) {
    std::vector<BlockSpec> blocks = {
        {.x = 0, .y = 1, .color = 8, .locked = true, .key = true},
        {.x = 1, .y = 1, .color = 16, .locked = true},
        {.x = 2, .y = 1, .color = 32, .frozen = true},
        {.x = 0, .y = 0, .color = 64, .hidden = true},
        {.x = 1, .y = 0, .color = 128},
    };
    BoardWorld world({LevelFile::FromText(LevelText(3, 2, blocks, {{8}}))});
    world.Begin();
    Roll* key = world.RollAt(0, 1);
    EXPECT_TRUE(key->HasKey());
    // The block sets both locked and key, and the key wins.
    EXPECT_FALSE(key->lockObj); // a key roll shows only its key; the lock is gone
    EXPECT_NEAR(key->keyObj->transform()->position().y, Roll::MovableKeyHeight, 1e-5);
    // Locked and frozen rolls in the front row are still expected to be movable further down, so
    // isMovable does not take account of a lock or of ice.
    Roll* locked = world.RollAt(1, 1);
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_FALSE(locked->keyObj);
    ExpectNear(locked->lockObj->transform()->localPosition(), Roll::MovableLockPosition);
    Roll* frozen = world.RollAt(2, 1);
    EXPECT_TRUE(frozen->isFrozen);
    EXPECT_TRUE(ModelShown(frozen->frozenObj));
    EXPECT_EQ(frozen->frozenObjects.size(), 3u);
    Roll* hidden = world.RollAt(0, 0);
    EXPECT_TRUE(ModelShown(hidden->hideModelObj));
    // The waiting model is tinted with the roll's colour, so it has to stay off while the roll is
    // hidden or it would give the colour away.
    EXPECT_FALSE(ModelShown(hidden->notMovableModel));
    EXPECT_FALSE(hidden->isMovable);
    Roll* waiting = world.RollAt(1, 0);
    // A plain roll in the back row shows its waiting model, already tinted with its own colour,
    // and not the model used once it can move.
    EXPECT_TRUE(ModelShown(waiting->notMovableModel));
    EXPECT_FALSE(ModelShown(waiting->rollModel));
    EXPECT_FALSE(waiting->IsLocked() || waiting->HasKey() || waiting->isFrozen);
    EXPECT_EQ(waiting->notMovableModel->GetComponent<host::ModelRenderer>()->color,
              world.spawner->GetColor(128));
    // The front row can move from the start and shows its colour.
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(world.RollAt(x, 1)->isMovable) << x;
    EXPECT_TRUE(ModelShown(key->rollModel));
    EXPECT_FALSE(ModelShown(key->notMovableModel));
    EXPECT_EQ(key->rollModel->GetComponent<host::ModelRenderer>()->color,
              world.spawner->GetColor(8));
}

TEST(LevelSpawner, ConnectedPairGetsOneMergeRing) {
    // Returns null when the roll has no ring, which the checks read as false.
    auto ringOf = [](Roll* roll) { return roll->transform()->Find(MergeRingName); };
    BoardWorld world("connected");
    world.Begin();
    Roll* first = world.RollAt(0, 1);
    Roll* second = world.RollAt(0, 0);
    EXPECT_TRUE(first->isConnectedRoll && second->isConnectedRoll);
    EXPECT_TRUE(ringOf(first));
    EXPECT_FALSE(ringOf(second));
    // The roll at (0, 1) points by (0, -1) at its partner in (0, 0), and that direction gives the
    // ring a yaw of 180. One ring serves the pair, so the partner carries none.
    EXPECT_EQ(first->targetRollDirection, host::Vec2(0, -1));
    EXPECT_NEAR(ringOf(first)->eulerAngles().y, 180, 1e-3);

    // Pointing at a pipe or an empty cell gives a ring; without a direction the roll is its
    // own partner and gets none.
    std::vector<BlockSpec> blocks = {
        {.x = 0, .y = 0, .color = 3, .type = 3},
        {.x = 1, .y = 0, .color = 8, .type = 1, .linkType = 0, .dx = -1},
        {.x = 2, .y = 0, .color = 8, .type = 1, .linkType = 0, .dy = 1},
        {.x = 3, .y = 0, .color = 8, .type = 1, .linkType = 0},
    };
    // The roll at (1, 0) points at the pipe in (0, 0) and the one at (2, 0) at the empty cell (2,
    // 1). The one at (3, 0) has direction (0, 0), which leads back to its own cell; it still
    // counts as connected.
    BoardWorld other({LevelFile::FromText(LevelText(4, 2, blocks, {{8}}))});
    other.Begin();
    EXPECT_TRUE(ringOf(other.RollAt(1, 0)));
    EXPECT_TRUE(ringOf(other.RollAt(2, 0)));
    EXPECT_FALSE(ringOf(other.RollAt(3, 0)));
    EXPECT_TRUE(other.RollAt(3, 0)->isConnectedRoll);
}

TEST(LevelSpawner, PipesTakeTheirCellFacingAndColours) {
    BoardWorld world("pipe");
    world.Begin();
    // The pipe's name carries the cell it stands in, while its target is the cell it feeds: from
    // (2, 3) the target (2, 4) is one step in +y. The colour ids keep their order, 8 before 16.
    Pipe* pipe = world.Find("Pipe_2_3")->GetComponent<Pipe>();
    EXPECT_EQ(pipe->x, 2);
    EXPECT_EQ(pipe->y, 3);
    EXPECT_EQ(pipe->rollsToSpawnColorIds, (std::vector<int>{8, 16}));
    EXPECT_EQ(pipe->TargetX(), 2);
    EXPECT_EQ(pipe->TargetY(), 4);
}

TEST(LevelSpawner, RotationOfDirections) {
    struct Case {
        Position direction;
        float yaw;
    };
    // Just the four unit directions turn a piece. Zero, diagonal and longer directions fall back
    // to a yaw of 0, and the left direction is expected as 270, not -90.
    for (Case c : {Case{{0, 1}, 0},
                   {{0, -1}, 180},
                   {{1, 0}, 90},
                   {{-1, 0}, 270},
                   {{0, 0}, 0},
                   {{1, 1}, 0},
                   {{0, 2}, 0}}) {
        host::Quat q = LevelSpawner::GetRotation(c.direction);
        EXPECT_NEAR(q.EulerAngles().y, c.yaw, 1e-3) << c.direction.x << "," << c.direction.y;
    }
    // A yaw of +90° turns the pipe's mouth (+z) towards +x, the facing (1, 0).
    ExpectNear(LevelSpawner::GetRotation({1, 0}) * Vec3::Forward(), {1, 0, 0});
}

TEST(LevelSpawner, ColoursComeFromThePaletteByCode) {
    struct Case {
        int code;
        int index;
    };
    // Begin is not called, because the spawner has its palette as soon as the screen is built.
    BoardWorld world("quick_win");
    // Codes 2 to 512 are single bits, each with its own palette entry. Codes outside that set,
    // here 0, 1 and 1024, fall back to entry 3, which is also the entry of code 256.
    for (Case c : {Case{2, 4},
                   {4, 2},
                   {8, 0},
                   {16, 6},
                   {32, 7},
                   {64, 5},
                   {128, 8},
                   {256, 3},
                   {512, 1},
                   {1, 3},
                   {0, 3},
                   {1024, 3}})
        EXPECT_EQ(world.spawner->GetColor(c.code), DefaultPalette()[size_t(c.index)]) << c.code;
    // Distinct colours, so every code used by levels reads apart from its neighbours.
    const auto& palette = DefaultPalette();
    // The table above reads entries up to index 8, so the palette needs at least nine.
    ASSERT_GE(palette.size(), 9u);
    // Starting j at i + 1 compares each pair once and never a colour with itself.
    for (size_t i = 0; i < palette.size(); ++i)
        for (size_t j = i + 1; j < palette.size(); ++j)
            EXPECT_NE(palette[i], palette[j]);
}

TEST(LevelSpawner, BeltWidthAndBackgroundFollowTheLevel) {
    struct Case {
        int levelIndex;
        float width;
    };
    // The width changes between index 14 and index 15; index 0 and index 40 show that it is
    // constant on either side.
    for (Case c : {Case{0, 7.1f}, {14, 7.1f}, {15, 8.f}, {40, 8.f}}) {
        std::vector<LevelFile> levels(size_t(c.levelIndex + 1), Fixture("quick_win"));
        BoardWorld world(levels, c.levelIndex);
        // Width 1 matches neither expected value, so the check passes only if the build sets the
        // width. The height is noted before Begin to show that the build leaves it alone.
        world.spawner->beltSprite->width = 1;
        float height = world.spawner->beltSprite->height;
        world.Begin();
        EXPECT_FLOAT_EQ(world.spawner->beltSprite->width, c.width) << c.levelIndex;
        EXPECT_FLOAT_EQ(world.spawner->beltSprite->height, height);
        // A backdrop of the builder's own list, never a colour a piece can have.
        const host::Color backdrop = host::Camera::main()->backgroundColor;
        // The backdrop may be any entry of the list, so membership is tested and not one fixed
        // colour.
        const auto& backdrops = world.spawner->backgrounds;
        EXPECT_NE(std::find(backdrops.begin(), backdrops.end(), backdrop), backdrops.end());
        const auto& palette = world.spawner->colors;
        EXPECT_EQ(std::find(palette.begin(), palette.end(), backdrop), palette.end());
    }
}

// Plays a move first, so that clearing has to deal with pieces that have left their starting
// place: a renamed roll, its detached label and a roll the pipe emitted.
TEST(LevelSpawner, ClearRemovesEveryPieceAndTheLevelCanBeRebuiltAtOnce) {
    BoardWorld world("pipe");
    world.Begin();
    ASSERT_TRUE(world.Tap(2, 4));
    world.Run(1.f); // landed; the pipe emitted a roll into (2, 4)
    ASSERT_TRUE(world.RollAt(2, 4));
    // The two are the roll that was tapped away and the one now standing in (2, 4).
    EXPECT_EQ(world.Rolls().size(), 2u);
    // Taken while the moved roll and its label still exist, for the comparison after the rebuild.
    size_t before = world.engine.ObjectCount();
    EXPECT_TRUE(world.Find("RollLabel(Clone)")); // the moved roll's label, detached

    // No Step follows before the checks, so the pieces must disappear from name lookup and from
    // the registry within the call itself.
    world.spawner->ClearSpawnedLevel();
    EXPECT_TRUE(world.Rolls().empty());
    EXPECT_TRUE(world.spawner->transform()->children().empty());
    // The containers hang under their own anchor and not under the spawner, so both child lists
    // have to be checked.
    EXPECT_TRUE(world.spawner->rollContainerCenter->transform()->children().empty());
    EXPECT_TRUE(world.rollsManager->rollContainers.empty());
    EXPECT_TRUE(world.spawner->columnTransforms.empty());
    EXPECT_TRUE(world.spawner->allQueueItems.empty());
    EXPECT_TRUE(world.spawner->tileGrid.empty());
    EXPECT_FALSE(world.spawner->levelData);
    for (const char* name :
         {"MovedRoll", "Roll_2_4", "Pipe_2_3", "Tile_0_0", "Column 0", "RollLabel(Clone)"})
        EXPECT_FALSE(world.Find(name)) << name;

    world.spawner->SpawnLevel(0); // same frame: every name is free again
    EXPECT_TRUE(world.RollAt(2, 4));
    EXPECT_TRUE(world.Find("Pipe_2_3"));
    EXPECT_TRUE(world.Find("Column 0"));
    EXPECT_EQ(world.rollsManager->rollContainers.size(), 4u);
    // Objects are counted after one more frame, once the rebuilt level has been stepped. It has
    // neither the moved roll nor its label, so the count must be below the earlier one; pieces
    // left over from the cleared level would push it up.
    world.engine.Step(1.f / 60);
    EXPECT_LT(world.engine.ObjectCount(), before);
}

TEST(LevelSpawner, ReloadReplacesTheLevel) {
    BoardWorld world(std::vector<LevelFile>{Fixture("quick_win"), Fixture("quick_loss")});
    world.Begin();
    // Reloading over a built level must clear it first. The obstacle at (0, 0) belongs to the
    // first level, and the later count of 4 rolls would be higher if the first level's 2 had
    // stayed.
    world.spawner->ReloadLevel(1);
    EXPECT_TRUE(world.RollAt(3, 0));
    EXPECT_FALSE(world.Find("Obstacle_0_0"));
    EXPECT_EQ(world.spawner->columnTransforms.size(), 2u);
    EXPECT_EQ(world.Rolls().size(), 4u);
}

TEST(LevelSpawner, ALevelEntryIsReadAndParsedOnceForAllItsBuildsAndCopies) {
    testing_support::TempDir dir;
    // The fixture is copied into a temporary folder because the test overwrites the file later.
    testing_support::WriteBytes(
        dir / "level.json",
        testing_support::ReadBytes(TANGLE_SOURCE_DIR "/tests/fixtures/quick_win.json"));
    BoardWorld world(std::vector<LevelFile>{LevelFile::FromResource("level.json")});
    world.engine.SetAssetRoot(dir.path());
    // The copy is taken while nothing has been read yet, so it can see the result only if copies
    // share their reading with the original.
    LevelFile copy = world.spawner->levelsJson[0]; // made before the first reading
    world.Begin();
    ASSERT_EQ(world.Rolls().size(), 2u);

    // What the file says now no longer matters: the entry and its copy keep the first reading.
    testing_support::WriteBytes(dir / "level.json", "not a level");
    // A second capture starts here, so the error count below covers the reload and not the first
    // build.
    host::LogCapture log;
    world.spawner->ReloadLevel(0);
    EXPECT_EQ(world.Rolls().size(), 2u);
    EXPECT_TRUE(world.RollAt(1, 1));
    EXPECT_TRUE(world.Find("Obstacle_1_0"));
    EXPECT_EQ(log.Count(host::LogLevel::Error), 0u);
    ASSERT_TRUE(copy.Read().level);
    EXPECT_EQ(copy.Read().level->blocks.size(), 4u);
    // The addresses are compared, not the contents: both entries must hand out one and the same
    // result object, which rules out a second parse with an equal outcome.
    EXPECT_EQ(&copy.Read(), &world.spawner->levelsJson[0].Read());
    // A fresh entry for the same resource reads the file as it is.
    EXPECT_FALSE(LevelFile::FromResource("level.json").Read().level);
}

} // namespace
} // namespace tangle::test

namespace tangle::test {
namespace {

TEST(LevelSpawner, EveryShippedLevelBuildsWithoutAnError) {
    BoardWorld world(std::vector<LevelFile>{});
    // The constructor points the engine at the tests folder, so the root has to be changed before
    // the shipped folder is listed.
    world.engine.SetAssetRoot(TANGLE_SOURCE_DIR "/assets");
    world.spawner->levelsJson = LevelFile::ListFolder("levels");
    ASSERT_FALSE(world.spawner->levelsJson.empty());
    // Checks that the listing starts with level_000, as the level flow builds index 0 first.
    EXPECT_EQ(world.spawner->levelsJson.front().ResourcePath(), "levels/level_000.json");
    world.Begin(); // builds the first level
    // Starts at 1 because Begin has already built index 0. The levels are built one over another
    // in a single world, so errors from clearing would show up as well.
    for (int i = 1; i < world.spawner->LevelCount(); ++i)
        world.spawner->ReloadLevel(i);
    EXPECT_EQ(world.log.Count(host::LogLevel::Error), 0u);
    // The count above says only how many errors there were; this loop prints the text of each.
    for (const auto& line : world.log.Lines())
        if (line.level == host::LogLevel::Error) ADD_FAILURE() << line.text;
    EXPECT_FALSE(world.Rolls().empty());
}

} // namespace
} // namespace tangle::test
