// Tests of KAM_NurbsSurface's edits that keep the surface: knots, degree, weights, seam, trim, split.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/nurbs_builders.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Relative agreement demanded of an edit that keeps the surface.
const double kSame = 1e-12;

// Clamped, with a double knot in u.
KAM_NurbsSurface Clamped(bool rational) {
    return SmoothSurface(3, 2, {0, 0, 0, 1, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, rational);
}

// Uniform, unclamped knots in both directions.
KAM_NurbsSurface Unclamped(bool rational) {
    return SmoothSurface(3, 2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0.5, 1, 1.5, 2, 2.5}, rational);
}

// Periodic in u with seam continuity 2 (domain [2, 7], period 5): the last three rows repeat the
// first three.
KAM_NurbsSurface PeriodicInU(bool rational) {
    KAM_NurbsSurface s = SmoothSurface(3, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 1, 2, 2}, rational);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < s.Count(1); ++j) {
            KAM_Point3d p;
            EXPECT_TRUE(s.GetCV(i, j, p));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i + 5, j, s.Weight(i, j)));
            }
            EXPECT_TRUE(s.SetCV(i + 5, j, p));
        }
    return s;
}

// Clamped in u over [0, 3] with the first and last rows equal: closed with a crease.
KAM_NurbsSurface ClosedClampedInU(bool rational) {
    KAM_NurbsSurface s = SmoothSurface(2, 2, {0, 0, 1, 2, 3, 3}, {0, 0, 1, 2, 2}, rational);
    for (int j = 0; j < s.Count(1); ++j) {
        KAM_Point3d p;
        EXPECT_TRUE(s.GetCV(0, j, p));
        if (rational) {
            EXPECT_TRUE(s.SetWeight(4, j, s.Weight(0, j)));
        }
        EXPECT_TRUE(s.SetCV(4, j, p));
    }
    return s;
}

std::vector<double> Samples(const KAM_Interval& d, int n = 9) {
    std::vector<double> t;
    for (int k = 0; k <= n; ++k) t.push_back(d.t0 + (d.t1 - d.t0) * k / n);
    return t;
}

double Size(const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

using ParameterMap = std::function<void(double& u, double& v)>;

// b at map(u, v) has the point and the partials up to `order` of a at (u, v), over a grid of a's
// domain. With a map that is not the identity only the point is compared unless order says more.
void ExpectSameSurface(const KAM_NurbsSurface& a, const KAM_NurbsSurface& b, int order = 2,
                       const ParameterMap& map = nullptr, double tolerance = kSame) {
    const int partials = (order + 1) * (order + 2) / 2;
    std::vector<double> x(3 * partials), y(3 * partials);
    for (double u : Samples(a.Domain(0)))
        for (double v : Samples(a.Domain(1))) {
            // One-sided limits from inside a's domain, where a part may begin at a crease.
            const int sideU = u == a.Domain(0).Min() ? 1 : 0, sideV = v == a.Domain(1).Min() ? 1 : 0;
            ASSERT_TRUE(a.Evaluate(u, v, x.data(), order, sideU, sideV)) << u << ", " << v;
            double bu = u, bv = v;
            if (map) map(bu, bv);
            ASSERT_TRUE(b.Evaluate(bu, bv, y.data(), order, sideU, sideV)) << bu << ", " << bv;
            for (int k = 0; k < partials; ++k) {
                const double scale = 1.0 + Size(&x[3 * k]);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(x[3 * k + c], y[3 * k + c], tolerance * scale)
                        << "partial " << k << " coordinate " << c << " at " << u << ", " << v;
            }
        }
}

// Direction curve

TEST(NurbsSurfaceDirectionCurve, RoundTripsAndHoldsTheIsoCurveControlPoints) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            const KAM_NurbsSurface s = Clamped(rational);
            KAM_NurbsCurveBase curve(1, 1, 2, true);  // resized by the call
            ASSERT_TRUE(s.ToDirectionCurve(dir, curve));
            const int o = 1 - dir;
            EXPECT_EQ(curve.Dimension(), s.Count(o) * s.Stride());
            EXPECT_EQ(curve.Degree(), s.Degree(dir));
            EXPECT_EQ(curve.Count(), s.Count(dir));
            EXPECT_FALSE(curve.IsRational());
            EXPECT_TRUE(curve.Knots().Compare(s.Knots(dir)));

            // The curve at t holds the homogeneous control points of the iso curve at t; summing
            // them with the basis of the other direction gives the surface.
            const double t = dir == 0 ? 1.7 : 0.9, w = dir == 0 ? 0.3 : 2.2;
            std::vector<double> row(curve.Dimension());
            ASSERT_TRUE(curve.Evaluate(t, row.data(), 0, 0));
            KAM_NurbsCurveBase iso(3, s.Degree(o), s.Count(o), rational);
            iso.Knots() = s.Knots(o);
            std::copy(row.begin(), row.end(), iso.Values());
            iso.InvalidateCache();
            double p[3], q[3];
            ASSERT_TRUE(iso.Evaluate(w, p, 0, 0));
            ASSERT_TRUE(s.Evaluate(dir == 0 ? t : w, dir == 0 ? w : t, q, 0, 0, 0));
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q[c], kSame * 10);

            KAM_NurbsSurface back = Clamped(rational);
            back.Transpose();  // other sizes: the write-back must restore everything of dir
            back.Transpose();
            ASSERT_TRUE(back.FromDirectionCurve(dir, curve));
            EXPECT_TRUE(back.IsEqual(s, 0.0));
        }
}

