// The layer check on small planted trees: each wrong-way include is reported with its file and
// line, and the includes the layers are meant to make pass.
#include <gtest/gtest.h>

#include <fstream>

#include "../host/TempDir.h"
#include "IncludeCheck.h"

namespace {

using tangle::layering::CheckTree;
using tangle::layering::Describe;

// The path decides which layer the file falls in, and the text supplies the includes to be judged.
struct PlantedFile {
    // Relative to the planted root and '/'-separated; it has to start with a folder that CheckTree
    // scans, such as src/ or tests/, to be looked at.
    std::string path;
    // Left empty for a file that matters only as the target of another file's include, such as
    // src/host/sdl/SdlApp.h.
    std::string text;
};

struct Case {
    const char* what;
    std::vector<PlantedFile> files;
    std::vector<std::string> expected; // Describe() of each violation, in file order
};

// Writes the files under a directory of its own, runs CheckTree on it and returns the violations
// as text in the order reported. Callers compare whole vectors, so a missing, extra or reordered
// line fails. The order follows the paths, not the planting: the case that plants shop/Shop.cpp,
// sim/Sim.cpp and desktop/Main.cpp under src/app expects desktop, shop, sim.
std::vector<std::string> Check(const std::vector<PlantedFile>& files) {
    // One root per call keeps the files of one case from resolving the includes of another;
    // host/TempDir.h passes or fails by which files are planted.
    testing_support::TempDir root;
    for (const auto& f : files) {
        auto path = root.path() / f.path;
        // An ofstream creates no folders, so the parents come first. Folders that already exist
        // are no error, so several files may share one.
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the text can be read back when CheckTree runs.
        std::ofstream(path) << f.text;
    }
    std::vector<std::string> lines;
    // Binding the loop to the violations member keeps the whole temporary Report alive until the
    // loop ends. Reaching it through a function that returns a reference would not, before C++23.
    for (const auto& v : CheckTree(root.path()).violations)
        lines.push_back(Describe(v));
    return lines;
}

TEST(Layering, WrongWayIncludesAreReportedWithFileAndLine) {
    // A target such as game/board/Roll.h need not be planted, since its first folder is an include
    // root and that places it. Other targets need a real file: sdl/SdlApp.h is found beside
    // src/host/Frame.cpp, and ../../../ climbs from src/bus/network to the root. When
    // host/TempDir.h exists under both src/ and tests/, the layer's file counts. SDL is a name of
    // its own, so app/desktop may include host/sdl but not SDL.h. The src/extra file has no layer,
    // so its line is 0 and the expected text shows no number.
    const Case cases[] = {
        {"host includes game",
         {{"src/host/engine/Step.cpp", "#include <vector>\n#include \"game/board/Roll.h\"\n"}},
         {"src/host/engine/Step.cpp:2: includes \"game/board/Roll.h\": host may not include "
          "game/board"}},
        {"wire includes host",
         {{"src/wire/Record.cpp", "#include \"host/Log.h\"\n"}},
         {"src/wire/Record.cpp:1: includes \"host/Log.h\": wire may not include host"}},
        {"host includes wire, which stands above it",
         {{"src/host/store/Prefs.cpp", "#include \"wire/Crypto.h\"\n"}},
         {"src/host/store/Prefs.cpp:1: includes \"wire/Crypto.h\": host may not include wire"}},
        {"server includes the online layer",
         {{"server/api/GameApi.cpp", "  #  include <bus/server/GameServerApi.h>\n"}},
         {"server/api/GameApi.cpp:1: includes <bus/server/GameServerApi.h>: server may not "
          "include bus"}},
        {"the online layer includes the game",
         {{"src/bus/views/TopLayerView.cpp", "#include \"game/flow/GameManager.h\"\n"}},
         {"src/bus/views/TopLayerView.cpp:1: includes \"game/flow/GameManager.h\": bus may not "
          "include game/flow"}},
        {"SDL outside host/sdl",
         {{"src/app/desktop/Shot.cpp", "#include <SDL.h>\n"},
          {"src/game/audio/Mixer.cpp", "#include <SDL2/SDL_mixer.h>\n"}},
         {"src/app/desktop/Shot.cpp:1: includes <SDL.h>: app/desktop may not include SDL",
          "src/game/audio/Mixer.cpp:1: includes <SDL2/SDL_mixer.h>: game/audio may not include "
          "SDL"}},
        {"the app outside the desktop program includes the SDL backend",
         {{"src/app/Scenes.cpp", "#include \"host/sdl/SdlApp.h\"\n"},
          {"src/app/sim/Sim.cpp", "#include \"host/sdl/SdlApp.h\"\n"}},
         {"src/app/Scenes.cpp:1: includes \"host/sdl/SdlApp.h\": app may not include host/sdl",
          "src/app/sim/Sim.cpp:1: includes \"host/sdl/SdlApp.h\": app/sim may not include "
          "host/sdl"}},
        {"the app reaches the server past the embedded server",
         {{"src/app/shop/Shop.cpp", "#include \"server/api/PurchaseConsumption.h\"\n"},
          {"src/app/sim/Sim.cpp", "#include \"server/Settings.h\"\n"},
          {"src/app/desktop/Main.cpp", "#include \"server/Server.h\"\n"}},
         {"src/app/desktop/Main.cpp:1: includes \"server/Server.h\": app/desktop may not "
          "include server",
          "src/app/shop/Shop.cpp:1: includes \"server/api/PurchaseConsumption.h\": app may not "
          "include server",
          "src/app/sim/Sim.cpp:1: includes \"server/Settings.h\": app/sim may not include "
          "server"}},
        {"the app includes the embedded server, which stands above it",
         {{"src/app/LevelScreen.cpp", "#include \"app/embedded/EmbeddedServer.h\"\n"}},
         {"src/app/LevelScreen.cpp:1: includes \"app/embedded/EmbeddedServer.h\": app may not "
          "include app/embedded"}},
        {"host reaches the SDL backend by a relative path",
         {{"src/host/Frame.cpp", "#include \"sdl/SdlApp.h\"\n"}, {"src/host/sdl/SdlApp.h", ""}},
         {"src/host/Frame.cpp:1: includes \"sdl/SdlApp.h\": host may not include host/sdl"}},
        {"the game reaches the online layer or its records",
         {{"src/game/economy/CoinsManager.cpp", "#include \"bus/runtime/GoogleSdkRuntime.h\"\n"},
          {"src/game/save/Snapshot.cpp", "#include \"wire/Json.h\"\n"}},
         {"src/game/economy/CoinsManager.cpp:1: includes \"bus/runtime/GoogleSdkRuntime.h\": "
          "game/economy may not include bus",
          "src/game/save/Snapshot.cpp:1: includes \"wire/Json.h\": game/save may not include "
          "wire"}},
        {"the board calls up into the level flow, the economy into the flow",
         {{"src/game/board/rolls/Roll.cpp", "#include \"game/flow/GameManager.h\"\n"},
          {"src/game/economy/CoinsManager.cpp", "#include \"game/flow/DeveloperKeys.h\"\n"},
          {"src/game/save/Progress.cpp", "#include \"game/economy/CoinsManager.h\"\n"}},
         {"src/game/board/rolls/Roll.cpp:1: includes \"game/flow/GameManager.h\": game/board "
          "may not include game/flow",
          "src/game/economy/CoinsManager.cpp:1: includes \"game/flow/DeveloperKeys.h\": "
          "game/economy may not include game/flow",
          "src/game/save/Progress.cpp:1: includes \"game/economy/CoinsManager.h\": game/save "
          "may not include game/economy"}},
        {"the board plays its own sounds",
         {{"src/game/board/rolls/Key.cpp", "#include \"game/audio/AudioManager.h\"\n"}},
         {"src/game/board/rolls/Key.cpp:1: includes \"game/audio/AudioManager.h\": game/board "
          "may not include game/audio"}},
        {"the level tools include the game",
         {{"tools/levels/model/Palette.cpp", "#include \"game/board/level/Palette.h\"\n"}},
         {"tools/levels/model/Palette.cpp:1: includes \"game/board/level/Palette.h\": levels "
          "may not include game/board"}},
        {"a base test includes the host",
         {{"tests/base/SqliteTest.cpp", "#include \"host/TempDir.h\"\n"},
          {"tests/host/TempDir.h", ""},
          {"src/host/TempDir.h", ""}},
         {"tests/base/SqliteTest.cpp:1: includes \"host/TempDir.h\": tests/base may not "
          "include host"}},
        {"a host test includes the game",
         {{"tests/host/FrameTest.cpp", "#include \"game/board/Roll.h\"\n"}},
         {"tests/host/FrameTest.cpp:1: includes \"game/board/Roll.h\": tests/host may not "
          "include game/board"}},
        {"a benchmark of the interface includes the online layer",
         {{"bench/ui/UiBench.cpp", "#include \"bus/views/ViewManager.h\"\n"}},
         {"bench/ui/UiBench.cpp:1: includes \"bus/views/ViewManager.h\": bench/ui may not "
          "include bus"}},
        {"a library helper includes a test helper",
         {{"src/bus/network/Fake.cpp", "#include \"../../../tests/host/TempDir.h\"\n"},
          {"tests/host/TempDir.h", ""}},
         {"src/bus/network/Fake.cpp:1: includes \"../../../tests/host/TempDir.h\": bus may not "
          "include test helpers"}},
        {"a folder no layer owns",
         {{"src/extra/Thing.cpp", "#include <vector>\n"}},
         {"src/extra/Thing.cpp: is in no folder of the layer table "
          "(tests/layering/LayerTable.cpp)"}},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run shows every case that differs,
    // each labelled by its what.
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.files), c.expected) << c.what;
}

