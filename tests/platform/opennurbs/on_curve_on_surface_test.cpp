// Curves on surfaces and surface proxies: the surface composed with the parameter curve, derivatives against
// differences, a space curve taking over through its parameter map, deep copies, edits and archive round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/support/case_runner.h"

namespace {

// A rational bicubic surface on [0, 2] x [0, 2] with one interior knot each way.
std::unique_ptr<ON_NurbsSurface> Surface(std::mt19937& rng) {
    auto s = std::make_unique<ON_NurbsSurface>(3, true, 4, 4, 5, 5);
    EXPECT_TRUE(s->MakeClampedUniformKnotVector(0, 1.0));
    EXPECT_TRUE(s->MakeClampedUniformKnotVector(1, 1.0));
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double z = coord(rng);
            const double w = weight(rng);
            EXPECT_TRUE(s->SetCV(i, j, ON_4dPoint(i * w, j * w, z * w, w)));
        }
    return s;
}

// A cubic parameter curve inside the surface's domain.
std::unique_ptr<ON_NurbsCurve> ParameterCurve(std::mt19937& rng) {
    auto c = std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 2, false, 4, {1}));
    for (int i = 0; i < c->CVCount(); ++i) {
        ON_3dPoint p;
        EXPECT_TRUE(c->GetCV(i, p));
        EXPECT_TRUE(c->SetCV(i, ON_3dPoint(1.0 + 0.9 * p.x, 1.0 + 0.9 * p.y, 0.0)));
    }
    return c;
}

ON_CurveOnSurface Make(std::mt19937& rng, bool with_space_curve) {
    std::unique_ptr<ON_NurbsCurve> c2 = ParameterCurve(rng);
    std::unique_ptr<ON_NurbsSurface> s = Surface(rng);
    ON_Curve* c3 = nullptr;
    if (with_space_curve) {
        // A space curve of its own parameterisation: the surface's iso-curve, on [10, 13].
        ON_Curve* iso = s->IsoCurve(1, 0.7);
        EXPECT_NE(iso, nullptr);
        if (iso) {
            EXPECT_TRUE(iso->SetDomain(10.0, 13.0));
        }
        c3 = iso;
    }
    return ON_CurveOnSurface(c2.release(), c3, s.release());
}