TEST(NurbsSurfaceDirectionCurve, WriteBackRefusesCurvesThatDoNotFit) {
    const KAM_NurbsSurface original = Clamped(true);
    KAM_NurbsSurface s = original;
    KAM_NurbsCurveBase curve(1, 1, 2, false);
    ASSERT_TRUE(s.ToDirectionCurve(0, curve));

    KAM_NurbsCurveBase rational(curve.Dimension(), curve.Degree(), curve.Count(), true);
    rational.Knots() = curve.Knots();
    KAM_NurbsCurveBase narrow(curve.Dimension() - 4, curve.Degree(), curve.Count(), false);
    narrow.Knots() = curve.Knots();
    KAM_NurbsCurveBase unset(curve.Dimension(), curve.Degree(), curve.Count(), false);  // knots unset
    for (const KAM_NurbsCurveBase* c : {&rational, &narrow, &unset}) {
        EXPECT_FALSE(s.FromDirectionCurve(0, *c));
        EXPECT_TRUE(s.IsEqual(original, 0.0));
    }
    // A whole row across u is not a whole row across v.
    EXPECT_FALSE(s.FromDirectionCurve(1, curve));
    EXPECT_FALSE(s.FromDirectionCurve(2, curve));
    EXPECT_FALSE(s.ToDirectionCurve(-1, curve));
    EXPECT_TRUE(s.IsEqual(original, 0.0));

    KAM_NurbsSurface empty;
    EXPECT_FALSE(empty.ToDirectionCurve(0, curve));
    EXPECT_FALSE(empty.FromDirectionCurve(0, curve));
}

// Edits on the net

TEST(NurbsSurfaceNetEdits, ReverseNegatesTheParameterOfOneDirection) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            const KAM_NurbsSurface original = Clamped(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.Reverse(dir));
            const KAM_Interval d = original.Domain(dir), r = s.Domain(dir);
            EXPECT_EQ(r.t0, -d.t1);
            EXPECT_EQ(r.t1, -d.t0);
            double a[18], b[18];
            for (double u : Samples(original.Domain(0), 7))
                for (double v : Samples(original.Domain(1), 7)) {
                    ASSERT_TRUE(original.Evaluate(u, v, a, 2, 0, 0));
                    // The limit from below becomes the limit from above.
                    ASSERT_TRUE(
                        s.Evaluate(dir == 0 ? -u : u, dir == 1 ? -v : v, b, 2, dir == 0 ? 1 : 0, dir == 1 ? 1 : 0));
                    // S, Su, Sv, Suu, Suv, Svv: odd orders in the reversed parameter change sign.
                    const int uOrder[6] = {0, 1, 0, 2, 1, 0}, vOrder[6] = {0, 0, 1, 0, 1, 2};
                    for (int k = 0; k < 6; ++k) {
                        const int odd = (dir == 0 ? uOrder[k] : vOrder[k]) % 2;
                        const double sign = odd ? -1.0 : 1.0;
                        for (int c = 0; c < 3; ++c)
                            EXPECT_NEAR(sign * a[3 * k + c], b[3 * k + c], kSame * (1 + Size(a + 3 * k)));
                    }
                }
            ASSERT_TRUE(s.Reverse(dir));
            EXPECT_TRUE(s.IsEqual(original, 0.0));
        }
}

TEST(NurbsSurfaceNetEdits, TransposeExchangesTheParameters) {
    for (bool rational : {false, true}) {
        const KAM_NurbsSurface original = Clamped(rational);
        KAM_NurbsSurface s = original;
        s.SetTolerance(0, 1e-5);
        s.SetTolerance(1, 1e-7);
        ASSERT_TRUE(s.Transpose());
        EXPECT_EQ(s.Degree(0), original.Degree(1));
        EXPECT_EQ(s.Count(0), original.Count(1));
        EXPECT_TRUE(s.Knots(0).Compare(original.Knots(1)));
        EXPECT_TRUE(s.Knots(1).Compare(original.Knots(0)));
        EXPECT_EQ(s.Tolerance(0), 1e-5);
        EXPECT_EQ(s.Tolerance(1), 1e-7);
        EXPECT_TRUE(s.IsValid());
        // Suu <-> Svv, Su <-> Sv, Suv stays.
        const int swapped[6] = {0, 2, 1, 5, 4, 3};
        double a[18], b[18];
        for (double u : Samples(original.Domain(0), 7))
            for (double v : Samples(original.Domain(1), 7)) {
                ASSERT_TRUE(original.Evaluate(u, v, a, 2, 0, 0));
                ASSERT_TRUE(s.Evaluate(v, u, b, 2, 0, 0));
                for (int k = 0; k < 6; ++k)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(a[3 * k + c], b[3 * swapped[k] + c], kSame * (1 + Size(a + 3 * k)));
            }
        ASSERT_TRUE(s.Transpose());
        s.SetTolerance(0, -1);
        s.SetTolerance(1, -1);
        EXPECT_TRUE(s.IsEqual(original, 0.0));
    }
}

