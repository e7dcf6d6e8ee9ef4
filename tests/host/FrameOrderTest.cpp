// The order of the phases within one Step, and that work created during a phase is first
// run in the next frame. Each kind of game code appends to one journal, prefixed with the
// frame it ran in; two frames are compared with the expected journal as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/engine/Engine.h"
#include "host/tween/Tween.h"

using namespace host;

namespace {

std::vector<std::string>* phaseJournal = nullptr;

void Note(const std::string& what) {
    phaseJournal->push_back(std::to_string(Time::frameCount()) + " " + what);
}

// Its memory is freed in the Destruction phase: its destructor marks that moment.
class Doomed : public ComponentOf<Doomed> {
  public:
    void OnDestroy() override { Note("doomed on destroy"); }
    ~Doomed() override { Note("doomed freed"); }
};

// Every phase of a component; in the first frame the "actor" also creates one piece of work
// for each phase, to show that none of it runs before the next frame.
class PhaseRecorder : public ComponentOf<PhaseRecorder> {
  public:
    std::string label;
    explicit PhaseRecorder(std::string l) : label(std::move(l)) {
        Method("Call", &PhaseRecorder::Call);
        Method("Echo", &PhaseRecorder::Echo);
        MessageMethod("Hello", &PhaseRecorder::Hello);
    }
    void Start() override { Note(label + " start"); }
    void Update() override {
        Note(label + " update");
        if (!FirstFrameActor()) return;
        engine().Destroy(GameObject::Find("Doomed"));
        gameObject()->AddComponent<PhaseRecorder>("added");
        engine().SendMessage("Actor", "Hello", "again");
        StartTask(Inline());
    }
    void LateUpdate() override {
        Note(label + " late update");
        if (FirstFrameActor()) engine().LoadScene("Next");
    }
    void Call() {
        Note(label + " delayed call");
        if (FirstFrameActor()) Invoke("Echo", 0); // due at once, yet run next frame
    }
    void Echo() { Note(label + " delayed echo"); }
    void Hello(const std::string& argument) { Note(label + " message " + argument); }

    Task Loop() {
        co_await Wait::NextFrame();
        Note(label + " task");
        co_await Wait::Seconds(0); // already reached, but made during the task phase
        Note(label + " task");
    }
    Task Inline() {
        Note(label + " inline task begins"); // a started task runs at once to its first wait
        co_await Wait::Seconds(0);
        Note(label + " inline task");
    }

  private:
    bool FirstFrameActor() const { return label == "actor" && Time::frameCount() == 1; }
};

struct FrameOrderTest : ::testing::Test {
    std::vector<std::string> log;
    Engine engine;
    FrameOrderTest() { phaseJournal = &log; }
    ~FrameOrderTest() override { phaseJournal = nullptr; }
};

} // namespace

TEST_F(FrameOrderTest, PhasesRunInOrderAndNewWorkWaitsForTheNextFrame) {
    engine.OnPhase(FramePhase::Input, [] { Note("input hook"); });
    engine.OnPhase(FramePhase::Layout, [] { Note("layout hook"); });
    engine.OnPhase(FramePhase::EndOfFrame, [] { Note("end of frame hook"); });
    engine.RegisterScene("Next", [] {
        Note("scene build");
        GameObject::Create("SceneThing")->AddComponent<PhaseRecorder>("scene");
    });

    GameObject* actor = GameObject::Create("Actor");
    engine.DontDestroyOnLoad(actor);
    auto* recorder = actor->AddComponent<PhaseRecorder>("actor");
    GameObject::Create("Doomed")->AddComponent<Doomed>();
    engine.SendMessage("Actor", "Hello", "first");
    recorder->Invoke("Call", 0);
    recorder->StartTask(recorder->Loop());
    bool tweenedOnce = false;
    Tween::Float(nullptr, 0, 1, 10, [](float) {}).OnUpdate([&] {
        Note("tween");
        if (std::exchange(tweenedOnce, true)) return;
        Tween::Float(nullptr, 0, 1, 10, [](float) {}).OnUpdate([] { Note("new tween"); });
    });
    ASSERT_TRUE(log.empty());

    engine.Step(0.1f);
    engine.Step(0.1f);

    const std::vector<std::string> expected = {
        // Frame 1; the clock has moved before anything runs.
        // Input: messages from other threads, then the input hooks.
        "1 actor message first",
        "1 input hook",
        "1 actor start",
        // Update: destroying runs OnDestroy at once; a started task runs to its first wait.
        "1 actor update",
        "1 doomed on destroy",
        "1 actor inline task begins",
        "1 actor late update", // asks for a scene
        "1 actor delayed call",
        "1 actor task",
        "1 tween",
        "1 layout hook",
        "1 end of frame hook",
        "1 doomed freed", // destruction: memory goes after the frame
        "1 scene build",
        // Frame 2: the work made in frame 1 runs for the first time.
        "2 actor message again", // posted during an update
        "2 added message again",
        "2 input hook",
        "2 added start", // added during an update
        "2 scene start", // made by the scene builder
        "2 actor update",
        "2 added update",
        "2 scene update",
        "2 actor late update",
        "2 added late update",
        "2 scene late update",
        "2 actor delayed echo", // scheduled by a delayed call, due at once
        "2 actor task",         // a wait made during the task phase
        "2 actor inline task",  // a wait made during an update
        "2 tween",
        "2 new tween", // made by a tween callback
        "2 layout hook",
        "2 end of frame hook",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(engine.ActiveSceneName(), "Next");
}
