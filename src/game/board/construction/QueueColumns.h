// QueueColumns: the queue beside the board — one column object per level column, the first
// few knot holders of each (24 knots of the holder's colour apiece), what each column still
// has to spawn, and the runtime queue of spawned holders in front-to-back order. Columns are
// refilled as holders finish or as tools take them out; the tools also recolour and shuffle
// the front of the queue.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/board/rope/QueueRuntimeItem.h"
#include "host/Math.h"
#include "host/engine/EngineFwd.h"
#include "host/engine/Templates.h"
#include "host/objects/GameObject.h"
#include "levelformat/LevelData.h"

namespace tangle {

class KnotsHolder;
class LevelSpawner;

// What the columns, holders and knots are made from and where they go.
struct QueueLayout {
    host::Engine& engine;
    LevelSpawner* spawner; // each holder reports back to it
    const host::Ref<host::GameObject>& center;
    float columnSpacing;
    float knotSpacing; // between holder slots along a column
    int initialHoldersPerColumn;
    const host::Template& holderTemplate;
    const host::Template& hidePanelTemplate;
    const host::Template& knotTemplate;
    const std::vector<host::Color>& palette;
};

class QueueColumns {
  public:
    // A holder's knots: a serpentine of rows × columns, spacingX apart across and spacingZ
    // apart in depth.
    static constexpr int KnotRows = 6;
    static constexpr int KnotColumns = 4;
    static constexpr float KnotSpacingX = 0.3f;
    static constexpr float KnotSpacingZ = 0.3f;

    // Column i of the level stands at its place in the row of columns, centred on the layout's
    // centre; an empty column is logged and stays without holders.
    void Build(const QueueLayout& layout, const std::vector<BlindQueueColumn>& queues);
    // Starts a column's bookkeeping and spawns its first holders.
    void FillColumn(const QueueLayout& layout, const std::vector<QueueItem>& items,
                    host::GameObject* column, const std::string& columnName);
    void SpawnHolder(const QueueLayout& layout, host::GameObject* column, int index,
                     const QueueItem& item, const std::string& columnName);
    static void SpawnKnots(const QueueLayout& layout, KnotsHolder& holder);
    // The column's next waiting holder, if it has one.
    void SpawnNext(const QueueLayout& layout, host::GameObject* column);

    // The runtime queue itself, without items whose holder is gone, by slot and then by
    // column from the left.
    QueueItems& SortedFrontToBack();
    QueueItems Front(int count);
    // Takes an item out of the queue and its column's bookkeeping, closes the column up and
    // spawns its next holder.
    void Remove(const QueueLayout& layout, QueueRuntimeItem* item, bool destroyHolder);

    // The distinct colour codes of the live queue, in queue order.
    std::vector<int> ColorPool() const;
    static void Recolour(const std::vector<host::Color>& palette, const QueueItems& items,
                         const std::vector<int>& colorIds);
    // Shuffles the colours among the first `count` items.
    void Shuffle(const std::vector<host::Color>& palette, int count, std::mt19937& random);

    // Removes the column objects (last first) and empties the bookkeeping. Items handed out
    // stay valid.
    void Clear(host::Engine& engine);

    // The front holder (first child) of a column object, or none.
    static KnotsHolder* FrontHolder(const host::GameObject* column);

  protected:
    // The bookkeeping, shown by the level builder as its own.
    std::vector<host::Ref<host::GameObject>> columnTransforms; // column 0 first
    std::unordered_map<const host::GameObject*, std::vector<QueueItem>> remainingColumnItems;
    std::unordered_map<const host::GameObject*, int> currentColumnSpawnIndex;
    QueueItems allQueueItems;

  private:
    // Owns every queue item handed out, so pointers held by tools stay valid.
    std::vector<std::shared_ptr<QueueRuntimeItem>> itemStorage_;
};

} // namespace tangle
