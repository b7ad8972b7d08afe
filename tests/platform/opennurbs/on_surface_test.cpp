// NURBS surfaces: partials against finite differences in every quadrant of a knot crossing, edits
// that keep the shape, iso-curves, ruled surfaces, closest points and the archive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

ON_NurbsSurface RandomSurface(std::mt19937& rng, bool rational, int order0, int order1, int interior0, int interior1) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0);
    ON_NurbsSurface f(3, rational, order0, order1, order0 + interior0, order1 + interior1);
    EXPECT_TRUE(f.MakeClampedUniformKnotVector(0, 1.0));
    EXPECT_TRUE(f.MakeClampedUniformKnotVector(1, 0.5));
    for (int i = 0; i < f.CVCount(0); ++i)
        for (int j = 0; j < f.CVCount(1); ++j) {
            const double x = coord(rng);
            const double y = coord(rng);
            const double z = coord(rng);
            const double w = rational ? weight(rng) : 1.0;
            EXPECT_TRUE(f.SetCV(i, j, ON_4dPoint((i + x) * w, (j + y) * w, z * w, w)));
        }
    return f;
}

double MaxDistance(const ON_Surface& a, const ON_Surface& b, int n) {
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double s = a.Domain(0).ParameterAt(static_cast<double>(i) / n);
            const double t = a.Domain(1).ParameterAt(static_cast<double>(j) / n);
            worst = std::fmax(worst, a.PointAt(s, t).DistanceTo(b.PointAt(s, t)));
        }
    return worst;
}

TEST(OnNurbsSurface, PartialsMatchFiniteDifferencesInEveryQuadrant) {
    std::mt19937 rng(11);
    const ON_NurbsSurface cases[] = {RandomSurface(rng, false, 4, 4, 2, 1), RandomSurface(rng, true, 4, 3, 1, 2),
                                     RandomSurface(rng, true, 2, 5, 2, 0)};
    for (const ON_NurbsSurface& f : cases) {
        ASSERT_TRUE(f.IsValid());
        // At an interior knot crossing (or the middle when there is none), each quadrant's partials are
        // those of its own patch: compared with second-order one-sided differences into that quadrant.
        const double s0 = f.Knot(0, f.Order(0) - 1), t0 = f.Knot(1, f.Order(1) - 1);
        const double h = 1e-4;
        for (int quadrant = 1; quadrant <= 4; ++quadrant) {
            SCOPED_TRACE(quadrant);
            const double ss = (quadrant == 2 || quadrant == 3) ? -1.0 : 1.0;
            const double st = (quadrant == 3 || quadrant == 4) ? -1.0 : 1.0;
            const int der = 3;
            double v[10 * 3], a1[10 * 3], a2[10 * 3], b1[10 * 3], b2[10 * 3];
            ASSERT_TRUE(f.Evaluate(s0, t0, der, 3, v, quadrant));
            ASSERT_TRUE(f.Evaluate(s0 + ss * h, t0, der, 3, a1, quadrant));
            ASSERT_TRUE(f.Evaluate(s0 + 2 * ss * h, t0, der, 3, a2, quadrant));
            ASSERT_TRUE(f.Evaluate(s0, t0 + st * h, der, 3, b1, quadrant));
            ASSERT_TRUE(f.Evaluate(s0, t0 + 2 * st * h, der, 3, b2, quadrant));
            for (int n = 0; n < der; ++n)
                for (int l = 0; l <= n; ++l) {
                    const int k = n - l;
                    const int from = on_nurbs::PartialIndex(k, l);
                    const int ds = on_nurbs::PartialIndex(k + 1, l), dt = on_nurbs::PartialIndex(k, l + 1);
                    for (int c = 0; c < 3; ++c) {
                        const double fs =
                            ss * (-3 * v[from * 3 + c] + 4 * a1[from * 3 + c] - a2[from * 3 + c]) / (2 * h);
                        const double ft =
                            st * (-3 * v[from * 3 + c] + 4 * b1[from * 3 + c] - b2[from * 3 + c]) / (2 * h);
                        const double scale = 1.0 + std::fabs(v[ds * 3 + c]) + std::fabs(v[dt * 3 + c]);
                        EXPECT_NEAR(v[ds * 3 + c], fs, 1e-5 * scale * 50) << k << "," << l;
                        EXPECT_NEAR(v[dt * 3 + c], ft, 1e-5 * scale * 50) << k << "," << l;
                    }
                }
        }
    }
}

