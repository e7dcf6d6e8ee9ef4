/*
 * Turns compact block and queue data into level JSON and assembles one playable screen around an
 * engine. The constructor sets up the engine, the saved level index, the camera, the screen and
 * the flow object, but no level is built until Begin steps the clock. A test can therefore change
 * spawner fields or the asset root between the two. RollAt and Tap reach pieces through their cell
 * names, while Rolls and Vibrations read what the engine's registry and device have recorded.
 */
#include "BoardWorld.h"

#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/BoardScreen.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/store/Prefs.h"

namespace tangle::test {

// LevelText(3, 2, {{0, 0, 8}}, {{8}}) gives a 3 x 2 grid, totalBlock 1, one block of colour 8 at
// (0, 0) and one queue column holding 8. Group ids are fixed at 0 and queue items are never
// hidden.
std::string LevelText(int gridX, int gridY, const std::vector<BlockSpec>& blocks,
                      const std::vector<std::vector<int>>& columns) {
    using nlohmann::ordered_json;
    ordered_json level;
    level["gridSize"] = {{"x", gridX}, {"y", gridY}};
    level["totalBlock"] = blocks.size();
    // Made an array explicitly, because a default json value is null and an empty block list would
    // then be written as null instead of [].
    ordered_json list = ordered_json::array();
    for (const BlockSpec& b : blocks) {
        ordered_json attachments = ordered_json::array();
        for (int c : b.attachments)
            attachments.push_back({{"color", c}});
        list.push_back({{"position", {{"x", b.x}, {"y", b.y}}},
                        {"type", b.type},
                        {"linkType", b.linkType},
                        {"state",
                         {{"isHidden", b.hidden},
                          {"isFrozen", b.frozen},
                          {"isLocked", b.locked},
                          {"isKey", b.key},
                          {"groupID", 0},
                          {"color", b.color}}},
                        {"targetDirection", {{"x", b.dx}, {"y", b.dy}}},
                        {"attachments", attachments}});
    }
    level["blocks"] = list;
    ordered_json queues = ordered_json::array();
    for (const auto& column : columns) {
        ordered_json items = ordered_json::array();
        for (int c : column)
            items.push_back({{"groupID", 0}, {"color", c}, {"isHidden", false}});
        queues.push_back({{"column", items}});
    }
    level["blindQueues"] = queues;
    return level.dump();
}

LevelFile Fixture(const std::string& name) {
    return LevelFile::FromResource("fixtures/" + name);
}

BoardWorld::BoardWorld(std::vector<LevelFile> levels, int levelIndex) {
    engine.MakeCurrent();
    engine.SetAssetRoot(TANGLE_SOURCE_DIR "/tests");
    // Must be stored before the first Step, when the level flow reads it.
    host::PlayerPrefs::SetInt(GameManager::LevelKey, levelIndex);

    CreateBoardCamera(engine);
    root = engine.CreateObject("Level");
    BoardScreen screen = BuildBoardScreen(engine, root);
    spawner = screen.spawner;
    rollsManager = screen.rollsManager;
    movable = screen.movable;
    board = screen.board;
    spawner->levelsJson = std::move(levels);
    // A fixed seed makes the spawner's random choices repeat from run to run.
    spawner->SetRandomSeed(7);
    game = engine.CreateObject("GameManager", root->transform())->AddComponent<GameManager>();
}

void BoardWorld::Begin() {
    engine.Step(1.f / 60); // the level flow starts and builds the level
    engine.Step(1.f / 60); // the pieces start
    game->StartGame();
}

Roll* BoardWorld::RollAt(int x, int y) const {
    host::GameObject* object = engine.Find(CellName(RollPrefix, x, y));
    return object ? object->GetComponent<Roll>() : nullptr;
}

// True means that a tap target was found and tapped, not that the roll moved.
bool BoardWorld::Tap(int x, int y) {
    Roll* roll = RollAt(x, y);
    if (!roll) return false;
    auto* target = roll->gameObject()->GetComponent<host::TapTarget>();
    if (!target) return false;
    target->Tap();
    return true;
}

std::vector<Roll*> BoardWorld::Rolls() const {
    // Of wants a mutable engine; the cast lets this const method read the list.
    return BoardRegistry::Of(const_cast<host::Engine&>(engine)).Rolls();
}

int BoardWorld::Vibrations() const {
    return int(host::Device::Of(const_cast<host::Engine&>(engine)).vibrations.size());
}

} // namespace tangle::test
