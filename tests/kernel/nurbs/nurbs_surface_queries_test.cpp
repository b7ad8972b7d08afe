// Tests of KAM_NurbsSurface's iso and boundary curves, closure, discontinuities and dump.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/string.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/test_util.h"

namespace {

using kam_bspline::PartialIndex;
KAM_Point3d At(const double* values, int a, int b) {
    const double* p = values + 3 * PartialIndex(a, b);
    return {p[0], p[1], p[2]};
}
KAM_Point3d Vec(const double* values, int i) { return {values[3 * i], values[3 * i + 1], values[3 * i + 2]}; }
double Scale(const KAM_Point3d& p) { return 1 + std::sqrt(p.SquaredLength()); }

void SetKnots(KAM_NurbsSurface& s, int d, const std::vector<double>& k) {
    ASSERT_TRUE(s.Knots(d).SetKnots(k.data(), int(k.size())));
}

// Knots given per direction, random points and weights in [0.5, 2] when rational.
KAM_NurbsSurface MakeSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                             bool rational, unsigned seed) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface s(du, dv, cu, cv, rational);
    SetKnots(s, 0, ku);
    SetKnots(s, 1, kv);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.5, 0.5), weight(0.5, 2);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(i + noise(rng), j + noise(rng), 2 * noise(rng))));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, weight(rng)));
            }
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}

// Uneven knots of the given degree over [lo, lo + 3.5]: clamped, or unclamped with a double knot.
std::vector<double> KnotsOf(int degree, double lo, bool clamped) {
    std::vector<double> k;
    const double breaks[] = {0, 1, 1.75, 2.5, 3.5};
    for (int i = 0; i < degree - 1; ++i) k.push_back(clamped ? lo : lo - 0.5 * (degree - 1 - i));
    for (int i = 0; i < 5; ++i) {
        k.push_back(lo + breaks[i]);
        if (i == 2 && !clamped) k.push_back(lo + breaks[i]);
    }
    for (int i = 0; i < degree - 1; ++i) k.push_back(clamped ? lo + 3.5 : lo + 3.5 + 0.5 * (i + 1));
    return k;
}

// Iso curves agree with the surface in position and in every derivative along them up to order 4,
// and an evaluation of any order gives the leading partials of a higher one, for the degree pairs
// that evaluate through their own kernels and for others.
TEST(NurbsSurfaceIsoCurves, MatchTheSurfaceAndItsPartials) {
    const int degrees[][2] = {{3, 2}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {4, 4}, {6, 3}, {7, 7}};
    unsigned seed = 5;
    for (const auto& dg : degrees)
        for (bool rational : {false, true}) {
            const bool clamped = seed % 2 == 0;
            const KAM_NurbsSurface s =
                MakeSurface(dg[0], dg[1], KnotsOf(dg[0], 0, clamped), KnotsOf(dg[1], -2, !clamped), rational, seed++);
            for (int dir = 0; dir < 2; ++dir) {
                const KAM_Interval fixed = s.Domain(dir), along = s.Domain(1 - dir);
                const double knot = fixed.Min() + 1.75;
                for (double t : {fixed.t0, fixed.ParameterAt(0.3), knot, fixed.ParameterAt(0.85), fixed.t1}) {
                    SCOPED_TRACE(testing::Message()
                                 << "degrees " << dg[0] << ", " << dg[1] << (rational ? " rational" : "")
                                 << " direction " << dir << " at " << t);
                    KAM_NurbsCurve3d_ptr iso;
                    ASSERT_TRUE(s.IsoCurveAsNurbs(dir, t, iso));
                    ASSERT_TRUE(iso->IsValid());
                    EXPECT_EQ(iso->IsRational(), rational);
                    EXPECT_EQ(iso->Domain().t0, along.t0);
                    EXPECT_EQ(iso->Domain().t1, along.t1);
                    for (double f : {0.0, 0.1, 0.45, 0.7, 1.0}) {
                        const double p = along.ParameterAt(f);
                        const double u = dir == 0 ? t : p, v = dir == 0 ? p : t;
                        double c[15], sd[45];
                        ASSERT_TRUE(iso->Evaluate(p, c, 4, 0));
                        // At a knot of the fixed direction the iso curve is the limit from below.
                        ASSERT_TRUE(s.Evaluate(u, v, sd, 4, 0, 0));
                        for (int k = 0; k <= 4; ++k) {
                            const KAM_Point3d partial = dir == 0 ? At(sd, 0, k) : At(sd, k, 0);
                            EXPECT_NEAR3D(Vec(c, k), partial, 1e-9 * Scale(partial))
                                << "derivative " << k << " at " << p;
                        }
                        for (int n = 0; n < 4; ++n) {
                            double lower[30];
                            ASSERT_TRUE(s.Evaluate(u, v, lower, n, 0, 0));
                            for (int i = 0; i < (n + 1) * (n + 2) / 2; ++i)
                                EXPECT_NEAR3D(Vec(lower, i), Vec(sd, i), 1e-12 * Scale(Vec(sd, i))) << "order " << n;
                        }
                    }
                }
            }
        }
}

