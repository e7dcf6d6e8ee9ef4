/*
 * Builds the queue columns and keeps a record of which holder stands in which slot. Build makes
 * the column objects, FillColumn spawns the first holders of each, and Remove closes a gap and
 * calls SpawnNext for one more. A column's list in remainingColumnItems holds spawned and waiting
 * items alike, and currentColumnSpawnIndex is the position of the first waiting one, so the two
 * must change together. Sorting, shuffling and colour queries use allQueueItems, the records of
 * spawned holders, and do not see waiting items.
 */
#include "game/board/construction/QueueColumns.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "game/board/construction/LevelSpawner.h"
#include "game/board/level/Palette.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/KnotsHolder.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;
using host::Vec3;

namespace {

// Columns closer in x than this count as equal when sorting, so the column spacing has to stay
// well above it.
constexpr float SameColumnX = 0.01f;

// Slot 0 lies on the column itself and the others follow its forward axis: at a spacing of 1.8,
// slot 2 is 3.6 away.
Vec3 SlotPosition(const host::GameObject& column, float knotSpacing, int index) {
    const host::Transform* t = column.transform();
    return t->position() + t->forward() * (knotSpacing * float(index));
}

void ColourSprite(host::GameObject* object, host::Color color) {
    if (!object) return;
    if (auto* sprite = object->GetComponentInChildren<host::SpriteRenderer>(true))
        sprite->color = color;
}

// Spawning and recolouring both ask here, so they agree on where the knots hang when a holder has
// no knotsParent.
host::GameObject* KnotsParent(const KnotsHolder& holder) {
    return holder.knotsParent ? holder.knotsParent.get() : holder.gameObject();
}

} // namespace

void QueueColumns::Build(const QueueLayout& layout, const std::vector<BlindQueueColumn>& queues) {
    allQueueItems.clear();
    int n = int(queues.size());
    float c = layout.columnSpacing;
    Vec3 q = layout.center ? layout.center->transform()->position() : Vec3{};
    for (int i = 0; i < n; ++i) {
        // Objects are numbered from 0 and the log labels below from 1, so "Column 0" and "Column1"
        // are the same column.
        host::GameObject* column = layout.engine.CreateObject("Column " + std::to_string(i));
        // The columns are centred on the anchor: three of them 1.6 apart stand at -1.6, 0 and 1.6
        // from it.
        column->transform()->SetPosition({q.x - c * float(n - 1) * 0.5f + c * float(i), q.y, q.z});
        columnTransforms.emplace_back(column);
        column->AddComponent<Column>();
        const auto& items = queues[size_t(i)].column;
        // An empty column keeps its object but gets no tracking entries, so SpawnNext would report
        // missing data for it.
        if (!items.empty())
            FillColumn(layout, items, column, "Column" + std::to_string(i + 1));
        else
            Log::Error("Column " + std::to_string(i + 1) + " has no items!");
    }
}

void QueueColumns::FillColumn(const QueueLayout& layout, const std::vector<QueueItem>& items,
                              host::GameObject* column, const std::string& columnName) {
    if (items.empty() || !column) {
        Log::Error("Invalid data for " + columnName);
        return;
    }
    remainingColumnItems[column] = items;
    currentColumnSpawnIndex[column] = 0;
    int n = std::min(layout.initialHoldersPerColumn, int(items.size()));
    for (int index = 0; index < n; ++index)
        SpawnHolder(layout, column, index, items[size_t(index)], columnName);
    // A negative starting count spawns nothing, and holding the index at 0 lets SpawnNext begin
    // with the first item.
    currentColumnSpawnIndex[column] = std::max(n, 0);
}

