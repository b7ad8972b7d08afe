// Several threads evaluating and projecting onto one shared object (surface, face, rational curve,
// curve on a surface, law, knot vector) get what one thread gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/surface_span_evaluator.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/strips/face_trim.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/random_nurbs.h"
#include "tests/support/shared_object_threads.h"

namespace {

constexpr int kPoolThreads = 4;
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
        std::vector<std::vector<Result>> shared(kPoolThreads);
        std::vector<std::thread> threads;
        for (int k = 0; k < kPoolThreads; ++k) threads.emplace_back([&, k] { Work(surface, samples, shared[k]); });
        for (std::thread& t : threads) t.join();
        for (int k = 0; k < kPoolThreads; ++k)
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

namespace {

using shared_threads::ExpectThreadsMatchALoneRun;
using shared_threads::kThreads;
using shared_threads::Push;
using shared_threads::Record;

// A rational cubic space curve over [0, 10], ten spans, weights between 0.5 and 1.9.
KAM_NurbsCurve3d_ptr RationalCubic() {
    std::vector<KAM_Point3d> points;
    std::vector<double> weights;
    for (int i = 0; i < 13; ++i) {
        points.push_back(KAM_Point3d(i, std::sin(0.9 * i), 0.5 * std::cos(1.3 * i)));
        weights.push_back(1.2 + 0.7 * std::sin(2.1 * i));
    }
    return Nurbs(3, ClampedKnots(3, 10), points, weights);
}

// The wavy bicubic over [0, 3]^2 trimmed to the square [0.5, 2.5]^2 with a round hole of radius
// 0.4 about (1.5, 1.5).
KAM_Face HoledFace() {
    KAM_Face face(KAM_Surface_ptr(query_geometry::WavyBicubic()), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(face_fixtures::PolygonTrims({{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}})));
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
    for (int k = 0; k < 4; ++k) {
        KAM_NurbsCurve2d_ptr quarter = face_fixtures::QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
        KAM_Matrix3x3 map;
        map.a[0][0] = 0.4, map.a[0][2] = 1.5;
        map.a[1][1] = 0.4, map.a[1][2] = 1.5;
        EXPECT_TRUE(quarter->Transform(map));
        hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
    }
    EXPECT_TRUE(face.AddInnerLoop(hole));
    EXPECT_TRUE(face.IsValid());
    return face;
}

// Points above and beside [0, 3]^2, below and above the wavy bicubic.
std::vector<KAM_Point3d> PointsAround(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> xy(-0.3, 3.3), z(-1.0, 1.0);
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < n; ++i) {
        const double x = xy(rng);
        const double y = xy(rng);
        const double h = z(rng);
        points.push_back(KAM_Point3d(x, y, h));
    }
    return points;
}

}  // namespace

// The engine's rational, homogeneous and weight evaluations, the curve's own evaluation and its
// closest point (with the thread's kept samples and with a cache of the caller's), at knots, domain
// ends and between, from both sides.
TEST(SharedObjectThreads, RationalCurveFromItsFirstCall) {
    KAM_NurbsCurve3d_ptr twin = RationalCubic(), shared = RationalCubic();
    ExpectThreadsMatchALoneRun(twin, shared, kThreads, [](KAM_NurbsCurve3d_ptr& curve, Record& out) {
        KAM_NurbsCurveBase& engine = curve->Engine();
        const KAM_Curve3d_ptr asCurve(curve.Get());
        KAM_CurveSampleCache cache;
        for (int i = -1; i <= 41; ++i) {
            const double t = 0.25 * i;  // every fourth a knot; -0.25 and 10.25 lie outside
            const int side = i % 2 ? 1 : 0;
            double v[12] = {};
            Push(out, engine.EvaluateRational(t, v, 2, side), v, 9);
            out.push_back(engine.WeightAt(t));
            std::fill(v, v + 12, 0.0);
            Push(out, engine.EvaluateHomogeneous(t, v, 2, side), v, 12);
            std::fill(v, v + 12, 0.0);
            Push(out, curve->Evaluate(t, v, 2, side), v, 9);
            const KAM_Point3d p(t, 1.5 * std::cos(t), 0.1 * i - 2.0);
            KAM_Point3d q;
            double at = 0.0, distance = 0.0;
            ClosestPointOnCurve(p, asCurve, q, &at, &distance);
            Push(out, q);
            out.push_back(at);
            out.push_back(distance);
            ClosestPointOnCurve(p, asCurve, q, &at, &distance, &cache);
            Push(out, q);
            out.push_back(at);
            out.push_back(distance);
        }
    });
}

// Basis functions and all their derivatives in the span of t, for a degree the specialised
// triangles cover and one they do not.
TEST(SharedObjectThreads, KnotVectorBasisDerivatives) {
    for (int degree : {3, 9}) {
        SCOPED_TRACE(testing::Message() << "degree " << degree);
        std::mt19937 rng(unsigned(5 + degree));
        const KAM_KnotVector shared = kam_test::RandomKnotVector(rng, degree, degree + 8, true, degree);
        const KAM_KnotVector twin(shared);
        ExpectThreadsMatchALoneRun(twin, shared, kThreads, [](const KAM_KnotVector& knots, Record& out) {
            const KAM_Interval domain = knots.Domain();
            const int d = knots.Degree();
            std::vector<double> table(size_t((d + 1) * (d + 1)));
            for (int i = 0; i <= 80; ++i) {
                const double t = domain.ParameterAt(i / 80.0);
                int span = 0;
                std::fill(table.begin(), table.end(), 0.0);
                const bool ok = knots.EvaluateBasis(t, span, table.data(), i % 2) &&
                                knots.EvaluateBasisDerivatives(d - i % 2, span, table.data());
                out.push_back(span);
                Push(out, ok, table.data(), int(table.size()));
            }
        });
    }
}

