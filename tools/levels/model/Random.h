// A small seeded random source whose sequence is the same on every platform and standard
// library, so a generator seed always remakes the same level set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tangle::levels {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // Seeds that differ only in a level index give unrelated sequences.
    Random(uint64_t seed, uint64_t stream) : state_(seed ^ (stream * 0xd1342543de82ef95ULL)) {
        Next();
    }

    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi], both included.
    int Int(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    bool Chance(double p) { return Unit() < p; }

    template <class T> void Shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<size_t>(Next() % i)]);
    }
    template <class T> const T& Pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(Next() % v.size())];
    }

  private:
    uint64_t state_;
};

} // namespace tangle::levels
