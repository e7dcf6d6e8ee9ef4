/*
 * Turns one colour and one fill share into the look of a spool: the coil takes the colour itself,
 * toned parts below it take a lighter mix, and the coil's width follows the share.
 */
#include "game/board/rolls/Spool.h"

#include <algorithm>

#include "host/objects/Transform.h"
#include "host/render/Render.h"

namespace tangle {

// The white end of the mix carries the colour's own alpha, so lightening leaves transparency
// alone.
host::Color Lighter(host::Color c, float lighten) {
    return host::Color::Lerp(c, {1, 1, 1, c.a}, std::clamp(lighten, 0.f, 1.f));
}

namespace {
void PaintTones(host::Transform* t, host::Color color) {
    for (host::Transform* child : t->children()) {
        host::GameObject* part = child->gameObject();
        if (auto* tone = part->GetComponent<SpoolTone>())
            if (auto* model = part->GetComponent<host::ModelRenderer>())
                model->color = Lighter(color, tone->lighten);
        // Descends through untoned children too, so a toned part is found at any depth.
        PaintTones(child, color);
    }
}
} // namespace

void Spool::Paint(host::Color color) {
    if (auto* coil = GetComponent<host::ModelRenderer>()) coil->color = color;
    PaintTones(transform(), color);
}

void Spool::Fill(float share) {
    fill = std::clamp(share, 0.f, 1.f);
    if (auto* coil = GetComponent<host::ModelRenderer>()) {
        // With the default diameters, half full gives 0.4 + 0.34 × 0.5 = 0.57. Only x and z
        // change; the height stays.
        float d = emptyDiameter + (fullDiameter - emptyDiameter) * fill;
        coil->size.x = coil->size.z = d;
    }
}

void PaintRollModel(host::GameObject* model, host::Color color) {
    if (!model) return;
    if (auto* spool = model->GetComponent<Spool>())
        spool->Paint(color);
    else if (auto* renderer = model->GetComponent<host::ModelRenderer>())
        renderer->color = color;
}

} // namespace tangle