void QueueColumns::SpawnHolder(const QueueLayout& layout, host::GameObject* column, int index,
                               const QueueItem& item, const std::string& columnName) {
    Vec3 at = SlotPosition(*column, layout.knotSpacing, index);
    host::GameObject* holderObject = layout.engine.Instantiate(
        layout.holderTemplate, at, host::Quat::Identity(), column->transform());
    if (!holderObject) return;
    KnotsHolder* holder = holderObject->GetComponent<KnotsHolder>();
    if (!holder) {
        Log::Error("The knot holder template of " + columnName + " has no KnotsHolder!");
        return;
    }
    // The colour has to be set before SpawnKnots runs, because the knots are coloured from the
    // holder.
    holder->colorId = item.color;
    holder->levelSpawner = layout.spawner;
    holder->rollsManager = layout.spawner->rollsManager;
    if (item.isHidden)
        holder->hidePanel = layout.engine.Instantiate(
            layout.hidePanelTemplate, at, host::Quat::Identity(), holderObject->transform());
    auto runtime = std::make_shared<QueueRuntimeItem>();
    runtime->holder = holder;
    runtime->colorId = item.color;
    runtime->columnTransform = column;
    runtime->isHidden = item.isHidden;
    runtime->indexInColumn = index;
    // itemStorage_ owns the record and allQueueItems only points to it, so taking an item off the
    // list does not free a record that a callback still holds.
    itemStorage_.push_back(runtime);
    allQueueItems.push_back(runtime.get());
    SpawnKnots(layout, *holder);
}

void QueueColumns::SpawnKnots(const QueueLayout& layout, KnotsHolder& holder) {
    host::GameObject* parent = KnotsParent(holder);
    const host::Transform* t = parent->transform();
    Vec3 origin = t->position();
    Vec3 right = t->right();
    Vec3 forward = t->forward();
    host::Color color = PaletteColor(layout.palette, holder.colorId);
    for (int r = 0; r < KnotRows; ++r) {
        for (int k = 0; k < KnotColumns; ++k) {
            // Odd rows run backwards, so each knot is created next to the one before it. With four
            // columns, row 0 goes 0, 1, 2, 3 and row 1 goes 3, 2, 1, 0.
            int b = r % 2 == 0 ? k : KnotColumns - 1 - k;
            Vec3 at =
                origin - right * (KnotSpacingX * float(b)) + forward * (KnotSpacingZ * float(r));
            host::GameObject* knot = layout.engine.Instantiate(
                layout.knotTemplate, at, host::Quat::Identity(), parent->transform());
            ColourSprite(knot, color);
        }
    }
}

void QueueColumns::SpawnNext(const QueueLayout& layout, host::GameObject* column) {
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
    SpawnHolder(layout, column, i, item, name);
    // The index moves on whether or not a holder could be made, so an item is tried only once.
    currentColumnSpawnIndex[column] = i + 1;
}

QueueItems& QueueColumns::SortedFrontToBack() {
    // Holders can be destroyed without passing through Remove, so records that lost theirs are
    // dropped before sorting.
    std::erase_if(allQueueItems, [](QueueRuntimeItem* item) { return !item->holder; });
    auto columnX = [](const QueueRuntimeItem* item) {
        return item->columnTransform ? item->columnTransform->transform()->position().x : 0.f;
    };
    // The slot decides first and x second: the front holders of all columns from left to right,
    // then the second ones. Ties keep their earlier order.
    std::stable_sort(allQueueItems.begin(), allQueueItems.end(),
                     [&](const QueueRuntimeItem* a, const QueueRuntimeItem* b) {
                         if (a->indexInColumn != b->indexInColumn)
                             return a->indexInColumn < b->indexInColumn;
                         float ax = columnX(a), bx = columnX(b);
                         return std::fabs(ax - bx) > SameColumnX && ax < bx;
                     });
    return allQueueItems;
}

QueueItems QueueColumns::Front(int count) {
    const QueueItems& sorted = SortedFrontToBack();
    // A negative count gives an empty list, and one beyond the queue gives the whole queue.
    size_t n = std::min(size_t(std::max(count, 0)), sorted.size());
    return QueueItems(sorted.begin(), sorted.begin() + std::ptrdiff_t(n));
}