TEST(NurbsSurfaceIsoCurves, SnapReproduceRowsAndRefuseOutside) {
    const std::vector<double> ku = {0, 0, 1, 2, 2}, kv = {0, 0, 0, 1, 1, 1};
    const KAM_NurbsSurface s = MakeSurface(2, 3, ku, kv, true, 3);
    KAM_NurbsCurve3d_ptr atKnot, near, row;
    ASSERT_TRUE(s.IsoCurveAsNurbs(0, 1.0, atKnot));
    ASSERT_TRUE(s.IsoCurveAsNurbs(0, 1.0 + 0.5 * s.Tolerance(0), near));
    EXPECT_TRUE(near->Engine().IsEqual(atKnot->Engine(), 0));

    // At the start of a clamped direction the iso curve is the control row itself.
    ASSERT_TRUE(s.IsoCurveAsNurbs(1, 0.0, row));
    for (int i = 0; i < s.Count(0); ++i)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(row->Engine().Values()[4 * i + x], s.Net()[i * s.Count(1) * 4 + x]);

    // Outside the closed domain, a bad direction or an invalid surface: false, out kept.
    KAM_NurbsCurve3d_ptr kept = row;
    EXPECT_FALSE(s.IsoCurveAsNurbs(0, 2.0 + 2 * s.Tolerance(0), kept));
    EXPECT_FALSE(s.IsoCurveAsNurbs(1, -1e-3, kept));
    EXPECT_FALSE(s.IsoCurveAsNurbs(2, 0.5, kept));
    EXPECT_FALSE(KAM_NurbsSurface().IsoCurveAsNurbs(0, 0.0, kept));
    EXPECT_EQ(kept.Get(), row.Get());

    // Through the surface interface the iso curve is the same NURBS curve.
    const KAM_Surface& base = s;
    KAM_Curve3d_ptr curve;
    ASSERT_TRUE(base.IsoCurve(0, 1.0, curve));
    KAM_NurbsCurve3d_ptr asNurbs(curve);
    ASSERT_TRUE(asNurbs);
    EXPECT_TRUE(asNurbs->Engine().IsEqual(atKnot->Engine(), 0));
}