void ExpectDerivativesMatchDifferences(const ON_Curve& c) {
    const double h = 1e-5;
    const ON_Interval d = c.Domain();
    for (int n = 1; n < 40; ++n) {
        const double t = d.ParameterAt(n / 40.0);
        double v[9], a[9], b[9];
        ASSERT_TRUE(c.Evaluate(t, 2, 3, v));
        ASSERT_TRUE(c.Evaluate(t - h, 2, 3, a));
        ASSERT_TRUE(c.Evaluate(t + h, 2, 3, b));
        for (int k = 1; k <= 2; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(v[3 * k + j], (b[3 * (k - 1) + j] - a[3 * (k - 1) + j]) / (2 * h),
                            1e-4 * (1 + std::fabs(v[3 * k + j])))
                    << t << " " << k;
    }
}

TEST(OnCurveOnSurface, ComposesTheSurfaceWithTheParameterCurve) {
    std::mt19937 rng(21);
    const ON_CurveOnSurface cos = Make(rng, false);
    ASSERT_TRUE(cos.IsValid());
    EXPECT_EQ(cos.Domain(), cos.m_c2->Domain());
    for (int n = 0; n <= 100; ++n) {
        const double t = cos.Domain().ParameterAt(n / 100.0);
        ON_3dPoint uv, p, q;
        ASSERT_TRUE(cos.m_c2->EvPoint(t, uv));
        ASSERT_TRUE(cos.m_s->EvPoint(uv.x, uv.y, q));
        ASSERT_TRUE(cos.EvPoint(t, p));
        EXPECT_EQ(p, q);
    }
    ExpectDerivativesMatchDifferences(cos);
    double v[12];
    EXPECT_FALSE(cos.Evaluate(cos.Domain().Mid(), 3, 3, v));  // beyond what the composition gives
    EXPECT_EQ(cos.HasNurbForm(), 0);
    ON_NurbsCurve nurbs;
    EXPECT_EQ(cos.GetNurbForm(nurbs), 0);
    ON_BoundingBox box = cos.BoundingBox();
    for (int n = 0; n <= 20; ++n) EXPECT_TRUE(box.IsPointIn(cos.PointAt(cos.Domain().ParameterAt(n / 20.0))));
}

TEST(OnCurveOnSurface, SpaceCurveTakesOverThroughItsParameterMap) {
    std::mt19937 rng(22);
    const ON_CurveOnSurface cos = Make(rng, true);
    ASSERT_TRUE(cos.IsValid());
    const ON_Interval d = cos.Domain();
    for (int n = 0; n <= 100; ++n) {
        const double t = d.ParameterAt(n / 100.0);
        const ON_3dPoint p = cos.PointAt(t);
        const ON_3dPoint q = cos.m_c3->PointAt(ON_Interval(10.0, 13.0).ParameterAt(n / 100.0));
        EXPECT_LT(p.DistanceTo(q), 1e-12);
    }
    ExpectDerivativesMatchDifferences(cos);
    ON_NurbsCurve nurbs;
    ASSERT_NE(cos.GetNurbForm(nurbs), 0);
    EXPECT_EQ(nurbs.Domain(), d);
    EXPECT_LT(on_test::MaxDistance(nurbs, cos, 200), 1e-12 * on_test::BoxSize(cos));
}

TEST(OnCurveOnSurface, CopiesEditsAndValidity) {
    std::mt19937 rng(23);
    for (bool with_space_curve : {false, true}) {
        SCOPED_TRACE(with_space_curve);
        const ON_CurveOnSurface cos = Make(rng, with_space_curve);
        const double size = on_test::BoxSize(*cos.m_s);
        ON_CurveOnSurface copy = cos;
        EXPECT_NE(copy.m_c2, cos.m_c2);
        EXPECT_NE(copy.m_s, cos.m_s);
        EXPECT_EQ(on_test::MaxDistance(copy, cos, 100), 0.0);

        const ON_Interval d = cos.Domain();
        const ON_Interval keep(d.ParameterAt(0.2), d.ParameterAt(0.7));
        ON_CurveOnSurface part = cos;
        ASSERT_TRUE(part.Trim(keep));
        EXPECT_EQ(part.Domain(), keep);
        EXPECT_LE(on_test::MaxDistance(part, cos, 200, &keep), 1e-12 * size);

        ON_CurveOnSurface reversed = cos;
        ASSERT_TRUE(reversed.Reverse());
        for (int n = 0; n <= 50; ++n) {
            const double t = d.ParameterAt(n / 50.0);
            EXPECT_LT(reversed.PointAt(-t).DistanceTo(cos.PointAt(t)), 1e-12 * size);
        }

        ON_CurveOnSurface moved = cos;
        ASSERT_TRUE(moved.Translate(ON_3dVector(1, 2, 3)));
        const ON_3dPoint p = cos.PointAt(d.Mid());
        EXPECT_LT(moved.PointAt(d.Mid()).DistanceTo(ON_3dPoint(p.x + 1, p.y + 2, p.z + 3)), 1e-12 * size);
    }
    ON_CurveOnSurface bad = Make(rng, false);
    ASSERT_TRUE(bad.m_c2->ChangeDimension(3));
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(ON_CurveOnSurface().IsValid());
    ON_3dPoint p;
    EXPECT_FALSE(ON_CurveOnSurface().EvPoint(0.0, p));
}

std::vector<unsigned char> Written(const ON_Object& object) {
    ON_MemoryArchive ar(ON::write3dm);
    EXPECT_TRUE(ar.WriteObject(object));
    return ar.Bytes();
}

TEST(OnCurveOnSurface, ArchiveRoundTripsAndTruncationsFail) {
    std::mt19937 rng(24);
    for (bool with_space_curve : {false, true}) {
        SCOPED_TRACE(with_space_curve);
        const ON_CurveOnSurface cos = Make(rng, with_space_curve);
        const std::vector<unsigned char> bytes = Written(cos);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        const ON_CurveOnSurface* back = ON_CurveOnSurface::Cast(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_c3 != nullptr, with_space_curve);
        EXPECT_EQ(Written(*back), bytes);
        EXPECT_EQ(on_test::MaxDistance(*back, cos, 100), 0.0);
        for (size_t n = 0; n < bytes.size(); ++n) {
            ON_MemoryArchive cut(bytes.data(), n);
            ON_Object* none = nullptr;
            EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed) << n;
            EXPECT_EQ(none, nullptr) << n;
        }
    }
}

