/*
 * Builds a level's board from its index and tears it down again. SpawnLevel copies the parsed
 * level into levelData, and the grid, block and queue steps refuse to run without that copy. The
 * grid has to be built before the blocks, because tileGrid supplies their bounds checks and world
 * positions. Pieces end up both in the object tree and in the bound board's model, so clearing has
 * to empty both. Queue spawning goes to the private QueueColumns base with a layout made for each
 * call. Bind must come first, since without a board no blocks are spawned.
 */
#include "game/board/construction/LevelSpawner.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/ObstacleBuilder.h"
#include "game/board/construction/PipeBuilder.h"
#include "game/board/construction/RollBuilder.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/KnotsHolder.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;
using host::Vec3;

// ---------------------------------------------------------------- loading

void LevelSpawner::Bind(BoardContext& board) {
    // Only a pointer is kept, so the board has to outlive this builder's use of it.
    board_ = &board;
    rollsManager = board.rollsManager;
}

// A level that cannot be loaded logs its reason and returns before any piece is built, with the
// model already empty. Nothing here removes existing objects, so replacing a board that stands
// goes through ReloadLevel.
void LevelSpawner::SpawnLevel(int levelIndex) {
    // The model starts afresh with every build, also after a screen reload.
    if (board_) {
        board_->model.Clear();
        board_->registry.ForgetNumbers();
    }
    if (levelIndex < 0 || levelIndex >= LevelCount()) {
        Log::Error("Level index " + std::to_string(levelIndex) + " is outside the level list of " +
                   std::to_string(LevelCount()) + " levels!");
        return;
    }
    // Read and parsed once per level entry; a rebuild copies the records.
    const LevelFile::Reading& reading = levelsJson[size_t(levelIndex)].Read();
    // A file that could not be read brings its own fault text, which tells it apart from one that
    // is merely empty. These messages number levels from 1, so index 4 is reported as level 5.
    if (reading.empty) {
        Log::Error(reading.readFault.empty() ? "JSON file is empty!"
                                             : "Level " + std::to_string(levelIndex + 1) +
                                                   " cannot be played: " + reading.readFault);
        return;
    }
    // The whole text: made only when someone reads the information lines.
    if (Log::Wanted(host::LogLevel::Info)) Log::Info("JSON Content: " + reading.text);
    // Dropping levelData keeps a later GenerateGrid or SpawnBlocks call from building the previous
    // level again. Text that did not parse gets one error line more than text that parsed but was
    // rejected.
    if (!reading.level) {
        levelData.reset();
        if (!reading.parsed) Log::Error("Failed to parse JSON data!");
        Log::Error("Level " + std::to_string(levelIndex + 1) +
                   " cannot be played: " + reading.fault);
        return;
    }
    levelData = *reading.level;
    // The reader fills every record and list with its defaults, so the parsed level always
    // has a grid size, a block list and a column list.
    Log::Info("Loaded level data: Grid " + std::to_string(levelData->gridSize.x) + "x" +
              std::to_string(levelData->gridSize.y) + ", " +
              std::to_string(levelData->blocks.size()) + " blocks, " +
              std::to_string(levelData->blindQueues.size()) + " columns");

    // The draw comes from random_, which the queue shuffle also uses, so a seed set before the
    // build settles both the backdrop and the shuffles after it.
    if (host::Camera* camera = host::Camera::main(); camera && !backgrounds.empty()) {
        std::uniform_int_distribution<size_t> pick(0, backgrounds.size() - 1);
        camera->backgroundColor = backgrounds[pick(random_)];
    }
    // The limit is an index from 0 and is inclusive: index 14, the fifteenth level, still gets the
    // 7.1 wide belt, and index 15 is the first with the 8 wide one.
    if (beltSprite)
        beltSprite->width = levelIndex <= LastNarrowBeltLevel ? NarrowBeltWidth : WideBeltWidth;

    // A step that lacks its data logs and returns, and the steps after it still run, so a level
    // without blocks still gets its queue columns.
    SpawnRollContainers(levelIndex);
    GenerateGrid();
    GenerateBoundaries();
    SpawnBlocks();
    SpawnKnotsHolders();
}

