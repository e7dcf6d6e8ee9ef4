// The lucky wheel drawn with no display: opened from the level screen before play starts,
// its segments show their prizes in their colours, and a spin ends on the prize panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/desktop/Shot.h"
#include "app/screens/WheelScreen.h"
#include "host/sdl/SdlApp.h"

using namespace tangle;
using namespace tangle::desktop;

namespace {

// Renders a fresh frame before reading, because lastFrame() holds what the latest Render() drew.
// The result is a set, so repeated labels merge and a lookup needs the whole string to match, not
// a part of it.
std::set<std::string> DrawnTexts(host::sdl::SdlApp& app) {
    app.Render();
    std::set<std::string> texts;
    for (const auto& t : app.lastFrame().texts)
        texts.insert(t.text);
    return texts;
}

// Reads back the pixels of a newly rendered frame. The check is an EXPECT because gtest's ASSERT
// macros need a function that returns void, so after a failed read the picture is still returned.
ShotPicture Picture(host::sdl::SdlApp& app) {
    ShotPicture p;
    app.Render();
    host::sdl::SdlApp::Pixels pixels;
    std::string error;
    EXPECT_TRUE(app.ReadPixels(pixels, &error)) << error;
    p.width = pixels.width;
    p.height = pixels.height;
    p.rgba = std::move(pixels.rgba);
    return p;
}

} // namespace

TEST(WheelScreen, OpensBeforeStartDrawsItsPrizesAndEndsASpinOnThePrize) {
    // The video driver has to be set before the session opens; the last argument replaces a value
    // already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DesktopOptions o;
    o.command = "shot";
    o.levelFile = std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/quick_win.json";
    o.pressStart = false;
    HeadlessSession session;
    std::string error;
    bool bad = false;
    ASSERT_TRUE(session.Open(o, error, bad)) << error;
    ASSERT_TRUE(LevelScreen::Click(session.engine(), GameplayNames::SpinWheelButton))
        << "the wheel button is in reach while the start panel is up";
    session.Run(0.5f);

    std::set<std::string> texts = DrawnTexts(session.app());
    for (const WheelSegment& prize : WheelPrizes())
        EXPECT_TRUE(texts.count(prize.WheelText())) << prize.WheelText();
    EXPECT_TRUE(texts.count("FREE SPIN"));
    EXPECT_TRUE(texts.count("Ready to Spin!"));
    EXPECT_FALSE(texts.count("You won!"));
    // The pictures are optional: they are written when the variable holds a path, and a failed
    // write does not fail the test.
    if (const char* out = std::getenv("TANGLE_WHEEL_SHOT")) {
        std::string ignored;
        WritePng(Picture(session.app()), out, ignored);
    }

    ASSERT_TRUE(LevelScreen::Click(session.engine(), WheelNames::FreeSpinButton));
    // The spin is checked at two seconds, when the prize must not show yet, and again at nine
    // seconds in total.
    session.Run(2.f);
    EXPECT_FALSE(DrawnTexts(session.app()).count("You won!")) << "still turning";
    session.Run(7.f);
    texts = DrawnTexts(session.app());
    EXPECT_TRUE(texts.count("You won!"));
    // The prize panel says what was won.
    bool prizeShown = false;
    // rfind with position 0 tests whether the text starts with the prefix. The prize is not fixed
    // here, so one matching label of the three kinds is enough.
    for (const std::string& t : texts)
        prizeShown |=
            t.rfind("+ ", 0) == 0 || t.rfind("Shuffle x", 0) == 0 || t.rfind("Collect x", 0) == 0;
    EXPECT_TRUE(prizeShown);
    if (const char* out = std::getenv("TANGLE_WHEEL_SHOT")) {
        std::string ignored;
        WritePng(Picture(session.app()), std::string(out) + ".prize.png", ignored);
    }
}