// The new parameter of an old one under the change of the end weights with constant l.
double MoebiusParameter(double c, double a, double w, double l) {
    return ((c - a) * w / l + (w - c) * a) / ((w - c) + (c - a) / l);
}

TEST(NurbsSurfaceNetEdits, ChangeEndWeightsKeepsThePointsUnderTheLinearFractionalMap) {
    struct Case {
        int side;
        double w0, w1;
    };
    for (const Case& c : {Case{0, 2.0, 0.5}, Case{1, 0.6, 1.7}, Case{2, 1.0, 3.0}, Case{3, 0.25, 0.3}}) {
        const KAM_NurbsSurface original = Clamped(true);
        KAM_NurbsSurface s = original;
        double l = 0;
        ASSERT_TRUE(s.ChangeEndWeights(c.side, c.w0, c.w1, &l)) << c.side;
        const int dir = c.side % 2;
        const int cu = s.Count(0), cv = s.Count(1);
        const int across = c.side == 0 || c.side == 3 ? 0 : (c.side == 1 ? cu - 1 : cv - 1);
        const int last = s.Count(dir) - 1;
        EXPECT_EQ(dir == 0 ? s.Weight(0, across) : s.Weight(across, 0), c.w0);
        EXPECT_EQ(dir == 0 ? s.Weight(last, across) : s.Weight(across, last), c.w1);
        EXPECT_NE(l, 1.0);
        const KAM_Interval d = original.Domain(dir);
        EXPECT_EQ(s.Domain(dir), d);
        ExpectSameSurface(original, s, 0, [&](double& u, double& v) {
            double& t = dir == 0 ? u : v;
            t = MoebiusParameter(t, d.t0, d.t1, l);
        });
        // Control points stay where they were.
        KAM_Point3d p, q;
        for (int i = 0; i < cu; ++i)
            for (int j = 0; j < cv; ++j) {
                ASSERT_TRUE(original.GetCV(i, j, p));
                ASSERT_TRUE(s.GetCV(i, j, q));
                EXPECT_NEAR((p - q).Length(), 0.0, kSame * 10);
            }
    }
}

TEST(NurbsSurfaceNetEdits, ChangeEndWeightsRefusals) {
    double l = 0;
    KAM_NurbsSurface plain = Clamped(false);
    EXPECT_FALSE(plain.ChangeEndWeights(0, 2, 2, &l));
    EXPECT_EQ(l, 1.0);

    const KAM_NurbsSurface original = Clamped(true);
    KAM_NurbsSurface s = original;
    // The current corner weights: nothing to do.
    l = 0;
    EXPECT_TRUE(s.ChangeEndWeights(3, s.Weight(0, 0), s.Weight(0, s.Count(1) - 1), &l));
    EXPECT_EQ(l, 1.0);
    for (int side : {-1, 4}) EXPECT_FALSE(s.ChangeEndWeights(side, 2, 2, &l));
    for (double w : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(s.ChangeEndWeights(0, w, 1, &l));
        EXPECT_FALSE(s.ChangeEndWeights(0, 1, w, &l));
    }
    EXPECT_EQ(l, 1.0);
    EXPECT_TRUE(s.IsEqual(original, 0.0));

    KAM_NurbsSurface open = Unclamped(true);
    const KAM_NurbsSurface openOriginal = open;
    EXPECT_FALSE(open.ChangeEndWeights(0, 2, 2, nullptr));
    EXPECT_TRUE(open.IsEqual(openOriginal, 0.0));
}

// Edits through the direction curve