void LevelSpawner::ReloadLevel(int levelIndex) {
    // Clearing also drops levelData, so a level that then fails to load leaves an empty board and
    // not the old one.
    ClearSpawnedLevel();
    SpawnLevel(levelIndex);
}

host::Color LevelSpawner::GetColor(int index) const {
    return PaletteColor(colors, index);
}

// ---------------------------------------------------------------- containers

int LevelSpawner::ContainerCountForLevel(int levelIndex) {
    // The limits are inclusive indexes from 0: up to 3 gives four containers, 4 to 11 five, 12 to
    // 23 six, and 24 onwards seven.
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
    RollsManager* manager = rollsManager.get();
    for (int i = 0; i < n; ++i) {
        // The row is centred on its anchor: 4 containers 1.25 apart get x offsets of -1.875,
        // -0.625, 0.625 and 1.875.
        Vec3 at{c.x - s * float(n - 1) * 0.5f + s * float(i), c.y, c.z};
        host::GameObject* container = engine().Instantiate(
            rollContainerTemplate, at, host::Quat::Identity(), rollContainerCenter->transform());
        // The place depends on i alone, so a failed instance leaves a gap and the others keep
        // their places.
        if (!container) continue;
        // The manager's list and the model grow in the same pass, so container numbers agree in
        // both as long as both started empty. An instance without a RollContainer enters neither.
        if (auto* slot = container->GetComponent<RollContainer>(); slot && manager) {
            manager->rollContainers.emplace_back(slot);
            if (board_) board_->model.AddContainer();
        }
    }
}

// ---------------------------------------------------------------- grid and walls

TileGridLayout LevelSpawner::GridLayout() {
    // The values are matched to TileGridLayout by position, so their order has to follow its
    // fields. Without a gridCenter the world origin is used. The layout is made anew on each call,
    // so a changed spacing counts from the next step.
    return {
        engine(),    transform(),         gridCenter ? gridCenter->transform()->position() : Vec3{},
        tileSpacing, boundaryWallSpacing, tileTemplate,
        wallTemplate};
}

void LevelSpawner::GenerateGrid() {
    if (!levelData) {
        Log::Error("Level data is null!");
        return;
    }
    tileGrid.Build(GridLayout(), levelData->gridSize);
    // The model learns its size here, before SpawnBlocks adds pieces to it.
    if (board_) board_->model.SetGrid(levelData->gridSize.x, levelData->gridSize.y);
}

void LevelSpawner::GenerateBoundaries() {
    if (!levelData) {
        Log::Error("Level data or grid size is null!");
        return;
    }
    tileGrid.BuildWalls(GridLayout(), levelData->gridSize);
}

host::Vec3 LevelSpawner::GetGridWorldPosition(int x, int y) const {
    return tileGrid.WorldPosition(x, y);
}

host::Quat LevelSpawner::GetRotation(Position direction) {
    return TileGrid::Facing(direction);
}

// ---------------------------------------------------------------- blocks

void LevelSpawner::SpawnBlocks() {
    if (!levelData || levelData->blocks.empty()) {
        Log::Error("No blocks data found!");
        return;
    }
    if (!board_) return;
    // These builders live for this call only. The pipe and obstacle ones hold references to this
    // spawner's templates, so they must not be kept longer than the spawner.
    const PipeBuilder pipes(engine(), *board_, transform(), pipeTemplate);
    const RollBuilder rolls(engine(), *board_, transform(), rollTemplate, mergeRingTemplate,
                            colors);
    const ObstacleBuilder obstacles(engine(), *board_, transform(), obstacleTemplate);
    for (const BlockData& block : levelData->blocks) {
        if (!IsValidBlock(block)) continue;
        int x = block.position->x;
        int y = block.position->y;
        Vec3 at = tileGrid.WorldPosition(x, y);
        // The order of the tests matters: a pipe is recognised before its colour is looked at, so
        // a pipe with colour 0 does not become an obstacle. Any other block with colour 0 does,
        // and the rest become rolls.
        if (block.IsPipe())
            pipes.Spawn(block, x, y, at);
        else if (block.state.color != 0)
            rolls.Spawn(block, x, y, at, InFrontRow(y));
        else
            obstacles.Spawn(x, y, at);
    }
    Log::Info("Spawned " + std::to_string(levelData->blocks.size()) + " blocks");
}

