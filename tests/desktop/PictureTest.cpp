// The software frame looks the way it did: every screen a player meets (the start panel over
// the board, a level being played, the largest board busy with rolls and ropes, the win and
// the loss, the coin shop, the wheel, the settings, the gift code, the sign-in and the loading
// view), and each kind of roll (hidden, frozen, key and locked, connected), is drawn headless and
// compared with a reference picture kept in
// tests/desktop/fixtures/pictures. The drawing may change how it gets there, not what it shows.
//
// After a deliberate change of the look, write new references with
//   TANGLE_WRITE_REFERENCE_PICTURES=1 build/default/bin/desktop_tests
//   --gtest_filter='*SoftwareFrame*'
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SignInScreen.h"
#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/desktop/Shot.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "app/shop/CoinShopScreen.h"
#include "bus/loading/LoadingView.h"
#include "bus/text/CustomLanguageKey.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "host/render/Camera.h"

using namespace tangle::desktop;

namespace {

const std::filesystem::path PictureDir =
    std::filesystem::path(TANGLE_SOURCE_DIR) / "tests/desktop/fixtures/pictures";

// What is opened over the level screen once it is played.
enum class Screen { Board, Shop, Wheel, Settings, Gift, SignIn, Loading };

struct Scene {
    const char* name;
    int levelIndex;
    const char* levelFile; // a test level instead of a shipped one, or null
    bool pressStart;
    int movableTaps; // rolls that can move, tapped one after another (-1: until none is left)
    float seconds;   // played after the taps
    Screen screen = Screen::Board;
};

// Taps the first roll that can still move and takes the tap; false when none does.
bool TapMovableRoll(HeadlessSession& session) {
    std::vector<tangle::CellTap> cells;
    for (tangle::Roll* r : tangle::BoardRegistry::Of(session.engine()).Rolls())
        if (r->isMovable && !r->isMoved) {
            const std::string& n = r->gameObject()->name();
            cells.push_back(
                {std::atoi(n.c_str() + n.find('_') + 1), std::atoi(n.c_str() + n.rfind('_') + 1)});
        }
    for (tangle::CellTap cell : cells)
        if (session.Tap(cell)) return true;
    return false;
}

// The start's screens stand alone: the level screen behind them is put away.
void HideLevelScreen(host::Engine& engine) {
    for (host::GameObject* root : engine.RootObjects())
        if (!root->GetComponent<host::Camera>()) root->SetActive(false);
}

void Open(Screen screen, HeadlessSession& session) {
    host::Engine& engine = session.engine();
    engine.MakeCurrent();
    switch (screen) {
    case Screen::Board:
        return;
    case Screen::Shop:
        tangle::CoinShopScreen::OpenView();
        return;
    case Screen::Wheel:
        tangle::LevelScreen::Click(engine, tangle::GameplayNames::SpinWheelButton);
        return;
    case Screen::Settings:
        tangle::SettingView::OpenView();
        return;
    case Screen::Gift:
        tangle::GiftCodeView::OpenView();
        return;
    case Screen::SignIn: {
        HideLevelScreen(engine);
        ShowSignInScreen();
        return;
    }
    case Screen::Loading:
        HideLevelScreen(engine);
        Bus::LoadingView::OpenView();
        Bus::LoadingView::Report(0.34f, Bus::CustomLanguageKey::LoadingStatusVerifyingLogin);
        return;
    }
}

std::optional<ShotPicture> Draw(const Scene& scene, std::string& error) {
    DesktopOptions o;
    o.command = "shot";
    o.levelIndex = scene.levelIndex;
    if (scene.levelFile) o.levelFile = std::string(TANGLE_SOURCE_DIR) + "/" + scene.levelFile;
    o.pressStart = scene.pressStart;
    o.width = 270;
    o.height = 480;
    HeadlessSession session;
    bool bad = false;
    if (!session.Open(o, error, bad)) return std::nullopt;
    for (int i = 0; scene.movableTaps < 0 || i < scene.movableTaps; ++i) {
        if (!TapMovableRoll(session)) {
            if (scene.movableTaps < 0) break;
            error = "no roll left to tap";
            return std::nullopt;
        }
        session.Run(0.15f);
    }
    session.Run(scene.seconds);
    Open(scene.screen, session);
    session.Run(scene.screen == Screen::Board ? 0.f : 1.f);
    // Each level build picks its backdrop colour at random; the picture needs one.
    session.engine().MakeCurrent();
    host::Camera::main()->backgroundColor = tangle::BoardBackgrounds().front();
    return session.Picture(error);
}

struct Difference {
    long long visible = 0; // pixels where some channel differs by more than VisibleStep
    double meanChannel = 0;
};
constexpr int VisibleStep = 24;

Difference Compare(const ShotPicture& p, const unsigned char* reference) {
    Difference d;
    long long sum = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            int step = std::abs(int(p.rgba[i + c]) - int(reference[i + c]));
            sum += step;
            worst = std::max(worst, step);
        }
        d.visible += worst > VisibleStep;
    }
    d.meanChannel = double(sum) / double(p.rgba.size() / 4 * 3);
    return d;
}

