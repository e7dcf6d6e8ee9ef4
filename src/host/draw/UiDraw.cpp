/*
 * Turns an engine's user interface into draw list primitives. DrawInterface() walks the sorted
 * layers and hands images and texts to a Painter, which maps each element's local plane to window
 * pixels through a Frame. Images and the caret become triangles, while labels become text items
 * for the backend's font renderer. Masks therefore work in two ways: triangles are clipped after
 * they have been added, and a text item carries its clip box with it.
 */
#include "host/draw/UiDraw.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/draw/Icons.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/ui/UiSystem.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/LayerWalk.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

namespace host::draw {

namespace {

// The outline drawn for an image that is neither an icon nor a radial fill.
enum class SpriteShape { Rect, Ellipse, Rounded };

// Picks the outline from words in the sprite's name, ignoring case. The ellipse words are tested
// first, so "RoundKnob" is an ellipse. A match anywhere in the name counts: "Background" contains
// "round" and gets rounded corners.
SpriteShape ShapeOf(const std::string& sprite) {
    std::string s = sprite;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (s.find("circle") != std::string::npos || s.find("knob") != std::string::npos)
        return SpriteShape::Ellipse;
    if (s.find("round") != std::string::npos) return SpriteShape::Rounded;
    return SpriteShape::Rect;
}

// A mask in window pixels with y down, so y0 is the upper edge.
struct ClipBox {
    float x0, y0, x1, y1;
};

// Holds references to the engine and the draw list, so it must not outlive the DrawInterface()
// call that made it. The camera may be null.
struct Painter {
    Engine& engine;
    Vec2 screen;
    DrawList& out;
    Camera* camera;

    // A point of an element's plane in window pixels (y down).
    Vec2 ToWindow(const ui::Canvas* root, Vec3 world) const {
        // Only a world-space canvas goes through the camera, and without one it is mapped like the
        // others, whose world coordinates are taken as pixels with y up. On a screen 960 high, y =
        // 900 becomes 60.
        if (root->renderMode == ui::Canvas::RenderMode::WorldSpace && camera) {
            Vec2 p = camera->WorldToScreenPoint(world, screen);
            return {p.x, screen.y - p.y};
        }
        return {world.x, screen.y - world.y};
    }

    // Maps the element's local (x right, y up) point to the window.
    struct Frame {
        Vec2 origin, ax, ay; // window position of local (0,0), and of unit steps in x and y
        Vec2 At(float x, float y) const { return origin + ax * x + ay * y; }
    };
    Frame FrameOf(const ui::RectTransform* rt, const ui::Canvas* root) const {
        const Transform* t = rt->transform();
        // Mapping the origin and one unit step along each axis captures position, scale and
        // rotation together, so later points need no further transform calls.
        Vec2 o = ToWindow(root, t->TransformPoint({0, 0, 0}));
        Vec2 x = ToWindow(root, t->TransformPoint({1, 0, 0}));
        Vec2 y = ToWindow(root, t->TransformPoint({0, 1, 0}));
        return {o, x - o, y - o};
    }

    // The caret of a focused input field, in its text's colour, while it blinks on.
    void DrawCaret(const ui::Text& text, const ui::Canvas* root) {
        auto* field = text.gameObject()->GetComponentInParent<ui::InputField>();
        ui::Rect r;
        // A field can have other labels beneath it; only its own textComponent may draw the caret.
        // CaretRect() fills r, so r is used only after that call has succeeded.
        if (!field || field->textComponent.get() != &text || !field->isFocused() ||
            !field->caretVisible() || !field->CaretRect(r))
            return;
        Frame f = FrameOf(text.rectTransform(), root);
        // The length of ax is pixels per local unit. At 2 pixels per unit, half is 0.625 and the
        // caret 1.25 units wide, which is 2.5 pixels again. The lower limit avoids dividing by 0
        // for an element scaled to nothing.
        float unitsPerPixel = 1.f / std::max(1e-4f, std::sqrt(f.ax.x * f.ax.x + f.ax.y * f.ax.y));
        float half = 1.25f * unitsPerPixel; // about two and a half pixels wide
        Color c = text.DrawColor();
        out.Quad(f.At(r.xMin() - half, r.yMin()), f.At(r.xMin() + half, r.yMin()),
                 f.At(r.xMin() + half, r.yMax()), f.At(r.xMin() - half, r.yMax()), c);
    }