bool LevelSpawner::IsValidBlock(const BlockData& block) const {
    if (!block.position) {
        Log::Error("Block position is null, skipping...");
        return false;
    }
    int x = block.position->x;
    int y = block.position->y;
    // A block has to fit both the level's stated size and the tiles actually built. In a grid of 6
    // by 8, x may reach 5 and y may reach 7.
    bool inside = levelData && x < levelData->gridSize.x && y < levelData->gridSize.y &&
                  tileGrid.Contains(x, y);
    if (!inside) {
        Log::Error("Block position (" + std::to_string(x) + ", " + std::to_string(y) +
                   ") is out of grid bounds!");
        return false;
    }
    return true;
}

bool LevelSpawner::InFrontRow(int y) const {
    // The front is the highest y, so in a grid with 8 rows it is y 7. Without level data no row
    // counts as the front.
    return levelData && y == levelData->gridSize.y - 1;
}

// The single spawn calls skip IsValidBlock and use the position they are given, so the caller
// answers for the cell. Without a bound board they do nothing.
void LevelSpawner::SpawnObstacle(int x, int y, Vec3 position) {
    if (board_)
        ObstacleBuilder(engine(), *board_, transform(), obstacleTemplate).Spawn(x, y, position);
}

void LevelSpawner::SpawnPipe(const BlockData& blockData, int x, int y, Vec3 position) {
    if (board_)
        PipeBuilder(engine(), *board_, transform(), pipeTemplate).Spawn(blockData, x, y, position);
}

void LevelSpawner::SpawnRoll(const BlockData& blockData, int x, int y, Vec3 position) {
    if (board_)
        RollBuilder(engine(), *board_, transform(), rollTemplate, mergeRingTemplate, colors)
            .Spawn(blockData, x, y, position, InFrontRow(y));
}

// The two cell numbers are ignored; the state comes from the block's record.
void LevelSpawner::SetupRollState(Roll& roll, const BlockData& blockData, int, int) {
    if (board_)
        RollBuilder(engine(), *board_, transform(), rollTemplate, mergeRingTemplate, colors)
            .SetupState(roll, blockData);
}

void LevelSpawner::SetupMergeRing(host::GameObject& rollObject, Roll& roll,
                                  const BlockData& blockData, Vec3 position) {
    if (board_)
        RollBuilder(engine(), *board_, transform(), rollTemplate, mergeRingTemplate, colors)
            .SetupMergeRing(rollObject, roll, blockData, position);
}

host::GameObject* LevelSpawner::FindRollFromDir(const std::string& name, int dx, int dy) const {
    return RollBuilder::FindPartner(engine(), name, dx, dy);
}

// ---------------------------------------------------------------- queue columns

QueueLayout LevelSpawner::ColumnsLayout() {
    // Matched by position like GridLayout, so the order must follow QueueLayout. The spawner
    // passes itself because each new holder stores it and takes rollsManager from it.
    return {engine(),
            this,
            columnCenter,
            columnSpacing,
            knotSpacing,
            initialKnotsHoldersPerColumn,
            knotsHolderTemplate,
            hidePanelTemplate,
            knotTemplate,
            colors};
}

void LevelSpawner::SpawnKnotsHolders() {
    if (!levelData || levelData->blindQueues.empty()) {
        Log::Error("No blind queues data found!");
        return;
    }
    QueueColumns::Build(ColumnsLayout(), levelData->blindQueues);
}

void LevelSpawner::SpawnKnotsHoldersInColumn(const std::vector<QueueItem>& queueItems,
                                             host::GameObject* column,
                                             const std::string& columnName) {
    FillColumn(ColumnsLayout(), queueItems, column, columnName);
}