// Octant of the unit sphere: the quarter meridian arc revolved by a quarter turn, both exact
// rational quadratics; the weights of the net are products.
KAM_NurbsSurface SphereOctant() {
    KAM_NurbsSurface s(2, 2, 3, 3, true);
    SetKnots(s, 0, {0, 0, 1, 1});
    SetKnots(s, 1, {0, 0, 1, 1});
    const double h = std::sqrt(0.5);
    const KAM_Point3d meridian[3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const double w[3] = {1, h, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const KAM_Point3d m = meridian[j];
            const KAM_Point3d turned[3] = {{m.x, 0, m.z}, {m.x, m.x, m.z}, {0, m.x, m.z}};
            EXPECT_TRUE(s.SetCV(i, j, turned[i]));
            EXPECT_TRUE(s.SetWeight(i, j, w[i] * w[j]));
        }
    return s;
}

TEST(NurbsSurfaceIsoCurves, SphereOctantIsExact) {
    const KAM_NurbsSurface s = SphereOctant();
    ASSERT_TRUE(s.IsValid());
    for (int a = 0; a <= 8; ++a)
        for (int b = 0; b <= 8; ++b) {
            double e[18];
            ASSERT_TRUE(s.Evaluate(a / 8.0, b / 8.0, e, 2, 0, 0));
            const KAM_Point3d p = Vec(e, 0), su = Vec(e, 1), sv = Vec(e, 2);
            EXPECT_NEAR(p.SquaredLength(), 1.0, 1e-14);
            // Tangents of a sphere are perpendicular to the radius.
            EXPECT_NEAR(DotProduct3d(p, su), 0.0, 1e-13);
            EXPECT_NEAR(DotProduct3d(p, sv), 0.0, 1e-13);
        }
    // Meridians (u fixed) are great circles of curvature 1; the parallel at height z has radius
    // sqrt(1 - z^2).
    for (int dir = 0; dir < 2; ++dir)
        for (double t : {0.0, 0.3, 0.5, 0.9}) {
            KAM_NurbsCurve3d_ptr iso;
            ASSERT_TRUE(s.IsoCurveAsNurbs(dir, t, iso));
            for (double p : {0.0, 0.25, 0.6, 1.0}) {
                double c[9];
                ASSERT_TRUE(iso->Evaluate(p, c, 2, 0));
                const KAM_Point3d d1 = Vec(c, 1), d2 = Vec(c, 2);
                const double speed = std::sqrt(d1.SquaredLength());
                const double curvature = std::sqrt(CrossProduct3d(d1, d2).SquaredLength()) / (speed * speed * speed);
                const double radius = dir == 0 ? 1.0 : std::sqrt(1 - c[2] * c[2]);
                if (radius > 1e-6) {
                    EXPECT_NEAR(curvature * radius, 1.0, 1e-12) << dir << " " << t << " " << p;
                }
            }
        }
}

// Sides 0 .. 3 with their direction, fixed parameter end and how points along them map to (u, v).
void SideParameters(const KAM_NurbsSurface& s, int side, double f, double& u, double& v) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    switch (side) {
        case 0: u = du.ParameterAt(f), v = dv.t0; break;
        case 1: u = du.t1, v = dv.ParameterAt(f); break;
        case 2: u = du.ParameterAt(f), v = dv.t1; break;
        default: u = du.t0, v = dv.ParameterAt(f); break;
    }
}

