// A reference minimum of a smooth function on a box: the best of a dense table, then a compass
// search (each coordinate stepped both ways, the step halved when none improves) clamped to the
// box. Independent of the kernel's queries, for checking their feet and distances.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace brute_force {

template <int N>
struct Minimum {
    std::array<double, N> at;
    double value;
};

// f over [low, high] (per coordinate), seeded from the best point of a grid of `samples` per
// coordinate, polished until the step falls below `stop` times each side.
template <int N>
Minimum<N> CompassMinimum(const std::function<double(const std::array<double, N>&)>& f,
                          const std::array<double, N>& low, const std::array<double, N>& high, int samples,
                          double stop = 1e-12) {
    Minimum<N> best{low, 1e300};
    std::array<int, N> index{};
    for (;;) {
        std::array<double, N> x;
        for (int k = 0; k < N; ++k) x[k] = low[k] + (high[k] - low[k]) * index[k] / (samples - 1);
        const double value = f(x);
        if (value < best.value) best = {x, value};
        int k = 0;
        while (k < N && ++index[k] == samples) index[k++] = 0;
        if (k == N) break;
    }
    std::array<double, N> step;
    for (int k = 0; k < N; ++k) step[k] = (high[k] - low[k]) / (samples - 1);
    for (int round = 0; round < 20000; ++round) {
        bool moved = false;
        for (int k = 0; k < N; ++k)
            for (double sign : {-1.0, 1.0}) {
                std::array<double, N> x = best.at;
                x[k] = std::clamp(x[k] + sign * step[k], low[k], high[k]);
                const double value = f(x);
                if (value < best.value) best = {x, value}, moved = true;
            }
        if (moved) continue;
        bool small = true;
        for (int k = 0; k < N; ++k) {
            step[k] *= 0.5;
            small = small && step[k] < stop * (high[k] - low[k]);
        }
        if (small) break;
    }
    return best;
}

}  // namespace brute_force
