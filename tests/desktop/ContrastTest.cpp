// The colours a player must read stand out on every backdrop a level may get: shipped levels
// that together use every colour code are drawn headless on each backdrop the level builder
// chooses from, and the drawn colour of every knot a player can see is held against the
// backdrop drawn beside it, and the top of every roll against the tile it stands on, by the
// relative-luminance contrast ratio (at least 3:1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "app/desktop/Shot.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/BoardTemplates.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/flow/GameManager.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

using namespace tangle;
using namespace tangle::desktop;

namespace colour_contrast {
namespace {

constexpr double MinContrast = 3.0;
constexpr int Width = 540, Height = 960;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

double Linear(int channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(Rgb a, Rgb b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Name(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The pixel is the colour drawn with some lighting: each channel the same share of it.
bool IsShadeOf(Rgb pixel, host::Color color) {
    float k = (pixel.r + pixel.g + pixel.b) / (255.f * (color.r + color.g + color.b));
    auto near = [k](int channel, float c) { return std::abs(channel - 255.f * c * k) <= 4; };
    return near(pixel.r, color.r) && near(pixel.g, color.g) && near(pixel.b, color.b);
}

class Picture {
  public:
    Picture(const ShotPicture& p, const host::Camera& camera) : p_(p), camera_(camera) {}
    // The drawn colour where a world point lands; false off the picture.
    bool At(host::Vec3 world, Rgb& out) const {
        host::Vec2 q = camera_.WorldToScreenPoint(world, {float(p_.width), float(p_.height)});
        return Pixel(int(q.x), p_.height - 1 - int(q.y), out);
    }
    bool Pixel(int x, int y, Rgb& out) const {
        if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return false;
        const std::uint8_t* px = &p_.rgba[(size_t(y) * size_t(p_.width) + size_t(x)) * 4];
        out = {px[0], px[1], px[2]};
        return true;
    }
    int Row(host::Vec3 world) const {
        host::Vec2 q = camera_.WorldToScreenPoint(world, {float(p_.width), float(p_.height)});
        return p_.height - 1 - int(q.y);
    }

  private:
    const ShotPicture& p_;
    const host::Camera& camera_;
};

struct Worst {
    double contrast = 1e9;
    std::string where;
    void Take(double c, const std::string& what) {
        if (c < contrast) {
            contrast = c;
            where = what;
        }
    }
};

// Every knot of a holder the player can see (not under its hide panel), against the backdrop
// at its height beside the columns.
void MeasureKnots(const Picture& picture, LevelSpawner& spawner, const std::string& label,
                  Worst& worst, int& measured) {
    for (const auto& column : spawner.columnTransforms) {
        if (!column) continue;
        for (host::Transform* child : column->transform()->children()) {
            auto* holder = child->gameObject()->GetComponent<KnotsHolder>();
            if (!holder || holder->hidePanel || !holder->knotsParent) continue;
            for (host::Transform* knot : holder->knotsParent->transform()->children()) {
                auto* sprite = knot->gameObject()->GetComponent<host::SpriteRenderer>();
                if (!sprite || !sprite->visible()) continue;
                Rgb drawn, backdrop;
                if (!picture.At(knot->position(), drawn)) continue;
                if (!picture.Pixel(1, picture.Row(knot->position()), backdrop)) continue;
                ++measured;
                worst.Take(Contrast(drawn, backdrop), label + ": knot of colour " +
                                                          std::to_string(holder->colorId) + " " +
                                                          Name(drawn) + " on " + Name(backdrop));
            }
        }
    }
}

// Every roll on the board, the top of its spool against the corners of its tile that show.
void MeasureRolls(const Picture& picture, host::Engine& engine, LevelSpawner& spawner,
                  const std::string& label, Worst& worst, int& measured) {
    for (Roll* roll : BoardRegistry::Of(engine).Rolls()) {
        if (roll->isMoved || (roll->hideModelObj && roll->hideModelObj->activeSelf())) continue;
        const std::string& n = roll->gameObject()->name();
        int x = std::atoi(n.c_str() + n.find('_') + 1), y = std::atoi(n.c_str() + n.rfind('_') + 1);
        host::GameObject* tile = spawner.tileGrid.TileAt(x, y);
        host::GameObject* shown =
            roll->isMovable ? roll->rollModel.get() : roll->notMovableModel.get();
        if (!tile || !shown) continue;
        auto* model = shown->GetComponent<host::ModelRenderer>();
        host::Vec3 top = shown->transform()->position() + host::Vec3{0, model->size.y * 0.5f, 0};
        host::Vec3 t = tile->transform()->position();
        Rgb drawn;
        if (!picture.At(top, drawn)) continue;
        const host::Color tileColor = tile->GetComponent<host::ModelRenderer>()->color;
        for (host::Vec3 corner :
             {host::Vec3{-0.42f, 0.06f, -0.42f}, host::Vec3{0.42f, 0.06f, -0.42f},
              host::Vec3{-0.42f, 0.06f, 0.42f}, host::Vec3{0.42f, 0.06f, 0.42f}}) {
            Rgb ground;
            // Neighbouring pieces may cover a corner: only a pixel of the tile counts.
            if (!picture.At(t + corner, ground) || !IsShadeOf(ground, tileColor)) continue;
            ++measured;
            worst.Take(Contrast(drawn, ground), label + ": roll " + n + " of colour " +
                                                    std::to_string(roll->colorId) +
                                                    (roll->isMovable ? "" : " (waiting)") + " " +
                                                    Name(drawn) + " on " + Name(ground));
        }
    }
}

class ColourContrast : public testing::TestWithParam<int> {};

TEST_P(ColourContrast, EveryPaletteColourStandsOutOnEveryBackdrop) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const int index = GetParam();
    DesktopOptions o;
    o.command = "shot";
    o.levelIndex = index;
    o.pressStart = true;
    o.width = Width;
    o.height = Height;
    HeadlessSession session;
    std::string error;
    bool bad = false;
    ASSERT_TRUE(session.Open(o, error, bad)) << error;
    session.engine().MakeCurrent();
    LevelSpawner* spawner = GameManager::Instance(session.engine())->levelSpawner.get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(spawner->backgrounds.empty());
    for (size_t b = 0; b < spawner->backgrounds.size(); ++b) {
        session.engine().MakeCurrent();
        host::Camera* camera = host::Camera::main();
        camera->backgroundColor = spawner->backgrounds[b];
        auto picture = session.Picture(error);
        ASSERT_TRUE(picture.has_value()) << error;
        session.engine().MakeCurrent();
        Picture view(*picture, *camera);
        const std::string label =
            "level " + std::to_string(index + 1) + ", backdrop " + std::to_string(b);
        Worst knots, rolls;
        int knotCount = 0, rollCount = 0;
        MeasureKnots(view, *spawner, label, knots, knotCount);
        MeasureRolls(view, session.engine(), *spawner, label, rolls, rollCount);
        EXPECT_GT(knotCount, 0) << label;
        EXPECT_GT(rollCount, 0) << label;
        EXPECT_GE(knots.contrast, MinContrast) << knots.where;
        EXPECT_GE(rolls.contrast, MinContrast) << rolls.where;
    }
}

// Together these levels use all nine colour codes, on boards from the first to the largest.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, ColourContrast,
                         testing::Values(0, 3, 12, 30, 50, 75, 105, 200, 450, 722, 839));

} // namespace
} // namespace colour_contrast
