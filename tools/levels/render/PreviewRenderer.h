// Draws a level top-down as the player meets it: the queue columns at the top with their
// front holders nearest the containers, the row of containers, and the board with its open
// front row facing up. Marks show hidden, frozen, key, lock and connected rolls; pipes show
// their facing and the colours they will emit.
#pragma once

#include "levels/model/LevelFile.h"
#include "levels/render/Canvas.h"

#include <string>

namespace tangle::levels {

struct PreviewOptions {
    int levelIndex = 0;       // decides the number of containers and the caption
    int maxHoldersShown = 10; // per column; the rest is counted
};

Canvas RenderPreview(const LevelData& level, const PreviewOptions& options);

} // namespace tangle::levels