TEST(NurbsSurfaceDirectionEdits, ClampEndsKeepsThePoints) {
    struct Case {
        int dir, side;
    };
    for (bool rational : {false, true})
        for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{1, -1}, Case{-1, -1}}) {
            const KAM_NurbsSurface original = Unclamped(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.ClampEnds(c.dir, c.side));
            EXPECT_TRUE(s.IsValid());
            for (int dir : {0, 1}) {
                const bool edited = c.dir == -1 || c.dir == dir;
                EXPECT_EQ(s.Knots(dir).IsClamped(c.side), edited || original.Knots(dir).IsClamped(c.side));
                EXPECT_EQ(s.Count(dir), original.Count(dir));
                EXPECT_EQ(s.Domain(dir), original.Domain(dir));
                if (!edited) {
                    EXPECT_TRUE(s.Knots(dir).Compare(original.Knots(dir)));
                }
            }
            ExpectSameSurface(original, s);
            const KAM_NurbsSurface once = s;
            ASSERT_TRUE(s.ClampEnds(c.dir, c.side));
            EXPECT_TRUE(s.IsEqual(once, 0.0));
        }
}

TEST(NurbsSurfaceDirectionEdits, KnotInsertionKeepsTheSurface) {
    struct Case {
        int dir;
        double t;
        double used;  // the knot value afterwards
        int added;
    };
    // A new value; an existing knot or a value within the tolerance of one, which snaps to it and
    // is a knot already.
    for (bool rational : {false, true})
        for (const Case& c : {Case{0, 0.3, 0.3, 1}, Case{1, 1.7, 1.7, 1}, Case{1, 0.5, 0.5, 0}, Case{0, 1.0, 1.0, 0},
                              Case{0, 2.5 - 1e-8, 2.5, 0}}) {
            const KAM_NurbsSurface original = Clamped(rational);
            KAM_NurbsSurface s = original;
            double t = c.t;
            ASSERT_TRUE(s.InsertKnotAt(c.dir, t, -1)) << c.dir << ", " << c.t;
            EXPECT_EQ(t, c.used);
            EXPECT_EQ(s.Count(c.dir), original.Count(c.dir) + c.added);
            EXPECT_EQ(s.Knots(c.dir).MultiplicityAt(c.used), original.Knots(c.dir).MultiplicityAt(c.used) + c.added);
            EXPECT_EQ(s.Count(1 - c.dir), original.Count(1 - c.dir));
            ExpectSameSurface(original, s);
        }
    // Several values at once; equal values insert that knot as often as they repeat.
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            const KAM_NurbsSurface original = Clamped(rational);
            KAM_NurbsSurface s = original;
            KAM_Array<double> values;
            const KAM_Interval d = original.Domain(dir);
            for (double f : {0.2, 0.2, 0.45, 0.8}) values.Append(d.t0 + f * (d.t1 - d.t0));
            ASSERT_TRUE(s.InsertKnotsAt(dir, values, -1));
            EXPECT_EQ(s.Count(dir), original.Count(dir) + 4);
            EXPECT_EQ(s.Knots(dir).MultiplicityAt(values[0]), 2);
            ExpectSameSurface(original, s);
        }
}

TEST(NurbsSurfaceDirectionEdits, DegreeElevationKeepsTheSurface) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            for (const KAM_NurbsSurface& original : {Clamped(rational), Unclamped(rational)}) {
                KAM_NurbsSurface s = original;
                ASSERT_TRUE(s.IncreaseDegreeByOne(dir));
                EXPECT_EQ(s.Degree(dir), original.Degree(dir) + 1);
                EXPECT_EQ(s.Domain(dir), original.Domain(dir));
                ExpectSameSurface(original, s);
                ASSERT_TRUE(s.IncreaseDegree(dir, original.Degree(dir) + 3));
                EXPECT_EQ(s.Degree(dir), original.Degree(dir) + 3);
                EXPECT_EQ(s.Degree(1 - dir), original.Degree(1 - dir));
                ExpectSameSurface(original, s);
            }
        }
    // Elevation stops below the largest degree, which knot vectors reach only by construction.
    KAM_NurbsSurface s = SmoothSurface(1, 2, {0, 1, 2}, {0, 0, 1, 1}, false);
    const KAM_NurbsSurface original = s;
    ASSERT_TRUE(s.IncreaseDegree(0, KAM_KnotVector::kMaxDegree - 1));
    EXPECT_EQ(s.Degree(0), KAM_KnotVector::kMaxDegree - 1);
    ExpectSameSurface(original, s, 1, nullptr, 1e-11);
    const KAM_NurbsSurface high = s;
    EXPECT_FALSE(s.IncreaseDegreeByOne(0));
    EXPECT_FALSE(s.IncreaseDegree(0, KAM_KnotVector::kMaxDegree + 1));
    EXPECT_FALSE(s.IncreaseDegree(0, -1));
    EXPECT_TRUE(s.IncreaseDegree(0, 5));  // below the degree: nothing to do
    EXPECT_TRUE(s.IsEqual(high, 0.0));
    KAM_NurbsSurface top(KAM_KnotVector::kMaxDegree, 1, KAM_KnotVector::kMaxDegree + 1, 2, false);
    ASSERT_TRUE(top.Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(top.Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
    EXPECT_FALSE(top.IncreaseDegreeByOne(0));
    EXPECT_TRUE(top.IncreaseDegree(0, KAM_KnotVector::kMaxDegree));
}

// Periodic in the given direction with three spans of degree 3 (domain [0, 3]): an inserted
// knot's support reaches past both ends of the domain.
KAM_NurbsSurface ShortPeriodic(int dir, bool rational) {
    const std::vector<double> periodic = {-2, -1, 0, 1, 2, 3, 4, 5}, other = {0, 0, 1, 2, 2};
    KAM_NurbsSurface s =
        dir == 0 ? SmoothSurface(3, 2, periodic, other, rational) : SmoothSurface(2, 3, other, periodic, rational);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < s.Count(1 - dir); ++j) {
            const int a = dir == 0 ? i : j, b = dir == 0 ? j : i, a3 = dir == 0 ? i + 3 : j, b3 = dir == 0 ? j : i + 3;
            KAM_Point3d p;
            EXPECT_TRUE(s.GetCV(a, b, p));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(a3, b3, s.Weight(a, b)));
            }
            EXPECT_TRUE(s.SetCV(a3, b3, p));
        }
    return s;
}

