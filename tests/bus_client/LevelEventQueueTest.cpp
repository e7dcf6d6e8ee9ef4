// The queue of level events on a real preference file: bounded with the oldest dropped first
// and counted, kept across runs, a batch's events leaving only when it was answered, and the
// "Analytics" switch dropping it all.
#include <gtest/gtest.h>

#include "../host/TempDir.h"
#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventQueue.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

using Bus::LevelEventData;
using Bus::LevelEventQueue;
using testing_support::TempDir;

namespace {

// The same n gives an equal event, so a test can compare a whole stored event with Event(3) and
// not just its id. The level wraps at 840, so Event(1002) has level 162, while id and time stay
// distinct for each n.
LevelEventData Event(int n) {
    LevelEventData e;
    e.id = "e-" + std::to_string(n);
    e.type = "start";
    e.level = n % 840;
    e.time = 1767225600 + n;
    return e;
}

std::vector<std::string> Ids(const LevelEventQueue::Outgoing& batch) {
    std::vector<std::string> ids;
    for (const auto& e : batch.request.events)
        ids.push_back(e.id);
    return ids;
}

// The directory outlives the engine: members are destroyed in reverse order, so the engine goes
// before dir. That also lets a test drop the engine and open the same file again as the next run
// would.
class LevelEventQueueTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(); }
    // Called again for a second run, after engine.reset(). Without that reset, the assignment
    // would construct the new engine while the old one was still alive.
    void Open() {
        engine = std::make_unique<host::Engine>();
        std::string error;
        auto file = host::PreferenceStore::OpenFile(dir / "prefs.db", &error);
        ASSERT_TRUE(file) << error;
        host::PlayerPrefs::Use(*engine, std::move(file));
    }
    LevelEventQueue Queue(int capacity = LevelEventQueue::DefaultCapacity) {
        return LevelEventQueue(host::PlayerPrefs::Store(), capacity);
    }

    TempDir dir;
    std::unique_ptr<host::Engine> engine;
};

} // namespace

// 1003 events into 1000 places push out e-0 to e-2. Take(200) then carries e-3 to e-202, and
// acknowledging it leaves 800 events with e-203 at the front.
TEST_F(LevelEventQueueTest, AFullQueueDropsTheOldestAndCountsThem) {
    LevelEventQueue queue = Queue();
    for (int n = 0; n < 1003; ++n)
        queue.Push(Event(n));
    EXPECT_EQ(queue.Count(), 1000);
    EXPECT_EQ(queue.Dropped(), 3);
    LevelEventQueue::Outgoing batch = queue.Take(200);
    ASSERT_EQ(batch.request.events.size(), 200u);
    EXPECT_EQ(batch.request.events.front(), Event(3)) << "the three oldest went";
    EXPECT_EQ(batch.request.events.back().id, "e-202");
    EXPECT_EQ(batch.request.dropped, 3) << "the count goes out with the batch";
    EXPECT_EQ(queue.Count(), 1000) << "taking a batch leaves the queue as it is";

    // Only the acknowledgement removes anything: the 200 events leave, and the drop count the
    // batch carried is taken off, here 3 - 3 = 0.
    queue.Acknowledge(batch);
    EXPECT_EQ(queue.Count(), 800);
    EXPECT_EQ(queue.Dropped(), 0);
    EXPECT_EQ(queue.Take(1).request.events.front().id, "e-203");
}

// With four places, e-0 is already gone when the batch takes e-1 and e-2. The three later pushes
// evict e-1, e-2 and e-3, so the count stands at 4. The answer takes off the 1 already reported
// and the 2 that were delivered after all, leaving 1 for e-3. Events e-4 to e-7 were not in the
// batch and must stay.
TEST_F(LevelEventQueueTest, ABatchAnsweredAfterTheQueueChangedTakesOnlyWhatItCarried) {
    LevelEventQueue queue = Queue(4);
    for (int n = 0; n < 5; ++n)
        queue.Push(Event(n));                        // e-0 dropped
    LevelEventQueue::Outgoing batch = queue.Take(2); // e-1, e-2, dropped 1
    ASSERT_EQ(Ids(batch), (std::vector<std::string>{"e-1", "e-2"}));
    // While it is on its way: three more events, pushing e-1, e-2 and e-3 out.
    for (int n = 5; n < 8; ++n)
        queue.Push(Event(n));
    EXPECT_EQ(queue.Dropped(), 4);
    queue.Acknowledge(batch);
    EXPECT_EQ(Ids(queue.Take(10)), (std::vector<std::string>{"e-4", "e-5", "e-6", "e-7"}));
    EXPECT_EQ(queue.Dropped(), 1)
        << "e-0 was told, e-1 and e-2 reached the server after all; e-3 is still to be told";
}

// Both the events and the removal made by Acknowledge have to be in the file. The inner block ends
// the first queue before its engine goes, and the push after reopening must land behind the
// entries already stored.
TEST_F(LevelEventQueueTest, EventsWaitInTheFileForTheNextRun) {
    {
        LevelEventQueue queue = Queue();
        for (int n = 0; n < 3; ++n)
            queue.Push(Event(n));
        queue.Acknowledge(queue.Take(1));
    }
    engine.reset();
    Open();
    LevelEventQueue queue = Queue();
    EXPECT_EQ(Ids(queue.Take(10)), (std::vector<std::string>{"e-1", "e-2"}));
    queue.Push(Event(3));
    EXPECT_EQ(queue.Take(10).request.events.back(), Event(3));
}

TEST_F(LevelEventQueueTest, AnEntryThatNoLongerReadsIsSkippedAndLeavesWithItsBatch) {
    LevelEventQueue queue = Queue();
    for (int n = 0; n < 3; ++n)
        queue.Push(Event(n));
    // Overwrites the second event's entry directly in the store: keys are numbered from 0 in a new
    // file, so "1" belongs to e-1. The batch still has to cover that slot, or the unreadable entry
    // would stay in the queue for good.
    host::PlayerPrefs::SetString(std::string(LevelEventQueue::EventKeyPrefix) + "1", "{broken");
    LevelEventQueue::Outgoing batch = queue.Take(10);
    EXPECT_EQ(Ids(batch), (std::vector<std::string>{"e-0", "e-2"}));
    queue.Acknowledge(batch);
    EXPECT_TRUE(queue.Empty());
}

// SetSwitch is not handed the queue, yet the queue reads as empty right after, drop count
// included, because both work on the same store. The batch taken earlier holds e-1 and e-2; its
// late answer must not be matched to e-7, which was pushed after the clearing.
TEST_F(LevelEventQueueTest, TurningAnalyticsOffDropsTheQueueAndIsKept) {
    EXPECT_TRUE(Bus::Analytics::SwitchOn()) << "on until the player turns it off";
    LevelEventQueue queue = Queue(2);
    for (int n = 0; n < 3; ++n)
        queue.Push(Event(n));
    LevelEventQueue::Outgoing inFlight = queue.Take(2);
    Bus::Analytics::SetSwitch(false);
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Dropped(), 0);
    Bus::Analytics::SetSwitch(true);
    queue.Push(Event(7));
    queue.Acknowledge(inFlight);
    EXPECT_EQ(Ids(queue.Take(10)), (std::vector<std::string>{"e-7"}))
        << "an answer to a batch sent before the switch went off removes nothing new";
    // Switched off once more so that the reopened file has a value differing from the default,
    // which is on.
    Bus::Analytics::SetSwitch(false);
    engine.reset();
    Open();
    EXPECT_FALSE(Bus::Analytics::SwitchOn());
}
