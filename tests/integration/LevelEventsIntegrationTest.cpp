// Level events from a signed-in device to the real game server on loopback: batches go out at
// most once a minute on the game's clock and at once on pause or focus lost; a batch the server
// did not answer stays queued and goes when it is back; one it refused is dropped; nothing goes
// before the terms were accepted or with the "Analytics" switch off.
#include <gtest/gtest.h>

#include "OnlineDevice.h"
#include "app/analytics/LevelEventRecorder.h"
#include "bus/analytics/Analytics.h"
#include "bus/analytics/LevelEventQueue.h"
#include "bus/analytics/LevelEventUploader.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "host/device/Device.h"
#include "server/store/SqliteStore.h"

using namespace tangle;

namespace {

using tangle::testing::StepUntil;
using Device = tangle::testing::OnlineDevice;

// The helpers look at both ends of an upload: the events still in a device's stored queue and the
// events in the server's own database. A test compares the two to tell whether a batch was taken,
// kept or dropped.
class LevelEventsIntegration : public tangle::testing::OnlineServerTest {
  protected:
    // Opens the database afresh on each call and adds up the group counts, so two groups of 3 and
    // 1 events give 4, not 2.
    int64_t EventsOnServer() {
        std::string error;
        auto store = server::SqliteStore::Open(ServerDatabase(), &error);
        EXPECT_TRUE(store) << error;
        int64_t events = 0;
        for (const auto& group : store->LevelEventGroups())
            events += group.count;
        return events;
    }
    // The engine is made current before Instance() is asked, as several devices can live in one
    // process. The reference points into the device's own component, so it must not be used after
    // the device is gone.
    static Bus::LevelEventUploader& Uploader(Device& d) {
        d.engine.MakeCurrent();
        auto* flow = Bus::GoogleSdkBootstrapFlow::Instance();
        EXPECT_TRUE(flow);
        auto* uploader = flow->GetComponent<Bus::LevelEventUploader>();
        EXPECT_TRUE(uploader);
        return *uploader;
    }
    // Goes through the shared recorder rather than straight into the queue, so the recorder's
    // conditions apply and an event may be left out, as the last test expects.
    static void Record(Device& d, LevelEventKind kind, int level) {
        d.Do([&] { LevelEventRecorder::Shared().Record(LevelEvent{kind, level, 30, 12, 0}); });
    }
    static int Queued(Device& d) {
        d.engine.MakeCurrent();
        return Bus::LevelEventQueue(host::PlayerPrefs::Store()).Count();
    }
    // True once no send is running, whether the server took the batch, refused it or never
    // answered. Callers therefore check SendNow() or Sending() first and the counts afterwards.
    static bool Answered(Device& d) {
        return StepUntil(d.engine, [&] { return !Uploader(d).Sending(); });
    }
};

} // namespace

TEST_F(LevelEventsIntegration, BatchesGoAtMostOnceAMinuteAndAtOnceOnPauseOrFocusLost) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    d.Do([] { ASSERT_TRUE(Bus::LoginLegalConsentStore::HasAcceptedAny()); });
    Bus::LevelEventUploader& uploader = Uploader(d);
    d.Do([] { GameManager::Instance()->StartGame(); });
    ASSERT_EQ(Queued(d), 1) << "the level flow's start";
    ASSERT_TRUE(uploader.SendNow());
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Queued(d), 0) << "the batch the server took left the queue";
    EXPECT_EQ(EventsOnServer(), 1);

    // The next batch waits for the minute since the last one.
    Record(d, LevelEventKind::Fail, 0);
    // Counted from the last send, not from now, because the frames stepped while waiting for the
    // answer already used up part of the interval.
    const double due = uploader.LastSentAt() + Bus::LevelEventUploader::IntervalSeconds;
    // Stops just short of the due time: with due at 65 s the loop ends between 64.9 and about
    // 64.92, and the 0.2 s run below then passes 65.
    while (d.engine.Time().unscaledTime < due - 0.1)
        d.engine.Step(1 / 60.f);
    EXPECT_FALSE(uploader.Sending()) << "not within the minute";
    EXPECT_EQ(Queued(d), 1);
    d.engine.RunFor(0.2f);
    // The answer may already have come within those 0.2 s, so an emptied queue counts as well as a
    // running send.
    EXPECT_TRUE(uploader.Sending() || Queued(d) == 0) << "the minute is over";
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(EventsOnServer(), 2);

    // Pause and focus lost send at once, whatever the minute says.
    for (auto leave : {+[](host::Device& device) { device.SendPause(true); },
                       +[](host::Device& device) { device.SendFocus(false); }}) {
        Record(d, LevelEventKind::Retry, 0);
        leave(host::Device::Of(d.engine));
        // No frame is stepped since the pause or focus call, so the send must have begun inside
        // it. Waiting for the answer below keeps the next pass from seeing this send.
        EXPECT_TRUE(uploader.Sending());
        ASSERT_TRUE(Answered(d));
    }
    // One start, one fail and two retries.
    EXPECT_EQ(EventsOnServer(), 4);
    EXPECT_EQ(Queued(d), 0);
}