// Takes an item out and refills its column. With 5 items and 3 spawned, removing slot 0 leaves 4
// items, moves slots 1 and 2 to 0 and 1, and lowers the spawn index from 3 to 2. SpawnNext then
// puts the former fourth item into slot 2 and the index is 3 again. Call it once per item, since
// each call winds the index back by one.
void QueueColumns::Remove(const QueueLayout& layout, QueueRuntimeItem* item, bool destroyHolder) {
    if (!item) return;
    host::GameObject* column = item->columnTransform.get();
    std::erase(allQueueItems, item);
    if (destroyHolder && item->holder) layout.engine.Destroy(item->holder->gameObject());
    auto remaining = remainingColumnItems.find(column);
    // After Clear there is no entry for the column, so a late call from a rope callback ends here.
    if (!column || remaining == remainingColumnItems.end()) return;
    if (item->indexInColumn >= 0 && item->indexInColumn < int(remaining->second.size()))
        remaining->second.erase(remaining->second.begin() + item->indexInColumn);
    for (QueueRuntimeItem* other : allQueueItems)
        if (other->columnTransform.get() == column && other->indexInColumn > item->indexInColumn)
            other->indexInColumn -= 1;
    if (auto next = currentColumnSpawnIndex.find(column); next != currentColumnSpawnIndex.end())
        next->second -= 1;
    // Holders jump to their new slots at once, which frees the last slot before SpawnNext fills
    // it.
    for (QueueRuntimeItem* other : allQueueItems)
        if (other->columnTransform.get() == column && other->holder)
            other->holder->transform()->SetPosition(
                SlotPosition(*column, layout.knotSpacing, other->indexInColumn));
    SpawnNext(layout, column);
}

std::vector<int> QueueColumns::ColorPool() const {
    std::vector<int> pool;
    std::unordered_set<int> seen;
    // Each colour is listed once, in the order it first appears; records without a holder do not
    // count.
    for (QueueRuntimeItem* item : allQueueItems)
        if (item->holder && seen.insert(item->colorId).second) pool.push_back(item->colorId);
    return pool;
}

void QueueColumns::Recolour(const std::vector<host::Color>& palette, const QueueItems& items,
                            const std::vector<int>& colorIds) {
    // Items and colours are paired by position, and the surplus of the longer list is ignored.
    size_t n = std::min(items.size(), colorIds.size());
    for (size_t i = 0; i < n; ++i) {
        QueueRuntimeItem* item = items[i];
        if (!item) continue;
        int c = colorIds[i];
        // The record and the holder each keep the colour, so both are set; otherwise ColorPool and
        // the holder would disagree.
        item->colorId = c;
        KnotsHolder* holder = item->holder.get();
        if (!holder) continue;
        holder->colorId = c;
        host::Color color = PaletteColor(palette, c);
        if (auto* line = holder->GetComponent<host::LineRenderer>()) {
            line->startColor = line->endColor = color;
            line->emissionColor = color;
        }
        for (host::Transform* knot : KnotsParent(*holder)->transform()->children())
            ColourSprite(knot->gameObject(), color);
    }
}

void QueueColumns::Shuffle(const std::vector<host::Color>& palette, int count,
                           std::mt19937& random) {
    QueueItems items = Front(count);
    // Besides having nothing to swap, an empty list would make the size() - 1 below wrap around.
    if (items.size() < 2) return;
    std::vector<int> colorIds;
    for (QueueRuntimeItem* item : items)
        colorIds.push_back(item->colorId);
    // Colours trade places while the holders stay put. Each position from the last down to 1 swaps
    // with a random one at or before it, possibly itself: 1, 2, 3 with pick 0 at i = 2 becomes 3,
    // 2, 1.
    for (size_t i = colorIds.size() - 1; i >= 1; --i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(colorIds[i], colorIds[pick(random)]);
    }
    Recolour(palette, items, colorIds);
}

void QueueColumns::Clear(host::Engine& engine) {
    // Only the columns are destroyed by name here, the latest first; entries whose object is
    // already gone are skipped.
    for (auto it = columnTransforms.rbegin(); it != columnTransforms.rend(); ++it)
        if (*it) engine.Destroy(it->get());
    columnTransforms.clear();
    remainingColumnItems.clear();
    currentColumnSpawnIndex.clear();
    allQueueItems.clear();
}

KnotsHolder* QueueColumns::FrontHolder(const host::GameObject* column) {
    // Holders are spawned front first, so the first child is the front one. A column with no
    // children left has no front holder.
    if (!column || column->transform()->childCount() == 0) return nullptr;
    return column->transform()->GetChild(0)->gameObject()->GetComponent<KnotsHolder>();
}

} // namespace tangle