// An area may include its own layer and the names in its list. Layers() widens "game" in a list to
// all the game's parts, which is how src/app/cloud/Notices.cpp, in layer app, may include
// game/save/Progress.h. For the integration test AreaOf merges the test helpers with app/sim, bus,
// server and whatever those three may include.
TEST(Layering, IncludesDownwardAndWithinALayerPass) {
    // game_flow is no include root, so game_flow/Helper.h resolves to the file planted under
    // tests/. host is one, yet host/TempDir.h passes here because only tests/host/TempDir.h is
    // planted; with src/host/TempDir.h added, as in the table above, the same include is reported.
    // openssl/evp.h and vector match no include root and no planted file, so they belong to no
    // layer.
    const Case cases[] = {
        {"same folder",
         {{"src/wire/Crypto.cpp", "#include \"Crypto.h\"\n"}, {"src/wire/Crypto.h", ""}},
         {}},
        {"game on the host and the level format",
         {{"src/game/flow/Shop.cpp",
           "#include \"host/Math.h\"\n#include \"levelformat/Palette.h\"\n"}},
         {}},
        {"the level flow on the board and the economy, the wheel on the flow",
         {{"src/game/flow/GameManager.cpp", "#include \"game/board/model/BoardEvents.h\"\n#include "
                                            "\"game/economy/CoinsManager.h\"\n"},
          {"src/game/wheel/SpinWheelTimer.cpp",
           "#include \"game/flow/GameplayToolManager.h\"\n#include \"game/save/Progress.h\"\n"}},
         {}},
        {"the app on the online layer and the game",
         {{"src/app/cloud/Notices.cpp",
           "#include \"bus/runtime/GoogleSdkRuntime.h\"\n#include \"game/save/Progress.h\"\n"}},
         {}},
        {"the SDL backend on SDL and the host",
         {{"src/host/sdl/SdlApp.cpp", "#include <SDL.h>\n#include \"host/engine/Engine.h\"\n"}},
         {}},
        {"the desktop program on the backend and the embedded server",
         {{"src/app/desktop/Main.cpp",
           "#include \"app/embedded/EmbeddedServer.h\"\n#include \"host/sdl/SdlApp.h\"\n"
           "#include \"app/Scenes.h\"\n"}},
         {}},
        {"the embedded server on the server and the app's desktop store",
         {{"src/app/embedded/EmbeddedServer.cpp",
           "#include \"server/Server.h\"\n#include \"app/shop/store/StorePurchasesFile.h\"\n"}},
         {}},
        {"the headless driver on the embedded server and the app",
         {{"src/app/sim/StartupSim.cpp",
           "#include \"app/embedded/EmbeddedServer.h\"\n#include \"app/Scenes.h\"\n"}},
         {}},
        {"the server on wire and base",
         {{"server/http/Body.h", "#include <wire/Record.h>\n#include \"base/Base64.h\"\n"}},
         {}},
        {"the level tools on the level format",
         {{"tools/levels/model/Palette.cpp", "#include \"levelformat/Palette.h\"\n"}},
         {}},
        {"an integration test on client, server and another folder's helper",
         {{"tests/integration/ApiTest.cpp",
           "#include \"bus/server/GameServerApi.h\"\n#include \"server/Server.h\"\n#include "
           "\"../bus_client/ClientWorld.h\"\n#include \"game_flow/Helper.h\"\n"},
          {"tests/bus_client/ClientWorld.h", ""},
          {"tests/game_flow/Helper.h", ""}},
         {}},
        {"a test helper named like a layer's header",
         {{"tests/base/SqliteTest.cpp", "#include \"host/TempDir.h\"\n"},
          {"tests/host/TempDir.h", ""}},
         {}},
        {"the level tools on base",
         {{"tools/levels/main.cpp", "#include \"base/cli/CommandLine.h\"\n"}},
         {}},
        {"outside libraries",
         {{"src/wire/Crypto.cpp", "#include <openssl/evp.h>\n#include <vector>\n"}},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.files), c.expected) << c.what;
}

} // namespace
