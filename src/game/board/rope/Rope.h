// Rope: the line from a knot holder's rope start to its rope end — a curve sagging below the
// straight line with a sideways wave travelling along it. Redrawn every frame while drawing;
// idle ropes cost nothing (the component stays disabled until the holder starts).
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/render/Render.h"

namespace tangle {

class Rope : public host::ComponentOf<Rope> {
  public:
    host::Ref<host::GameObject> startPoint;
    host::Ref<host::GameObject> endPoint;
    int segmentCount = 20;
    float waveAmplitude = 0.2f;
    float waveFrequency = 2.f;
    float waveSpeed = 3.f;
    float yOffset = -1.f;
    host::Ref<host::LineRenderer> line;
    bool drawRope = false;

    void Awake() override;
    void Update() override;
    // Gives the line its points and redraws it every frame from now on.
    void StartDrawing();
    void DrawRope();
};

} // namespace tangle