TEST(NurbsSurfaceBoundaryCurves, RunAlongEachSide) {
    const std::vector<double> clampedU = {0, 0, 0, 1, 2, 2, 2}, clampedV = {0, 0, 1, 1};
    const std::vector<double> openU = {-2, -1, 0, 1, 2, 3, 4}, openV = {0, 0.5, 1, 1.5};
    for (bool clamped : {true, false})
        for (bool rational : {false, true}) {
            const KAM_NurbsSurface s =
                MakeSurface(3, 2, clamped ? clampedU : openU, clamped ? clampedV : openV, rational, 17);
            for (int side = 0; side < 4; ++side) {
                SCOPED_TRACE(testing::Message()
                             << (clamped ? "clamped" : "open") << (rational ? " rational" : "") << " side " << side);
                KAM_NurbsCurve3d_ptr edge;
                ASSERT_TRUE(s.BoundaryCurveAsNurbs(side, edge));
                KAM_Curve3d_ptr plain;
                ASSERT_TRUE(s.BoundaryCurve(side, plain));
                const KAM_Interval along = s.Domain(side == 0 || side == 2 ? 0 : 1);
                EXPECT_EQ(edge->Domain().t0, along.t0);
                for (double f : {0.0, 0.2, 0.5, 0.77, 1.0}) {
                    double u = 0, v = 0;
                    SideParameters(s, side, f, u, v);
                    KAM_Point3d p;
                    ASSERT_TRUE(s.EvPoint(u, v, p, 0, 0));
                    double c[3];
                    ASSERT_TRUE(edge->Evaluate(along.ParameterAt(f), c, 0, 0));
                    EXPECT_NEAR3D(Vec(c, 0), p, 1e-12 * Scale(p));
                    ASSERT_TRUE(plain->Evaluate(along.ParameterAt(f), c, 0, 0));
                    EXPECT_NEAR3D(Vec(c, 0), p, 1e-12 * Scale(p));
                }
                // A clamped side gives the edge row exactly; an open one is no control row.
                KAM_NurbsCurve3d_ptr row;
                ASSERT_TRUE(s.EdgeRowCurve(side, 0, row));
                EXPECT_EQ(row->Engine().IsEqual(edge->Engine(), 0), clamped);
            }
            KAM_NurbsCurve3d_ptr none;
            EXPECT_FALSE(s.BoundaryCurveAsNurbs(-1, none));
            EXPECT_FALSE(none);
        }
}

TEST(NurbsSurfaceBoundaryCurves, EdgeRowsCountInFromEachSide) {
    const KAM_NurbsSurface s = MakeSurface(2, 3, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 2, 2, 2}, true, 8);
    const int cu = s.Count(0), cv = s.Count(1);
    struct Case {
        int side, k, fixedU, fixedV;  // -1: the index that runs
    };
    const Case cases[] = {{0, 1, -1, 1}, {2, 1, -1, cv - 2}, {3, 2, 2, -1}, {1, 0, cu - 1, -1}};
    for (const Case& c : cases) {
        KAM_NurbsCurve3d_ptr row;
        ASSERT_TRUE(s.EdgeRowCurve(c.side, c.k, row)) << c.side;
        const int n = c.fixedU < 0 ? cu : cv;
        ASSERT_EQ(row->Count(), n);
        for (int a = 0; a < n; ++a) {
            const int i = c.fixedU < 0 ? a : c.fixedU, j = c.fixedV < 0 ? a : c.fixedV;
            for (int x = 0; x < 4; ++x) EXPECT_EQ(row->Engine().Values()[4 * a + x], s.Net()[(i * cv + j) * 4 + x]);
        }
    }
    KAM_NurbsCurve3d_ptr row;
    EXPECT_FALSE(s.EdgeRowCurve(0, cv, row));
    EXPECT_FALSE(s.EdgeRowCurve(1, cu, row));
    EXPECT_FALSE(s.EdgeRowCurve(4, 0, row));
    EXPECT_FALSE(row);
}

// A periodic direction u of degree 3 whose last three points repeat the first three of each row.
KAM_NurbsSurface PeriodicInU() {
    KAM_Array<double> breaks;
    for (double b : {0.0, 0.5, 1.25, 2.0, 3.0, 3.5}) breaks.Append(b);
    const KAM_KnotVector ku(3, breaks, true), kv(2, KAM_Interval(0, 1));
    KAM_NurbsSurface s(ku, kv, false);
    const int cu = s.Count(0);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < s.Count(1); ++j) {
            const int k = i % (cu - 3);
            const double a = 2 * M_PI * k / (cu - 3);
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d((1 + j) * std::cos(a), (1 + j) * std::sin(a), j + 0.1 * k)));
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}

