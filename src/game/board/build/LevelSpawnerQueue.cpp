// The queue half of the level builder: columns, knot holders and their knots, the runtime
// queue in front-to-back order, replenishing, and the queue operations of the tools.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "game/board/build/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/KnotsHolder.h"
#include "host/Log.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;
using host::Vec3;

namespace {

// Columns whose x differs by no more than this count as level with each other in the sort, so
// float noise in their positions does not decide the order.
constexpr float SameColumnX = 0.01f;

// Slot 0 lies on the column object itself and each higher index goes one knotSpacing further along
// the column's forward axis: with a spacing of 2, slot 3 is 6 units forward. Spawning and closing
// up both use this, so a holder that moves up lands exactly where a new one in that slot would.
Vec3 SlotPosition(const host::GameObject& column, float knotSpacing, int index) {
    const host::Transform* t = column.transform();
    return t->position() + t->forward() * (knotSpacing * float(index));
}

// A null object or one without a sprite is skipped, so the result of Instantiate can be passed in
// unchecked.
void ColourSprite(host::GameObject* object, host::Color color) {
    if (!object) return;
    if (auto* sprite = object->GetComponentInChildren<host::SpriteRenderer>(true))
        sprite->color = color;
}

} // namespace

// An empty level column still gets its object and only its holders are left out, so the columns
// after it keep their place in the row.
void LevelSpawner::SpawnKnotsHolders() {
    if (!levelData || levelData->blindQueues.empty()) {
        Log::Error("No blind queues data found!");
        return;
    }
    allQueueItems.clear();
    const auto& queues = levelData->blindQueues;
    int n = int(queues.size());
    float c = columnSpacing;
    Vec3 q = columnCenter ? columnCenter->transform()->position() : Vec3{};
    for (int i = 0; i < n; ++i) {
        host::GameObject* column = engine().CreateObject("Column " + std::to_string(i));
        // Centres the row on q: with 3 columns, a spacing of 2 and q.x at 0, the columns stand at
        // x -2, 0 and 2.
        column->transform()->SetPosition({q.x - c * float(n - 1) * 0.5f + c * float(i), q.y, q.z});
        columnTransforms.emplace_back(column);
        column->AddComponent<Column>();
        const auto& items = queues[size_t(i)].column;
        if (!items.empty())
            SpawnKnotsHoldersInColumn(items, column, "Column" + std::to_string(i + 1));
        else
            Log::Error("Column " + std::to_string(i + 1) + " has no items!");
    }
}

// Sets up the two maps the refill depends on. A position in remainingColumnItems is also a slot
// number, and currentColumnSpawnIndex is the first position not yet spawned; removal has to keep
// both in step.
void LevelSpawner::SpawnKnotsHoldersInColumn(const std::vector<QueueItem>& queueItems,
                                             host::GameObject* column,
                                             const std::string& columnName) {
    if (queueItems.empty() || !column) {
        Log::Error("Invalid data for " + columnName);
        return;
    }
    remainingColumnItems[column] = queueItems;
    currentColumnSpawnIndex[column] = 0;
    int n = std::min(initialKnotsHoldersPerColumn, int(queueItems.size()));
    for (int index = 0; index < n; ++index)
        SpawnSingleKnotHolder(column, index, queueItems[size_t(index)], columnName);
    // With 5 items and 3 initial holders, slots 0 to 2 are filled and the index becomes 3. A
    // negative initial count spawns nothing and is stored as 0, since SpawnNextKnotsHolder turns
    // negative indices away.
    currentColumnSpawnIndex[column] = std::max(n, 0);
}

// The runtime item is made only once the object and its KnotsHolder exist, so a failed spawn adds
// no entry to the queue.
void LevelSpawner::SpawnSingleKnotHolder(host::GameObject* column, int index,
                                         const QueueItem& queueItem,
                                         const std::string& columnName) {
    Vec3 at = SlotPosition(*column, knotSpacing, index);
    host::GameObject* holderObject =
        engine().Instantiate(knotsHolderTemplate, at, host::Quat::Identity(), column->transform());
    if (!holderObject) return;
    KnotsHolder* holder = holderObject->GetComponent<KnotsHolder>();
    if (!holder) {
        Log::Error("The knot holder template of " + columnName + " has no KnotsHolder!");
        return;
    }
    // The colour has to be set before SpawnKnotsInHolder runs below, because that reads it from
    // the holder.
    holder->colorId = queueItem.color;
    holder->levelSpawner = this;
    if (queueItem.isHidden)
        holder->hidePanel = engine().Instantiate(hidePanelTemplate, at, host::Quat::Identity(),
                                                 holderObject->transform());
    auto item = std::make_shared<QueueRuntimeItem>();
    item->holder = holder;
    item->colorId = queueItem.color;
    item->columnTransform = column;
    item->isHidden = queueItem.isHidden;
    item->indexInColumn = index;
    // The storage shares ownership, while allQueueItems holds plain pointers. Taking an item off
    // the queue therefore does not free it. New items go at the end, and the next sort puts them
    // in place.
    itemStorage_.push_back(item);
    allQueueItems.push_back(item.get());
    SpawnKnotsInHolder(*holder);
}

