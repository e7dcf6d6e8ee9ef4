// Spool: how a roll looks — rope wound on a coil between two flanges, with a hub on top. The
// coil is drawn in the roll's colour and grows from a thin core to the flanges' edge as rope is
// paid in; the flanges and the hub are lighter tones of the colour (SpoolTone), so the roll's
// colour reads from above as well as from the side.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

// A part of a spool drawn in a tone of the roll's colour: mixed towards white by `lighten`.
class SpoolTone : public host::ComponentOf<SpoolTone> {
  public:
    float lighten = 0;
};

// On the coil's object (its ModelRenderer is the wound rope).
class Spool : public host::ComponentOf<Spool> {
  public:
    float emptyDiameter = 0.4f;
    float fullDiameter = 0.74f;
    float outerDiameter = 0.86f; // the flanges
    float height = 1;            // flange to flange
    float fill = 0;              // share of the rope a full roll holds, 0 to 1

    // The cylinder the whole spool fills, in the coil's units.
    host::Vec3 OuterSize() const { return {outerDiameter, height, outerDiameter}; }

    // Paints the coil in `color` and every toned part under it in its tone.
    void Paint(host::Color color);
    // Sizes the coil for a share of the rope.
    void Fill(float share);
};

// The colour `color` mixed towards white by `lighten` (0 to 1).
host::Color Lighter(host::Color color, float lighten);

// Paints a roll model: a spool with its tones, or a plain model's renderer.
void PaintRollModel(host::GameObject* model, host::Color color);

} // namespace tangle