// First partials take fixed paths for the common degrees; asked for second partials too, the general
// path gives them again: the two agree to rounding, in every quadrant at knots.
TEST(OnNurbsSurface, FixedPathsAgreeWithTheGeneralOne) {
    std::mt19937 rng(4712);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ON_NurbsSurface cases[] = {RandomSurface(rng, false, 4, 4, 3, 2), RandomSurface(rng, true, 4, 3, 1, 2),
                                     RandomSurface(rng, false, 2, 6, 2, 1), RandomSurface(rng, false, 7, 3, 1, 1)};
    for (const ON_NurbsSurface& f : cases) {
        SCOPED_TRACE("orders " + std::to_string(f.Order(0)) + " " + std::to_string(f.Order(1)));
        for (int i = 0; i < 300; ++i) {
            // Every third point on a knot line of u, where the quadrants differ.
            double s = f.Domain(0).ParameterAt(unit(rng));
            if (i % 3 == 0) s = f.Knot(0, f.Order(0) - 1);
            const double t = f.Domain(1).ParameterAt(unit(rng));
            for (int quadrant = 1; quadrant <= 4; ++quadrant) {
                double fixed[3 * 3], general[6 * 3];
                ASSERT_TRUE(f.Evaluate(s, t, 1, 3, fixed, quadrant));
                ASSERT_TRUE(f.Evaluate(s, t, 2, 3, general, quadrant));
                for (int k = 0; k < 9; ++k)
                    EXPECT_NEAR(fixed[k], general[k], 1e-12 * (1.0 + std::fabs(general[k]))) << s << " " << t;
                double point[3];
                ASSERT_TRUE(f.Evaluate(s, t, 0, 3, point, quadrant));
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], general[k], 1e-13 * (1.0 + std::fabs(general[k])));
            }
        }
    }
}

TEST(OnNurbsSurface, EditsAndIsoCurvesKeepTheShape) {
    std::mt19937 rng(12);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        const ON_NurbsSurface f = RandomSurface(rng, rational, 4, 3, 2, 1);
        const double tol = 1e-12 * on_test::BoxSize(f);
        for (int dir = 0; dir < 2; ++dir) {
            SCOPED_TRACE(dir);
            ON_NurbsSurface k = f;
            ASSERT_TRUE(k.InsertKnot(dir, f.Domain(dir).ParameterAt(0.37), 2));
            EXPECT_EQ(k.CVCount(dir), f.CVCount(dir) + 2);
            EXPECT_LE(MaxDistance(f, k, 30), tol);
            ON_NurbsSurface e = f;
            ASSERT_TRUE(e.IncreaseDegree(dir, f.Degree(dir) + 1));
            EXPECT_EQ(e.Degree(dir), f.Degree(dir) + 1);
            EXPECT_LE(MaxDistance(f, e, 30), tol);
            for (double c : {0.0, 0.41, 1.0}) {
                const double at = f.Domain(1 - dir).ParameterAt(c);
                std::unique_ptr<ON_Curve> iso(f.IsoCurve(dir, at));
                ASSERT_NE(iso, nullptr);
                EXPECT_EQ(iso->Domain(), f.Domain(dir));
                for (int i = 0; i <= 40; ++i) {
                    const double u = f.Domain(dir).ParameterAt(i / 40.0);
                    const ON_3dPoint p = dir == 0 ? f.PointAt(u, at) : f.PointAt(at, u);
                    EXPECT_LE(iso->PointAt(u).DistanceTo(p), tol);
                }
            }
            EXPECT_EQ(f.IsoCurve(dir, f.Domain(1 - dir)[1] + 1.0), nullptr);
        }
        // Round trip through the archive, byte for byte.
        ON_MemoryArchive out(ON::write3dm);
        ASSERT_TRUE(out.WriteObject(f));
        ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        ON_MemoryArchive again(ON::write3dm);
        ASSERT_TRUE(again.WriteObject(read));
        EXPECT_EQ(again.Bytes(), out.Bytes());
        for (size_t n = 0; n < out.Bytes().size(); n += 7) {
            ON_MemoryArchive cut(out.Bytes().data(), n);
            ON_Object* none = nullptr;
            EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed);
            EXPECT_EQ(none, nullptr);
        }
    }
}