// A view through proxies of borrowed parts, as brep trims and faces are shown, agrees with the parts
// themselves; the view owns only its proxies.
TEST(OnSurfaceProxy, ShowsTheSurfaceAndServesAsAViewPart) {
    std::mt19937 rng(25);
    const std::unique_ptr<ON_NurbsSurface> surface = Surface(rng);
    const std::unique_ptr<ON_NurbsCurve> trim = ParameterCurve(rng);
    ON_SurfaceProxy proxy(surface.get());
    EXPECT_EQ(proxy.ProxySurface(), surface.get());
    ASSERT_TRUE(proxy.IsValid());
    EXPECT_EQ(proxy.Domain(0), surface->Domain(0));
    EXPECT_EQ(proxy.SpanCount(1), surface->SpanCount(1));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        const double s = surface->Domain(0).ParameterAt(unit(rng));
        const double t = n % 10 == 0 ? 1.0 : surface->Domain(1).ParameterAt(unit(rng));  // a knot now and then
        const int quadrant = n % 5;
        double a[18], b[18];
        ASSERT_TRUE(proxy.Evaluate(s, t, 2, 3, a, quadrant));
        ASSERT_TRUE(surface->Evaluate(s, t, 2, 3, b, quadrant));
        for (int k = 0; k < 18; ++k) EXPECT_EQ(a[k], b[k]);
    }
    ON_NurbsSurface form;
    ASSERT_NE(proxy.GetNurbForm(form), 0);
    EXPECT_EQ(form.CVCount(0), surface->CVCount(0));
    EXPECT_FALSE(proxy.Transform(ON_Xform::Translation(ON_3dVector(1, 0, 0))));
    ON_SurfaceProxy empty;
    double v[3];
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Evaluate(0.5, 0.5, 0, 3, v));
    proxy.SetProxySurface(&proxy);
    EXPECT_EQ(proxy.ProxySurface(), nullptr);
    proxy.SetProxySurface(surface.get());

    ON_CurveOnSurface view(new ON_CurveProxy(trim.get()), nullptr, new ON_SurfaceProxy(surface.get()));
    ON_CurveOnSurface direct(trim->Duplicate(), nullptr, surface->Duplicate());
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(on_test::MaxDistance(view, direct, 200), 0.0);
}

}  // namespace

namespace {

// The curve's points at samples + 1 even parameters over d, for the reference below.
struct DenseSamples {
    ON_Interval d;
    std::vector<ON_3dPoint> points;
};
DenseSamples Sample(const ON_Curve& c, const ON_Interval& d, int samples) {
    DenseSamples s{d, {}};
    for (int i = 0; i <= samples; ++i) s.points.push_back(c.PointAt(d.ParameterAt(double(i) / samples)));
    return s;
}

// The test's own nearest distance from q to the curve over the samples' range: the samples, then
// golden sections between the neighbours of each local minimum of the samples (no derivatives, no
// bounds).
double DenseDistance(const ON_Curve& c, const ON_3dPoint& q, const DenseSamples& s) {
    const int samples = int(s.points.size()) - 1;
    std::vector<double> g(s.points.size());
    for (size_t i = 0; i < g.size(); ++i) g[i] = s.points[i].DistanceTo(q);
    double best = *std::min_element(g.begin(), g.end());
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    auto f = [&](double x) { return c.PointAt(x).DistanceTo(q); };
    for (int i = 0; i <= samples; ++i) {
        if ((i > 0 && g[size_t(i)] > g[size_t(i - 1)]) || (i < samples && g[size_t(i)] > g[size_t(i + 1)])) continue;
        double lo = s.d.ParameterAt(double(std::max(0, i - 1)) / samples);
        double hi = s.d.ParameterAt(double(std::min(samples, i + 1)) / samples);
        double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo), f1 = f(x1), f2 = f(x2);
        // Down to a ten-billionth of the bracket: the distance is then far within the check's slack.
        for (int k = 0; k < 50; ++k) {
            if (f1 < f2)
                hi = x2, x2 = x1, f2 = f1, x1 = hi - r * (hi - lo), f1 = f(x1);
            else
                lo = x1, x1 = x2, f1 = f2, x2 = lo + r * (hi - lo), f2 = f(x2);
        }
        best = std::min({best, f1, f2});
    }
    return best;
}
double DenseDistance(const ON_Curve& c, const ON_3dPoint& q, const ON_Interval& d, int samples) {
    return DenseDistance(c, q, Sample(c, d, samples));
}

// A random parameter curve of the given order inside the surface's domain [0, 2]^2, its weights kept.
std::unique_ptr<ON_NurbsCurve> RandomParameterCurve(std::mt19937& rng, bool rational, int order,
                                                    const std::vector<int>& multiplicities) {
    auto c = std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 2, rational, order, multiplicities));
    for (int i = 0; i < c->CVCount(); ++i) {
        ON_3dPoint p;
        EXPECT_TRUE(c->GetCV(i, p));
        const double w = c->Weight(i);
        EXPECT_TRUE(c->SetCV(i, ON_4dPoint((1.0 + 0.9 * p.x) * w, (1.0 + 0.9 * p.y) * w, 0.0, w)));
    }
    return c;
}

