#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Relative agreement demanded of an edit that keeps the surface.
const double kSame = 1e-12;

// A surface of the given degrees and knots with a smooth, non-planar net and, when rational,
// weights between 0.7 and 1.3.
KAM_NurbsSurface MakeSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                             bool rational) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface s(du, dv, cu, cv, rational);
    EXPECT_TRUE(s.Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s.Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(i + 0.2 * j * j, j - 0.1 * i, std::sin(0.7 * i + 0.4 * j))));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j)));
            }
        }
    EXPECT_TRUE(s.IsValid());
    return s;
}

// Clamped, with a double knot in u.
KAM_NurbsSurface Clamped(bool rational) {
    return MakeSurface(3, 2, {0, 0, 0, 1, 1, 2.5, 3, 3, 3}, {-1, -1, 0.5, 2, 2}, rational);
}

// Uniform, unclamped knots in both directions.
KAM_NurbsSurface Unclamped(bool rational) {
    return MakeSurface(3, 2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0.5, 1, 1.5, 2, 2.5}, rational);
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
            ASSERT_TRUE(a.Evaluate(u, v, x.data(), order, 0, 0)) << u << ", " << v;
            double bu = u, bv = v;
            if (map) map(bu, bv);
            ASSERT_TRUE(b.Evaluate(bu, bv, y.data(), order, 0, 0)) << bu << ", " << bv;
            for (int k = 0; k < partials; ++k) {
                const double scale = 1.0 + Size(&x[3 * k]);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(x[3 * k + c], y[3 * k + c], tolerance * scale)
                        << "partial " << k << " coordinate " << c << " at " << u << ", " << v;
            }
        }
}

// ---- direction curve ----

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

// ---- edits on the net ----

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
                    ASSERT_TRUE(s.Evaluate(dir == 0 ? -u : u, dir == 1 ? -v : v, b, 2, dir == 0 ? 1 : 0, dir == 1 ? 1 : 0));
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
    for (int side : {-1, 4})
        EXPECT_FALSE(s.ChangeEndWeights(side, 2, 2, &l));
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

// ---- edits through the direction curve ----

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
    };
    for (const auto& [name, edit] : edits) {
        KAM_NurbsSurface s = original;
        EXPECT_FALSE(edit(s)) << name;
        EXPECT_TRUE(s.IsEqual(original, 0.0)) << name;
        KAM_NurbsSurface empty;
        EXPECT_FALSE(edit(empty)) << name << " on an empty surface";
    }
    KAM_NurbsSurface empty;
    EXPECT_FALSE(empty.Transpose());
    EXPECT_FALSE(empty.ClampEnds(0, 0));
    EXPECT_FALSE(empty.Reverse(0));
}

}  // namespace