void LevelSpawner::SpawnKnotsInHolder(KnotsHolder& holder) {
    host::GameObject* parent = holder.knotsParent ? holder.knotsParent.get() : holder.gameObject();
    const host::Transform* t = parent->transform();
    Vec3 origin = t->position();
    Vec3 right = t->right();
    Vec3 forward = t->forward();
    host::Color color = GetColor(holder.colorId);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            // Odd rows run backwards, so each row starts on the side where the last one ended.
            // With 4 columns, row 0 goes 0, 1, 2, 3 and row 1 goes 3, 2, 1, 0; the knots become
            // children in that order.
            int b = r % 2 == 0 ? k : columns - 1 - k;
            Vec3 at = origin - right * (spacingX * float(b)) + forward * (spacingZ * float(r));
            host::GameObject* knot =
                engine().Instantiate(knotTemplate, at, host::Quat::Identity(), parent->transform());
            ColourSprite(knot, color);
        }
    }
}

// Spawns the item at the column's spawn index into the slot of the same number, then advances the
// index. A null or untracked column is logged as an error, while a used-up one is a normal end and
// only noted.
void LevelSpawner::SpawnNextKnotsHolder(host::GameObject* column) {
    std::string name = column ? column->name() : std::string("<none>");
    auto remaining = remainingColumnItems.find(column);
    auto next = currentColumnSpawnIndex.find(column);
    if (!column || remaining == remainingColumnItems.end() ||
        next == currentColumnSpawnIndex.end()) {
        Log::Error("No tracking data found for column " + name);
        return;
    }
    int i = next->second;
    if (i < 0 || i >= int(remaining->second.size())) {
        Log::Info("No more knot holders to spawn in column " + name);
        return;
    }
    // The item is copied: spawning may not touch the list, but it must not depend on that.
    QueueItem item = remaining->second[size_t(i)];
    SpawnSingleKnotHolder(column, i, item, name);
    currentColumnSpawnIndex[column] = i + 1;
}

// Drops items whose holder is gone, then sorts the member list in place. The result is the live
// queue, so later spawns and removals change it under a caller that keeps the reference.
QueueItems& LevelSpawner::GetQueueSortedFrontToBack() {
    std::erase_if(allQueueItems, [](QueueRuntimeItem* item) { return !item->holder; });
    auto columnX = [](const QueueRuntimeItem* item) {
        return item->columnTransform ? item->columnTransform->transform()->position().x : 0.f;
    };
    std::stable_sort(allQueueItems.begin(), allQueueItems.end(),
                     [&](const QueueRuntimeItem* a, const QueueRuntimeItem* b) {
                         // Slot comes before column: the front holders of all columns, left to
                         // right, precede any holder in slot 1. An item whose column is gone sorts
                         // as if at x 0.
                         if (a->indexInColumn != b->indexInColumn)
                             return a->indexInColumn < b->indexInColumn;
                         float ax = columnX(a), bx = columnX(b);
                         return std::fabs(ax - bx) > SameColumnX && ax < bx;
                     });
    return allQueueItems;
}

// Returns a copy of the list, which a caller can walk while the queue changes.
QueueItems LevelSpawner::GetQueueItemsSortedFrontToBack() {
    return GetQueueSortedFrontToBack();
}

QueueItems LevelSpawner::GetFrontQueueItems(int count) {
    const QueueItems& sorted = GetQueueSortedFrontToBack();
    // A negative count becomes 0 before the cast to size_t, where it would otherwise turn into a
    // huge number; a count beyond the queue gives the whole queue.
    size_t n = std::min(size_t(std::max(count, 0)), sorted.size());
    return QueueItems(sorted.begin(), sorted.begin() + std::ptrdiff_t(n));
}