    // Ellipses and rounded rectangles are drawn as a fan from the centre to a rim of points, which
    // works because both are convex.
    void Shape(const Frame& f, ui::Rect r, SpriteShape shape, Color c) {
        auto at = [&](float x, float y) { return f.At(x, y); };
        if (shape == SpriteShape::Rect) {
            out.Quad(at(r.xMin(), r.yMin()), at(r.xMax(), r.yMin()), at(r.xMax(), r.yMax()),
                     at(r.xMin(), r.yMax()), c);
            return;
        }
        float cx = (r.xMin() + r.xMax()) * 0.5f, cy = (r.yMin() + r.yMax()) * 0.5f;
        float hw = (r.xMax() - r.xMin()) * 0.5f, hh = (r.yMax() - r.yMin()) * 0.5f;
        // A 200 by 100 rectangle has half sides 100 and 50, so its corner radius is 17.5.
        float radius = shape == SpriteShape::Ellipse ? 0 : std::min(hw, hh) * 0.35f;
        std::vector<Vec2> rim;
        // Steps for the whole ellipse, but for a single corner of a rounded rectangle, whose rim
        // has 4 × 7 = 28 points.
        const int steps = shape == SpriteShape::Ellipse ? 40 : 6;
        if (shape == SpriteShape::Ellipse) {
            for (int i = 0; i < steps; ++i) {
                float a = 2 * Pi * float(i) / steps;
                rim.push_back(at(cx + std::cos(a) * hw, cy + std::sin(a) * hh));
            }
        } else {
            // Centre of each corner's arc and its starting angle in degrees, counter-clockwise
            // from the top right. The order matters: the fan joins the end of one arc to the start
            // of the next, which makes the straight sides.
            const float corners[4][3] = {{cx + hw - radius, cy + hh - radius, 0},
                                         {cx - hw + radius, cy + hh - radius, 90},
                                         {cx - hw + radius, cy - hh + radius, 180},
                                         {cx + hw - radius, cy - hh + radius, 270}};
            for (auto& k : corners)
                for (int i = 0; i <= steps; ++i) {
                    float a = (k[2] + 90.f * float(i) / steps) * Deg2Rad;
                    rim.push_back(at(k[0] + std::cos(a) * radius, k[1] + std::sin(a) * radius));
                }
        }
        Vec2 centre = at(cx, cy);
        // The modulo joins the last rim point to the first and closes the shape.
        for (size_t i = 0; i < rim.size(); ++i)
            out.Triangle({centre, c}, {rim[i], c}, {rim[(i + 1) % rim.size()], c});
    }

    void RadialFill(const Frame& f, ui::Rect r, const ui::Image& img, Color c) {
        float amount = img.EffectiveFill();
        if (amount <= 0) return;
        float cx = (r.xMin() + r.xMax()) * 0.5f, cy = (r.yMin() + r.yMax()) * 0.5f;
        float hw = (r.xMax() - r.xMin()) * 0.5f, hh = (r.yMax() - r.yMin()) * 0.5f;
        // Origins 0 to 3 are bottom, right, top and left, as angles with y up; other values are
        // clamped. With origin 2, clockwise and an amount of 0.25, the fill runs from the top to
        // the right.
        const float startDeg[4] = {-90, 0, 90, 180};
        float start = startDeg[std::clamp(img.fillOrigin, 0, 3)] * Deg2Rad;
        float dir = img.fillClockwise ? -1.f : 1.f;
        // A full circle takes 48 slices and a quarter 12; tiny amounts still get 2.
        int steps = std::max(2, int(48 * amount));
        Vec2 centre = f.At(cx, cy);
        auto rim = [&](float a) { return f.At(cx + std::cos(a) * hw, cy + std::sin(a) * hh); };
        for (int i = 0; i < steps; ++i) {
            float a0 = start + dir * 2 * Pi * amount * float(i) / steps;
            float a1 = start + dir * 2 * Pi * amount * float(i + 1) / steps;
            out.Triangle({centre, c}, {rim(a0), c}, {rim(a1), c});
        }
    }

    // An icon's unit square, fitted into the rectangle and centred.
    void Icon(const Frame& f, ui::Rect r, const std::vector<Vec2>& tris, Color c) {
        // In a 200 by 100 rectangle the side is 100 and the icon starts 50 units in from the left.
        float side = std::min(r.width, r.height);
        float x0 = r.center().x - side / 2, y0 = r.center().y - side / 2;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            auto at = [&](Vec2 p) { return f.At(x0 + p.x * side, y0 + p.y * side); };
            out.Triangle({at(tris[i]), c}, {at(tris[i + 1]), c}, {at(tris[i + 2]), c});
        }
    }

    void DrawImage(const ui::Image& img, const ui::Canvas* root) {
        Color c = img.DrawColor();
        if (c.a <= 0.002f) return;
        const ui::RectTransform* rt = img.rectTransform();
        if (!rt) return;
        Frame f = FrameOf(rt, root);
        // Icons come first, so an image with an icon sprite ignores its type and fill settings.
        if (const std::vector<Vec2>* icon = IconTriangles(img.sprite)) {
            Icon(f, rt->rect(), *icon, c);
            return;
        }
        if (img.type == ui::Image::Type::Filled &&
            img.fillMethod == ui::Image::FillMethod::Radial360)
            RadialFill(f, rt->rect(), img, c);
        else
            Shape(f, img.type == ui::Image::Type::Filled ? img.FilledRect() : rt->rect(),
                  ShapeOf(img.sprite), c);
    }

