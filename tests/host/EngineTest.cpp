/*
 * Exercises the engine by building small object trees, advancing time by hand with Step or RunFor,
 * and checking the results between steps. Many tests read a journal that the fixture owns and that
 * Probe components fill through a shared pointer, so both the order and the number of callbacks
 * are compared. What matters throughout is timing: some effects, such as emptied references, must
 * show at once, while others, such as scene changes and cross-thread messages, must wait for a
 * step. Delays and waits are checked against scaled game time, except where real time is asked
 * for.
 */
#include <gtest/gtest.h>

#include "host/Log.h"
#include "host/engine/Engine.h"

using namespace host;

namespace {

// Set by the fixture's constructor; Probe writes through it unchecked, so a Probe may only be used
// inside an EngineTest.
std::vector<std::string>* journal = nullptr;

class Probe : public ComponentOf<Probe> {
  public:
    std::string label = "p";
    // Registers the string that Invoke, IsInvoking and CancelInvoke use to find the method.
    Probe() { Method("Ping", &Probe::Ping); }
    void Awake() override { journal->push_back(label + ".Awake"); }
    void OnEnable() override { journal->push_back(label + ".OnEnable"); }
    void Start() override { journal->push_back(label + ".Start"); }
    void Update() override { journal->push_back(label + ".Update"); }
    void OnDisable() override { journal->push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal->push_back(label + ".OnDestroy"); }
    void Ping() { journal->push_back(label + ".Ping@" + std::to_string(Time::time())); }
};

// Has no callbacks; it only gives tasks a component to run on.
class Idle : public ComponentOf<Idle> {};

struct EngineTest : ::testing::Test {
    // Declared before the engine and so destroyed after it: callbacks made while the engine is
    // torn down would still have a journal to write to.
    std::vector<std::string> log;
    Engine engine;
    EngineTest() { journal = &log; }
};

} // namespace

