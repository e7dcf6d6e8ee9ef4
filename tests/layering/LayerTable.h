// The layers of the source tree and which may include which. Dependencies point one way,
// base ← host ← wire ← bus ← game ← app, except that wire sees only base (the server shares
// it); the server sees wire and base and is reached only through app/embedded, only host/sdl
// sees SDL, and the level tools see only the level format and base. Inside the game, save ←
// audio ← economy ← flow ← wheel and board ← flow: the board sees no other part of the game.
// Tests and benchmarks see what the layers they exercise see, plus the helpers under tests/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tangle::layering {

// Names of what an include can reach besides the layers' folders.
inline constexpr std::string_view SdlHeaders = "SDL";
inline constexpr std::string_view TestHelpers = "test helpers";

struct Area {
    std::string name;                    // the layer, or the test folder
    std::vector<std::string> mayInclude; // besides its own layer
};

// The area a file belongs to, by the longest folder of the table that holds it ('/'-separated,
// relative to the repository root); nullopt for a file in no known folder.
std::optional<Area> AreaOf(std::string_view path);

// The layer a file in the tree belongs to as the target of an include: a layer's name, or
// TestHelpers for anything under tests/; nullopt outside every layer.
std::optional<std::string> LayerOf(std::string_view path);

// The folder an include root names ("game" → "src/game"); nullopt when it is no include root.
std::optional<std::string> FolderOfIncludeRoot(std::string_view root);

} // namespace tangle::layering