TEST(OnNurbsSurface, RuledSurfaceJoinsItsCurves) {
    std::mt19937 rng(13);
    const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, false, 4, {1});
    const ON_ArcCurve b(ON_Arc(ON_Circle(ON_Plane(), 1.0), ON_Interval(0.0, 2.0)));
    ON_NurbsSurface f;
    ASSERT_TRUE(f.CreateRuledSurface(a, b));
    ASSERT_TRUE(f.IsValid());
    ON_NurbsCurve nb;
    ASSERT_EQ(b.GetNurbForm(nb), 2);
    ASSERT_TRUE(nb.SetDomain(a.Domain()[0], a.Domain()[1]));
    for (int i = 0; i <= 50; ++i) {
        const double s = a.Domain().ParameterAt(i / 50.0);
        EXPECT_LE(f.PointAt(s, 0.0).DistanceTo(a.PointAt(s)), 1e-12);
        EXPECT_LE(f.PointAt(s, 1.0).DistanceTo(nb.PointAt(s)), 1e-12);
        // Rulings are straight: a weighted average of the two ends.
        EXPECT_LE(ON_Line(a.PointAt(s), nb.PointAt(s)).DistanceTo(f.PointAt(s, 0.25)), 1e-12);
    }
}

TEST(OnNurbsSurface, ClosestPointAgreesWithDenseSampling) {
    std::mt19937 rng(14);
    const ON_NurbsSurface f = RandomSurface(rng, true, 4, 4, 1, 1);
    std::uniform_real_distribution<double> coord(-1.0, 5.0), height(-1.5, 1.5);
    const int n = 300;
    std::vector<ON_3dPoint> dense;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            dense.push_back(f.PointAt(f.Domain(0).ParameterAt(static_cast<double>(i) / n),
                                      f.Domain(1).ParameterAt(static_cast<double>(j) / n)));
    int worse = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const double x = coord(rng);
        const double y = coord(rng);
        const double z = height(rng);
        const ON_3dPoint p(x, y, z);
        double best = INFINITY;
        for (const ON_3dPoint& q : dense) best = std::fmin(best, q.DistanceTo(p));
        double s = 0.0, t = 0.0;
        ASSERT_TRUE(f.GetClosestPoint(p, &s, &t));
        if (f.PointAt(s, t).DistanceTo(p) > best + 1e-9) {
            ++worse;
            ADD_FAILURE() << trial << " found " << f.PointAt(s, t).DistanceTo(p) << " sampled " << best << " at " << s
                          << "," << t;
        }
    }
    EXPECT_EQ(worse, 0);
}

// Many-span bicubics, plain and rational, wavy enough for several local minima: points near the
// surface (where the search passes over the spans whose control hulls lie beyond reach) and far from
// it find no worse a point than dense sampling, and a point on the surface finds itself.
TEST(OnNurbsSurface, ClosestPointOnManySpansAgreesWithDenseSampling) {
    std::mt19937 rng(80);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        const auto f = on_test::RandomBicubic(rng, 12, trial % 2 ? 0.6 : 0.1, trial % 3 == 0, 4.0);
        const int n = 240;
        std::vector<ON_3dPoint> dense;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                dense.push_back(f->PointAt(f->Domain(0).ParameterAt(static_cast<double>(i) / n),
                                           f->Domain(1).ParameterAt(static_cast<double>(j) / n)));
        std::uniform_real_distribution<double> unit(0.0, 1.0), off(-0.3, 0.3);
        for (int k = 0; k < 12; ++k) {
            const double u = f->Domain(0).ParameterAt(unit(rng)), v = f->Domain(1).ParameterAt(unit(rng));
            ON_3dPoint on;
            ON_3dVector normal;
            ASSERT_TRUE(f->EvNormal(u, v, on, normal));
            const double lift = k < 4 ? 0.0 : k < 10 ? off(rng) : 3.0 + 2.0 * unit(rng);
            const ON_3dPoint p = on + normal * lift + (k >= 10 ? ON_3dVector(off(rng), off(rng), 0) : ON_3dVector());
            double best = INFINITY;
            for (const ON_3dPoint& q : dense) best = std::fmin(best, q.DistanceTo(p));
            double s = 0.0, t = 0.0;
            ASSERT_TRUE(f->GetClosestPoint(p, &s, &t));
            const double found = f->PointAt(s, t).DistanceTo(p);
            EXPECT_LE(found, best + 1e-9) << k;
            if (k < 4) EXPECT_LE(found, 1e-9) << k;
        }
    }
}

