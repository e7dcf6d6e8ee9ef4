// A small JSON picture of the running program for outside observers (the real-window test):
// where the start button and the front-row rolls are on the window, how many rolls are left.
// Written atomically (temporary file, then rename) so a reader never sees half a file.
#pragma once

#include <filesystem>

#include "host/engine/EngineFwd.h"

namespace tangle::desktop {

// Writes the state of `engine` for a window of the given pixel size; false when it cannot.
bool WriteStateFile(host::Engine& engine, const std::filesystem::path& file, int width, int height);

} // namespace tangle::desktop
