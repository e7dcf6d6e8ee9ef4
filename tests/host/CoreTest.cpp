/*
 * Exercises the engine's core: the component lifecycle, delayed calls, tasks, copying of objects,
 * transforms, and lookup by name and tag. Recorder components write their calls to a shared trail,
 * which the CoreTest fixture points at its own log, so a test can compare the exact order of
 * events. Time stands still until a test calls Step for one frame or RunFor for several. Creating,
 * destroying and activating objects takes effect at once, whereas Start, Update, delayed calls and
 * waiting tasks need a frame, and the memory of destroyed objects is freed at the end of one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Log.h"
#include "host/engine/Engine.h"

using namespace host;

namespace {

// Shared by all recorders and not owned. It has to point at a live list before a Recorder is
// added, because Awake writes to it without a check.
std::vector<std::string>* trail = nullptr;

// Writes every lifecycle call and delayed call to the trail.
class Recorder : public ComponentOf<Recorder> {
  public:
    static inline std::string nextLabel = "r"; // the label of the next one made
    // Read when the component is constructed, so nextLabel has to be set before AddComponent;
    // Awake may already write the label during that call.
    std::string label = nextLabel;
    std::function<void()> onUpdate;
    // Invoke and InvokeRepeating look a method up by its string, so Tick has to be registered
    // under that name.
    Recorder() { Method("Tick", &Recorder::Tick); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // The frame number is part of the entry, which lets a test check in which frame a delayed call
    // ran.
    void Tick() { Note("Tick@" + std::to_string(engine().FrameCount())); }
    void Note(const std::string& what) { trail->push_back(label + "." + what); }
};

// Does nothing itself; it serves as an owner for tasks and as a target for references.
class Plain : public ComponentOf<Plain> {};

// Holds references of every shape a copied subtree must keep pointing inside the copy.
class Links : public ComponentOf<Links> {
  public:
    Ref<GameObject> child;
    Ref<Plain> plain;
    std::vector<Ref<GameObject>> many;
};

using Trail = std::vector<std::string>;

// Counts its steps, one a frame, until it is stopped.
Task CountFrames(int& steps) {
    for (;;) {
        // Counted before the wait, and StartTask runs the body up to its first wait, so the count
        // is 1 before any frame has passed. The caller's variable must outlive the task.
        ++steps;
        co_await Wait::NextFrame();
    }
}

struct CoreTest : ::testing::Test {
    // Declared before the engine and therefore destroyed after it, so recorders that are torn down
    // with the engine still have a list to write to.
    Trail log;
    Engine engine;
    CoreTest() { trail = &log; }
    // Sets the label before the component is made. On an active object Awake and OnEnable are
    // already in the log when this returns, so tests that care only about later calls clear it.
    Recorder* Make(const std::string& name, const std::string& label, Transform* parent = nullptr) {
        Recorder::nextLabel = label;
        return GameObject::Create(name, parent)->AddComponent<Recorder>();
    }
    int Count(const std::string& entry) const {
        return int(std::count(log.begin(), log.end(), entry));
    }
};

} // namespace

TEST_F(CoreTest, DelayedCallsRunOnTheFrameTheirTimeIsReached) {
    // Float steps and float delays do not add up exactly; 0.3 s after three 0.1 s frames
    // must still be due then, not a frame later.
    struct Case {
        float delay, step;
        long long frame; // the frame it runs in, counting from the frame it was asked in
    };
    const Case cases[] = {{0.3f, 0.1f, 3},
                          {0.1f, 1.f / 60.f, 6},
                          {0.7f, 0.1f, 7},
                          {15.f, 1.f / 60.f, 900},
                          {0.2f, 0.05f, 4}};
    for (const Case& c : cases) {
        log.clear();
        auto* r = Make("Timer", "t");
        // The cases share one engine, whose frame count keeps growing, so the expected frame is
        // counted from here.
        long long from = engine.FrameCount();
        r->Invoke("Tick", c.delay);
        for (int i = 0; i < c.frame + 2; ++i)
            engine.Step(c.step);
        // A call that came a frame early or late would carry another number and give a count of 0.
        // For example, 0.1 s in steps of 1/60 s is due on the sixth frame.
        EXPECT_EQ(Count("t.Tick@" + std::to_string(from + c.frame)), 1)
            << c.delay << " s in steps of " << c.step;
        engine.Destroy(r->gameObject());
    }
}

TEST_F(CoreTest, GameSecondWaitsEndOnTheFrameTheirTimeIsReached) {
    auto* runner = GameObject::Create("Runner")->AddComponent<Plain>();
    long long doneAt = -1;
    // A coroutine lambda keeps its captures in the lambda object, not in the task's frame. It
    // therefore has to be a named variable that outlives the task; starting one from a temporary
    // would leave the captures dangling.
    auto wait = [&]() -> Task {
        co_await Wait::Seconds(0.3f);
        doneAt = engine.FrameCount();
    };
    runner->StartTask(wait());
    engine.RunFor(0.5f, 0.1f);
    // The engine starts at frame 0, so three steps of 0.1 s end the wait in frame 3.
    EXPECT_EQ(doneAt, 3);
}

TEST_F(CoreTest, DelayedDestroyHappensAtItsTime) {
    auto* g = GameObject::Create("Doomed");
    Ref<GameObject> ref = g;
    engine.Destroy(g, 0.3f);
    // Two steps make 0.2 s, still short of the 0.3 s delay; the third step reaches it.
    engine.RunFor(0.2f, 0.1f);
    EXPECT_TRUE(ref);
    engine.Step(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, StartRunsBeforeTheFirstUpdateAndUpdatesFollowEnableOrder) {
    Make("A", "a");
    auto* b = Make("B", "b");
    engine.Step(0.1f);
    // Awake and OnEnable come straight from the creation, object by object. In the first frame
    // every Start runs before the first Update.
    EXPECT_EQ(log, (Trail{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                          "a.Update", "b.Update"}));
    log.clear();
    // Re-enabling moves a component to the end of the update order.
    b->SetEnabled(false);
    b->SetEnabled(true);
    auto* a = GameObject::Find("A")->GetComponent<Recorder>();
    a->SetEnabled(false);
    a->SetEnabled(true);
    // Start is missing from the expected list because it runs once for a component, not each time
    // it is enabled.
    engine.Step(0.1f);
    EXPECT_EQ(log, (Trail{"b.OnDisable", "b.OnEnable", "a.OnDisable", "a.OnEnable", "b.Update",
                          "a.Update"}));
}

TEST_F(CoreTest, AComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    auto* spawner = Make("Spawner", "s");
    spawner->onUpdate = [&] {
        spawner->onUpdate = nullptr;
        Make("Late", "late");
    };
    engine.Step(0.1f);
    // Awake runs inside the creating call, even in the middle of an update pass. Start and Update
    // wait, so the newcomer does not join a frame already under way.
    EXPECT_EQ(Count("late.Awake"), 1);
    EXPECT_EQ(Count("late.Start"), 0);
    EXPECT_EQ(Count("late.Update"), 0);
    engine.Step(0.1f);
    EXPECT_EQ(Count("late.Start"), 1);
    EXPECT_EQ(Count("late.Update"), 1);
}

TEST_F(CoreTest, AnObjectDestroyedDuringUpdateDoesNotUpdateThatFrame) {
    auto* killer = Make("Killer", "k");
    auto* victim = Make("Victim", "v");
    engine.Step(0.1f);
    log.clear();
    // The killer was made first and updates first, so the victim still has its turn ahead of it
    // when it is destroyed.
    killer->onUpdate = [&] { engine.Destroy(victim->gameObject()); };
    engine.Step(0.1f);
    // OnDisable and OnDestroy run within the Destroy call, and the missing v.Update shows that the
    // update pass skips the dead component.
    EXPECT_EQ(log, (Trail{"k.Update", "v.OnDisable", "v.OnDestroy"}));
}

TEST_F(CoreTest, DestroyingAParentDisablesThenDestroysTheWholeSubtree) {
    auto* parent = Make("Parent", "p");
    auto* child = Make("Child", "c", parent->transform());
    Make("Grandchild", "g", child->transform());
    log.clear();
    engine.Destroy(parent->gameObject());
    // An object gets both calls before its children get theirs, so a parent can still find its
    // children alive in its own OnDestroy.
    EXPECT_EQ(log, (Trail{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy", "g.OnDisable",
                          "g.OnDestroy"}));
    EXPECT_EQ(engine.Find("Grandchild"), nullptr);
    // No frame has passed since Destroy, so the objects stop counting at once, though their memory
    // is freed later.
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST_F(CoreTest, ComponentsOfAnInactiveObjectWaitForActivation) {
    auto* g = GameObject::Create("Panel");
    g->SetActive(false);
    Recorder::nextLabel = "panel";
    g->AddComponent<Recorder>();
    engine.Step(0.1f);
    // On an inactive object even Awake is held back, so code must not count on it having run after
    // AddComponent.
    EXPECT_TRUE(log.empty());
    g->SetActive(true);
    engine.Step(0.1f);
    EXPECT_EQ(log, (Trail{"panel.Awake", "panel.OnEnable", "panel.Start", "panel.Update"}));
}

TEST_F(CoreTest, DestroyingAComponentEndsItsWorkButNotItsObject) {
    auto* r = Make("Host", "h");
    r->Invoke("Tick", 0.1f);
    int steps = 0;
    TaskHandle task = r->StartTask(CountFrames(steps));
    Ref<GameObject> object = r->gameObject();
    engine.Destroy(static_cast<Component*>(r));
    // Long enough for the call due at 0.1 s and for five more task steps. Neither may happen, so
    // steps stays at the 1 it reached when the task was started.
    engine.RunFor(0.5f, 0.1f);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(Count("h.Tick@1"), 0);
    EXPECT_TRUE(object);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
}

TEST_F(CoreTest, CopiesOfLiveObjectsWithManyComponentsKeepTheirReferencesInside) {
    // Enough components that the engine's own bookkeeping grows while the copy is made.
    auto* live = GameObject::Create("Spool");
    auto* child = GameObject::Create("Ring", live->transform());
    auto* plain = child->AddComponent<Plain>();
    for (int i = 0; i < 9; ++i) {
        auto* l = live->AddComponent<Links>();
        l->child = child;
        l->plain = plain;
        // Includes the root as well as the child, so a reference to the copied object itself is
        // checked too.
        l->many = {child, live};
    }
    for (int round = 0; round < 3; ++round) {
        GameObject* copy = engine.Instantiate(Template(live));
        ASSERT_NE(copy, nullptr);
        GameObject* copiedChild = copy->transform()->GetChild(0)->gameObject();
        // Each reference has to lead to the copy's own objects. A plain member-by-member copy
        // would still lead to the live child and the live root.
        for (auto& c : copy->components()) {
            auto* l = dynamic_cast<Links*>(c.get());
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->child.get(), copiedChild);
            EXPECT_EQ(l->plain.get(), copiedChild->GetComponent<Plain>());
            ASSERT_EQ(l->many.size(), 2u);
            EXPECT_EQ(l->many[0].get(), copiedChild);
            EXPECT_EQ(l->many[1].get(), copy);
        }
    }
}

TEST_F(CoreTest, ACopyOfAnInactiveObjectAwakensOnlyWhenActivated) {
    auto* live = Make("Template", "tpl");
    // The copy takes over the inactive state, which is what keeps it from waking inside
    // Instantiate.
    live->gameObject()->SetActive(false);
    log.clear();
    GameObject* copy = engine.Instantiate(Template(live->gameObject()));
    engine.Step(0.1f);
    EXPECT_TRUE(log.empty());
    copy->SetActive(true);
    // No frame has run since the activation, so Start is not in the list yet.
    EXPECT_EQ(log, (Trail{"tpl.Awake", "tpl.OnEnable"}));
}

TEST_F(CoreTest, NamesAreFreeForReuseInTheFrameTheirOwnerDies) {
    auto* board = GameObject::Create("Board");
    for (int i = 0; i < 3; ++i)
        GameObject::Create("Roll_" + std::to_string(i) + "_0", board->transform());
    engine.Destroy(board);
    // Built with no step in between, so the destroyed board and its rolls must have left the name
    // index already.
    auto* rebuilt = GameObject::Create("Board");
    auto* roll = GameObject::Create("Roll_1_0", rebuilt->transform());
    EXPECT_EQ(engine.Find("Roll_1_0"), roll);
    // The old objects are freed at the end of this frame. That must not remove the entry of the
    // new object with the same name.
    engine.Step(0.1f);
    EXPECT_EQ(engine.Find("Roll_1_0"), roll);
    EXPECT_EQ(engine.Find("Roll_2_0"), nullptr);
}

TEST_F(CoreTest, GameTimeStepsAreCappedButRealTimeIsNot) {
    engine.Time().timeScale = 0.5f;
    engine.Step(1.f);
    // Game time is first capped at a third of a second and then scaled: 1/3 × 0.5 ≈ 0.167. The
    // unscaled and real times keep the full second.
    EXPECT_FLOAT_EQ(engine.Time().deltaTime, 0.5f / 3.f);
    EXPECT_FLOAT_EQ(engine.Time().unscaledDeltaTime, 1.f);
    EXPECT_DOUBLE_EQ(engine.Time().realtimeSinceStartup, 1.0);
}

TEST_F(CoreTest, WaitUntilAndWhileAreFirstCheckedOnTheNextFrame) {
    auto* runner = GameObject::Create("Runner")->AddComponent<Plain>();
    int checks = 0;
    bool done = false;
    auto task = [&]() -> Task {
        co_await Wait::Until([&] {
            ++checks;
            return true;
        });
        // The condition counts its own checks. With checks at 1, the next two frames raise it to 2
        // and 3 and go on waiting; the frame after that finds 3 < 3 false and the task ends.
        co_await Wait::While([&] { return checks < 3 && ++checks; });
        done = true;
    };
    runner->StartTask(task());
    // StartTask has run the body up to the wait, but the condition itself is not asked until a
    // frame passes.
    EXPECT_EQ(checks, 0);
    engine.Step(0.1f);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(done);
    engine.RunFor(0.3f, 0.1f);
    EXPECT_TRUE(done);
}

TEST_F(CoreTest, AFailingChildTaskIsLoggedAndEndsItsParent) {
    LogCapture capture;
    auto* runner = GameObject::Create("Runner")->AddComponent<Plain>();
    bool after = false;
    auto child = []() -> Task {
        co_await Wait::NextFrame();
        throw std::runtime_error("no connection");
    };
    auto parent = [&]() -> Task {
        co_await child();
        after = true;
    };
    TaskHandle h = runner->StartTask(parent());
    // The exception does not come out of RunFor. The engine catches and logs it, so one failing
    // task cannot break the frame for the others.
    engine.RunFor(0.3f, 0.1f);
    EXPECT_FALSE(after);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains("Task ended with an exception: no connection"));
}

TEST_F(CoreTest, ARunnerDestroyedDuringAChildWaitDropsEveryFrameSilently) {
    auto* runner = GameObject::Create("Runner")->AddComponent<Plain>();
    auto alive = std::make_shared<int>(0);
    bool resumed = false;
    // Taken by value, so the child's frame holds its own share of the pointer, and the use count
    // tells whether that frame still exists.
    auto child = [&](std::shared_ptr<int> guard) -> Task {
        co_await Wait::Seconds(1);
        resumed = true;
    };
    auto parent = [&]() -> Task {
        co_await child(alive);
        resumed = true;
    };
    runner->StartTask(parent());
    EXPECT_EQ(alive.use_count(), 2); // held by the child's frame
    engine.Step(0.1f);
    engine.Destroy(runner->gameObject());
    engine.Step(0.1f); // the frames go with the end of the frame
    EXPECT_EQ(alive.use_count(), 1);
    // Runs well past the child's one second wait; a wait left behind would resume here and set the
    // flag.
    engine.RunFor(2, 0.1f);
    EXPECT_FALSE(resumed);
}

TEST_F(CoreTest, ATaskMayStopItselfAndStartAnother) {
    auto* runner = GameObject::Create("Runner")->AddComponent<Plain>();
    TaskHandle self;
    int firstSteps = 0, secondSteps = 0;
    auto first = [&]() -> Task {
        for (;;) {
            // The handle is assigned only when StartTask returns, after the first step has already
            // run. Using it from the second step on makes sure it is filled.
            if (++firstSteps == 2) {
                self.Stop();
                // Stop does not cut off the code that is running: the body goes on to its next
                // wait, so the second task is still started.
                runner->StartTask(CountFrames(secondSteps));
            }
            co_await Wait::NextFrame();
        }
    };
    self = runner->StartTask(first());
    engine.RunFor(0.5f, 0.1f);
    EXPECT_EQ(firstSteps, 2);
    // The second task takes its first step on being started in frame 1 and one more in each of
    // frames 2 to 5.
    EXPECT_EQ(secondSteps, 5);
}

TEST_F(CoreTest, RepeatingCallsKeepTheirPeriodWithoutDrift) {
    auto* r = Make("Clock", "c");
    r->InvokeRepeating("Tick", 0, 0.5f);
    engine.RunFor(10.f, 1.f / 60.f);
    // At 0, 0.5, …, 10.0 s: frames 0 (run in frame 1), 30, 60, …, 600.
    EXPECT_EQ(Count("c.Tick@1"), 1);
    EXPECT_EQ(Count("c.Tick@30"), 1);
    EXPECT_EQ(Count("c.Tick@600"), 1);
    // One call at time 0 and one for each of the 20 half seconds make 21. An error adding up from
    // period to period would shift the later frames or change this count.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("c.Tick@", 0) == 0; }),
        21);
}

TEST(Engine, DestroyingEnginesOutOfOrderLeavesALiveOneCurrent) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    EXPECT_EQ(Engine::CurrentOrNull(), second.get());
    // The older engine is not the current one, so its end must leave the current one alone.
    first.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), second.get());
    second.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
    auto third = std::make_unique<Engine>();
    auto fourth = std::make_unique<Engine>();
    // This time the current engine goes, and the one still alive has to take its place; otherwise
    // static calls would have no engine to work on.
    fourth.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), third.get());
}

TEST_F(CoreTest, AComponentAddedWhileItsObjectIsDestroyedNeverRuns) {
    struct AddsOnDestroy : ComponentOf<AddsOnDestroy> {
        // Adds a component while its object is being torn down, when it is too late for the
        // newcomer to start.
        void OnDestroy() override { gameObject()->AddComponent<Recorder>(); }
    };
    Recorder::nextLabel = "late";
    auto* g = GameObject::Create("Dying");
    g->AddComponent<AddsOnDestroy>();
    engine.Destroy(g);
    engine.RunFor(0.3f, 0.1f);
    EXPECT_EQ(Count("late.Update"), 0);
    EXPECT_EQ(Count("late.Start"), 0);
}

TEST_F(CoreTest, AnObjectMadeUnderADestroyedOwnerGoesWithIt) {
    auto* owner = GameObject::Create("Roll");
    engine.Destroy(owner);
    Recorder::nextLabel = "spark";
    // The destroyed owner's memory stays valid until the end of the frame, so its transform can
    // still be passed as a parent here.
    GameObject* spark = GameObject::Create("Spark", owner->transform());
    spark->AddComponent<Recorder>();
    Ref<GameObject> ref = spark;
    // The new object counts as dead from the start because its parent is, and it can be found
    // neither through the Ref nor by name.
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.Find("Spark"), nullptr);
    engine.RunFor(0.3f, 0.1f);
    EXPECT_EQ(Count("spark.Update"), 0);
}

TEST(Transform, WorldValuesRoundTripThroughRotatedScaledParents) {
    Engine engine;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a->transform());
    auto* c = GameObject::Create("C", b->transform());
    a->transform()->SetLocalPosition({1, 2, 3});
    a->transform()->SetLocalEulerAngles({0, 90, 0});
    a->transform()->SetLocalScale({2, 2, 2});
    b->transform()->SetLocalPosition({0, 0, 1});
    // B sits one unit along A's forward, which a yaw of 90° turns to +x, doubled by A's scale.
    EXPECT_NEAR(b->transform()->position().x, 3, 1e-5f);
    // The yaw leaves B no offset along z, so only A's own 3 remains.
    EXPECT_NEAR(b->transform()->position().z, 3, 1e-5f);
    // Sets a world position, which has to be converted back through B and A to give C's local one;
    // reading it again checks both directions.
    c->transform()->SetPosition({-4, 5, 6});
    Vec3 p = c->transform()->position();
    EXPECT_NEAR(p.x, -4, 1e-4f);
    EXPECT_NEAR(p.y, 5, 1e-4f);
    EXPECT_NEAR(p.z, 6, 1e-4f);
    // Moving C to the root keeps where it is and how it is turned.
    Quat before = c->transform()->rotation();
    c->transform()->SetParent(nullptr, true);
    Vec3 q = c->transform()->position();
    EXPECT_NEAR(q.x, -4, 1e-4f);
    EXPECT_NEAR(q.z, 6, 1e-4f);
    EXPECT_LT(Quat::Angle(c->transform()->rotation(), before), 0.01f);
    // With no parent left to supply the factor of 2, C has to carry it as its own scale to keep
    // its size.
    EXPECT_NEAR(c->transform()->localScale().x, 2, 1e-5f);
}

TEST(Transform, ReparentingUnderItsOwnChildIsRefused) {
    Engine engine;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a->transform());
    // Accepting this would make a loop in the tree, and a walk up or down it would never end. Both
    // links have to stay as they were.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST(Transform, SiblingIndexOrdersChildren) {
    Engine engine;
    auto* root = GameObject::Create("Root");
    auto* x = GameObject::Create("X", root->transform());
    auto* y = GameObject::Create("Y", root->transform());
    auto* z = GameObject::Create("Z", root->transform());
    z->transform()->SetAsFirstSibling();
    x->transform()->SetAsLastSibling();
    // The order goes from X, Y, Z to Z, X, Y and then to Z, Y, X.
    EXPECT_EQ(root->transform()->GetChild(0), z->transform());
    EXPECT_EQ(root->transform()->GetChild(1), y->transform());
    EXPECT_EQ(x->transform()->GetSiblingIndex(), 2);
}

TEST_F(CoreTest, InstanceIdsAreNeverReused) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 50; ++i) {
        auto* g = GameObject::Create("Spark");
        // insert reports false for a number already in the set. Objects and components go into the
        // same set, so they may not share a number either.
        EXPECT_TRUE(seen.insert(g->InstanceId()).second);
        EXPECT_TRUE(seen.insert(g->AddComponent<Plain>()->InstanceId()).second);
        engine.Destroy(g);
        engine.Step(0.1f); // frees the memory, which the next one may reuse
    }
}

TEST_F(CoreTest, TheIndexKeepsCreationOrderThroughRemovalsRenamesAndRetags) {
    std::vector<GameObject*> knots;
    for (int i = 0; i < 6; ++i) {
        knots.push_back(GameObject::Create("Knot(Clone)"));
        knots.back()->SetTag(i % 2 ? "Odd" : "Even");
    }
    engine.Destroy(knots[0]);
    knots[1]->SetActive(false);
    // The first knot is gone and the second is inactive, so Find passes on to the third, while the
    // search that includes inactive objects stops at the second.
    EXPECT_EQ(engine.Find("Knot(Clone)"), knots[2]);
    EXPECT_EQ(engine.FindIncludingInactive("Knot(Clone)"), knots[1]);
    knots[2]->SetName("MovedRoll");
    knots[2]->SetName("Knot(Clone)"); // back in, now the newest
    EXPECT_EQ(engine.Find("Knot(Clone)"), knots[3]);
    knots[5]->SetTag("Even");
    // Renaming the third knot moved it back in the order of its name but not in that of its tag,
    // so it still comes first here.
    EXPECT_EQ(engine.FindGameObjectsWithTag("Even"),
              (std::vector<GameObject*>{knots[2], knots[4], knots[5]}));
    // Of the three odd knots, the second is inactive and the sixth has been retagged, which leaves
    // the fourth.
    EXPECT_EQ(engine.FindGameObjectsWithTag("Odd"), (std::vector<GameObject*>{knots[3]}));
    for (GameObject* g : {knots[1], knots[2], knots[3], knots[4], knots[5]})
        engine.Destroy(g);
    EXPECT_EQ(engine.FindIncludingInactive("Knot(Clone)"), nullptr);
    EXPECT_EQ(engine.FindWithTag("Even"), nullptr);
    // A freed name starts a fresh chain.
    auto* again = GameObject::Create("Knot(Clone)");
    EXPECT_EQ(engine.Find("Knot(Clone)"), again);
}

TEST_F(CoreTest, NamesAndTagsStayExactWhileThousandsComeAndGo) {
    // Enough unique names that the index sweeps the buckets they leave empty.
    constexpr int N = 12000;
    std::vector<GameObject*> cells;
    for (int i = 0; i < N; ++i) {
        cells.push_back(GameObject::Create("Cell_" + std::to_string(i)));
        cells.back()->SetTag(i % 2 ? "Odd" : "Even");
    }
    for (int i = 0; i < N; ++i)
        if (i % 100 != 0) engine.Destroy(cells[size_t(i)]);
    engine.Step(0.1f);
    // Steps of 50 land by turns on a survivor (0, 100, 200) and on a destroyed cell (50, 150), so
    // both answers are checked.
    for (int i = 0; i < N; i += 50) {
        GameObject* found = engine.FindIncludingInactive("Cell_" + std::to_string(i));
        EXPECT_EQ(found, i % 100 == 0 ? cells[size_t(i)] : nullptr) << i;
    }
    // One cell in a hundred survives, 120 in all. Their numbers are all even, which is why no
    // "Odd" cell is left below.
    EXPECT_EQ(engine.FindGameObjectsWithTag("Even").size(), size_t(N / 100));
    EXPECT_TRUE(engine.FindGameObjectsWithTag("Odd").empty());
    // Every cell was given another tag, so the default one must have no holders until the next
    // objects are created.
    EXPECT_EQ(engine.FindWithTag("Untagged"), nullptr);
    // The names come back, behind the survivors in order of indexing.
    auto* again = GameObject::Create("Cell_0");
    auto* fresh = GameObject::Create("Cell_1");
    EXPECT_EQ(engine.Find("Cell_0"), cells[0]);
    // With the older holder gone, the lookup must move on to the newer object of the same name.
    engine.Destroy(cells[0]);
    EXPECT_EQ(engine.Find("Cell_0"), again);
    EXPECT_EQ(engine.Find("Cell_1"), fresh);
    // Both new objects carry the default tag, and the one indexed first is returned.
    EXPECT_EQ(engine.FindWithTag("Untagged"), again);
}

TEST_F(CoreTest, ACopyNamedWhenMadeIsIndexedOnlyUnderItsNameAndWakesWithIt) {
    struct NameAtAwake : ComponentOf<NameAtAwake> {
        // Records the name as it is during Awake, which shows whether it was set before the
        // component woke.
        void Awake() override { trail->push_back("awake as " + name()); }
    };
    engine.RegisterTemplate("Board/Piece",
                            [](GameObject& root) { root.AddComponent<NameAtAwake>(); });
    GameObject* live = GameObject::Create("Live");
    live->AddComponent<NameAtAwake>();
    live->SetActive(false); // the original stays asleep; only the copies wake
    // A registered builder and a live object are copied in different ways, and the naming rule has
    // to hold for both.
    for (const Template& t : {Template("Board/Piece"), Template(live)}) {
        log.clear();
        GameObject* piece =
            engine.Instantiate(t, Vec3{1, 0, 2}, Quat::Identity(), nullptr, "Piece_1_2");
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->name(), "Piece_1_2");
        EXPECT_EQ(engine.FindIncludingInactive("Piece_1_2"), piece);
        // The default clone names must not be left in the index, or a lookup would find the piece
        // under a name it does not have.
        EXPECT_EQ(engine.FindIncludingInactive("Piece(Clone)"), nullptr);
        EXPECT_EQ(engine.FindIncludingInactive("Live(Clone)"), nullptr);
        EXPECT_EQ(piece->transform()->position(), (Vec3{1, 0, 2}));
        // Wakes the copy of the inactive original; the copy of the registered template is active
        // already. In both cases the log must hold a single entry.
        piece->SetActive(true);
        EXPECT_EQ(log, (Trail{"awake as Piece_1_2"}));
        engine.Destroy(piece);
    }
}

TEST_F(CoreTest, RefsCapturedByCallbacksOfACopiedComponentPointIntoTheCopy) {
    struct Callback : ComponentOf<Callback> {
        std::function<GameObject*()> target;
    };
    auto* live = GameObject::Create("Wheel");
    Ref<GameObject> disc = GameObject::Create("Disc", live->transform());
    // The Ref sits inside the closure, not in a field of the component, yet it has to be
    // redirected when the component is copied. A captured raw pointer would go on pointing at the
    // original disc.
    live->AddComponent<Callback>()->target = [disc] { return disc.get(); };
    GameObject* copy = engine.Instantiate(Template(live));
    EXPECT_EQ(copy->GetComponent<Callback>()->target(),
              copy->transform()->GetChild(0)->gameObject());
    // Redirecting the copy's reference must not disturb the one held by the original.
    EXPECT_EQ(live->GetComponent<Callback>()->target(), disc.get());
}