TEST_F(LevelEventsIntegration, ABatchTheServerDidNotAnswerStaysQueuedAndGoesWhenItIsBack) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    Bus::LevelEventUploader& uploader = Uploader(d);
    // Only after sign-in, which needs the server.
    TakeServerDown();
    Record(d, LevelEventKind::Start, 2);
    Record(d, LevelEventKind::Win, 2);
    // True means that a batch was started, not that it arrived.
    ASSERT_TRUE(uploader.SendNow());
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Queued(d), 2) << "nothing answered: the events wait";

    BringServerBack();
    // An explicit send does not wait for the interval, so no time has to pass here.
    ASSERT_TRUE(uploader.SendNow());
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Queued(d), 0);
    EXPECT_EQ(EventsOnServer(), 2);
}

TEST_F(LevelEventsIntegration, ABatchTheServerRefusedIsDroppedSoTheNextCanGo) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    Bus::LevelEventUploader& uploader = Uploader(d);
    Record(d, LevelEventKind::Start, 100000); // no such level in the server's set
    ASSERT_TRUE(uploader.SendNow());
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Queued(d), 0) << "a batch that can never be stored does not hold up the rest";
    EXPECT_EQ(EventsOnServer(), 0);
    EXPECT_TRUE(log.ContainsSubstring("the server refused a batch of 1 events (code 6006)"));

    Record(d, LevelEventKind::Start, 1);
    ASSERT_TRUE(uploader.SendNow());
    ASSERT_TRUE(Answered(d));
    // Only the valid event is counted.
    EXPECT_EQ(EventsOnServer(), 1);
}

TEST_F(LevelEventsIntegration, NothingGoesWithoutAcceptedTermsOrWithAnalyticsOff) {
    Device d(Data("d"), Settings());
    ASSERT_TRUE(d.Start("Ada").signedIn);
    Bus::LevelEventUploader& uploader = Uploader(d);
    Record(d, LevelEventKind::Start, 1);
    // With an event waiting, the refusal to send below cannot be put down to an empty queue.
    ASSERT_EQ(Queued(d), 1);

    d.Do([] { host::PlayerPrefs::DeleteKey(Bus::LoginLegalConsentStore::AcceptedPolicySetIdKey); });
    EXPECT_FALSE(uploader.SendNow()) << "terms not accepted";
    // Two whole intervals give the timed send its chance, and the pause after them tries the
    // immediate one.
    d.engine.RunFor(2 * Bus::LevelEventUploader::IntervalSeconds);
    host::Device::Of(d.engine).SendPause(true);
    EXPECT_FALSE(uploader.Sending());
    EXPECT_EQ(EventsOnServer(), 0);
    Record(d, LevelEventKind::Win, 1);
    // Still the first event: missing terms stop recording and sending but keep what was queued,
    // unlike the switch below.
    EXPECT_EQ(Queued(d), 1) << "nor is anything new recorded";

    // The accepted terms are put back first, so that the switch is what the remaining checks test.
    d.Do([] {
        host::PlayerPrefs::SetString(Bus::LoginLegalConsentStore::AcceptedPolicySetIdKey, "set");
        Bus::Analytics::SetSwitch(false);
    });
    EXPECT_EQ(Queued(d), 0) << "the switch off drops the queue";
    Record(d, LevelEventKind::Win, 1);
    EXPECT_EQ(Queued(d), 0);
    EXPECT_FALSE(uploader.SendNow());
    EXPECT_EQ(EventsOnServer(), 0);
}
