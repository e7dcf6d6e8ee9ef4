// The world as the camera sees it: models land where the camera projects them, in their
// colour, nearer ones drawn last; hidden objects and back faces are not drawn.
#include <gtest/gtest.h>

#include "host/draw/WorldDraw.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

using namespace host;

namespace {

struct WorldDrawTest : ::testing::Test {
    Engine engine;
    Camera* camera = nullptr;
    Vec2 size{540, 960};
    WorldDrawTest() {
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 10, 0});
        cam->transform()->SetEulerAngles({90, 0, 0}); // straight down, +z up on screen
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    }
    ModelRenderer* Box(Vec3 at, Color c) {
        auto* g = GameObject::Create("Box");
        g->transform()->SetPosition(at);
        auto* m = g->AddComponent<ModelRenderer>();
        m->color = c;
        return m;
    }
    // The colour of the last triangle covering a pixel (window coordinates, y down).
    static bool Covers(const draw::Vertex* v, Vec2 p) {
        auto side = [](Vec2 a, Vec2 b, Vec2 q) {
            return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        };
        float d0 = side(v[0].pos, v[1].pos, p), d1 = side(v[1].pos, v[2].pos, p),
              d2 = side(v[2].pos, v[0].pos, p);
        return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
    }
    std::optional<Color> TopColourAt(const draw::DrawList& list, Vec2 p) {
        std::optional<Color> top;
        for (size_t i = 0; i + 2 < list.vertices.size(); i += 3)
            if (Covers(&list.vertices[i], p)) top = list.vertices[i].color;
        return top;
    }
};

bool Reddish(Color c) {
    return c.r > 0.4f && c.g < 0.1f && c.b < 0.1f;
}
bool Greenish(Color c) {
    return c.g > 0.4f && c.r < 0.1f && c.b < 0.1f;
}

} // namespace

TEST_F(WorldDrawTest, ModelsAppearWhereTheCameraProjectsThem) {
    Box({2, 0, 3}, {1, 0, 0});
    draw::DrawList list;
    auto stats = draw::DrawWorld(engine, size, list);
    EXPECT_EQ(stats.models, 1);
    EXPECT_EQ(list.clearColor, camera->backgroundColor);
    Vec2 p = camera->WorldToScreenPoint({2, 0.5f, 3}, size);
    auto c = TopColourAt(list, {p.x, size.y - p.y});
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(Reddish(*c));
    EXPECT_FALSE(TopColourAt(list, {5, 5}).has_value());
    // Seen from above and to one side: the top and the two sides that face the camera, no
    // back faces.
    EXPECT_EQ(stats.triangles, 6);
}

TEST_F(WorldDrawTest, NearerModelsAreDrawnOverFartherOnes) {
    Box({0, 0, 0}, {1, 0, 0});
    Box({0, 3, 0}, {0, 1, 0})->size = {0.5f, 0.5f, 0.5f}; // above it, nearer the camera
    draw::DrawList list;
    draw::DrawWorld(engine, size, list);
    auto c = TopColourAt(list, {size.x / 2, size.y / 2});
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(Greenish(*c));
}

TEST_F(WorldDrawTest, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
    auto* a = Box({0, 0, 0}, {1, 0, 0});
    auto* b = Box({1, 0, 0}, {1, 0, 0});
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    draw::DrawList list;
    EXPECT_EQ(draw::DrawWorld(engine, size, list).models, 0);
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(WorldDrawTest, LinesAndSpritesFaceTheCamera) {
    auto* g = GameObject::Create("Rope");
    auto* line = g->AddComponent<LineRenderer>();
    line->SetPositions({{-1, 0, 0}, {1, 0, 0}});
    line->startColor = line->endColor = {0, 1, 0};
    auto* s = GameObject::Create("Knot")->AddComponent<SpriteRenderer>();
    s->transform()->SetPosition({0, 0, 2});
    s->color = {1, 0, 0};
    draw::DrawList list;
    draw::DrawWorld(engine, size, list);
    Vec2 mid = camera->WorldToScreenPoint({0, 0, 0}, size);
    Vec2 knot = camera->WorldToScreenPoint({0, 0, 2}, size);
    auto lc = TopColourAt(list, {mid.x, size.y - mid.y});
    auto kc = TopColourAt(list, {knot.x, size.y - knot.y});
    ASSERT_TRUE(lc && kc);
    EXPECT_TRUE(Greenish(*lc));
    EXPECT_TRUE(Reddish(*kc));
}
