/*
 * Builds the generator on first use; SeedToolRandom restarts that same object's sequence.
 */
#include "game/flow/ToolRandom.h"

namespace tangle {

std::mt19937& ToolRandom() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void SeedToolRandom(std::uint32_t seed) {
    ToolRandom().seed(seed);
}

} // namespace tangle