TEST_F(EngineTest, LifecycleRunsAwakeEnableStartUpdateInOrder) {
    auto* g = GameObject::Create("A");
    g->AddComponent<Probe>();
    // AddComponent has already run Awake and OnEnable, while Start waits for the first step.
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update",
                                             "p.Update"}));
    log.clear();
    g->SetActive(false);
    // Adds nothing to the journal, since the object is inactive. Reactivating it then repeats
    // OnEnable but not Start.
    engine.Step(0.1f);
    g->SetActive(true);
    engine.Destroy(g);
    EXPECT_EQ(
        log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(EngineTest, DestroyEmptiesRefsAndFreesTheNameInTheSameFrame) {
    auto* g = GameObject::Create("Roll_1_2");
    Ref<GameObject> ref = g;
    Ref<Probe> probe = g->AddComponent<Probe>();
    engine.Destroy(g);
    // Both references empty before any step, even the one to the component, though only its object
    // was destroyed.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probe);
    EXPECT_EQ(GameObject::Find("Roll_1_2"), nullptr);
    auto* again = GameObject::Create("Roll_1_2");
    EXPECT_EQ(GameObject::Find("Roll_1_2"), again);
    // The end of the frame must not take the name away from its new holder when the old object is
    // finally cleaned up.
    engine.Step(0.016f);
    EXPECT_EQ(GameObject::Find("Roll_1_2"), again);
}

TEST_F(EngineTest, NameIndexFollowsRenamesAndDestroysOfChildren) {
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child", parent->transform());
    child->SetName("MovedRoll");
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    EXPECT_EQ(GameObject::Find("MovedRoll"), child);
    child->SetTag("Obstacle");
    EXPECT_EQ(GameObject::FindWithTag("Obstacle"), child);
    // The child goes with its parent and must leave both indexes under its current name, not the
    // one it was created with.
    engine.Destroy(parent);
    EXPECT_EQ(GameObject::Find("MovedRoll"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Obstacle"), nullptr);
}

TEST_F(EngineTest, DelayedCallsRunAtExactScaledTimes) {
    auto* p = GameObject::Create("A")->AddComponent<Probe>();
    // At half speed a step of 0.1 advances game time by 0.05, so the call due at 0.1 needs two
    // steps.
    engine.Time().timeScale = 0.5f;
    p->Invoke("Ping", 0.1f);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    engine.Step(0.1f); // game time 0.05
    engine.Step(0.1f); // game time 0.10
    EXPECT_FALSE(p->IsInvoking("Ping"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "p.Ping@0.100000"), 1);
}

TEST_F(EngineTest, RepeatingAndCancelledCalls) {
    auto* p = GameObject::Create("A")->AddComponent<Probe>();
    // Repeats keep to the schedule, not to the frame that ran the previous call. Counting 0.25
    // from the first run at 0.05 would give 0.30, 0.55 and 0.80, only four calls within the
    // second.
    p->InvokeRepeating("Ping", 0.f, 0.25f);
    engine.RunFor(1.0f, 0.05f);
    long pings =
        std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("p.Ping", 0) == 0; });
    EXPECT_EQ(pings, 5); // at 0.05 (first frame), 0.25, 0.5, 0.75, 1.0
    p->CancelInvoke("Ping");
    EXPECT_FALSE(p->IsInvoking("Ping"));
    log.clear();
    engine.RunFor(1.0f, 0.05f);
    EXPECT_TRUE(
        std::none_of(log.begin(), log.end(), [](auto& s) { return s.rfind("p.Ping", 0) == 0; }));
}

TEST_F(EngineTest, TemplatesInstantiateWithCloneNameAndRemappedRefs) {
    struct Holder : ComponentOf<Holder> {
        Ref<GameObject> inner;
        Ref<GameObject> outside;
    };
    auto* outsider = GameObject::Create("Outside");
    auto* live = GameObject::Create("Live");
    auto* child = GameObject::Create("Inner", live->transform());
    auto* h = live->AddComponent<Holder>();
    // Points inside the copied tree, so the copy's reference must lead to the copy's own child.
    // The other target lies outside the tree and stays shared.
    h->inner = child;
    h->outside = outsider;
    auto* copy = engine.Instantiate(Template(live), Vec3{1, 2, 3}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Live(Clone)");
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->inner.get(), copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(ch->outside.get(), outsider);
    EXPECT_EQ(copy->transform()->position(), (Vec3{1, 2, 3}));

    engine.RegisterTemplate("Board/Ring", [](GameObject& root) {
        root.SetName("RollMergeRing");
        // The label is set after AddComponent returns, yet "ring.Awake" is expected below. Awake
        // must therefore wait until the builder has finished, unlike on a live object, where
        // AddComponent runs it at once.
        root.AddComponent<Probe>()->label = "ring";
    });
    auto* ring = engine.Instantiate("Board/Ring", Vec3{}, Quat::Identity(), copy->transform());
    EXPECT_EQ(ring->name(), "RollMergeRing(Clone)");
    EXPECT_EQ(ring->transform()->parent(), copy->transform());
    EXPECT_NE(std::find(log.begin(), log.end(), "ring.Awake"), log.end());
    // The ring was instantiated under the copy, so it is destroyed with it.
    engine.Destroy(copy);
    EXPECT_EQ(GameObject::Find("RollMergeRing(Clone)"), nullptr);
}

TEST_F(EngineTest, TasksAwaitEveryKindAndEndSilentlyWithTheirRunner) {
    auto* g = GameObject::Create("Runner");
    auto* runner = g->AddComponent<Idle>();
    std::vector<std::string> steps;
    bool flag = false;
    // These coroutines reach their captures through the lambda object, so each lambda is a named
    // local that outlives its running tasks. A temporary one would leave a resumed task with
    // dangling captures.
    auto child = [&]() -> Task {
        steps.push_back("child");
        co_await Wait::NextFrame();
        steps.push_back("child done");
    };
    auto instant = [&]() -> Task {
        steps.push_back("instant");
        co_return;
    };
    auto flow = [&]() -> Task {
        steps.push_back("start");
        co_await Wait::NextFrame();
        steps.push_back("frame");
        co_await Wait::Seconds(0.5f);
        steps.push_back("seconds");
        co_await Wait::Until([&] { return flag; });
        steps.push_back("until");
        co_await instant();
        co_await child();
        steps.push_back("after child");
        co_await Wait::RealSeconds(1.f);
        steps.push_back("real");
        co_await Wait::Seconds(100.f);
        steps.push_back("never");
    };
    TaskHandle h = runner->StartTask(flow());
    EXPECT_EQ(steps, (std::vector<std::string>{"start"}));
    engine.Step(0.1f);
    EXPECT_EQ(steps.back(), "frame");
    // The wait of 0.5 began at 0.1 and ends at 0.6. These four steps only reach 0.5; the next one
    // completes it.
    engine.RunFor(0.4f, 0.1f);
    EXPECT_EQ(steps.back(), "frame");
    engine.Step(0.1f);
    EXPECT_EQ(steps.back(), "seconds");
    flag = true;
    // One step passes the condition, runs the instant child to its end and enters the second
    // child, which stops at its own wait. A finished child costs no extra frame.
    engine.Step(0.1f);
    EXPECT_EQ(steps.back(), "child");
    // The child's end and the parent's continuation fall in the same step, so "child done" is
    // already the entry before last.
    engine.Step(0.1f);
    EXPECT_EQ(steps.back(), "after child");
    engine.Time().timeScale = 0.f; // real-time waits ignore the time scale
    engine.RunFor(1.0f, 0.1f);
    // One step beyond the second, so the check doesn't hang on how ten float additions of 0.1
    // round.
    engine.Step(0.1f);
    EXPECT_EQ(steps.back(), "real");
    EXPECT_TRUE(h.IsRunning());
    engine.Destroy(g);
    EXPECT_FALSE(h.IsRunning());
    engine.Time().timeScale = 1.f;
    // Twice the time the last wait needs, so a surviving task would have logged "never".
    engine.RunFor(200.f, 1.f);
    EXPECT_EQ(steps.back(), "real");
}

TEST_F(EngineTest, StoppedTaskDoesNotResume) {
    auto* runner = GameObject::Create("R")->AddComponent<Idle>();
    int count = 0;
    auto loop = [&]() -> Task {
        for (;;) {
            ++count;
            co_await Wait::NextFrame();
        }
    };
    TaskHandle h = runner->StartTask(loop());
    engine.RunFor(0.1f, 0.05f);
    // One pass when the task starts, then one in each of the two steps.
    EXPECT_EQ(count, 3);
    h.Stop();
    engine.RunFor(0.1f, 0.05f);
    EXPECT_EQ(count, 3);
}

TEST_F(EngineTest, DeepChainOfInstantChildTasksDoesNotOverflow) {
    auto* runner = GameObject::Create("R")->AddComponent<Idle>();
    int total = 0;
    auto leaf = [&]() -> Task {
        ++total;
        co_return;
    };
    auto many = [&]() -> Task {
        // No child suspends, so all of them finish inside StartTask, without a step. If each
        // return to the parent nested deeper on the call stack, 100000 rounds could exhaust it.
        for (int i = 0; i < 100000; ++i)
            co_await leaf();
    };
    runner->StartTask(many());
    EXPECT_EQ(total, 100000);
}

TEST_F(EngineTest, SceneLoadReplacesAllButPersistentObjectsAfterTheFrame) {
    // Registration order gives the scene index: "Start" is 0 and "Gameplay" is 1.
    engine.RegisterScene("Start", [] { GameObject::Create("StartThing"); });
    engine.RegisterScene("Gameplay", [] { GameObject::Create("GameThing"); });
    EXPECT_TRUE(engine.LoadScene(0));
    // LoadScene only files the request; this step carries it out and builds StartThing.
    engine.Step(0.016f);
    auto* keep = GameObject::Create("Keeper");
    engine.DontDestroyOnLoad(keep);
    EXPECT_TRUE(engine.LoadScene("Gameplay"));
    EXPECT_NE(GameObject::Find("StartThing"), nullptr); // not before the frame ends
    engine.Step(0.016f);
    EXPECT_EQ(GameObject::Find("StartThing"), nullptr);
    EXPECT_NE(GameObject::Find("GameThing"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keep);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    LogCapture capture;
    // An unknown name is refused with false and a log entry, not an exception.
    EXPECT_FALSE(engine.LoadScene("Nope"));
    EXPECT_TRUE(capture.Contains("Scene 'Nope' is not registered"));
}

TEST_F(EngineTest, MessagesFromAnotherThreadArriveOnTheNextFrame) {
    struct Receiver : ComponentOf<Receiver> {
        std::string got;
        Receiver() { MessageMethod("OnSignIn", &Receiver::OnSignIn); }
        void OnSignIn(const std::string& arg) { got = arg; }
    };
    auto* r = GameObject::Create("Bridge")->AddComponent<Receiver>();
    std::thread t([&] { engine.SendMessage("Bridge", "OnSignIn", "{\"ok\":true}"); });
    // After the join the message has certainly been posted, so the empty string below shows that
    // it is queued, not merely late. The step then delivers it on the engine's thread.
    t.join();
    EXPECT_EQ(r->got, "");
    engine.Step(0.016f);
    EXPECT_EQ(r->got, "{\"ok\":true}");
}

TEST_F(EngineTest, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
    struct Faulty : ComponentOf<Faulty> {
        Faulty() { Method("Boom", &Faulty::Boom); }
        void Update() override { throw std::runtime_error("broken update"); }
        void Boom() { throw std::runtime_error("broken call"); }
    };
    // Created before the healthy component, so an exception that escaped its Update could cut off
    // the other's. Two logged updates in two steps show that neither throw ended the frame.
    auto* faulty = GameObject::Create("Faulty")->AddComponent<Faulty>();
    GameObject::Create("Healthy")->AddComponent<Probe>();
    faulty->Invoke("Boom", 0.f);
    LogCapture capture;
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_TRUE(capture.Contains("Exception in Update of Faulty: broken update"));
    EXPECT_TRUE(capture.Contains("Exception in Boom of Faulty: broken call"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "p.Update"), 2);
}

TEST_F(EngineTest, FindObjectsOfTypeUsesTheTypeIndexThroughDestroysAndCopies) {
    struct Base : ComponentOf<Base> {};
    // Naming Base as the parent makes a Derived count in searches for either type.
    struct Derived : ComponentOf<Derived, Base> {};
    auto* a = GameObject::Create("A")->AddComponent<Base>();
    auto* b = GameObject::Create("B")->AddComponent<Derived>();
    auto* hidden = GameObject::Create("C");
    hidden->AddComponent<Derived>();
    hidden->SetActive(false);
    EXPECT_EQ(engine.FindObjectsOfType<Base>().size(), 2u);
    // Passing true adds inactive objects: a, b and the hidden one make three.
    EXPECT_EQ(engine.FindObjectsOfType<Base>(true).size(), 3u);
    EXPECT_EQ(engine.FindObjectsOfType<Derived>().size(), 1u);
    EXPECT_EQ(engine.FindObjectOfType<Derived>(), b);
    auto* copy = engine.Instantiate(Template(b->gameObject()));
    EXPECT_EQ(engine.FindObjectsOfType<Derived>().size(), 2u);
    engine.Destroy(b->gameObject());
    // This destroys a component, where the line before destroyed a whole object; both must leave
    // the index at once. Only the copy is then active, and the hidden one brings the full count to
    // two.
    engine.Destroy(a);
    auto found = engine.FindObjectsOfType<Base>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), copy);
    engine.Step(0.016f);
    EXPECT_EQ(engine.FindObjectsOfType<Base>(true).size(), 2u);
}
