// Render state: components that only carry what is to be drawn. The game sets them, tests
// read them, and the desktop backend draws them. A renderer draws only while its object is
// active in the hierarchy and the renderer is enabled (visible()).
#pragma once

#include <string>
#include <vector>

#include "host/Math.h"
#include "host/objects/Component.h"

namespace host {

class Renderer : public Component {
  public:
    bool visible() const { return isActiveAndEnabled(); }
};

// A solid model of a basic shape, sized in local units before the transform's scale. A Coil
// is a cylinder without caps whose side is ridged like wound cord. `depthBias` draws the model
// that much farther from the camera than it is, so a flat plate stays under what lies on it.
class ModelRenderer : public ComponentOf<ModelRenderer, Renderer> {
  public:
    enum class Shape { Box, Cylinder, Sphere, Capsule, Plane, Torus, Cone, Coil };
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    Color color = Color::White();
    float alpha = 1;
    float depthBias = 0;
};

// A flat picture facing the camera, width × height in local units; a sprite named
// "icon/NAME" is drawn as that vector icon (host/draw/Icons.h), otherwise as a rectangle.
class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
  public:
    Color color = Color::White();
    float width = 1;
    float height = 1;
    std::string sprite;
};

// A polyline through world-space points, its colour blended from start to end. A cord is
// drawn as twisted rope: a shaded strip with a lit ridge and twists moving along it.
class LineRenderer : public ComponentOf<LineRenderer, Renderer> {
  public:
    std::vector<Vec3> points;
    Color startColor = Color::White();
    Color endColor = Color::White();
    Color emissionColor = Color::Black();
    float width = 0.1f;
    bool cord = false;

    int positionCount() const { return int(points.size()); }
    void SetPositionCount(int count) { points.resize(size_t(count < 0 ? 0 : count)); }
    // An index outside 0..positionCount()-1 is ignored with an error logged.
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> p) { points = std::move(p); }
};

// A one-off burst of particles; Play records when it fired. Where each particle goes follows
// from the play count alone, so a burst looks the same on every run.
class ParticleBurst : public ComponentOf<ParticleBurst, Renderer> {
  public:
    Color color = Color::White();
    // Every other particle takes this colour when it is not transparent.
    Color secondColor = Color(0, 0, 0, 0);
    int count = 12;
    float lifetime = 0.5f; // seconds of game time a burst shows
    float spread = 1.6f;   // world units a particle of average speed travels sideways
    float rise = 1.f;      // upward speed, world units a second
    float gravity = 2.f;   // pull back down
    float size = 0.09f;    // half the side of a particle at its birth
    bool spin = false;     // particles turn as they fly (shards, confetti)
    int playCount = 0;
    double lastPlayTime = -1;

    void Play();
    void Stop() { stopped_ = true; }
    bool isPlaying() const;

  private:
    bool stopped_ = true;
};

} // namespace host
