// The level screen's camera framing: the built level fits between the top bar and the tool
// buttons for small and large boards and for several portrait screens, it follows rebuilds
// and resizes; the framing solver itself on a plain box.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/CameraFraming.h"
#include "app/GameplayScene.h"
#include "game/flow/GameManager.h"
#include "game_flow/FlowWorld.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/ui/tree/RectTransform.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;

namespace {

// The index is padded to three digits, so 150 reads level_150.json. A file that cannot be opened
// yields empty text, which fails the check but does not stop the function: the empty text still
// goes to the parser.
LevelFile ShippedLevel(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", index);
    std::ifstream in(std::string(TANGLE_SOURCE_DIR) + "/assets/levels/" + name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return LevelFile::FromText(text.str());
}

// The box starts inside out, with minimums far above maximums, so the first point added sets all
// four sides.
struct ScreenBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Where the level's box lands on screen (pixels, y up).
ScreenBox Projected(const WorldBounds& b, const host::Camera& camera, host::Vec2 screen) {
    ScreenBox s;
    // The three low bits of i pick the maximum or minimum per axis: i = 5 takes max x, min y and
    // max z. All eight corners are needed because, under a tilted perspective camera, which corner
    // lands outermost depends on the view.
    for (int i = 0; i < 8; ++i) {
        host::Vec3 p{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                     i & 4 ? b.max.z : b.min.z};
        host::Vec2 q = camera.WorldToScreenPoint(p, screen);
        s.x0 = std::min(s.x0, q.x);
        s.x1 = std::max(s.x1, q.x);
        s.y0 = std::min(s.y0, q.y);
        s.y1 = std::max(s.y1, q.y);
    }
    return s;
}

// The rectangle is compared directly with projected points, so both are in screen pixels with y
// up: yMin is an element's lower edge and yMax its upper one. Inactive elements are found as well.
host::ui::Rect ScreenRectOf(host::Engine& engine, const std::string& name) {
    return host::ui::RectTransform::Of(engine.FindIncludingInactive(name))->ScreenRect();
}

struct FramingCase {
    const char* what;
    int level; // a shipped level index, or -1 for the small fixture
    int width, height;
};

// The fixture only carries the parameter. The world is built in the test body, since its
// constructor argument depends on the case.
class CameraFramingScreens : public ::testing::TestWithParam<FramingCase> {};

} // namespace

TEST_P(CameraFramingScreens, LevelFitsBetweenTopBarAndToolButtons) {
    const FramingCase& c = GetParam();
    auto world =
        c.level < 0
            ? std::make_unique<GameplayWorld>("quick_win")
            : std::make_unique<GameplayWorld>(std::vector<LevelFile>{ShippedLevel(c.level)});
    GameplayWorld& w = *world;
    // The size is set before the level begins, so the layout and the camera start from the screen
    // under test; the step afterwards gives them a frame to settle.
    host::Screen::SetSize(c.width, c.height);
    w.Begin();
    w.engine.Step(1 / 60.f);
    host::Camera* camera = host::Camera::main();
    auto* framing = camera->GetComponent<CameraFraming>();
    ASSERT_NE(framing, nullptr);
    host::Vec2 screen{float(c.width), float(c.height)};
    // The bounds come from the same roots the framing component uses, so the test measures what
    // the camera was asked to fit.
    WorldBounds bounds = LevelBounds(framing->FramedRoots());
    // An empty box has no meaningful corners, so the test stops here instead of comparing
    // projected nonsense.
    ASSERT_FALSE(bounds.empty);
    ScreenBox box = Projected(bounds, *camera, screen);

    host::ui::Rect bar = ScreenRectOf(w.engine, "TopBar");
    EXPECT_LE(box.y1, bar.yMin()) << "the level reaches under the top bar";
    for (const char* tool : {N::ShuffleButton, N::ForceCollectButton}) {
        host::ui::Rect r = ScreenRectOf(w.engine, tool);
        EXPECT_GE(box.y0, r.yMax()) << tool << " covers the level";
    }
    EXPECT_GE(box.x0, 0.f);
    EXPECT_LE(box.x1, screen.x);
    // As large as the free space allows: it touches the free area's edges on one axis.
    float freeHeight = bar.yMin() - ScreenRectOf(w.engine, N::ShuffleButton).yMax();
    // One filled axis is enough, because the board's shape and the screen's decide which one is
    // tight. On a 540 px wide screen, filling the width means spanning more than 459 px.
    bool fillsHeight = box.y1 - box.y0 > freeHeight * 0.85f;
    bool fillsWidth = box.x1 - box.x0 > screen.x * 0.85f;
    EXPECT_TRUE(fillsHeight || fillsWidth)
        << "level spans " << box.x1 - box.x0 << " x " << box.y1 - box.y0 << " px";
}

// The text in each case becomes part of the test's name, so it has to be unique within the suite
// and made of characters a test name accepts. The level -1 selects the fixture instead of a
// shipped file.
INSTANTIATE_TEST_SUITE_P(BoardsAndScreens, CameraFramingScreens,
                         ::testing::Values(FramingCase{"SmallPhone", -1, 540, 960},
                                           FramingCase{"LargeBoardPhone", 700, 540, 960},
                                           FramingCase{"LargeBoardTallPhone", 700, 540, 1170},
                                           FramingCase{"LargeBoardWidePortrait", 700, 720, 960},
                                           FramingCase{"MediumBoardFullHd", 150, 1080, 1920}),
                         [](const auto& info) { return std::string(info.param.what); });

// A board deeper than it is wide spans most of the window's height on every window from a
// small phone to a wide desktop screen: the interface's bars take the same share of it.
struct WindowCase {
    const char* what;
    int width, height;
};

class CameraFramingWindows : public ::testing::TestWithParam<WindowCase> {};

// Uses the one board, index 0, for every window, so only the window's shape varies. The required
// share scales with the height: at least 416 px of 640, or 936 px of 1440.
TEST_P(CameraFramingWindows, NarrowBoardFillsMostOfTheWindowsHeight) {
    const WindowCase& c = GetParam();
    GameplayWorld w(std::vector<LevelFile>{ShippedLevel(0)});
    host::Screen::SetSize(c.width, c.height);
    w.Begin();
    w.engine.Step(1 / 60.f);
    host::Camera* camera = host::Camera::main();
    auto* framing = camera->GetComponent<CameraFraming>();
    ASSERT_NE(framing, nullptr);
    host::Vec2 screen{float(c.width), float(c.height)};
    ScreenBox box = Projected(LevelBounds(framing->FramedRoots()), *camera, screen);
    EXPECT_GE(box.y1 - box.y0, 0.65f * screen.y)
        << "the level spans " << box.y1 - box.y0 << " of " << c.height << " px";
    // Half a pixel of slack absorbs rounding where the level touches the bar exactly.
    EXPECT_LE(box.y1, ScreenRectOf(w.engine, "TopBar").yMin() + 0.5f);
    EXPECT_GE(box.x0, 0.f);
    EXPECT_LE(box.x1, screen.x);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CameraFramingWindows,
    ::testing::Values(WindowCase{"SmallPhone", 360, 640}, WindowCase{"Phone", 540, 960},
                      WindowCase{"TallPhone", 540, 1170}, WindowCase{"Laptop", 1280, 720},
                      WindowCase{"FullHd", 1920, 1080}, WindowCase{"Qhd", 2560, 1440}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CameraFraming, ReframesWhenTheLevelIsRebuiltOrTheScreenResized) {
    GameplayWorld w("quick_win");
    w.Begin();
    auto* framing = host::Camera::main()->GetComponent<CameraFraming>();
    // The count is taken as a baseline instead of being assumed to be 1, so the checks below
    // measure only the framings they cause.
    int framed = framing->framedCount();
    EXPECT_GE(framed, 1);
    // Many frames pass with nothing changed; a component that reframed on each frame would raise
    // the count here.
    w.engine.RunFor(0.5f);
    EXPECT_EQ(framing->framedCount(), framed) << "an unchanged level is framed once";

    w.flow().ReloadCurrentLevelWithoutSceneLoad();
    w.engine.Step(1 / 60.f);
    EXPECT_EQ(framing->framedCount(), framed + 1) << "the rebuilt level is framed again";

    host::Vec3 before = host::Camera::main()->transform()->position();
    // The second trigger: the level stays as it is and only the screen changes, so the total is
    // one framing for the rebuild plus one for the resize.
    host::Screen::SetSize(540, 1200);
    w.engine.Step(1 / 60.f);
    EXPECT_EQ(framing->framedCount(), framed + 2);
    EXPECT_NE(host::Camera::main()->transform()->position(), before)
        << "a taller screen moves the camera";
}

TEST(CameraFraming, SolverPutsABoxInsideTheInsetAreaAndTouchesItsTightAxis) {
    // The box is 8 wide, 1 high and 18 deep, and is not centred on the origin in depth, so a
    // solver that merely aimed at the origin would miss.
    WorldBounds box;
    box.Add({-4, 0, -8});
    box.Add({4, 1, 10});
    host::Quat rotation = host::Quat::Euler(62, 0, 0);
    const float fov = 50;
    host::Vec2 screen{540, 960};
    ScreenInsets insets{125, 140, 12, 12};
    host::Engine engine;
    auto* object = host::GameObject::Create("Camera");
    auto* camera = object->AddComponent<host::Camera>();
    camera->fieldOfView = fov;
    // The solver returns only a position. The projection below matches its result only if the
    // camera has the same rotation and field of view that were passed to it.
    object->transform()->SetRotation(rotation);
    object->transform()->SetPosition(FramingPosition(box, rotation, fov, screen, insets));
    ScreenBox s = Projected(box, *camera, screen);
    // The bounds allow for floating-point error in the solver and the projection, in pixels.
    const float eps = 0.5f;
    EXPECT_GE(s.x0, insets.left - eps);
    EXPECT_LE(s.x1, screen.x - insets.right + eps);
    EXPECT_GE(s.y0, insets.bottom - eps);
    EXPECT_LE(s.y1, screen.y - insets.top + eps);
    // This deep box is limited by the height: it spans the free height exactly, centred across.
    EXPECT_NEAR(s.y0, insets.bottom, 1.f);
    EXPECT_NEAR(s.y1, screen.y - insets.top, 1.f);
    // Across, the box has room to spare, so its middle must fall at 270 px, half of 540.
    EXPECT_NEAR((s.x0 + s.x1) * 0.5f, screen.x * 0.5f, 1.f);
}