TEST(OnNurbsSurface, BrokenSurfacesAreInvalid) {
    std::mt19937 rng(15);
    const ON_NurbsSurface good = RandomSurface(rng, true, 3, 3, 1, 1);
    ASSERT_TRUE(good.IsValid());
    struct Case {
        const char* name;
        void (*Break)(ON_NurbsSurface&);
    };
    const Case cases[] = {
        {"decreasing knots", [](ON_NurbsSurface& f) { (void)f.SetKnot(1, 2, -5.0); }},
        {"zero weight", [](ON_NurbsSurface& f) { f.CV(1, 1)[3] = 0.0; }},
        {"NaN control point", [](ON_NurbsSurface& f) { f.CV(0, 2)[1] = std::nan(""); }},
        {"knot count", [](ON_NurbsSurface& f) { f.m_knot[0].pop_back(); }},
        {"CV count", [](ON_NurbsSurface& f) { f.m_cv.pop_back(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ON_NurbsSurface f = good;
        k.Break(f);
        EXPECT_FALSE(f.IsValid());
    }
    // Control points cut short beneath a surface that still claims them: evaluation at the far corner
    // fails rather than reading past them.
    for (const bool rational : {false, true}) {
        ON_NurbsSurface cut = RandomSurface(rng, rational, 4, 4, 1, 1);
        cut.m_cv.pop_back();
        cut.m_cv.shrink_to_fit();
        double v[3 * 3];
        EXPECT_FALSE(cut.Evaluate(cut.Domain(0)[1], cut.Domain(1)[1], 1, 3, v));
        EXPECT_FALSE(cut.Evaluate(cut.Domain(0)[1], cut.Domain(1)[1], 2, 3, v));
    }
    ON_NurbsSurface f;
    EXPECT_FALSE(f.Create(3, false, 1, 4, 4, 4));
    EXPECT_FALSE(f.Create(3, false, 4, 34, 4, 40));
    EXPECT_FALSE(f.Create(3, false, 4, 4, 3, 4));
    EXPECT_FALSE(f.Create(3, false, 2, 2, 1 << 13, 1 << 13));  // 2^26 CVs
}

}  // namespace

namespace {

TEST(OnSumSurface, NurbsFormAgreesWithItsEvaluation) {
    std::mt19937 rng(16);
    const ON_NurbsCurve rational = on_test::RandomCurve(rng, 3, true, 4, {1, 2});
    const ON_ArcCurve arc(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 1, 0)), 0.5), ON_Interval(0, 1)));
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2));
    struct Case {
        const char* name;
        const ON_Curve* a;
        const ON_Curve* b;
        bool nurbs;
    };
    const Case cases[] = {{"rational and line", &rational, &line, true},
                          {"line and rational", &line, &rational, true},
                          {"rational and arc", &rational, &arc, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_SumSurface f;
        ASSERT_TRUE(f.Create(*c.a, *c.b));
        ASSERT_TRUE(f.IsValid());
        // It is a swept along b: the first edge is a itself.
        const ON_Interval da = f.Domain(0), db = f.Domain(1);
        for (int i = 0; i <= 20; ++i) {
            const double s = da.ParameterAt(i / 20.0);
            EXPECT_LE(f.PointAt(s, db[0]).DistanceTo(c.a->PointAt(s)), 1e-14);
        }
        ON_NurbsSurface n;
        // The arc's NURBS form has its own parameters, so the sum's form is the same shape, form 2.
        ASSERT_EQ(f.GetNurbForm(n), c.nurbs ? 1 : 2);
        EXPECT_EQ(f.HasNurbForm(), c.nurbs ? 1 : 2);
        EXPECT_TRUE(n.IsValid());
        if (!c.nurbs) {
            // Take away a (whose parameters pass through) and the base point: what is left is on the circle.
            const ON_Interval na = n.Domain(0), nb = n.Domain(1);
            EXPECT_EQ(na, da);
            double worst = 0.0;
            for (int i = 0; i <= 20; ++i)
                for (int j = 0; j <= 20; ++j) {
                    const double x = na.ParameterAt(i / 20.0);
                    const ON_3dPoint p =
                        n.PointAt(x, nb.ParameterAt(j / 20.0)) - ON_3dVector(c.a->PointAt(x)) - f.m_basepoint;
                    worst = std::fmax(worst, std::fabs(p.DistanceTo(ON_3dPoint(0, 0, 1)) - 0.5));
                    worst = std::fmax(worst, std::fabs(p.y));
                }
            EXPECT_LE(worst, 1e-13);
            // Its ends are the arc's ends.
            EXPECT_LE(n.PointAt(da[0], nb[1]).DistanceTo(f.PointAt(da[0], db[1])), 1e-13);
            continue;
        }
        EXPECT_LE(MaxDistance(f, n, 40), 1e-13);
        // Partials agree too.
        double a[9], b[9];
        ASSERT_TRUE(f.Evaluate(da.ParameterAt(0.3), db.ParameterAt(0.6), 1, 3, a));
        ASSERT_TRUE(n.Evaluate(da.ParameterAt(0.3), db.ParameterAt(0.6), 1, 3, b));
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], 1e-12);
        // The archive keeps both curves.
        ON_MemoryArchive out(ON::write3dm);
        ASSERT_TRUE(out.WriteObject(f));
        ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        ASSERT_NE(ON_SumSurface::Cast(read), nullptr);
        EXPECT_EQ(MaxDistance(f, *ON_SumSurface::Cast(read), 20), 0.0);
        for (size_t cut = 0; cut < out.Bytes().size(); ++cut) {
            ON_MemoryArchive part(out.Bytes().data(), cut);
            ON_Object* none = nullptr;
            EXPECT_EQ(part.ReadObject(&none), ON_BinaryArchive::kReadFailed);
            EXPECT_EQ(none, nullptr);
        }
    }
}