TEST(NurbsSurfaceDirectionEdits, ShortPeriodicDirectionsKeepTheSurfaceUnderKnotEdits) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "direction " << dir << (rational ? " rational" : ""));
            const KAM_NurbsSurface original = ShortPeriodic(dir, rational);
            KAM_NurbsSurface one = original;
            double t = 1.5;
            ASSERT_TRUE(one.InsertKnotAt(dir, t, -1));
            ExpectSameSurface(original, one);
            KAM_NurbsSurface several = original;
            KAM_Array<double> values;
            for (double v : {0.4, 1.5, 1.5, 2.7}) values.Append(v);
            ASSERT_TRUE(several.InsertKnotsAt(dir, values, -1));
            ExpectSameSurface(original, several);
            // A new seam at 1.5: the domain [1.5, 4.5] wraps onto [0, 3].
            KAM_NurbsSurface seamed = original;
            ASSERT_TRUE(seamed.ChangeSeam(dir, 1.5, false, 0.1));
            EXPECT_EQ(seamed.Domain(dir), KAM_Interval(1.5, 4.5));
            ExpectSameSurface(seamed, original, 2, [dir](double& u, double& v) {
                double& w = dir == 0 ? u : v;
                if (w > 3) w -= 3;
            });
        }
}

TEST(NurbsSurfaceDirectionEdits, DegreeElevationNextToAShortSpan) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "direction " << dir << (rational ? " rational" : ""));
            const std::vector<double> shortSpan = {0, 0, 0, 0, 0, 1, 1.001, 2, 2, 2, 2, 2}, other = {0, 0, 1, 2, 2};
            const KAM_NurbsSurface original = dir == 0 ? SmoothSurface(5, 2, shortSpan, other, rational)
                                                       : SmoothSurface(2, 5, other, shortSpan, rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.IncreaseDegree(dir, 8));
            // Second partials carry the short span's conditioning.
            ExpectSameSurface(original, s, 1);
        }
}

TEST(NurbsSurfaceDirectionEdits, RefitUndoesAnElevation) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            const KAM_NurbsSurface original = Clamped(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.IncreaseDegreeByOne(dir));
            // Without fairing the lowered knots hold the original surface, which the fit finds.
            ASSERT_TRUE(s.Refit(dir, original.Degree(dir), 0, 0, 0));
            EXPECT_EQ(s.Degree(dir), original.Degree(dir));
            EXPECT_EQ(s.Count(dir), original.Count(dir));
            ExpectSameSurface(original, s, 1, nullptr, 1e-8);

            const KAM_NurbsSurface before = s;
            EXPECT_TRUE(s.Refit(dir, s.Degree(dir), 0.02, 0.02, 0));
            EXPECT_FALSE(s.Refit(dir, s.Degree(dir) + 1, 0.02, 0.02, 0));
            EXPECT_FALSE(s.Refit(dir, 0, 0.02, 0.02, 0));
            EXPECT_TRUE(s.IsEqual(before, 0.0));
        }
}

TEST(NurbsSurfaceDirectionEdits, SeamContinuityLowersWithoutMovingThePoints) {
    for (bool rational : {false, true}) {
        const KAM_NurbsSurface original = PeriodicInU(rational);
        KAM_NurbsCurveBase curve(1, 1, 2, false);
        for (int order : {1, 0}) {
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.SetPeriodicContinuity(0, order));
            ASSERT_TRUE(s.ToDirectionCurve(0, curve));
            EXPECT_EQ(curve.PeriodicContinuity(), order);
            EXPECT_EQ(s.Domain(0), original.Domain(0));
            ExpectSameSurface(original, s);
            const KAM_NurbsSurface lowered = s;
            EXPECT_FALSE(s.SetPeriodicContinuity(0, order + 1));
            EXPECT_TRUE(s.SetPeriodicContinuity(0, order));
            EXPECT_TRUE(s.IsEqual(lowered, 0.0));
        }
        // v is open: there is no seam to lower.
        KAM_NurbsSurface s = original;
        EXPECT_FALSE(s.SetPeriodicContinuity(1, 0));
        EXPECT_TRUE(s.IsEqual(original, 0.0));
    }
}

