/*
 * Checks render components on a live Engine without drawing anything: whether a model counts as
 * visible, how a line stores its points, and how a burst's playing state follows the engine's
 * clock. An Engine is constructed before the first GameObject in each test, and time moves only
 * through RunFor.
 */
#include <gtest/gtest.h>

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

using namespace host;

TEST(Renderer, VisibleOnlyWhileActiveInHierarchyAndEnabled) {
    Engine engine;
    auto* parent = GameObject::Create("Board");
    auto* model = GameObject::Create("Roll", parent->transform())->AddComponent<ModelRenderer>();
    EXPECT_TRUE(model->visible());
    parent->SetActive(false);
    EXPECT_FALSE(model->visible());
    // The parent goes back on first, so only the disabled renderer can explain the final result.
    parent->SetActive(true);
    model->SetEnabled(false);
    EXPECT_FALSE(model->visible());
}

TEST(LineRenderer, PositionsAreSetInRangeOnly) {
    Engine engine;
    auto* line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, {1, 2, 3});
    line->SetPosition(2, {4, 5, 6});
    // Capturing starts after the valid writes, so the two errors belong to index 3, one past the
    // end, and -1.
    LogCapture log;
    line->SetPosition(3, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(0), Vec3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(1), Vec3());
    EXPECT_EQ(line->GetPosition(2), Vec3(4, 5, 6));
    line->SetPositions({{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(line->positionCount(), 2);
}

TEST(ParticleBurst, PlaysForItsLifetimeInGameTime) {
    Engine engine;
    auto* burst = GameObject::Create("Burst")->AddComponent<ParticleBurst>();
    burst->lifetime = 0.5f;
    EXPECT_FALSE(burst->isPlaying());
    engine.RunFor(1.f);
    burst->Play();
    EXPECT_EQ(burst->playCount, 1);
    EXPECT_NEAR(burst->lastPlayTime, 1.0, 1e-4);
    // 0.4 s is inside the 0.5 s lifetime; the next step brings it to 0.6 s, past the end.
    engine.RunFor(0.4f);
    EXPECT_TRUE(burst->isPlaying());
    engine.RunFor(0.2f);
    EXPECT_FALSE(burst->isPlaying());
    burst->Play();
    burst->Stop();
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_EQ(burst->playCount, 2);
}