// Partials, the closest point with a cache of the thread's own and without one, and the foot point
// with and without one, on a fresh polynomial and a fresh rational surface.
TEST(SharedObjectThreads, SurfaceProjectsFromItsFirstCall) {
    const std::vector<KAM_Point3d> points = PointsAround(24, 21);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        KAM_Surface_ptr twin(WavyBicubic(rational).Get()), shared(WavyBicubic(rational).Get());
        ExpectThreadsMatchALoneRun(twin, shared, kThreads, [&points](KAM_Surface_ptr& surface, Record& out) {
            KAM_SurfaceSampleCache cache;
            for (const KAM_Point3d& p : points) {
                // The wavy bicubic of this file spans [0, 1]^2 over a net of [0, 7]^2.
                const KAM_Point3d above(7 / 3.0 * p.x, 7 / 3.0 * p.y, p.z);
                double partials[18] = {};
                Push(out, surface->Evaluate(p.x / 3, p.y / 3, partials, 2, 0, 0), partials, 18);
                for (KAM_SurfaceSampleCache* c : {&cache, static_cast<KAM_SurfaceSampleCache*>(nullptr)}) {
                    KAM_Point3d q;
                    KAM_Point2d uv;
                    double distance = 0.0;
                    int flags[2] = {0, 0};
                    ClosestPointOnSurface(above, surface, q, &uv, &distance, flags, c);
                    Push(out, q);
                    out.insert(out.end(), {uv.x, uv.y, distance, double(flags[0]), double(flags[1])});
                    ProjectPointOnSurface(above, surface, q, &uv, c);
                    Push(out, q);
                    out.insert(out.end(), {uv.x, uv.y});
                }
            }
        });
    }
}

// The closest point of a trimmed face with a hole, with a cache of the thread's own and without;
// the queries leave the face's surface as it was (its tolerances included).
TEST(SharedObjectThreads, TrimmedFaceClosestPointFromItsFirstCall) {
    const std::vector<KAM_Point3d> points = PointsAround(16, 23);
    KAM_Face twin = HoledFace(), shared = HoledFace();
    const KAM_NurbsSurface* surface = KAM_KindCast<KAM_NurbsSurface>(shared.Surface().Get());
    ASSERT_TRUE(surface);
    const uint64_t generation = surface->Generation();
    const double tolerances[2] = {surface->Tolerance(0), surface->Tolerance(1)};
    ExpectThreadsMatchALoneRun(twin, shared, kThreads, [&points](KAM_Face& face, Record& out) {
        KAM_FaceSampleCache cache;
        for (const KAM_Point3d& p : points)
            for (KAM_FaceSampleCache* c : {&cache, static_cast<KAM_FaceSampleCache*>(nullptr)}) {
                KAM_Point3d q;
                KAM_Point2d uv;
                double distance = 0.0;
                ClosestPointOnFace(p, face, q, &uv, &distance, c);
                Push(out, q);
                out.insert(out.end(), {uv.x, uv.y, distance});
            }
    });
    EXPECT_EQ(surface->Generation(), generation);
    EXPECT_EQ(surface->Tolerance(0), tolerances[0]);
    EXPECT_EQ(surface->Tolerance(1), tolerances[1]);
}

// A curve on the wavy bicubic evaluated with its chain rule and projected onto, and a rational law
// evaluated and solved for values.
TEST(SharedObjectThreads, CurveOnSurfaceAndLawFromTheirFirstCall) {
    auto onSurface = [] {
        const KAM_Curve2d_ptr path(face_fixtures::Nurbs(3, {{0.2, 0.3}, {1.0, 2.6}, {2.0, 0.4}, {2.8, 2.7}}, 0, 1));
        return KAM_CurveOnSurface_ptr::Adopt(
            new KAM_CurveOnSurface(path, KAM_Surface_ptr(query_geometry::WavyBicubic()), false, false));
    };
    KAM_CurveOnSurface_ptr twin = onSurface(), shared = onSurface();
    ExpectThreadsMatchALoneRun(twin, shared, kThreads, [](KAM_CurveOnSurface_ptr& curve, Record& out) {
        const KAM_Curve3d_ptr asCurve(curve.Get());
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0;
            double v[9] = {};
            Push(out, curve->Evaluate(t, v, 2, i % 2), v, 9);
            KAM_Point3d q;
            double at = 0.0, distance = 0.0;
            ClosestPointOnCurve(KAM_Point3d(3 * t, 1.5, 0.5), asCurve, q, &at, &distance);
            Push(out, q);
            out.push_back(at);
            out.push_back(distance);
        }
    });
    auto law = [] {
        KAM_Curve1d_ptr f;
        EXPECT_TRUE(CreateSpeedBalancingLaw(KAM_Interval(0, 2), 1.0, 3.0, f));
        return f;
    };
    KAM_Curve1d_ptr lawTwin = law(), lawShared = law();
    ExpectThreadsMatchALoneRun(lawTwin, lawShared, kThreads, [](KAM_Curve1d_ptr& f, Record& out) {
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 16.0;
            double v[3] = {};
            Push(out, f->Evaluate(t, v, 2, 0), v, 3);
            double value = 0.0, at = 0.0;
            ClosestPointOnCurve1d(t + 0.01, f, value, &at);
            out.push_back(value);
            out.push_back(at);
        }
    });
}