TEST(NurbsSurfaceDirectionEdits, TrimKeepsThePointsOverTheRange) {
    struct Case {
        int dir;
        KAM_Interval range;
        KAM_Interval domain;  // expected
    };
    const double nearKnot = 1.0 + 1e-9;  // within the default tolerance of the double knot
    for (bool rational : {false, true})
        for (const Case& c :
             {Case{0, {0.4, 2.2}, {0.4, 2.2}}, Case{0, {2.2, 0.4}, {0.4, 2.2}}, Case{0, {nearKnot, 3}, {1, 3}},
              Case{1, {-1, 0.5}, {-1, 0.5}}, Case{1, {0.1, 1.9}, {0.1, 1.9}}}) {
            const KAM_NurbsSurface original = Clamped(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.Trim(c.dir, c.range, -1)) << c.range.t0 << ", " << c.range.t1;
            EXPECT_TRUE(s.IsValid());
            EXPECT_EQ(s.Domain(c.dir), c.domain);
            EXPECT_TRUE(s.Knots(1 - c.dir).Compare(original.Knots(1 - c.dir)));
            ExpectSameSurface(s, original);
        }
}

TEST(NurbsSurfaceDirectionEdits, ExtendContinuesTheEndSpans) {
    for (bool rational : {false, true})
        for (int dir : {0, 1}) {
            const KAM_NurbsSurface original = Clamped(rational);
            const KAM_Interval d = original.Domain(dir);
            const KAM_Interval range(d.t0 - 0.6, d.t1 + 0.3);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.Extend(dir, range));
            EXPECT_TRUE(s.IsValid());
            EXPECT_EQ(s.Domain(dir), range);
            ExpectSameSurface(original, s);
            // The end pieces are the old end polynomials: no jump in any partial at the old ends.
            double below[3 * 10], above[3 * 10];
            for (double t : {d.t0, d.t1})
                for (double w : Samples(original.Domain(1 - dir), 4)) {
                    const double u = dir == 0 ? t : w, v = dir == 0 ? w : t;
                    ASSERT_TRUE(s.Evaluate(u, v, below, 3, 0, 0));
                    ASSERT_TRUE(s.Evaluate(u, v, above, 3, dir == 0 ? 1 : 0, dir == 1 ? 1 : 0));
                    for (int k = 0; k < 10; ++k)
                        for (int x = 0; x < 3; ++x)
                            EXPECT_NEAR(below[3 * k + x], above[3 * k + x], 1e-9 * (1 + Size(below + 3 * k)))
                                << "partial " << k << " at " << u << ", " << v;
                }
        }
}

TEST(NurbsSurfaceDirectionEdits, SplitPartsEvaluateLikeTheWhole) {
    struct Case {
        int dir;
        double t;
    };
    for (bool rational : {false, true}) {
        // At a plain parameter, at a double knot of a cubic and at a knot of full multiplicity.
        const KAM_NurbsSurface sources[2] = {Clamped(rational),
                                             SmoothSurface(2, 2, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 2, 2}, rational)};
        for (int k = 0; k < 2; ++k)
            for (const Case& c : {Case{0, 1.7}, Case{0, 1.0}, Case{1, 0.5}, Case{1, 1.2}}) {
                const KAM_NurbsSurface& original = sources[k];
                KAM_NurbsSurface first, second;
                second.SetTolerance(0, 1e-4);
                ASSERT_TRUE(original.Split(c.dir, c.t, first, second, -1)) << k << ": " << c.dir << ", " << c.t;
                const KAM_Interval d = original.Domain(c.dir);
                EXPECT_EQ(first.Domain(c.dir), KAM_Interval(d.t0, c.t));
                EXPECT_EQ(second.Domain(c.dir), KAM_Interval(c.t, d.t1));
                EXPECT_EQ(first.IsRational(), rational);
                EXPECT_EQ(second.Tolerance(0), 1e-4);
                ExpectSameSurface(first, original);
                ExpectSameSurface(second, original);
            }
    }
    // Either part may be written over the source.
    KAM_NurbsSurface s = Clamped(true), upper;
    const KAM_NurbsSurface original = s;
    ASSERT_TRUE(s.Split(0, 2.0, s, upper, -1));
    EXPECT_EQ(s.Domain(0), KAM_Interval(0, 2.0));
    ExpectSameSurface(s, original);
    ExpectSameSurface(upper, original);
}