void LevelSpawner::SpawnSingleKnotHolder(host::GameObject* column, int index,
                                         const QueueItem& queueItem,
                                         const std::string& columnName) {
    SpawnHolder(ColumnsLayout(), column, index, queueItem, columnName);
}

void LevelSpawner::SpawnKnotsInHolder(KnotsHolder& holder) {
    SpawnKnots(ColumnsLayout(), holder);
}

void LevelSpawner::SpawnNextKnotsHolder(host::GameObject* column) {
    SpawnNext(ColumnsLayout(), column);
}

// Returns the live list, pruned and reordered in place, so later spawns and removals show through
// the reference.
QueueItems& LevelSpawner::GetQueueSortedFrontToBack() {
    return SortedFrontToBack();
}

// Returns a copy, which the caller can walk while items are being removed.
QueueItems LevelSpawner::GetQueueItemsSortedFrontToBack() {
    return SortedFrontToBack();
}

QueueItems LevelSpawner::GetFrontQueueItems(int count) {
    return Front(count);
}

void LevelSpawner::RemoveQueueItemAndReplenish(QueueRuntimeItem* item, bool destroyHolder) {
    Remove(ColumnsLayout(), item, destroyHolder);
}

std::vector<int> LevelSpawner::GetRemainingColorPool() {
    return ColorPool();
}

void LevelSpawner::ApplyQueueColors(const QueueItems& items, const std::vector<int>& colorIds) {
    Recolour(colors, items, colorIds);
}

void LevelSpawner::ShuffleFrontQueueItems(int count) {
    Shuffle(colors, count, random_);
}

bool LevelSpawner::ConsumeQueueItemByTool(QueueRuntimeItem* item, Roll* targetRoll) {
    if (!item || !targetRoll || !item->holder) return false;
    // The callback may run after this builder is gone, so it holds a Ref and tests it. The item is
    // a raw pointer that stays valid because removing and clearing leave the queue's itemStorage_
    // alone.
    host::Ref<LevelSpawner> self = this;
    item->holder->StartRopeAnimation(
        targetRoll,
        [self, item] {
            // False leaves the holder object standing; the call only closes the gap in the queue
            // and brings in the next holder.
            if (self) self->RemoveQueueItemAndReplenish(item, false);
        },
        false, false);
    targetRoll->BeginRopeReceivingVisuals();
    // True means the roll needs no further rope. False also comes back for a missing argument or
    // holder, so it does not tell whether an animation was started.
    return !targetRoll->NeedsRope();
}

KnotsHolder* LevelSpawner::FrontHolder(const host::GameObject* column) {
    return QueueColumns::FrontHolder(column);
}

// ---------------------------------------------------------------- clearing

void LevelSpawner::ClearSpawnedLevel() {
    QueueColumns::Clear(engine());
    tileGrid.Clear();
    levelData.reset();

    // Destroying a roll changes the registry, so walk a copy.
    std::vector<Roll*> rolls;
    if (board_) rolls = board_->registry.Rolls();
    // Panels go first, while the rolls that refer to them are still there to be asked.
    for (Roll* roll : rolls)
        if (roll->ropeCountUiPanel) engine().Destroy(roll->ropeCountUiPanel.get());
    for (Roll* roll : rolls)
        if (roll->IsAlive()) engine().Destroy(roll->gameObject());
    const auto& pieces = transform()->children();
    // This reads the live child list and ends only because Destroy takes the object out of it
    // before returning. Destruction put off to a later moment would make the loop run forever. The
    // container loop below depends on the same thing.
    while (!pieces.empty())
        engine().Destroy(pieces.back()->gameObject());

    if (rollContainerCenter) {
        const auto& containers = rollContainerCenter->transform()->children();
        while (!containers.empty())
            engine().Destroy(containers.back()->gameObject());
    }
    // The entries stand for the containers destroyed above; if they stayed, the next build would
    // add its row behind them.
    if (RollsManager* manager = rollsManager.get()) manager->rollContainers.clear();
    if (board_) {
        board_->model.Clear();
        board_->registry.ForgetNumbers();
    }
}

} // namespace tangle
