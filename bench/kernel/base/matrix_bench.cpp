// Benchmarks of KAM_Matrix: dense and banded Cholesky, SPD solves and a cubic fit's system.
#include <benchmark/benchmark.h>

#include <random>

#include "kernel/base/matrix.h"

namespace {

using Matrix = KAM_Matrix<double>;

Matrix RandomSpd(int n) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Matrix m(n, n), a(n, n);
    for (int i = 0; i < m.Count(); ++i) m.Data()[i] = value(rng);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double s = r == c ? n : 0.0;
            for (int k = 0; k < n; ++k) s += m(k, r) * m(k, c);
            a(r, c) = s;
        }
    return a;
}

// The design of a cubic curve fit: each sample touches four consecutive control points.
Matrix CubicFitDesign(int samples, int points) {
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> weight(0.1, 1.0);
    Matrix a(samples, points);
    for (int r = 0; r < samples; ++r) {
        const int first = (r * (points - 3)) / samples;
        for (int c = first; c < first + 4; ++c) a(r, c) = weight(rng);
    }
    return a;
}

Matrix Ones(int rows, int columns) {
    Matrix b(rows, columns);
    for (int i = 0; i < b.Count(); ++i) b.Data()[i] = 1.0;
    return b;
}

void BM_CholeskyDense(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = RandomSpd(n);
    Matrix u(n, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Cholesky(u));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CholeskyDense)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SolveDenseSpd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = RandomSpd(n), b = Ones(n, 1);
    Matrix x(n, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.SolveLeastSquares(b, x));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolveDenseSpd)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The normal matrix of a cubic fit: a band of seven diagonals.
void BM_CholeskyBanded(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Matrix a = CubicFitDesign(4 * n, n);
    Matrix normal(n, n);
    for (int r = 0; r < a.Rows(); ++r)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) normal(i, j) += a(r, i) * a(r, j);
    Matrix u(n, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(normal.Cholesky(u));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CholeskyBanded)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Samples x control points, three coordinates: the normal-equation path on a banded design.
void BM_SolveCubicFit(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), samples = 4 * points;
    const Matrix a = CubicFitDesign(samples, points), b = Ones(samples, 3);
    Matrix x(points, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.SolveLeastSquares(b, x));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolveCubicFit)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