// Removes the item from queue and column, moves those behind it up one slot and refills the back.
// With 5 items and slots 0 to 2 spawned, removing slot 1 leaves 4 items, moves slot 2 to 1 and the
// spawn index from 3 to 2; the item first listed at 3 then spawns in slot 2 and the index is 3
// again.
void LevelSpawner::RemoveQueueItemAndReplenish(QueueRuntimeItem* item, bool destroyHolder) {
    if (!item) return;
    host::GameObject* column = item->columnTransform.get();
    // Done first, so the loops below touch only the items that stay. The removed item keeps its
    // own indexInColumn, which they compare against.
    std::erase(allQueueItems, item);
    if (destroyHolder && item->holder) engine().Destroy(item->holder->gameObject());
    auto remaining = remainingColumnItems.find(column);
    if (!column || remaining == remainingColumnItems.end()) return;
    if (item->indexInColumn >= 0 && item->indexInColumn < int(remaining->second.size()))
        remaining->second.erase(remaining->second.begin() + item->indexInColumn);
    for (QueueRuntimeItem* other : allQueueItems)
        if (other->columnTransform.get() == column && other->indexInColumn > item->indexInColumn)
            other->indexInColumn -= 1;
    // The list lost an entry before this index, so the same waiting item is now one position
    // lower.
    if (auto next = currentColumnSpawnIndex.find(column); next != currentColumnSpawnIndex.end())
        next->second -= 1;
    for (QueueRuntimeItem* other : allQueueItems)
        if (other->columnTransform.get() == column && other->holder)
            other->holder->transform()->SetPosition(
                SlotPosition(*column, knotSpacing, other->indexInColumn));
    SpawnNextKnotsHolder(column);
}

// ---------------------------------------------------------------- tools

std::vector<int> LevelSpawner::GetRemainingColorPool() {
    // Each colour is kept where it is first met, so colours 2, 5, 2 give 2, 5. Items without a
    // holder are passed over but not removed from the queue.
    std::vector<int> pool;
    std::unordered_set<int> seen;
    for (QueueRuntimeItem* item : allQueueItems)
        if (item->holder && seen.insert(item->colorId).second) pool.push_back(item->colorId);
    return pool;
}

// Finds the knots as children of the same parent SpawnKnotsInHolder puts them under, so the two
// must agree on it.
void LevelSpawner::ColourKnots(const KnotsHolder& holder, host::Color color) const {
    host::GameObject* parent = holder.knotsParent ? holder.knotsParent.get() : holder.gameObject();
    for (host::Transform* knot : parent->transform()->children())
        ColourSprite(knot->gameObject(), color);
}

// Pairs items and colours by position and stops at the shorter list. The colour is stored on both
// the runtime item and the holder, which have to match, and then shown on the line and the knots.
void LevelSpawner::ApplyQueueColors(const QueueItems& items, const std::vector<int>& colorIds) {
    size_t n = std::min(items.size(), colorIds.size());
    for (size_t i = 0; i < n; ++i) {
        QueueRuntimeItem* item = items[i];
        if (!item) continue;
        int c = colorIds[i];
        item->colorId = c;
        KnotsHolder* holder = item->holder.get();
        if (!holder) continue;
        holder->colorId = c;
        host::Color color = GetColor(c);
        if (auto* line = holder->GetComponent<host::LineRenderer>()) {
            line->startColor = line->endColor = color;
            line->emissionColor = color;
        }
        ColourKnots(*holder, color);
    }
}

// Only colours move between items; holders, slots and hidden flags stay put. Fewer than two items
// leave nothing to swap, and an empty list would make size() - 1 wrap around below.
void LevelSpawner::ShuffleFrontQueueItems(int count) {
    QueueItems items = GetFrontQueueItems(count);
    if (items.size() < 2) return;
    std::vector<int> colorIds;
    for (QueueRuntimeItem* item : items)
        colorIds.push_back(item->colorId);
    // A Fisher-Yates shuffle: each position from the last down to 1 swaps with a random one at or
    // before it, itself included, which makes every order equally likely.
    for (size_t i = colorIds.size() - 1; i >= 1; --i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(colorIds[i], colorIds[pick(random_)]);
    }
    ApplyQueueColors(items, colorIds);
}

// Starts the rope towards the roll and leaves the queue change to the callback, so the item stays
// queued until that runs. The result is true once the roll's consumed count has reached
// HoldersToFill, read after the animation was started.
bool LevelSpawner::ConsumeQueueItemByTool(QueueRuntimeItem* item, Roll* targetRoll) {
    if (!item || !targetRoll || !item->holder) return false;
    // The callback may run after this spawner is gone, so it holds a Ref and checks it. The plain
    // item pointer is good as long as the spawner lives, because itemStorage_ owns the item.
    host::Ref<LevelSpawner> self = this;
    item->holder->StartRopeAnimation(
        targetRoll,
        [self, item] {
            if (self) self->RemoveQueueItemAndReplenish(item, false);
        },
        false, false);
    targetRoll->BeginRopeReceivingVisuals();
    return targetRoll->consumedKnotHoldersCount > Roll::HoldersToFill - 1;
}

// Goes by the column's child order and not by the runtime queue; a null or childless column gives
// null.
KnotsHolder* LevelSpawner::FrontHolder(const host::GameObject* column) {
    if (!column || column->transform()->childCount() == 0) return nullptr;
    return column->transform()->GetChild(0)->gameObject()->GetComponent<KnotsHolder>();
}

} // namespace tangle
