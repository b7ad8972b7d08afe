// Several threads evaluating and projecting onto one shared surface get what one thread gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/surface_span_evaluator.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

constexpr int kThreads = 4;
constexpr int kPoints = 60;

KAM_NurbsSurface_ptr WavyBicubic(bool rational) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, 8, 8, rational));
    EXPECT_TRUE(s->Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
    EXPECT_TRUE(s->Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> z(-0.5, 0.5), w(0.6, 1.8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const double height = z(rng);
            EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i, j, height)));
            if (rational) {
                EXPECT_TRUE(s->SetWeight(i, j, w(rng)));
            }
        }
    return s;
}

// Partials to order 2 at (u, v) and the foot point of a point above the surface, per sample.
struct Result {
    double partials[18];
    double kept[18];  // the same through the thread's own span evaluator, along a row
    KAM_Point3d foot;
    KAM_Point2d uv;
};

void Work(const KAM_Surface_ptr& surface, const std::vector<KAM_Point3d>& samples, std::vector<Result>& out) {
    out.resize(samples.size());
    KAM_SurfaceSpanEvaluator evaluator(KAM_KindCast<KAM_NurbsSurface>(surface.Get()));
    for (size_t i = 0; i < samples.size(); ++i) {
        const KAM_Point3d& s = samples[i];
        if (!surface->Evaluate(s.x, s.y, out[i].partials, 2, 0, 0)) out[i].partials[0] = KAM_UNSET_VALUE;
        if (!evaluator.Evaluate(samples[0].x, s.y, out[i].kept, 2, 0, 0)) out[i].kept[0] = KAM_UNSET_VALUE;
        ProjectPointOnSurface(KAM_Point3d(7 * s.x, 7 * s.y, s.z), surface, out[i].foot, &out[i].uv);
    }
}

TEST(SurfaceThreads, SharedSurfaceEvaluatesAndProjectsAsAlone) {
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const KAM_Surface_ptr surface(WavyBicubic(rational).Get());
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0, 1), height(-2, 2);
        std::vector<KAM_Point3d> samples;
        for (int i = 0; i < kPoints; ++i) {
            const double u = unit(rng);
            const double v = unit(rng);
            const double h = height(rng);
            samples.push_back(KAM_Point3d(u, v, h));
        }
        std::vector<Result> alone;
        Work(surface, samples, alone);
        std::vector<std::vector<Result>> shared(kThreads);
        std::vector<std::thread> threads;
        for (int k = 0; k < kThreads; ++k) threads.emplace_back([&, k] { Work(surface, samples, shared[k]); });
        for (std::thread& t : threads) t.join();
        for (int k = 0; k < kThreads; ++k)
            for (int i = 0; i < kPoints; ++i) {
                SCOPED_TRACE(testing::Message() << "thread " << k << " sample " << i);
                for (int x = 0; x < 18; ++x) ASSERT_EQ(shared[k][i].partials[x], alone[i].partials[x]);
                for (int x = 0; x < 18; ++x) ASSERT_EQ(shared[k][i].kept[x], alone[i].kept[x]);
                ASSERT_EQ(shared[k][i].foot.x, alone[i].foot.x);
                ASSERT_EQ(shared[k][i].foot.y, alone[i].foot.y);
                ASSERT_EQ(shared[k][i].foot.z, alone[i].foot.z);
                ASSERT_EQ(shared[k][i].uv.x, alone[i].uv.x);
                ASSERT_EQ(shared[k][i].uv.y, alone[i].uv.y);
            }
    }
}

}  // namespace

// A rational surface of degree 7 both ways, beyond the specialised kernels, with partials to order
// 5, more than fit the stack's small buffer: eight threads get the single-thread answers bit for bit.
TEST(SurfaceThreads, HighDegreeRationalSurfaceFromEightThreads) {
    KAM_NurbsSurface s(7, 7, 10, 10, true);
    ASSERT_TRUE(s.Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(s.Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> z(-0.5, 0.5), w(0.6, 1.8);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double height = z(rng);
            ASSERT_TRUE(s.SetCV(i, j, KAM_Point3d(i, j, height)));
            ASSERT_TRUE(s.SetWeight(i, j, w(rng)));
        }
    constexpr int kOrder = 5, kSize = 3 * (kOrder + 1) * (kOrder + 2) / 2, kCount = 300;
    std::vector<double> u(kCount), v(kCount), want(size_t(kCount) * kSize);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    for (int i = 0; i < kCount; ++i) {
        u[size_t(i)] = f(rng);
        v[size_t(i)] = f(rng);
        ASSERT_TRUE(s.Evaluate(u[size_t(i)], v[size_t(i)], &want[size_t(i) * kSize], kOrder, 0, 0));
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k]() {
            double got[kSize];
            for (int round = 0; round < 5; ++round)
                for (int j = 0; j < kCount; ++j) {
                    const int i = (j * 7 + k * 37 + round) % kCount;  // threads at different points at once
                    if (!s.Evaluate(u[size_t(i)], v[size_t(i)], got, kOrder, 0, 0) ||
                        !std::equal(got, got + kSize, &want[size_t(i) * kSize]))
                        ++mismatches[size_t(k)];
                }
        });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(mismatches[size_t(k)], 0) << "thread " << k;
}