TEST(NurbsSurfaceQueries, ClosedAndPeriodicDirections) {
    // Clamped, with the last row of u on the first: closed in u only, periodic in neither.
    KAM_NurbsSurface clamped = MakeSurface(2, 2, {0, 0, 1, 2, 2}, {0, 0, 1, 1}, true, 4);
    for (int j = 0; j < clamped.Count(1); ++j) {
        KAM_Point3d p;
        ASSERT_TRUE(clamped.GetCV(0, j, p));
        ASSERT_TRUE(clamped.SetCV(clamped.Count(0) - 1, j, p + KAM_Point3d(1e-10, 0, 0)));
    }
    EXPECT_TRUE(clamped.IsClosed(0, 1e-9));
    EXPECT_FALSE(clamped.IsClosed(0, 1e-11));
    EXPECT_FALSE(clamped.IsClosed(1, 1e-3));
    EXPECT_FALSE(clamped.IsPeriodic(0));
    EXPECT_EQ(clamped.PeriodicContinuity(0), KAM_KnotVector::kNotPeriodic);
    EXPECT_TRUE(clamped.IsClamped(0, -1));
    EXPECT_TRUE(clamped.IsClamped(-1, 0));

    KAM_NurbsSurface periodic = PeriodicInU();
    EXPECT_TRUE(periodic.IsPeriodic(0));
    EXPECT_EQ(periodic.PeriodicContinuity(0), 2);
    EXPECT_TRUE(periodic.IsClosed(0, 0));
    EXPECT_FALSE(periodic.IsPeriodic(1));
    EXPECT_FALSE(periodic.IsClamped(0, 0));
    EXPECT_FALSE(periodic.IsClamped(-1, 1));
    // The periodic boundary is the iso curve at the domain end, which is no control row.
    KAM_NurbsCurve3d_ptr edge, row;
    ASSERT_TRUE(periodic.BoundaryCurveAsNurbs(1, edge));
    ASSERT_TRUE(periodic.EdgeRowCurve(1, 0, row));
    EXPECT_FALSE(edge->Engine().IsEqual(row->Engine(), 1e-6));

    // Breaking the repeat of a point that the domain end depends on keeps the knots periodic but
    // neither the surface nor its closure.
    KAM_Point3d p;
    const int repeat = periodic.Count(0) - 3;
    ASSERT_TRUE(periodic.GetCV(repeat, 1, p));
    ASSERT_TRUE(periodic.SetCV(repeat, 1, p + KAM_Point3d(0, 0, 1e-3)));
    EXPECT_FALSE(periodic.IsPeriodic(0));
    EXPECT_EQ(periodic.PeriodicContinuity(0), KAM_KnotVector::kNotPeriodic);
    EXPECT_FALSE(periodic.IsClosed(0, 1e-6));

    EXPECT_FALSE(KAM_NurbsSurface().IsClosed(0, 1));
    EXPECT_EQ(KAM_NurbsSurface().PeriodicContinuity(1), KAM_KnotVector::kNotPeriodic);
}

// Degree 2 in u with double knots at 0.5 and 1 over [0, 2]: the points on the surface there are
// net indices 2 and 4. A crease at 0.5 bends the rows there; at 1 the rows stay straight through
// index 4, which sits at `split` between its neighbours (0.5 matches the spans' speeds at 1/3).
KAM_NurbsSurface Creased(bool creaseAtHalf, bool creaseAtOne, double split) {
    KAM_NurbsSurface s(2, 3, 7, 4, false);
    SetKnots(s, 0, {0, 0, 0.5, 0.5, 1, 1, 2, 2});
    SetKnots(s, 1, {0, 0, 0, 1, 1, 1});
    KAM_Point3d base[7] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {5, 0, 0.5}, {6, 0, 0}};
    if (creaseAtHalf) base[3] = {3, 0, 1};
    base[4] = base[3] * (1 - split) + base[5] * split;
    if (creaseAtOne) base[4] = base[4] + KAM_Point3d(0, 0, 0.7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(s.SetCV(i, j, base[i] * (1 + 0.1 * j) + KAM_Point3d(0, j, 0.2 * j * j)));
    EXPECT_TRUE(s.IsValid());
    return s;
}

