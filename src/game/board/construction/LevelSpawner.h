// LevelSpawner: the level builder. It reads the level text of a level index, builds the
// container row, then hands the level to its builders — the tiles and walls (TileGrid), the
// rolls, pipes and obstacles on them, and the queue columns with their knot holders
// (QueueColumns, which keeps the queue bookkeeping) — and clears all of it again so another
// level can be built in place. Its settings are the scene's; each build step reads them when
// it runs.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/board/construction/QueueColumns.h"
#include "game/board/construction/TileGrid.h"
#include "game/board/level/LevelFile.h"
#include "game/board/rope/QueueRuntimeItem.h"
#include "host/Math.h"
#include "host/engine/Templates.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "levelformat/LevelData.h"

namespace host {
class SpriteRenderer;
}

namespace tangle {

struct BoardContext;
class KnotsHolder;
class Roll;
class RollsManager;

class LevelSpawner : public host::ComponentOf<LevelSpawner>, private QueueColumns {
  public:
    static constexpr int rows = KnotRows;
    static constexpr int columns = KnotColumns;
    static constexpr float spacingX = KnotSpacingX;
    static constexpr float spacingZ = KnotSpacingZ;
    static constexpr float NarrowBeltWidth = 7.1f;
    static constexpr float WideBeltWidth = 8.f;
    static constexpr int LastNarrowBeltLevel = 14;

    // Level list.
    std::vector<LevelFile> levelsJson;

    // Board configuration.
    host::Ref<host::GameObject> gridCenter;
    float tileSpacing = 1.f;
    float boundaryWallSpacing = 0.5f;
    host::Ref<host::GameObject> rollContainerCenter;
    float rollContainerSpacing = 1.5f;
    std::vector<host::Color> colors;
    // The camera backdrops a build picks from at random; none leaves the camera's own. They
    // are kept apart from the palette, so no roll, knot or rope ever matches its backdrop.
    std::vector<host::Color> backgrounds;
    host::Ref<host::SpriteRenderer> beltSprite;

    // Queue configuration.
    host::Ref<host::GameObject> columnCenter;
    float columnSpacing = 2.f;
    float knotSpacing = 1.8f;
    int initialKnotsHoldersPerColumn = 3;

    // Templates.
    host::Template rollTemplate;
    host::Template tileTemplate;
    host::Template obstacleTemplate;
    host::Template wallTemplate;
    host::Template pipeTemplate;
    host::Template rollContainerTemplate;
    host::Template mergeRingTemplate;
    host::Template knotsHolderTemplate;
    host::Template hidePanelTemplate;
    host::Template knotTemplate;

    // Board state.
    std::optional<LevelData> levelData;
    TileGrid tileGrid; // tileGrid[x][y]

    // Queue state: the column objects, what each column still has to spawn and where it is
    // in that list, and the spawned holders.
    using QueueColumns::allQueueItems;
    using QueueColumns::columnTransforms;
    using QueueColumns::currentColumnSpawnIndex;
    using QueueColumns::remainingColumnItems;

    host::Ref<RollsManager> rollsManager;

    // The board it builds into: the model it fills, the pieces' registry and services. Set
    // when the screen is built; it also sets rollsManager.
    void Bind(BoardContext& board);
    BoardContext* Board() const { return board_; }

    // Level loading.
    void SpawnLevel(int levelIndex);
    void ReloadLevel(int levelIndex);
    int LevelCount() const { return int(levelsJson.size()); }
    host::Color GetColor(int index) const;

    // Board construction.
    void SpawnRollContainers(int levelIndex);
    static int ContainerCountForLevel(int levelIndex);
    void GenerateGrid();
    void GenerateBoundaries();
    void SpawnBlocks();
    bool IsValidBlock(const BlockData& block) const;
    void SpawnPipe(const BlockData& blockData, int x, int y, host::Vec3 position);
    void SpawnObstacle(int x, int y, host::Vec3 position);
    void SpawnRoll(const BlockData& blockData, int x, int y, host::Vec3 position);
    void SetupRollState(Roll& roll, const BlockData& blockData, int x, int y);
    void SetupMergeRing(host::GameObject& rollObject, Roll& roll, const BlockData& blockData,
                        host::Vec3 position);
    host::GameObject* FindRollFromDir(const std::string& name, int dx, int dy) const;
    static host::Quat GetRotation(Position direction);
    host::Vec3 GetGridWorldPosition(int x, int y) const;
    void ClearSpawnedLevel();

    // Queue columns and knot holders.
    void SpawnKnotsHolders();
    void SpawnKnotsHoldersInColumn(const std::vector<QueueItem>& queueItems,
                                   host::GameObject* column, const std::string& columnName);
    void SpawnSingleKnotHolder(host::GameObject* column, int index, const QueueItem& queueItem,
                               const std::string& columnName);
    void SpawnKnotsInHolder(KnotsHolder& holder);
    void SpawnNextKnotsHolder(host::GameObject* column);
    QueueItems& GetQueueSortedFrontToBack();
    QueueItems GetQueueItemsSortedFrontToBack();
    QueueItems GetFrontQueueItems(int count);
    void RemoveQueueItemAndReplenish(QueueRuntimeItem* item, bool destroyHolder);

    // Queue operations of the tools.
    std::vector<int> GetRemainingColorPool();
    void ApplyQueueColors(const QueueItems& items, const std::vector<int>& colorIds);
    void ShuffleFrontQueueItems(int count);
    bool ConsumeQueueItemByTool(QueueRuntimeItem* item, Roll* targetRoll);

    // The front holder (first child) of a column object, or none.
    static KnotsHolder* FrontHolder(const host::GameObject* column);
    // Seeds the builder's random source (background colour, shuffles) for repeatable runs.
    void SetRandomSeed(unsigned seed) { random_.seed(seed); }

  private:
    TileGridLayout GridLayout();
    QueueLayout ColumnsLayout();
    bool InFrontRow(int y) const;

    std::mt19937 random_{std::random_device{}()};
    BoardContext* board_ = nullptr;
};

} // namespace tangle