TEST(NurbsSurfaceDirectionEdits, SeamsMoveAlongClosedDirections) {
    for (bool rational : {false, true}) {
        // Periodic: knot 4 becomes the start; the domain [4, 9] wraps onto [2, 7].
        {
            const KAM_NurbsSurface original = PeriodicInU(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.RotateSeam(0, 2));
            EXPECT_EQ(s.Domain(0), KAM_Interval(4, 9));
            EXPECT_EQ(s.Count(0), original.Count(0));
            ExpectSameSurface(s, original, 2, [](double& u, double&) {
                if (u > 7) u -= 5;
            });
        }
        // Clamped and closed: knot 2 becomes the start, the domain [1, 4] wraps onto [0, 3].
        {
            const KAM_NurbsSurface original = ClosedClampedInU(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.RotateSeam(0, 1));
            EXPECT_EQ(s.Domain(0), KAM_Interval(1, 4));
            ExpectSameSurface(s, original, 0, [](double& u, double&) {
                if (u > 3) u -= 3;
            });
        }
    }
}

TEST(NurbsSurfaceDirectionEdits, ChangeSeamMovesTheStartToT) {
    for (bool rational : {false, true}) {
        // Clamped and closed: the seam moves to a new knot at 1.5, the domain [1.5, 4.5] wraps
        // onto [0, 3].
        {
            const KAM_NurbsSurface original = ClosedClampedInU(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.ChangeSeam(0, 1.5, false, 0.1));
            EXPECT_EQ(s.Domain(0), KAM_Interval(1.5, 4.5));
            ExpectSameSurface(s, original, 0, [](double& u, double&) {
                if (u > 3) u -= 3;
            });
            // At a domain end nothing moves.
            KAM_NurbsSurface same = original;
            EXPECT_TRUE(same.ChangeSeam(0, 3, false, 0.1));
            EXPECT_TRUE(same.IsEqual(original, 0.0));
        }
        // Periodic: a new seam at 3.5, the domain [3.5, 8.5] wraps onto [2, 7].
        {
            const KAM_NurbsSurface original = PeriodicInU(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.ChangeSeam(0, 3.5, false, 0.1));
            EXPECT_EQ(s.Domain(0), KAM_Interval(3.5, 8.5));
            ExpectSameSurface(s, original, 2, [](double& u, double&) {
                if (u > 7) u -= 5;
            });
        }
        // Near a knot, or asked to, the seam goes to the nearest knot instead.
        for (bool toNearestKnot : {false, true}) {
            const KAM_NurbsSurface original = PeriodicInU(rational);
            KAM_NurbsSurface s = original;
            ASSERT_TRUE(s.ChangeSeam(0, toNearestKnot ? 4.4 : 4.05, toNearestKnot, 0.1));
            EXPECT_EQ(s.Domain(0), KAM_Interval(4, 9));
            EXPECT_EQ(s.Count(0), original.Count(0));
        }
    }
}

TEST(NurbsSurfaceDirectionEdits, SeamEditsRefuseOpenDirections) {
    KAM_NurbsSurface open = Clamped(false);  // clamped, rows apart
    KAM_NurbsSurface unclamped = Unclamped(false);
    for (KAM_NurbsSurface* s : {&open, &unclamped}) {
        const KAM_NurbsSurface original = *s;
        EXPECT_TRUE(s->RotateSeam(0, 0));
        EXPECT_FALSE(s->RotateSeam(0, 1));
        EXPECT_FALSE(s->ChangeSeam(0, 1.5 + original.Domain(0).t0, false, 0.1));
        EXPECT_TRUE(s->IsEqual(original, 0.0));
    }
    // Closed directions cannot be extended.
    for (KAM_NurbsSurface s : {PeriodicInU(false), ClosedClampedInU(true)}) {
        const KAM_NurbsSurface original = s;
        const KAM_Interval d = s.Domain(0);
        EXPECT_FALSE(s.Extend(0, KAM_Interval(d.t0 - 1, d.t1 + 1)));
        EXPECT_TRUE(s.IsEqual(original, 0.0));
    }
}