TEST(OnBinaryArchive, AMillionNestedObjectsFailWithoutExhaustingTheStack) {
    // Each level is a sum surface whose first curve is the next level, down a million levels.
    const ON_UUID sum = ON_SumSurface::m_ON_class_id.Uuid();
    const int levels = 1000000;
    const size_t header = 20;
    std::vector<unsigned char> bytes(header * levels);
    for (int level = levels - 1; level >= 0; --level) {
        unsigned char* h = bytes.data() + header * static_cast<size_t>(level);
        ON_MemoryArchive uuid(ON::write3dm);
        ASSERT_TRUE(uuid.WriteUuid(sum));
        std::copy(uuid.Bytes().begin(), uuid.Bytes().end(), h);
        const uint32_t length = static_cast<uint32_t>(header * static_cast<size_t>(levels - 1 - level));
        for (int i = 0; i < 4; ++i) h[16 + i] = static_cast<unsigned char>(length >> (8 * i));
    }
    ON_MemoryArchive in(bytes.data(), bytes.size());
    ON_Object* read = nullptr;
    EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadFailed);
    EXPECT_EQ(read, nullptr);
}

}  // namespace

namespace {

TEST(OnRevSurface, NurbsFormAgreesThroughTheParameterMap) {
    std::mt19937 rng(17);
    const ON_NurbsCurve profile = on_test::RandomCurve(rng, 3, true, 4, {1});
    const ON_Line axis(ON_3dPoint(0.5, -0.25, 0), ON_3dPoint(0.7, 0.1, 2));
    const auto radius = [&](const ON_3dPoint& p) {
        const ON_3dVector x = p - axis.from;
        return (x - axis.Tangent() * (x * axis.Tangent())).Length();
    };
    for (bool transposed : {false, true})
        for (double sweep : {1.0, 2.5, 6.283185307179586}) {
            SCOPED_TRACE(testing::Message() << "transposed " << transposed << " sweep " << sweep);
            ON_RevSurface f;
            ASSERT_TRUE(f.Create(profile, axis, ON_Interval(0.3, 0.3 + sweep)));
            f.m_t = ON_Interval(-1.0, 2.0);  // the angle parameter's own domain
            f.m_bTransposed = transposed;
            ASSERT_TRUE(f.IsValid());
            EXPECT_EQ(f.HasNurbForm(), 2);
            ON_NurbsSurface n;
            ASSERT_EQ(f.GetNurbForm(n), 2);
            ASSERT_TRUE(n.IsValid());
            for (int i = 0; i <= 24; ++i)
                for (int j = 0; j <= 24; ++j) {
                    const double s = f.Domain(0).ParameterAt(i / 24.0), t = f.Domain(1).ParameterAt(j / 24.0);
                    double ns = 0.0, nt = 0.0;
                    ASSERT_TRUE(f.GetNurbFormParameterFromSurfaceParameter(s, t, &ns, &nt));
                    const ON_3dPoint p = f.PointAt(s, t);
                    EXPECT_LE(p.DistanceTo(n.PointAt(ns, nt)), 1e-12);
                    // Every point stays at its profile point's distance from the axis.
                    const double c = transposed ? s : t;
                    const ON_3dPoint q = profile.PointAt(c);
                    EXPECT_NEAR(radius(p), radius(q), 1e-12);
                }
            // Partials against central differences.
            const double s0 = f.Domain(0).ParameterAt(0.37), t0 = f.Domain(1).ParameterAt(0.61), h = 1e-5;
            double v[18], a[18], b[18], c2[18], d[18];
            ASSERT_TRUE(f.Evaluate(s0, t0, 2, 3, v));
            ASSERT_TRUE(f.Evaluate(s0 + h, t0, 2, 3, a));
            ASSERT_TRUE(f.Evaluate(s0 - h, t0, 2, 3, b));
            ASSERT_TRUE(f.Evaluate(s0, t0 + h, 2, 3, c2));
            ASSERT_TRUE(f.Evaluate(s0, t0 - h, 2, 3, d));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(v[3 + k], (a[k] - b[k]) / (2 * h), 1e-6 * (1 + std::fabs(v[3 + k])));
                EXPECT_NEAR(v[6 + k], (c2[k] - d[k]) / (2 * h), 1e-6 * (1 + std::fabs(v[6 + k])));
                EXPECT_NEAR(v[9 + k], (a[3 + k] - b[3 + k]) / (2 * h), 1e-5 * (1 + std::fabs(v[9 + k])));
                EXPECT_NEAR(v[12 + k], (c2[3 + k] - d[3 + k]) / (2 * h), 1e-5 * (1 + std::fabs(v[12 + k])));
                EXPECT_NEAR(v[15 + k], (c2[6 + k] - d[6 + k]) / (2 * h), 1e-5 * (1 + std::fabs(v[15 + k])));
            }
            ON_MemoryArchive out(ON::write3dm);
            ASSERT_TRUE(out.WriteObject(f));
            ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
            ON_Object* read = nullptr;
            ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
            std::unique_ptr<ON_Object> owned(read);
            ON_MemoryArchive again(ON::write3dm);
            ASSERT_TRUE(again.WriteObject(read));
            EXPECT_EQ(again.Bytes(), out.Bytes());
        }
}

}  // namespace

TEST(OnRevSurface, ClosestPointCrossesTheSeam) {
    // Points of a sphere just short of a full turn: the nearest samples sit at the seam, and the
    // search must go on across it to the true foot, |p| - r away.
    const double r = 2.0;
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0));
    ON_NurbsCurve profile;
    ASSERT_GT(ON_ArcCurve(ON_Arc(plane, r, ON_PI)).GetNurbForm(profile), 0);
    ON_RevSurface sphere;
    ASSERT_TRUE(
        sphere.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)));
    ASSERT_TRUE(sphere.IsClosed(0));
    for (double angle : {-0.12, -0.08, -0.02, 0.03, 0.1})
        for (double height : {0.87, 0.3, -0.6})
            for (double radius : {0.9, 3.5}) {
                SCOPED_TRACE(testing::Message() << angle << " " << height << " " << radius);
                const double rho = std::sqrt(1 - height * height);
                const ON_3dPoint p(radius * rho * std::cos(angle), radius * rho * std::sin(angle), radius * height);
                double u = 0, v = 0;
                ASSERT_TRUE(sphere.GetClosestPoint(p, &u, &v));
                EXPECT_NEAR(p.DistanceTo(sphere.PointAt(u, v)), std::abs(radius - r), 1e-9);
            }
}
