// The "Start" scene: the entry point of the build. Until the startup flow exists it goes
// straight on to the level screen.
#pragma once

namespace tangle {

void BuildStartScene();

} // namespace tangle