    void DrawText(const ui::Text& text, const ui::Canvas* root, const ClipBox* mask) {
        Color base = text.DrawColor();
        if (base.a <= 0.002f || text.text.empty()) return;
        const ui::RectTransform* rt = text.rectTransform();
        if (!rt) return;
        const ui::TextLayout& layout = text.layout();
        ui::Rect r = rt->rect();
        Frame f = FrameOf(rt, root);
        float scale = std::sqrt(f.ay.x * f.ay.x + f.ay.y * f.ay.y); // pixels per unit
        if (scale <= 1e-4f) return;
        Vec2 topLeft = f.At(r.xMin(), r.yMax());
        Vec2 bottomRight = f.At(r.xMax(), r.yMin());
        // Glyphs are drawn upright: the text of a turned element (a label on a wheel) keeps
        // its box upright around the point where the element's centre turned to.
        if (std::fabs(f.ax.y) > 1e-4f || f.ax.x < 0) {
            // ax.y is not 0 when the element is turned, and ax.x is negative when it is upside
            // down or mirrored. A 100 by 20 label at scale 2 gets an upright box of 200 by 40
            // pixels around its centre.
            Vec2 centre = f.At(r.center().x, r.center().y);
            Vec2 half{r.width * scale / 2, r.height * scale / 2};
            topLeft = centre - half;
            bottomRight = centre + half;
        }
        // Any horizontal mode but Overflow clips, while vertically only Truncate does.
        bool clipH = text.horizontalOverflow != ui::HorizontalWrapMode::Overflow;
        bool clipV = text.verticalOverflow == ui::VerticalWrapMode::Truncate;
        for (const ui::TextLine& line : layout.lines)
            for (const ui::PlacedRun& run : line.runs) {
                TextItem item;
                item.text = run.text;
                item.font = run.face.font;
                item.size = float(run.face.size) * scale;
                item.bold = run.face.bold;
                item.italic = run.face.italic;
                Color c = run.color.value_or(base);
                // A run's own colour replaces the label's, but the label's alpha still applies, so
                // fading the label fades its coloured runs too: 0.5 and 0.5 give 0.25.
                if (run.color) c.a *= base.a;
                item.color = c;
                // Layout offsets are in local units with y down from the top of the box, hence the
                // scale and the plus sign.
                item.origin = {topLeft.x + (line.x + run.x) * scale, topLeft.y + line.y * scale};
                // A label clips to its own rectangle on the axes where it does not overflow.
                auto span = [](bool clip, float a, float b, float& lo, float& hi) {
                    // Leaves one pixel of slack on each side. Taking min and max keeps lo below hi
                    // even if the element is flipped.
                    lo = clip ? std::min(a, b) - 1 : -1e9f;
                    hi = clip ? std::max(a, b) + 1 : 1e9f;
                };
                span(clipH, topLeft.x, bottomRight.x, item.clipX0, item.clipX1);
                span(clipV, topLeft.y, bottomRight.y, item.clipY0, item.clipY1);
                // Narrows the label's clip to the part inside the mask, without slack, and drops a
                // run for which nothing is left.
                if (mask) {
                    item.clipX0 = std::max(item.clipX0, mask->x0);
                    item.clipY0 = std::max(item.clipY0, mask->y0);
                    item.clipX1 = std::min(item.clipX1, mask->x1);
                    item.clipY1 = std::min(item.clipY1, mask->y1);
                    if (item.clipX1 <= item.clipX0 || item.clipY1 <= item.clipY0) continue;
                }
                out.Text(std::move(item));
            }
    }
};

} // namespace

void DrawInterface(Engine& engine, Vec2 screenSize, DrawList& out) {
    Engine* saved = Engine::CurrentOrNull();
    // Camera::main() takes no engine argument, so this engine is made current before it is called.
    // The previous one is put back at the end; if there was none, this engine stays current.
    engine.MakeCurrent();
    Painter p{engine, screenSize, out, Camera::main()};
    for (ui::Canvas* layer : ui::UiSystem::Of(engine).SortedLayers()) {
        const ui::Canvas* root = layer->rootCanvas();
        ui::WalkLayer(layer, [&](const ui::DrawnGraphic& d) {
            // Masks clip in screen pixels (y up); the draw list is in window pixels (y down).
            ClipBox box{d.clip.xMin(), screenSize.y - d.clip.yMax(), d.clip.xMax(),
                        screenSize.y - d.clip.yMin()};
            // The flip swaps the edges: on a screen 960 high, a clip from y = 100 to 300 becomes
            // 660 to 860.
            const ClipBox* mask = d.clipped ? &box : nullptr;
            if (auto* img = dynamic_cast<const ui::Image*>(d.graphic)) {
                // Remembers where this image's vertices begin, so that its mask leaves earlier
                // graphics untouched.
                size_t first = out.vertices.size();
                p.DrawImage(*img, root);
                if (mask) out.ClipSince(first, mask->x0, mask->y0, mask->x1, mask->y1);
            } else if (auto* txt = dynamic_cast<const ui::Text*>(d.graphic)) {
                p.DrawText(*txt, root, mask);
                size_t first = out.vertices.size();
                // Comes after the text so that the caret lies on top. It is made of triangles and
                // needs ClipSince(), whereas the text was given its mask in DrawText().
                p.DrawCaret(*txt, root);
                if (mask) out.ClipSince(first, mask->x0, mask->y0, mask->x1, mask->y1);
            }
        });
    }
    if (saved) saved->MakeCurrent();
}

} // namespace host::draw