// Every edit refuses a direction other than 0 and 1 (and -1 where it means both), unset and NaN
// parameters and an invalid surface, leaving the surface as it was.
TEST(NurbsSurfaceDirectionEdits, BadInputChangesNothing) {
    const KAM_NurbsSurface original = Unclamped(true);
    using Edit = std::function<bool(KAM_NurbsSurface&)>;
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"Reverse(2)", [](KAM_NurbsSurface& s) { return s.Reverse(2); }},
        {"Reverse(-1)", [](KAM_NurbsSurface& s) { return s.Reverse(-1); }},
        {"ClampEnds(2)", [](KAM_NurbsSurface& s) { return s.ClampEnds(2, -1); }},
        {"ClampEnds(-2)", [](KAM_NurbsSurface& s) { return s.ClampEnds(-2, 0); }},
        {"InsertKnotAt(2)",
         [](KAM_NurbsSurface& s) {
             double t = 3.5;
             return s.InsertKnotAt(2, t, -1);
         }},
        {"InsertKnotAt outside",
         [](KAM_NurbsSurface& s) {
             double t = 5.5;
             return s.InsertKnotAt(0, t, -1);
         }},
        {"InsertKnotAt NaN",
         [](KAM_NurbsSurface& s) {
             double t = kNaN;
             return s.InsertKnotAt(1, t, -1);
         }},
        {"InsertKnotsAt outside",
         [](KAM_NurbsSurface& s) {
             KAM_Array<double> values;
             values.Append(3);
             values.Append(6);
             return s.InsertKnotsAt(0, values, -1);
         }},
        {"IncreaseDegree(2)", [](KAM_NurbsSurface& s) { return s.IncreaseDegree(2, 5); }},
        {"IncreaseDegreeByOne(-1)", [](KAM_NurbsSurface& s) { return s.IncreaseDegreeByOne(-1); }},
        {"Refit(2)", [](KAM_NurbsSurface& s) { return s.Refit(2, 1, 0, 0, 0); }},
        {"SetPeriodicContinuity(2)", [](KAM_NurbsSurface& s) { return s.SetPeriodicContinuity(2, 0); }},
        {"Trim(2)", [](KAM_NurbsSurface& s) { return s.Trim(2, KAM_Interval(2.5, 4), -1); }},
        {"Trim outside", [](KAM_NurbsSurface& s) { return s.Trim(0, KAM_Interval(1.9, 4), -1); }},
        {"Trim equal ends", [](KAM_NurbsSurface& s) { return s.Trim(0, KAM_Interval(3, 3), -1); }},
        {"Trim NaN", [](KAM_NurbsSurface& s) { return s.Trim(0, KAM_Interval(kNaN, 4), -1); }},
        {"Trim unset", [](KAM_NurbsSurface& s) { return s.Trim(1, KAM_Interval(1, KAM_UNSET_VALUE), -1); }},
        {"Extend(-1)", [](KAM_NurbsSurface& s) { return s.Extend(-1, KAM_Interval(0, 9)); }},
        {"Extend inside", [](KAM_NurbsSurface& s) { return s.Extend(0, KAM_Interval(2.5, 9)); }},
        {"Extend NaN", [](KAM_NurbsSurface& s) { return s.Extend(0, KAM_Interval(0, kNaN)); }},
        {"Split at the start",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsSurface a, b;
             return s.Split(0, 2, a, b, -1);
         }},
        {"Split outside",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsSurface a, b;
             return s.Split(1, 3, a, b, -1);
         }},
        {"Split NaN",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsSurface a, b;
             return s.Split(1, kNaN, a, b, -1);
         }},
        {"Split(2)",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsSurface a, b;
             return s.Split(2, 3, a, b, -1);
         }},
        {"Split into one",
         [](KAM_NurbsSurface& s) {
             KAM_NurbsSurface a;
             return s.Split(0, 3, a, a, -1);
         }},
        {"RotateSeam(2)", [](KAM_NurbsSurface& s) { return s.RotateSeam(2, 1); }},
        {"ChangeSeam NaN", [](KAM_NurbsSurface& s) { return s.ChangeSeam(0, kNaN, false, 0.1); }},
        {"ChangeSeam outside", [](KAM_NurbsSurface& s) { return s.ChangeSeam(0, 1, false, 0.1); }},
    };
    for (const auto& [name, edit] : edits) {
        KAM_NurbsSurface s = original;
        EXPECT_FALSE(edit(s)) << name;
        EXPECT_TRUE(s.IsEqual(original, 0.0)) << name;
        KAM_NurbsSurface empty;
        EXPECT_FALSE(edit(empty)) << name << " on an empty surface";
    }
    // The whole domain: nothing to do.
    KAM_NurbsSurface s = original;
    EXPECT_TRUE(s.Trim(0, s.Domain(0), -1));
    EXPECT_TRUE(s.Extend(1, s.Domain(1)));
    EXPECT_TRUE(s.IsEqual(original, 0.0));

    KAM_NurbsSurface empty;
    EXPECT_FALSE(empty.Transpose());
    EXPECT_FALSE(empty.ClampEnds(0, 0));
    EXPECT_FALSE(empty.Reverse(0));
}

TEST(NurbsSurfaceDirectionEdits, ExtendThatOverflowsChangesNothing) {
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir);
        KAM_NurbsSurface s = SmoothSurface(3, 2, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 1, 1}, true);
        const KAM_NurbsSurface before(s);
        EXPECT_FALSE(s.Extend(dir, KAM_Interval(-1e300, 1e300)));
        EXPECT_TRUE(s.IsValid());
        ASSERT_EQ(s.Count(dir), before.Count(dir));
        EXPECT_TRUE(s.Knots(dir).Compare(before.Knots(dir)));
        const int n = s.Count(0) * s.Count(1) * s.Stride();
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.Net()[i], before.Net()[i]);
    }
}

}  // namespace
