/*
 * Builds a level's board from its JSON text and takes it down again. SpawnLevel parses the text
 * into levelData, then places containers, tiles, walls, blocks and knot holders in that order.
 * GenerateGrid fills tileGrid, which the walls and blocks read for their positions. Pieces carry
 * their cell in their name, and merge rings rely on that to find a neighbour. ReloadLevel clears
 * first, because SpawnLevel only adds to what is there.
 */
#include "game/board/build/LevelSpawner.h"

#include <stdexcept>

#include "game/board/build/BoardLookup.h"
#include "game/board/build/BoardNames.h"
#include "game/board/build/BoardRegistry.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollsManager.h"
#include "host/Log.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;
using host::Vec3;

namespace {

std::string Fmt2(const char* before, int a, const char* mid, int b, const char* after = "") {
    return before + std::to_string(a) + mid + std::to_string(b) + after;
}

void SetColor(host::GameObject* model, host::Color color) {
    if (!model) return;
    if (auto* renderer = model->GetComponent<host::ModelRenderer>()) renderer->color = color;
}

void SetActive(const host::Ref<host::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// "1.5" rather than "1.500000", as the level screen's log reads it.
std::string FloatText(float value) {
    std::string text = std::to_string(value);
    // The decimal point stops the trim, so zeros of the whole part survive: "10.000000" becomes
    // "10." and then "10".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

// ---------------------------------------------------------------- loading

void LevelSpawner::SpawnLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= LevelCount()) {
        Log::Error("Level index " + std::to_string(levelIndex) + " is outside the level list of " +
                   std::to_string(LevelCount()) + " levels!");
        return;
    }
    std::string text = levelsJson[size_t(levelIndex)].Text();
    if (text.empty()) {
        Log::Error("JSON file is empty!");
        return;
    }
    text = LevelData::StripVersionPrefix(text);
    Log::Info("JSON Content: " + text);
    levelData = LevelData::Parse(text);
    if (!levelData) {
        Log::Error("Failed to parse JSON data!");
        return;
    }
    // The reader fills every record and list with its defaults, so the parsed level always
    // has a grid size, a block list and a column list.
    Log::Info("Loaded level data: Grid " + std::to_string(levelData->gridSize.x) + "x" +
              std::to_string(levelData->gridSize.y) + ", " +
              std::to_string(levelData->blocks.size()) + " blocks, " +
              std::to_string(levelData->blindQueues.size()) + " columns");

    if (host::Camera* camera = host::Camera::main(); camera && !colors.empty()) {
        // Both ends of the distribution are included, hence the minus one; the test for an empty
        // palette keeps that subtraction from wrapping round.
        std::uniform_int_distribution<size_t> pick(0, colors.size() - 1);
        camera->backgroundColor = colors[pick(random_)];
    }
    if (beltSprite)
        beltSprite->width = levelIndex <= LastNarrowBeltLevel ? NarrowBeltWidth : WideBeltWidth;

    SpawnRollContainers(levelIndex);
    // The grid must come before the walls and blocks: without its tiles the walls fail and each
    // block is refused as out of bounds.
    GenerateGrid();
    GenerateBoundaries();
    SpawnBlocks();
    SpawnKnotsHolders();
}

void LevelSpawner::ReloadLevel(int levelIndex) {
    // Clearing comes before the index is checked, so a bad index leaves an empty board rather than
    // the old level.
    ClearSpawnedLevel();
    SpawnLevel(levelIndex);
}

host::Color LevelSpawner::GetColor(int index) const {
    return PaletteColor(colors, index);
}

// ---------------------------------------------------------------- containers

int LevelSpawner::ContainerCountForLevel(int levelIndex) {
    // Indexes count from zero and each limit is inclusive: 3 gives four containers, 4 gives five,
    // 12 gives six and 24 gives seven.
    if (levelIndex <= 3) return 4;
    if (levelIndex <= 11) return 5;
    if (levelIndex <= 23) return 6;
    return 7;
}

void LevelSpawner::SpawnRollContainers(int levelIndex) {
    if (!rollContainerCenter) {
        Log::Error("Roll container center is missing!");
        return;
    }
    int n = ContainerCountForLevel(levelIndex);
    Vec3 c = rollContainerCenter->transform()->position();
    float s = rollContainerSpacing;
    RollsManager* manager = FindRollsManager();
    for (int i = 0; i < n; ++i) {
        // Centres the row on the anchor: four containers spaced 2 apart around x = 0 stand at -3,
        // -1, 1 and 3.
        Vec3 at{c.x - s * float(n - 1) * 0.5f + s * float(i), c.y, c.z};
        host::GameObject* container = engine().Instantiate(
            rollContainerTemplate, at, host::Quat::Identity(), rollContainerCenter->transform());
        if (!container) continue;
        // Containers join the manager's list from left to right; one without a RollContainer
        // component stays on the board but is not listed.
        if (auto* slot = container->GetComponent<RollContainer>(); slot && manager)
            manager->rollContainers.emplace_back(slot);
    }
}

// ---------------------------------------------------------------- grid and walls

host::Vec3 LevelSpawner::GridCenter() const {
    // Without an anchor the grid is centred on the world origin.
    return gridCenter ? gridCenter->transform()->position() : Vec3{};
}

void LevelSpawner::GenerateGrid() {
    if (!levelData) {
        Log::Error("Level data is null!");
        return;
    }
    int sizeX = levelData->gridSize.x;
    int sizeY = levelData->gridSize.y;
    Log::Info(Fmt2("Creating grid: ", sizeX, "x", sizeY));
    // Sized with empty entries first, so a tile that cannot be made leaves a null in its place and
    // the other indexes stay right. A negative size counts as zero.
    tileGrid.assign(size_t(std::max(sizeX, 0)), {});
    for (auto& column : tileGrid)
        column.resize(size_t(std::max(sizeY, 0)));
    Vec3 g = GridCenter();
    float t = tileSpacing;
    for (int x = 0; x < sizeX; ++x) {
        for (int y = 0; y < sizeY; ++y) {
            // The grid is centred on the anchor, and a cell's y runs along world z: five columns
            // spaced 1 apart around x = 0 go from -2 to 2, and the last row has the largest z.
            Vec3 at{g.x - t * float(sizeX - 1) * 0.5f + t * float(x), g.y,
                    g.z - t * float(sizeY - 1) * 0.5f + t * float(y)};
            host::GameObject* tile =
                engine().Instantiate(tileTemplate, at, host::Quat::Identity(), transform());
            if (!tile) continue;
            tile->SetName(CellName(TilePrefix, x, y));
            tileGrid[size_t(x)][size_t(y)] = tile;
        }
    }
    Log::Info(Fmt2("Generated grid: ", sizeX, "x", sizeY));
}

void LevelSpawner::GenerateBoundaries() {
    if (!levelData) {
        Log::Error("Level data or grid size is null!");
        return;
    }
    int sizeX = levelData->gridSize.x;
    int sizeY = levelData->gridSize.y;
    if (sizeX < 1 || sizeY < 1) {
        Log::Error(Fmt2("Invalid grid size: ", sizeX, "x", sizeY));
        return;
    }
    // A missing tile or wall template throws, and the catch below turns that into a log message,
    // so the rest of the level is still built. Walls placed before the failure stay.
    try {
        auto tileAt = [&](int x, int y) -> Vec3 {
            if (size_t(x) >= tileGrid.size() || size_t(y) >= tileGrid[size_t(x)].size() ||
                !tileGrid[size_t(x)][size_t(y)])
                throw std::runtime_error("the tile of cell (" + std::to_string(x) + ", " +
                                         std::to_string(y) + ") does not exist");
            return tileGrid[size_t(x)][size_t(y)]->transform()->position();
        };
        auto wallAt = [&](Vec3 at, float yaw) {
            host::GameObject* wall =
                engine().Instantiate(wallTemplate, at, host::Quat::Euler(0, yaw, 0), transform());
            if (!wall) throw std::runtime_error("the wall template does not exist");
            return wall->transform();
        };
        // Tile positions are centres, so the board's edges lie half a spacing further out. Row 0
        // gives the smallest z, where the back wall goes; the side of the last row gets no wall.
        Vec3 first = tileAt(0, 0);
        float minX = first.x;
        float maxX = tileAt(sizeX - 1, 0).x;
        float minZ = first.z;
        float h = first.y;
        float t = tileSpacing;
        float w = boundaryWallSpacing;
        float gz = GridCenter().z;
        float left = minX - 0.5f * t;
        float right = maxX + 0.5f * t;

        host::Transform* leftWall = wallAt({left - (w - 0.3f), h, gz - 0.1f}, 90);
        Vec3 scale = leftWall->localScale();
        // Turned by 90 degrees, the wall's own x axis lies along world z, so its x scale carries
        // the board's depth, counted in rows.
        leftWall->SetLocalScale({float(sizeY), scale.y, scale.z});

        host::Transform* rightWall = wallAt({right + (w - 0.3f), h, gz - 0.1f}, -90);
        scale = rightWall->localScale();
        rightWall->SetLocalScale({float(sizeY), scale.y, scale.z});

        // One wall model serves all three walls, so the back wall is stretched along its own
        // length (x) to span the board and both side walls.
        host::Transform* backWall =
            wallAt({(left + right) * 0.5f, h, minZ - 0.5f * t - (w - 0.2f)}, 0);
        scale = backWall->localScale();
        // Five columns spaced 1 apart have edges at -2.5 and 2.5, which gives a length of 5 + 2 =
        // 7.
        backWall->SetLocalScale({(right - left) + 2 * t, scale.y, scale.z});

        Log::Info("Generated 3 boundary walls with consistent " + FloatText(w) +
                  " spacing from grid");
    } catch (const std::exception& e) {
        Log::Error(std::string("Error generating boundaries: ") + e.what());
    }
}

// ---------------------------------------------------------------- blocks

void LevelSpawner::SpawnBlocks() {
    if (!levelData || levelData->blocks.empty()) {
        Log::Error("No blocks data found!");
        return;
    }
    for (const BlockData& block : levelData->blocks) {
        // A block outside the grid is logged and skipped; the others are still placed. This check
        // also guards the unchecked indexing of tileGrid below.
        if (!IsValidBlock(block)) continue;
        int x = block.position.x;
        int y = block.position.y;
        host::GameObject* tile = tileGrid[size_t(x)][size_t(y)].get();
        Vec3 at = tile ? tile->transform()->position() : Vec3{};
        // The pipe test comes first, so a pipe's own colour does not matter here. Of the rest,
        // colour 0 means an obstacle and any other value a roll.
        if (block.IsPipe())
            SpawnPipe(block, x, y, at);
        else if (block.state.color != 0)
            SpawnRoll(block, x, y, at);
        else
            SpawnObstacle(x, y, at);
    }
    Log::Info("Spawned " + std::to_string(levelData->blocks.size()) + " blocks");
}

bool LevelSpawner::IsValidBlock(const BlockData& block) const {
    int x = block.position.x;
    int y = block.position.y;
    // Negative values are ruled out before the casts to size_t, which would turn them into huge
    // indexes. The tile grid is checked as well as the declared size, since the two are separate
    // data.
    bool inside = levelData && x >= 0 && y >= 0 && x < levelData->gridSize.x &&
                  y < levelData->gridSize.y && size_t(x) < tileGrid.size() &&
                  size_t(y) < tileGrid[size_t(x)].size();
    if (!inside) {
        Log::Error(Fmt2("Block position (", x, ", ", y, ") is out of grid bounds!"));
        return false;
    }
    return true;
}

void LevelSpawner::SpawnObstacle(int x, int y, Vec3 position) {
    host::GameObject* obstacle = engine().Instantiate(obstacleTemplate, transform());
    if (!obstacle) return;
    // The obstacle keeps the height its template was made at.
    float height = obstacle->transform()->localPosition().y;
    obstacle->transform()->SetPosition({position.x, height, position.z});
    obstacle->transform()->SetRotation(host::Quat::Identity());
    // The name is what IsCellOccupied searches for, so it has to follow the CellName form.
    obstacle->SetName(CellName(ObstaclePrefix, x, y));
    obstacle->SetTag(ObstacleTag);
}

void LevelSpawner::SpawnPipe(const BlockData& blockData, int x, int y, Vec3 position) {
    host::GameObject* pipeObject = engine().Instantiate(
        pipeTemplate, position, GetRotation(blockData.targetDirection), transform());
    if (!pipeObject) return;
    pipeObject->SetName(CellName(PipePrefix, x, y));
    Pipe* pipe = pipeObject->GetComponent<Pipe>();
    if (!pipe) return;
    pipe->x = x;
    pipe->y = y;
    Position d = blockData.targetDirection;
    // Only a single step along one axis counts as a direction. Anything else, such as (0, 0) or
    // (1, 1), becomes (0, 1), which matches the unturned rotation GetRotation gives for it.
    bool facing = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    pipe->facingX = facing ? d.x : 0;
    pipe->facingY = facing ? d.y : 1;
    // Drops any colours copied from the template, then takes the attachments in their given order.
    pipe->rollsToSpawnColorIds.clear();
    for (const AttachmentData& a : blockData.attachments)
        pipe->rollsToSpawnColorIds.push_back(a.color);
}

void LevelSpawner::SpawnRoll(const BlockData& blockData, int x, int y, Vec3 position) {
    host::GameObject* rollObject =
        engine().Instantiate(rollTemplate, position, host::Quat::Identity(), transform());
    if (!rollObject) return;
    // Must be set before SetupMergeRing, which reads the roll's cell back from this name.
    rollObject->SetName(CellName(RollPrefix, x, y));
    Roll* roll = rollObject->GetComponent<Roll>();
    if (!roll) return;
    SetupRollState(*roll, blockData, x, y);
    if (blockData.IsConnected()) SetupMergeRing(*rollObject, *roll, blockData, position);
    // The row with the largest y lies on the side without a wall, so its rolls get the CanMove
    // call as soon as they are placed; other rows get none here.
    if (levelData && y == levelData->gridSize.y - 1) roll->CanMove();
}

void LevelSpawner::SetupRollState(Roll& roll, const BlockData& blockData, int x, int y) {
    const BlockState& state = blockData.state;
    roll.colorId = state.color;
    host::Color color = GetColor(roll.colorId);
    SetColor(roll.rollModel.get(), color);
    // A hidden roll still stores and receives its real colour on the roll model, but its
    // notMovableModel is switched off instead of coloured.
    if (state.isHidden) {
        roll.ShowPart(roll.hideModelObj, roll.hideModelTemplate);
        SetActive(roll.notMovableModel, false);
    } else {
        SetColor(roll.notMovableModel.get(), color);
    }
    // Frozen is independent of hidden, so a roll can be both. Key and lock exclude each other, and
    // key wins if the data sets both.
    if (state.isFrozen) {
        roll.ShowPart(roll.frozenObj, roll.frozenTemplate);
        roll.isFrozen = true;
    }
    if (state.isKey)
        roll.ShowPart(roll.keyObj, roll.keyTemplate);
    else if (state.isLocked)
        roll.ShowPart(roll.lockObj, roll.lockTemplate);
}

void LevelSpawner::SetupMergeRing(host::GameObject& rollObject, Roll& roll,
                                  const BlockData& blockData, Vec3 position) {
    int dx = blockData.targetDirection.x;
    int dy = blockData.targetDirection.y;
    host::GameObject* partner = FindRollFromDir(rollObject.name(), dx, dy);
    // Gives a connected pair one ring. With rolls at (1, 1) and (2, 1) pointing at each other, the
    // first one placed finds no partner and makes the ring; the second finds the first and makes
    // none. A neighbour without a Roll component counts as no partner. Rolls of an earlier level
    // must be gone by now, or they would be found by name.
    if (!partner || !partner->GetComponent<Roll>())
        engine().Instantiate(mergeRingTemplate, position, GetRotation({dx, dy}),
                             rollObject.transform());
    roll.isConnectedRoll = true;
    roll.targetRollDirection = {float(dx), float(dy)};
}

host::GameObject* LevelSpawner::FindRollFromDir(const std::string& name, int dx, int dy) const {
    auto cell = ParseCellName(name);
    if (!cell) return nullptr;
    int x = cell->x + dx;
    int y = cell->y + dy;
    // A roll on the cell is preferred to a pipe. The result is null when neither exists or when
    // the given name holds no cell.
    if (auto* roll = engine().Find(CellName(RollPrefix, x, y))) return roll;
    return engine().Find(CellName(PipePrefix, x, y));
}

host::Quat LevelSpawner::GetRotation(Position direction) {
    if (direction.x == 0 && direction.y == -1) return host::Quat::Euler(0, 180, 0);
    if (direction.x == 1 && direction.y == 0) return host::Quat::Euler(0, 90, 0);
    if (direction.x == -1 && direction.y == 0) return host::Quat::Euler(0, -90, 0);
    // Board direction (0, 1) points along world z and needs no turn; directions that are not a
    // single step end up here too.
    return host::Quat::Identity();
}

host::Vec3 LevelSpawner::GetGridWorldPosition(int x, int y) const {
    // Cells outside the grid and cells without a tile both give the origin. Negative values are
    // tested before the casts.
    if (x < 0 || y < 0 || size_t(x) >= tileGrid.size() || size_t(y) >= tileGrid[size_t(x)].size())
        return {};
    const auto& tile = tileGrid[size_t(x)][size_t(y)];
    return tile ? tile->transform()->position() : Vec3{};
}

// ---------------------------------------------------------------- clearing

void LevelSpawner::ClearSpawnedLevel() {
    for (auto it = columnTransforms.rbegin(); it != columnTransforms.rend(); ++it)
        if (*it) engine().Destroy(it->get());
    columnTransforms.clear();
    remainingColumnItems.clear();
    currentColumnSpawnIndex.clear();
    allQueueItems.clear();

    tileGrid.clear();
    // With levelData empty, the grid, wall and block steps refuse to run until SpawnLevel has
    // parsed a level again.
    levelData.reset();

    // Destroying a roll changes the registry, so walk a copy.
    std::vector<Roll*> rolls = BoardRegistry::Of(engine()).Rolls();
    // The panels go in a pass of their own, before any roll is destroyed, because each is reached
    // through its roll.
    for (Roll* roll : rolls)
        if (roll->ropeCountUiPanel) engine().Destroy(roll->ropeCountUiPanel.get());
    for (Roll* roll : rolls)
        if (roll->IsAlive()) engine().Destroy(roll->gameObject());
    // A reference to the live child list, not a copy: the loop ends because Destroy takes the
    // child out of it at once. Every child of this object goes, so nothing that should outlast a
    // level belongs under it.
    const auto& pieces = transform()->children();
    while (!pieces.empty())
        engine().Destroy(pieces.back()->gameObject());

    if (rollContainerCenter) {
        const auto& containers = rollContainerCenter->transform()->children();
        while (!containers.empty())
            engine().Destroy(containers.back()->gameObject());
    }
    // SpawnRollContainers appends to this list, so entries left here would stand in front of the
    // next level's containers and refer to destroyed ones.
    if (RollsManager* manager = FindRollsManager()) manager->rollContainers.clear();
}

RollsManager* LevelSpawner::FindRollsManager() {
    return LookUp(rollsManager, engine());
}

} // namespace tangle
