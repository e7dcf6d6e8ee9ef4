/*
 * Builds small boards from level text or the quick_win fixture, starts them, and checks how queued
 * colours become knot holders standing in columns. A level's colour lists turn into column
 * objects, the spawner hangs the first few holders under each one, and queue items record column,
 * slot and colour for sorting. Spawner settings such as spacing or holders per column are changed
 * before Begin, because the columns are already standing when it returns. Later steps then remove,
 * refill, shuffle or move the queue and compare the scene objects with the spawner's own records.
 */
#include <gtest/gtest.h>

#include "BoardWorld.h"
#include "game/board/rope/Column.h"
#include "game/board/rope/KnotsHolder.h"
#include "host/render/Render.h"

namespace tangle::test {
namespace {

using host::Vec3;

// Collects holders in child order and passes over children without a KnotsHolder. The tests use an
// entry's index as its slot, so they rely on children being added front to back.
std::vector<KnotsHolder*> HoldersOf(const host::GameObject* column) {
    std::vector<KnotsHolder*> holders;
    for (host::Transform* child : column->transform()->children())
        if (auto* h = child->gameObject()->GetComponent<KnotsHolder>()) holders.push_back(h);
    return holders;
}

// Writes the sorted queue as text, so that one comparison covers order, slot and colour. The
// substr(7) drops "Column " from the name: slot 1 of "Column 0" with colour 16 becomes "0:1=16". A
// column name shorter than seven characters would make substr throw.
std::string Order(LevelSpawner& spawner) {
    std::string order;
    for (QueueRuntimeItem* item : spawner.GetQueueSortedFrontToBack()) {
        if (!order.empty()) order += ' ';
        order += item->columnTransform->name().substr(7) + ":" +
                 std::to_string(item->indexInColumn) + "=" + std::to_string(item->colorId);
    }
    return order;
}

// Three columns at spacing 2 are centred on columnCenter, so index i stands at x = (i - 1) * 2,
// giving -2, 0 and 2. An empty colour list still gets its column object and takes up a place in
// the row.
TEST(LevelSpawner, ColumnsStandSideBySideAndReportEmptyOnes) {
    std::string text = LevelText(1, 1, {{0, 0, 8}}, {{2, 4}, {}, {8}});
    BoardWorld world({LevelFile::FromText(text)});
    world.spawner->columnSpacing = 2;
    world.spawner->columnCenter->transform()->SetPosition({0, 0.1f, 5});
    world.Begin();
    const auto& columns = world.spawner->columnTransforms;
    ASSERT_EQ(columns.size(), 3u);
    float xs[] = {-2, 0, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(columns[i]->name(), "Column " + std::to_string(i));
        EXPECT_EQ(columns[i]->transform()->parent(), nullptr);
        EXPECT_TRUE(columns[i]->GetComponent<Column>());
        Vec3 p = columns[i]->transform()->position();
        EXPECT_FLOAT_EQ(p.x, xs[i]);
        EXPECT_FLOAT_EQ(p.z, 5);
    }
    // The message counts columns from one while object names count from zero, so "Column 2" here
    // is the empty column at index 1.
    EXPECT_TRUE(world.log.Contains("Column 2 has no items!"));
    EXPECT_TRUE(HoldersOf(columns[1].get()).empty());
    EXPECT_EQ(HoldersOf(columns[0].get()).size(), 2u);
}

TEST(LevelSpawner, SpawnsTheFirstHoldersOfEachColumnInSlots) {
    std::string text = LevelText(1, 1, {{0, 0, 8}}, {{2, 4}, {8, 16, 32, 64}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    LevelSpawner& s = *world.spawner;
    ASSERT_EQ(s.initialKnotsHoldersPerColumn, 3);
    host::GameObject* a = s.columnTransforms[0].get();
    host::GameObject* b = s.columnTransforms[1].get();
    // The spawn index is the position of the next item to spawn. Column a has only two items and
    // stops at 2 although three are allowed; column b stops at 3 with one item waiting.
    EXPECT_EQ(s.currentColumnSpawnIndex[a], 2);
    EXPECT_EQ(s.currentColumnSpawnIndex[b], 3);
    // Spawned items stay in this list, so it still holds four entries after three have been
    // spawned; only the index tells which are waiting.
    EXPECT_EQ(s.remainingColumnItems[b].size(), 4u);
    auto holders = HoldersOf(b);
    ASSERT_EQ(holders.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Vec3 expected = b->transform()->position() + Vec3{0, 0, s.knotSpacing * float(i)};
        Vec3 actual = holders[size_t(i)]->transform()->position();
        EXPECT_NEAR(actual.z, expected.z, 1e-5);
        EXPECT_NEAR(actual.x, expected.x, 1e-5);
        // Shifting 8 by the slot gives 8, 16 and 32, the first three colours of the second column.
        EXPECT_EQ(holders[size_t(i)]->colorId, 8 << i);
    }
    // Column a is used up, so the call only logs and leaves its two holders as they are.
    s.SpawnNextKnotsHolder(a);
    EXPECT_TRUE(world.log.Contains("No more knot holders to spawn in column Column 0"));
    EXPECT_EQ(HoldersOf(a).size(), 2u);
    s.SpawnNextKnotsHolder(b);
    EXPECT_EQ(HoldersOf(b).size(), 4u);
    EXPECT_EQ(HoldersOf(b).back()->colorId, 64);
    EXPECT_EQ(s.currentColumnSpawnIndex[b], 4);

    // An object the spawner never registered as a column has no spawn index or item list, and the
    // call must report that instead of spawning.
    host::GameObject* stranger = world.engine.CreateObject("Stranger");
    s.SpawnNextKnotsHolder(stranger);
    EXPECT_TRUE(world.log.Contains("No tracking data found for column Stranger"));
}

TEST(LevelSpawner, KnotsFormASerpentineOfTheHoldersColour) {
    BoardWorld world("quick_win");
    world.Begin();
    KnotsHolder* holder = LevelSpawner::FrontHolder(world.spawner->columnTransforms[0].get());
    ASSERT_TRUE(holder);
    const auto& knots = holder->knotsParent->transform()->children();
    ASSERT_EQ(knots.size(), 24u);
    Vec3 origin = holder->knotsParent->transform()->position();
    auto at = [&](int i) { return knots[size_t(i)]->position() - origin; };
    // Row 0 runs from b = 0 to 3 (x 0 … −0.9), row 1 back again; rows step 0.3 along z.
    float row0[] = {0, -0.3f, -0.6f, -0.9f};
    // Knots 4 to 7 are compared with row0 read backwards: knot 4 sits at x -0.9, right behind knot
    // 3, and knot 7 is back at 0.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(at(k).x, row0[k], 1e-5);
        EXPECT_NEAR(at(k).z, 0, 1e-5);
        EXPECT_NEAR(at(4 + k).x, row0[3 - k], 1e-5);
        EXPECT_NEAR(at(4 + k).z, 0.3f, 1e-5);
    }
    EXPECT_NEAR(at(4).x, -0.9f, 1e-5); // the fifth knot
    // With four knots to a row, knot 23 lies in row 5, and 5 * 0.3 = 1.5.
    EXPECT_NEAR(at(23).z, 1.5f, 1e-5);
    for (host::Transform* knot : knots)
        EXPECT_EQ(knot->gameObject()->GetComponent<host::SpriteRenderer>()->color,
                  world.spawner->GetColor(8));
}

TEST(LevelSpawner, QueueOrderIsSlotThenColumnFromTheLeft) {
    std::string text = LevelText(1, 1, {{0, 0, 2}}, {{8, 16, 32}, {4, 2, 64}});
    BoardWorld world({LevelFile::FromText(text)});
    world.spawner->initialKnotsHoldersPerColumn = 2;
    world.Begin();
    LevelSpawner& s = *world.spawner;
    EXPECT_EQ(Order(s), "0:0=8 1:0=4 0:1=16 1:1=2");
    // The requested count is an upper limit: four items are queued, so asking for 10 returns four
    // and asking for 0 returns none.
    EXPECT_EQ(s.GetFrontQueueItems(3).size(), 3u);
    EXPECT_EQ(s.GetFrontQueueItems(10).size(), 4u);
    EXPECT_TRUE(s.GetFrontQueueItems(0).empty());

    // Column 0's front holder finishes normally: its successor keeps slot 1, the next is
    // spawned into slot 2, and the fresher column's front sorts first.
    host::GameObject* a = s.columnTransforms[0].get();
    // The front holder must be gone before the spawn call, since the test plays the part of a
    // holder that has finished. Slots are not renumbered on this path, unlike in
    // RemoveQueueItemAndReplenish.
    world.engine.Destroy(LevelSpawner::FrontHolder(a)->gameObject());
    s.SpawnNextKnotsHolder(a);
    EXPECT_EQ(Order(s), "1:0=4 0:1=16 1:1=2 0:2=32");
    // The pool lists colours in queue order and covers spawned holders only: 64 is still waiting
    // in column 1 and does not appear.
    EXPECT_EQ(s.GetRemainingColorPool(), (std::vector<int>{4, 16, 2, 32}));
}

TEST(LevelSpawner, ToolRemovalClosesUpTheColumnAndRefillsIt) {
    std::string text = LevelText(1, 1, {{0, 0, 2}}, {{8, 16, 32, 64, 128}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    LevelSpawner& s = *world.spawner;
    host::GameObject* column = s.columnTransforms[0].get();
    QueueItems items = s.GetQueueItemsSortedFrontToBack();
    ASSERT_EQ(items.size(), 3u);
    KnotsHolder* removed = items[1]->holder.get();
    KnotsHolder* last = items[2]->holder.get();

    // Removing 16 leaves 8, 32, 64 and 128. The holder of 32 moves up from slot 2 to slot 1, and
    // 64 is spawned into the slot it left.
    s.RemoveQueueItemAndReplenish(items[1], true);
    EXPECT_FALSE(removed->IsAlive());
    // The items were fetched before the removal, so this shows that the surviving item itself was
    // renumbered, not replaced by a new one.
    EXPECT_EQ(items[2]->indexInColumn, 1);
    Vec3 slot1 = column->transform()->position() + Vec3{0, 0, s.knotSpacing};
    EXPECT_NEAR(last->transform()->position().z, slot1.z, 1e-5);
    EXPECT_EQ(s.remainingColumnItems[column].size(), 4u);
    EXPECT_EQ(s.currentColumnSpawnIndex[column], 3); // lowered to 2, then one spawned
    EXPECT_EQ(Order(s), "0:0=8 0:1=32 0:2=64");
    auto holders = HoldersOf(column);
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_NEAR(holders[2]->transform()->position().z, slot1.z + s.knotSpacing, 1e-5);

    s.RemoveQueueItemAndReplenish(nullptr, true); // nothing to do
    EXPECT_EQ(Order(s), "0:0=8 0:1=32 0:2=64");
}

TEST(LevelSpawner, ShuffleKeepsTheColoursOfTheFrontItems) {
    std::string text = LevelText(1, 1, {{0, 0, 2}}, {{8, 16, 32}, {64, 128, 256}});
    BoardWorld world({LevelFile::FromText(text)});
    world.Begin();
    LevelSpawner& s = *world.spawner;
    QueueItems front = s.GetFrontQueueItems(4);
    std::vector<int> before;
    for (auto* item : front)
        before.push_back(item->colorId);
    // The shuffle exchanges colours between items that keep their slots. The result may be any
    // order, even the old one, so the test sorts both lists before comparing them, and checks that
    // item, holder and first knot agree on the colour.
    s.ShuffleFrontQueueItems(4);
    std::vector<int> after;
    for (auto* item : front) {
        after.push_back(item->colorId);
        EXPECT_EQ(item->holder->colorId, item->colorId);
        auto* knot = item->holder->knotsParent->transform()->GetChild(0)->gameObject();
        EXPECT_EQ(knot->GetComponent<host::SpriteRenderer>()->color, s.GetColor(item->colorId));
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    // The six items sort as 8, 64, 16, 128, 32, 256, so index 4 is the first one outside the
    // shuffled four.
    EXPECT_EQ(s.GetFrontQueueItems(6)[4]->colorId, 32); // beyond the front four: untouched
}

TEST(Column, MoveDownStepsTowardsTheContainers) {
    BoardWorld world("quick_win");
    world.Begin();
    Column* column = world.spawner->columnTransforms[0]->GetComponent<Column>();
    Vec3 base = column->basePos;
    // Each step is 0.36, and two make 0.72. The second call comes mid-move, so a target measured
    // from the column's current position would end short; the full distance shows that both steps
    // count from basePos.
    column->MoveDown();
    world.Run(0.1f);
    column->MoveDown(); // a second step while the first is still moving
    world.Run(0.2f);
    EXPECT_GT(column->transform()->position().z, base.z - 0.72f);
    world.Run(0.5f);
    Vec3 p = column->transform()->position();
    EXPECT_FLOAT_EQ(p.z, base.z - 0.72f);
    EXPECT_FLOAT_EQ(p.x, base.x);
    EXPECT_EQ(column->steps, 2);
}

} // namespace
} // namespace tangle::test