// Seeded curves on rational bicubic surfaces (parameter curves of orders 2 to 5, with simple and
// double knots), queried from points near the curve, around it and far away, over the whole domain
// or a part: no answer farther than the dense reference by more than a billionth of the curve's
// box. A maximum distance below the nearest refuses; one above it answers the same. With
// KAM_TEST_LONG=1 every query is checked; otherwise queries 0 to 7 of every curve (each spread, a
// part of the domain and the maximum distances among them) and the named (curve, query) pairs.
void CheckClosestPoints(unsigned seed, bool rational, const std::vector<std::pair<int, int>>& named) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), around(-1.0, 1.0);
    // The curves and their query points are drawn in order from the seed, then checked on worker
    // threads, each curve writing only its own slot.
    struct Curve {
        std::unique_ptr<ON_CurveOnSurface> cos;
        std::vector<ON_3dPoint> queries;
        int cases = 0, missed = 0;
        double worst = 0.0;
        std::vector<std::string> misses;
    };
    std::vector<Curve> curves(20);
    for (int n = 0; n < int(curves.size()); ++n) {
        Curve& c = curves[size_t(n)];
        const int order = 2 + n % 4;
        const std::vector<int> knots =
            n % 3 == 0 ? std::vector<int>{1, std::min(2, order - 1)} : std::vector<int>{1, 1, 1};
        c.cos = std::make_unique<ON_CurveOnSurface>(RandomParameterCurve(rng, rational, order, knots).release(),
                                                    nullptr, Surface(rng).release());
        ASSERT_TRUE(c.cos->IsValid()) << n;
        const ON_Interval whole = c.cos->Domain();
        for (int k = 0; k < 50; ++k) {
            const ON_3dPoint on = c.cos->PointAt(whole.ParameterAt(unit(rng)));
            const double spread = k % 3 == 0 ? 0.05 : (k % 3 == 1 ? 1.0 : 5.0);
            c.queries.push_back(on + spread * ON_3dVector(around(rng), around(rng), around(rng)));
        }
    }
    kam_test::ForEachCase(int(curves.size()), [&](int n) {
        Curve& c = curves[size_t(n)];
        const ON_CurveOnSurface& cos = *c.cos;
        const ON_Interval whole = cos.Domain();
        ON_BoundingBox box;
        for (int i = 0; i <= 400; ++i) box.Set(cos.PointAt(whole.ParameterAt(i / 400.0)), i > 0);
        const double slack = 1e-9 * box.Diagonal().Length();
        const ON_Interval sub(whole.ParameterAt(0.2), whole.ParameterAt(0.7));
        const DenseSamples all = Sample(cos, whole, 600), part_samples = Sample(cos, sub, 600);
        for (int k = 0; k < 50; ++k) {
            if (!kam_test::LongRun() && k >= 8 && std::find(named.begin(), named.end(), std::pair{n, k}) == named.end())
                continue;
            const ON_3dPoint& q = c.queries[size_t(k)];
            const bool part = k % 5 == 4;
            const ON_Interval over = part ? sub : whole;
            const double reference = DenseDistance(cos, q, part ? part_samples : all);
            double t = ON_UNSET_VALUE;
            ++c.cases;
            ASSERT_TRUE(cos.GetClosestPoint(q, &t, 0.0, part ? &sub : nullptr)) << n << " " << k;
            ASSERT_TRUE(over.Min() <= t && t <= over.Max()) << n << " " << k;
            const double d = cos.PointAt(t).DistanceTo(q);
            if (!(d <= reference + slack)) {
                c.worst = std::max(c.worst, d - reference);
                ++c.missed;
                c.misses.push_back(
                    (testing::Message() << "case " << n << " " << k << ": " << d << " against " << reference)
                        .GetString());
            }
            if (k % 10 == 2) {
                double u = ON_UNSET_VALUE;
                EXPECT_FALSE(cos.GetClosestPoint(q, &u, 0.5 * reference, part ? &sub : nullptr)) << n << " " << k;
                ASSERT_TRUE(cos.GetClosestPoint(q, &u, 1.5 * reference + slack, part ? &sub : nullptr))
                    << n << " " << k;
                EXPECT_EQ(u, t);
            }
        }
    });
    int cases = 0, missed = 0;
    double worst = 0.0;
    for (const Curve& c : curves) {
        for (const std::string& m : c.misses)
            if (++missed <= 5) ADD_FAILURE() << m;
        cases += c.cases;
        worst = std::max(worst, c.worst);
    }
    testing::Test::RecordProperty("cases", cases);
    testing::Test::RecordProperty("worst_excess", std::to_string(worst));
    EXPECT_EQ(missed, 0) << "of " << cases << ", worst by " << worst;
}

}  // namespace