TEST(NurbsSurfaceQueries, DiscontinuitiesAcrossFullMultiplicityKnots) {
    struct Case {
        bool half, one;
        double t;
        double previous, next;
    };
    const Case cases[] = {
        {true, false, 0.25, 0, 0.5}, {true, false, 0.5, 0, 2},  {true, false, 0.75, 0.5, 2},
        {true, false, 2.0, 0.5, 2},  {true, true, 1.0, 0.5, 2}, {true, true, 1.5, 1, 2},
        {true, true, 0.5, 0, 1},     {false, false, 1.5, 0, 2}, {false, true, 0.0, 0, 1},
    };
    for (const Case& c : cases) {
        const KAM_NurbsSurface s = Creased(c.half, c.one, 0.5);
        EXPECT_EQ(s.PreviousDiscontinuity(0, c.t), c.previous) << c.half << c.one << " t " << c.t;
        EXPECT_EQ(s.NextDiscontinuity(0, c.t), c.next) << c.half << c.one << " t " << c.t;
        // v has no interior knots at all.
        EXPECT_EQ(s.PreviousDiscontinuity(1, 0.5), 0);
        EXPECT_EQ(s.NextDiscontinuity(1, 0.5), 1);
    }
    // Across the crease the two sides are the one-sided limits: equal points, different tangents.
    const KAM_NurbsSurface s = Creased(true, false, 0.5);
    double below[9], above[9];
    ASSERT_TRUE(s.Evaluate(0.5, 0.4, below, 1, 0, 0));
    ASSERT_TRUE(s.Evaluate(0.5, 0.4, above, 1, 1, 0));
    EXPECT_NEAR3D(Vec(below, 0), Vec(above, 0), 1e-14);
    EXPECT_NEAR3D(Vec(below, 2), Vec(above, 2), 1e-13);
    EXPECT_GT(std::sqrt(CrossProduct3d(Vec(below, 1), Vec(above, 1)).SquaredLength()), 0.1);
    // Each side's tangent is the difference quotient from its own side.
    const double h = 1e-6;
    double left[3], right[3];
    ASSERT_TRUE(s.Evaluate(0.5 - h, 0.4, left, 0, 0, 0));
    ASSERT_TRUE(s.Evaluate(0.5 + h, 0.4, right, 0, 0, 0));
    EXPECT_NEAR3D((Vec(below, 0) - Vec(left, 0)) * (1 / h), Vec(below, 1), 1e-4);
    EXPECT_NEAR3D((Vec(right, 0) - Vec(above, 0)) * (1 / h), Vec(above, 1), 1e-4);

    EXPECT_EQ(KAM_NurbsSurface().PreviousDiscontinuity(0, 0.5), KAM_UNSET_VALUE);
}

// Reversing a direction negates and mirrors its knots, so the search up from t becomes the search
// down from -t.
TEST(NurbsSurfaceQueries, DiscontinuitySearchesMirrorUnderReversal) {
    for (int creases = 0; creases < 4; ++creases) {
        const KAM_NurbsSurface s = Creased(creases & 1, creases & 2, 0.5);
        KAM_NurbsSurface reversed(s);
        ASSERT_TRUE(reversed.Reverse(0));
        for (double t = -0.5; t <= 2.5; t += 0.125) {
            for (double u : {t, std::nextafter(t, -1e9), std::nextafter(t, 1e9)}) {
                SCOPED_TRACE(testing::Message() << "creases " << creases << " t " << u);
                EXPECT_EQ(s.NextDiscontinuity(0, u), -reversed.PreviousDiscontinuity(0, -u));
                EXPECT_EQ(s.PreviousDiscontinuity(0, u), -reversed.NextDiscontinuity(0, -u));
            }
        }
    }
}

