// The uniform generator behind the shuffle tool's deal and its flashes. One generator for the
// process, seeded from the system unless a driver fixes the seed to replay a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace tangle {

std::mt19937& ToolRandom();
void SeedToolRandom(std::uint32_t seed);

// Uniform in [0, size).
inline std::size_t RandomIndex(std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(ToolRandom());
}

// In place: for i from the last index down to 1, swap i with a uniform j in [0, i].
template <class T> void FisherYatesShuffle(std::vector<T>& values) {
    for (std::size_t i = values.size(); i-- > 1;)
        std::swap(values[i], values[RandomIndex(i + 1)]);
}

} // namespace tangle