// The named queries are those a search that minimises a flat piece from its middle only, or that
// takes pieces thirty times as bent as flat, answers farther than the reference.
TEST(OnCurveOnSurface, ClosestPointIsNoFartherThanDenseSamplesOnPolynomialParameterCurves) {
    CheckClosestPoints(68, false, {{4, 38}, {4, 44}, {8, 35}, {8, 47}, {16, 41}});
}
TEST(OnCurveOnSurface, ClosestPointIsNoFartherThanDenseSamplesOnRationalParameterCurves) {
    CheckClosestPoints(
        86, true,
        {{0, 48}, {4, 17}, {4, 22}, {4, 23}, {7, 15}, {8, 44}, {9, 44}, {16, 18}, {16, 26}, {16, 33}, {16, 37}});
}

// A circle in the parameter plane of a flat square, queried from above its centre: every point of
// the curve is equally near, so no bound ever passes another piece; the answer is still at that
// distance. The space curve's answer, when there is one, is the curve's, through the parameter map.
TEST(OnCurveOnSurface, ClosestPointOnAnEquidistantCircleAndThroughTheSpaceCurve) {
    auto plane = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    ASSERT_TRUE(plane->MakeClampedUniformKnotVector(0, 2.0));
    ASSERT_TRUE(plane->MakeClampedUniformKnotVector(1, 2.0));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) ASSERT_TRUE(plane->SetCV(i, j, ON_3dPoint(2.0 * i, 2.0 * j, 0.0)));
    // The unit circle about (1, 1) as four rational quadratic arcs.
    auto circle = std::make_unique<ON_NurbsCurve>(2, true, 3, 9);
    const double s = std::sqrt(0.5);
    const double corner[9][3] = {{1, 0, 1},   {1, 1, s},  {0, 1, 1},  {-1, 1, s}, {-1, 0, 1},
                                 {-1, -1, s}, {0, -1, 1}, {1, -1, s}, {1, 0, 1}};
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(circle->SetKnot(i, knots[i]));
    for (int i = 0; i < 9; ++i) {
        const double w = corner[i][2];
        ASSERT_TRUE(circle->SetCV(i, ON_4dPoint((1.0 + corner[i][0]) * w, (1.0 + corner[i][1]) * w, 0.0, w)));
    }
    const ON_CurveOnSurface cos(circle.release(), nullptr, plane.release());
    ASSERT_TRUE(cos.IsValid());
    const ON_3dPoint above(1.0, 1.0, 0.75);
    double t = ON_UNSET_VALUE;
    ASSERT_TRUE(cos.GetClosestPoint(above, &t));
    EXPECT_NEAR(cos.PointAt(t).DistanceTo(above), 1.25, 1e-12);
    // Beside the circle the nearest point is the one towards the query.
    ASSERT_TRUE(cos.GetClosestPoint(ON_3dPoint(3.0, 1.0, 0.5), &t));
    EXPECT_LT(cos.PointAt(t).DistanceTo(ON_3dPoint(2.0, 1.0, 0.0)), 1e-9);

    std::mt19937 rng(69);
    const ON_CurveOnSurface spaced = Make(rng, true);
    ASSERT_TRUE(spaced.IsValid());
    std::uniform_real_distribution<double> around(-1.0, 1.0);
    for (int k = 0; k < 20; ++k) {
        const ON_3dPoint q(1.0 + around(rng), 1.0 + around(rng), around(rng));
        double mine = ON_UNSET_VALUE, own = ON_UNSET_VALUE;
        ASSERT_TRUE(spaced.GetClosestPoint(q, &mine));
        ASSERT_TRUE(spaced.m_c3->GetClosestPoint(q, &own));
        EXPECT_NEAR(spaced.PointAt(mine).DistanceTo(q), spaced.m_c3->PointAt(own).DistanceTo(q), 1e-12) << k;
        EXPECT_LE(spaced.PointAt(mine).DistanceTo(q), DenseDistance(spaced, q, spaced.Domain(), 600) + 1e-9) << k;
    }
}