// Old parameter to new by the piecewise linear map through the lists.
double Map(const KAM_Array<double>& from, const KAM_Array<double>& to, double t) {
    for (int i = 0; i + 1 < from.GetCount(); ++i)
        if (t <= from[i + 1]) return to[i] + (t - from[i]) * (to[i + 1] - to[i]) / (from[i + 1] - from[i]);
    return to[to.GetCount() - 1];
}

TEST(NurbsSurfaceQueries, MatchSpeedAtKinksKeepsThePointSet) {
    // Without the crease the speeds at 0.5 already agree and only the kink at 1 is stretched.
    for (bool crease : {false, true}) {
        SCOPED_TRACE(crease ? "crease at 0.5" : "smooth at 0.5");
        const KAM_NurbsSurface original = Creased(crease, false, 0.5);
        KAM_NurbsSurface s(original);
        KAM_Array<double> from, to;
        ASSERT_TRUE(s.MatchSpeedAtKinks(0, &from, &to));
        const std::vector<double> kinks = crease ? std::vector<double>{0, 0.5, 1, 2} : std::vector<double>{0, 1, 2};
        ASSERT_EQ(from.GetCount(), int(kinks.size()));
        ASSERT_EQ(to.GetCount(), int(kinks.size()));
        for (int k = 0; k < from.GetCount(); ++k) EXPECT_EQ(from[k], kinks[std::size_t(k)]);
        EXPECT_EQ(to[0], 0.0);
        EXPECT_EQ(to[1], from[1]);  // the first kink stays; only what lies above it stretches
        EXPECT_EQ(to[to.GetCount() - 1], s.Domain(0).t1);
        for (double u : {0.0, 0.3, 0.5, 0.8, 1.0, 1.4, 2.0})
            for (double v : {0.0, 0.35, 1.0}) {
                KAM_Point3d p, q;
                ASSERT_TRUE(original.EvPoint(u, v, p, 0, 0));
                ASSERT_TRUE(s.EvPoint(Map(from, to, u), v, q, 0, 0));
                EXPECT_NEAR3D(p, q, 1e-12) << u << " " << v;
            }
        // Speeds across every kink now agree on both sides.
        for (int k = 1; k + 1 < to.GetCount(); ++k)
            for (double v : {0.0, 0.6}) {
                double below[9], above[9];
                ASSERT_TRUE(s.Evaluate(to[k], v, below, 1, 0, 0));
                ASSERT_TRUE(s.Evaluate(to[k], v, above, 1, 1, 0));
                EXPECT_NEAR(std::sqrt(Vec(below, 1).SquaredLength()), std::sqrt(Vec(above, 1).SquaredLength()), 1e-12);
            }
        // Matched once, a second pass changes nothing.
        KAM_NurbsSurface again(s);
        ASSERT_TRUE(again.MatchSpeedAtKinks(0, nullptr, nullptr));
        EXPECT_TRUE(again.Knots(0).IsEqual(s.Knots(0), 1e-12));
    }
    // Speeds that already agree (index 4 at 1/3, no crease) and a direction without kinks.
    for (int dir = 0; dir < 2; ++dir) {
        const KAM_NurbsSurface original = Creased(false, false, 1.0 / 3);
        KAM_NurbsSurface s(original);
        KAM_Array<double> from, to;
        ASSERT_TRUE(s.MatchSpeedAtKinks(dir, &from, &to));
        ASSERT_EQ(from.GetCount(), 2);
        EXPECT_EQ(from[0], s.Domain(dir).t0);
        EXPECT_EQ(from[1], s.Domain(dir).t1);
        EXPECT_EQ(to[1], from[1]);
        EXPECT_TRUE(s.IsEqual(original, 0));
    }
    KAM_NurbsSurface s = Creased(true, false, 0.5);
    KAM_Array<double> from;
    from.Append(7);
    ASSERT_TRUE(s.MatchSpeedAtKinks(0, &from, nullptr));
    EXPECT_EQ(from.GetCount(), 0);  // emptied, filled only with both lists
    KAM_Array<double> to;
    EXPECT_FALSE(KAM_NurbsSurface().MatchSpeedAtKinks(0, &from, &to));
    EXPECT_FALSE(PeriodicInU().MatchSpeedAtKinks(0, &from, &to));
}

