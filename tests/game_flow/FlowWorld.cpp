/*
 * Drives the game on a virtual clock so that tests can play it without a player. A small world
 * adds the shared managers by hand, while the gameplay world registers the real scenes, stores a
 * starting level and launches the application. Both act through one engine, and time passes only
 * when that engine is stepped. A gameplay test constructs the world, sets further preferences,
 * calls Load or Begin, and then uses the helpers on the current screen.
 */
#include "game_flow/FlowWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameplayHud.h"
#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/SharedManagers.h"
#include "app/cloud/ProgressNotices.h"
#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolManager.h"
#include "host/store/Prefs.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"

namespace tangle::testing {

std::string FixturePath(const std::string& name) {
    return std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/" + name + ".json";
}

// A file that cannot be opened fails the running test without stopping it, and parsing then goes
// on with whatever text was read.
LevelFile Fixture(const std::string& name) {
    std::ifstream in(FixturePath(name));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << "fixture " << name;
    return LevelFile::FromText(text.str());
}

FlowWorld::FlowWorld() {
    engine.SetAssetRoot(std::string(TANGLE_BINARY_DIR) + "/assets");
}

void FlowWorld::AddEconomy() {
    AudioManager::EnsureInstanceExists();
    EnsureToast();
    auto canvas = host::ui::Ui::Canvas("TestCanvas", 0);
    coinsLabel = host::ui::Ui::Label(canvas, "CoinsText", host::ui::Placement::Fill(), "", 40);
    auto* coins = host::GameObject::Create("CoinsManager");
    // The object stays inactive until the label is assigned, so the component already has its
    // label when the object is activated.
    coins->SetActive(false);
    coins->AddComponent<CoinsManager>()->collectedCoinsText = coinsLabel;
    coins->SetActive(true);
    host::GameObject::Create("ItemInventoryManager")->AddComponent<ItemInventoryManager>();
    SharedManagers::Current().Connect();
    ConnectProgressToOnlineLayer(engine);
}

// Each step is a sixtieth of a second, so Frame(3) advances the clock by 0.05 seconds.
void FlowWorld::Frame(int frames) {
    for (int i = 0; i < frames; ++i)
        engine.Step(1.f / 60.f);
}

// Takes two frames: one that sees the key down and one after its release, so a second press of the
// same key is a new press.
void FlowWorld::PressKey(host::Key key) {
    host::Input::PressKey(key);
    Frame();
    host::Input::ReleaseKey(key);
    Frame();
}

std::string FlowWorld::LastToast() const {
    const Toast* toast = Toast::Instance(engine);
    return toast && toast->text ? toast->text->text : "";
}

GameplayWorld::GameplayWorld(std::vector<LevelFile> levels, int levelIndex) {
    SceneOptions options;
    options.levels = std::move(levels);
    options.onlineStartup = false; // the recording flow stands in for the online layer
    RegisterScenes(engine, std::move(options));
    host::PlayerPrefs::SetInt(GameManager::LevelKey, levelIndex);
}

void GameplayWorld::Load() {
    LaunchApplication(engine);
    ASSERT_TRUE(LevelScreen::WaitUntilBuilt(engine, 2.f));
    CoinsManager* coins = CoinsManager::Instance(engine);
    coinsLabel = coins ? coins->collectedCoinsText.get() : nullptr;
}

// Call this before the new screen has replaced the old one. The instance present at the call is
// remembered and only a different one counts, so a late call would wait out its two seconds and
// fail.
void GameplayWorld::WaitForNewScreen() {
    host::Ref<GameManager> old = GameManager::Instance(engine);
    ASSERT_TRUE(engine.RunUntil(
        [this, &old] {
            GameManager* flow = GameManager::Instance(engine);
            return flow && flow != old.get();
        },
        2.f));
    ASSERT_TRUE(LevelScreen::WaitUntilBuilt(engine, 2.f));
}

void GameplayWorld::Begin() {
    Load();
    ASSERT_TRUE(Click(GameplayNames::StartButton));
    Settle();
}

bool GameplayWorld::Click(const std::string& buttonName) {
    return LevelScreen::Click(engine, buttonName);
}

bool GameplayWorld::Tap(int x, int y) {
    return LevelScreen::TapRoll(engine, x, y) == LevelScreen::TapResult::Applied;
}

bool GameplayWorld::Settle(float maxSeconds) {
    return LevelScreen::Settle(engine, maxSeconds);
}

// A missing object and one hidden by an inactive parent both give false.
bool GameplayWorld::Visible(const std::string& objectName) const {
    host::GameObject* object = engine.FindIncludingInactive(objectName);
    return object && object->activeInHierarchy();
}

// Needs a loaded level screen. Fetch the reference again after a scene change, because the new
// screen has its own instance.
GameManager& GameplayWorld::flow() const {
    return *GameManager::Instance(engine);
}
GameplayToolManager& GameplayWorld::tools() const {
    return *GameplayToolManager::Instance(engine);
}
int GameplayWorld::Coins() const {
    return CoinsManager::Instance(engine)->collectedCoins;
}
int GameplayWorld::RollCount() {
    return LevelScreen::RollsLeft(engine);
}

} // namespace tangle::testing
