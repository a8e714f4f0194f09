#pragma once
// The program's uniform random generator on [0, 1). Seeded from the clock by the programs,
// from a fixed seed by tests; scripted values, when given, are used first and in order.

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace qx {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Values returned before the generator's own, in order (clamped into [0, 1)).
    void Script(const std::vector<double>& values)
    {
        scripted_.insert(scripted_.end(), values.begin(), values.end());
    }
    bool HasScript() const { return !scripted_.empty(); }
    double Next();

private:
    std::mt19937_64 engine_;
    std::deque<double> scripted_;
};

}  // namespace qx