TEST(NurbsSurfaceDump, DescribesFieldsKnotsAndNet) {
    KAM_NurbsSurface s(1, 1, 2, 2, true);
    SetKnots(s, 0, {0, 1});
    SetKnots(s, 1, {0, 2});
    const KAM_Point3d p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 2}};
    const double w[4] = {1, 2, 1, 0.5};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(s.SetCV(k / 2, k % 2, p[k]));
        ASSERT_TRUE(s.SetWeight(k / 2, k % 2, w[k]));
    }
    KAM_String text("previous");
    s.Dump(text, true);
    const char* expected =
        "previous\n"
        "General Properties:\n"
        "-------------------\n"
        "                   Dimension: 3\n"
        "                 is Rational: true\n"
        "U parameter direction:\n"
        "                      Degree: 1\n"
        "    Number of Control Points: 2\n"
        "V parameter direction:\n"
        "                      Degree: 1\n"
        "    Number of Control Points: 2\n"
        "\n"
        "Derived Properties:\n"
        "-------------------\n"
        "               Valid Surface: true\n"
        "U parameter direction:\n"
        "       Length of Knot Vector: 2\n"
        "              Support Domain: [ 0.000000, 1.000000 ]\n"
        "  Number of Spans / Segments: 1\n"
        "        Set of Support Spans: { [ 0.000000, 1.000000 ] }\n"
        "                 Knot Vector: ( 0.000000, 1.000000 )\n"
        "V parameter direction:\n"
        "       Length of Knot Vector: 2\n"
        "              Support Domain: [ 0.000000, 2.000000 ]\n"
        "  Number of Spans / Segments: 1\n"
        "        Set of Support Spans: { [ 0.000000, 2.000000 ] }\n"
        "                 Knot Vector: ( 0.000000, 2.000000 )\n"
        "\n"
        "Control points:\n"
        "---------------\n"
        "  Homogeneous form:\n"
        "  {\n"
        "    u = 0: { ( 0.000000, 0.000000, 0.000000, 1.000000 ) ( 0.000000, 2.000000, 0.000000, 2.000000 )  }\n"
        "    u = 1: { ( 1.000000, 0.000000, 0.000000, 1.000000 ) ( 0.500000, 0.500000, 1.000000, 0.500000 )  }\n"
        "  }\n"
        "  Canonical form:\n"
        "  {\n"
        "    u = 0: { ( 0.000000, 0.000000, 0.000000 ) ( 0.000000, 1.000000, 0.000000 )  }\n"
        "    u = 1: { ( 1.000000, 0.000000, 0.000000 ) ( 1.000000, 1.000000, 2.000000 )  }\n"
        "  }\n";
    EXPECT_STREQ(text.c_str(), expected);

    // A bicubic 4 x 4 net without weights: one block of four rows of four points.
    const KAM_NurbsSurface cubic = MakeSurface(3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, false, 1);
    cubic.Dump(text, false);
    const std::string dump = text.c_str();
    EXPECT_EQ(dump.find("  Homogeneous form:"), std::string::npos);
    EXPECT_NE(dump.find("                      Degree: 3\n    Number of Control Points: 4\nV"), std::string::npos);
    EXPECT_NE(dump.find("       Length of Knot Vector: 6\n"), std::string::npos);
    EXPECT_NE(dump.find("    u = 3: { "), std::string::npos);
    EXPECT_EQ(dump.find("    u = 4"), std::string::npos);

    // An empty surface still prints its frame.
    KAM_NurbsSurface().Dump(text, false);
    EXPECT_NE(std::string(text.c_str()).find("               Valid Surface: false\n"), std::string::npos);
}

}  // namespace