class SoftwareFrame : public testing::TestWithParam<Scene> {};

TEST_P(SoftwareFrame, StaysTheSameAsTheReference) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const Scene& scene = GetParam();
    std::string error;
    auto picture = Draw(scene, error);
    ASSERT_TRUE(picture.has_value()) << error;
    const std::filesystem::path reference = PictureDir / (std::string(scene.name) + ".png");
    if (std::getenv("TANGLE_WRITE_REFERENCE_PICTURES")) {
        std::filesystem::create_directories(PictureDir);
        ASSERT_TRUE(WritePng(*picture, reference, error)) << error;
        GTEST_SKIP() << "wrote " << reference;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(reference.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << "cannot read " << reference;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> owned(pixels, stbi_image_free);
    ASSERT_EQ(w, picture->width);
    ASSERT_EQ(h, picture->height);
    Difference d = Compare(*picture, pixels);
    // Rounding may move a channel by a step here and there; a missing or misplaced piece
    // changes hundreds of pixels.
    const long long allowed = (long long)w * h / 1000;
    if (d.visible > allowed || d.meanChannel > 0.3) {
        auto out = std::filesystem::temp_directory_path() / (std::string(scene.name) + ".png");
        WritePng(*picture, out, error);
        ADD_FAILURE() << d.visible << " pixels differ visibly (at most " << allowed
                      << "), mean channel difference " << d.meanChannel << "; the new picture is "
                      << out
                      << " (when the look changed on purpose, write new references: "
                         "TANGLE_WRITE_REFERENCE_PICTURES=1 desktop_tests "
                         "--gtest_filter='*SoftwareFrame*')";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, SoftwareFrame,
    testing::Values(Scene{"level-1-start-panel", 0, nullptr, false, 0, 0.3f},
                    Scene{"level-121-playing", 120, nullptr, true, 2, 1.f},
                    Scene{"level-723-busy", 722, nullptr, true, 6, 0.f},
                    Scene{"win", 0, "tests/fixtures/quick_win.json", true, -1, 4.f},
                    Scene{"lose", 0, "tests/fixtures/quick_loss.json", true, -1, 4.f},
                    Scene{"shop", 0, nullptr, false, 0, 0.3f, Screen::Shop},
                    Scene{"wheel", 0, nullptr, false, 0, 0.3f, Screen::Wheel},
                    Scene{"settings", 0, nullptr, false, 0, 0.3f, Screen::Settings},
                    Scene{"gift", 0, nullptr, false, 0, 0.3f, Screen::Gift},
                    Scene{"sign-in", 0, nullptr, false, 0, 0.3f, Screen::SignIn},
                    Scene{"loading", 0, nullptr, false, 0, 0.3f, Screen::Loading},
                    // Each kind of roll as it stands on the board (past the first level, whose
                    // hint would cover them).
                    Scene{"rolls-hidden", 1, "tests/fixtures/hidden.json", true, 0, 0.3f},
                    Scene{"rolls-frozen", 1, "tests/fixtures/frozen.json", true, 0, 0.3f},
                    Scene{"rolls-key-and-locks", 1, "tests/fixtures/key_lock.json", true, 0, 0.3f},
                    Scene{"rolls-connected", 1, "tests/fixtures/connected.json", true, 0, 0.3f}),
    [](const testing::TestParamInfo<Scene>& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

} // namespace
