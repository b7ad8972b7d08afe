// Tests of knot distribution by span length and of control-point blending of curves and surfaces.
#include "kernel/nurbs/control_point_blending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/nurbs_builders.h"

namespace {

KAM_NurbsSurface_ptr Surface(const std::vector<double>& uKnots, bool rational) {
    const std::vector<double> v = ClampedKnots(2, 2);
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SmoothSurface(3, 2, uKnots, v, rational)));
}

// Cubic clamped u knots with these breakpoints.
std::vector<double> KnotsWithBreaks(const std::vector<double>& breaks) {
    std::vector<double> k(3, breaks.front());
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i) k.push_back(breaks[i]);
    for (int i = 0; i < 3; ++i) k.push_back(breaks.back());
    return k;
}

std::vector<double> Breaks(const KAM_NurbsSurface& s) {
    KAM_Array<double> b;
    EXPECT_TRUE(s.Knots(0).GetBreakpoints(b));
    return std::vector<double>(b.GetData(), b.GetData() + b.GetCount());
}

double MaxDistance(const KAM_NurbsSurface& a, const KAM_NurbsSurface& b) {
    double worst = 0;
    const KAM_Interval du = a.Domain(0), dv = a.Domain(1);
    for (int k = 0; k < 200; ++k) {
        const double u = du.ParameterAt((k * 0.6180339887) - std::floor(k * 0.6180339887));
        const double v = dv.ParameterAt((k * 0.41421356) - std::floor(k * 0.41421356));
        worst = std::max(worst, (a.PointAt(u, v, 0, 0) - b.PointAt(u, v, 0, 0)).Length());
    }
    return worst;
}

double LongestSpan(const std::vector<double>& breaks) {
    double m = 0;
    for (std::size_t j = 0; j + 1 < breaks.size(); ++j) m = std::max(m, breaks[j + 1] - breaks[j]);
    return m;
}

TEST(InsertKnotsBySpanLength, SpreadsKnotsAndKeepsTheShape) {
    struct Case {
        const char* name;
        std::vector<double> breaks;
        int count;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"one span into quarters", {0, 1}, 3, {0, 0.25, 0.5, 0.75, 1}},
        {"two equal spans, one knot: the first midpoint", {0, 1, 2}, 1, {0, 0.5, 1, 2}},
        {"a long and a short span: thirds of the long one", {0, 3, 4}, 2, {0, 1, 2, 3, 4}},
        {"nothing asked", {0, 1, 2}, 0, {0, 1, 2}},
        {"target length stops at whole parts",
         {0, 1.2, 2.6, 4.4, 6.3, 7.2},
         4,
         {0, 1.2, 1.9, 2.6, 3.5, 4.4, 5.03333333333333333, 5.6666666666666667, 6.3, 7.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool rational : {false, true}) {
            KAM_NurbsSurface_ptr s = Surface(KnotsWithBreaks(c.breaks), rational);
            const KAM_NurbsSurface before(*s);
            ASSERT_TRUE(InsertKnotsBySpanLength(c.count, s));
            const std::vector<double> got = Breaks(*s);
            ASSERT_EQ(got.size(), c.expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << i;
            EXPECT_EQ(s->Count(0), before.Count(0) + c.count);
            EXPECT_LE(MaxDistance(before, *s), 1e-12);
        }
    }
    KAM_NurbsSurface_ptr s = Surface(KnotsWithBreaks({0, 1}), false);
    EXPECT_FALSE(InsertKnotsBySpanLength(-1, s));
    EXPECT_FALSE(InsertKnotsBySpanLength(1, KAM_NurbsSurface_ptr()));
}

TEST(InsertKnotsBySpanLength, RandomSpansKeepShapeAndBreakpoints) {
    std::mt19937 rng(3142);
    std::uniform_real_distribution<double> length(0.05, 3.0);
    std::uniform_int_distribution<int> spans(1, 6), count(1, 12);
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        std::vector<double> breaks{0};
        const int n = spans(rng);
        for (int j = 0; j < n; ++j) {
            const double l = length(rng);
            breaks.push_back(breaks.back() + l);
        }
        const int c = count(rng);
        KAM_NurbsSurface_ptr s = Surface(KnotsWithBreaks(breaks), k % 2 == 1);
        const KAM_NurbsSurface before(*s);
        ASSERT_TRUE(InsertKnotsBySpanLength(c, s));
        const std::vector<double> got = Breaks(*s);
        EXPECT_EQ(int(got.size()), int(breaks.size()) + c);
        EXPECT_LE(MaxDistance(before, *s), 1e-12);
        // The old breakpoints stay and the longest span does not grow; the even spread is by the target
        // length's rule, which need not reach the least possible longest span.
        for (double b : breaks)
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](double g) { return std::fabs(g - b) < 1e-12; })) << b;
        EXPECT_LT(LongestSpan(got), LongestSpan(breaks) * (1 + 1e-12));
    }
}

TEST(LerpNurbs, BlendsControlValuesOfOneForm) {
    const std::vector<double> knots = ClampedKnots(3, 2);
    const std::vector<KAM_Point3d> pa{{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 2}};
    const std::vector<KAM_Point3d> pb{{0, 1, 0}, {1, 0, 3}, {2, 1, -1}, {3, 2, 0}, {4, 0, 0}};
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        const std::vector<double> wa = rational ? std::vector<double>{1, 0.5, 2, 1, 1} : std::vector<double>{};
        const std::vector<double> wb = rational ? std::vector<double>{1, 1.5, 0.7, 1, 2} : std::vector<double>{};
        KAM_NurbsCurve3d_ptr a = Nurbs(3, knots, pa, wa), b = Nurbs(3, knots, pb, wb), out = Nurbs(3, knots, pa, wa);
        for (double f : {0.0, 1.0, 0.3, 1.5}) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(LerpNurbsCurves(f, a, b, out));
            for (int i = 0; i < 5; ++i) {
                const double w = rational ? (1 - f) * wa[std::size_t(i)] + f * wb[std::size_t(i)] : 1.0;
                EXPECT_NEAR(out->Engine().Weight(i), w, 1e-15);
                KAM_Point3d p;
                ASSERT_TRUE(out->GetCV(i, p));
                const double wai = rational ? wa[std::size_t(i)] : 1.0, wbi = rational ? wb[std::size_t(i)] : 1.0;
                const KAM_Point3d h = (1 - f) * wai * pa[std::size_t(i)] + f * wbi * pb[std::size_t(i)];
                EXPECT_LE((p - (1 / w) * h).Length(), 1e-14);
            }
            if (!rational) {
                // Linear in the control points: the blended curve is the blend of the curves.
                for (int k = 0; k <= 50; ++k) {
                    const double t = 2.0 * k / 50;
                    const KAM_Point3d expect = (1 - f) * a->PointAt(t, 0) + f * b->PointAt(t, 0);
                    EXPECT_LE((out->PointAt(t, 0) - expect).Length(), 1e-13);
                }
            }
        }
        // A different count is refused and out keeps its values.
        KAM_NurbsCurve3d_ptr shorter = Nurbs(3, ClampedKnots(3, 1), {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {3, 1, 0}},
                                             rational ? std::vector<double>{1, 1, 1, 1} : std::vector<double>{});
        const KAM_Point3d kept = out->PointAt(0.7, 0);
        EXPECT_FALSE(LerpNurbsCurves(0.5, a, shorter, out));
        EXPECT_EQ(out->PointAt(0.7, 0), kept);
    }
}

TEST(LerpNurbs, SurfacesBlendNetsAndRefuseOtherForms) {
    const std::vector<double> u = ClampedKnots(3, 2), v = ClampedKnots(2, 2);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        KAM_NurbsSurface_ptr a = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SmoothSurface(3, 2, u, v, rational)));
        KAM_NurbsSurface_ptr b = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*a));
        for (int i = 0; i < b->Count(0); ++i)
            for (int j = 0; j < b->Count(1); ++j) {
                KAM_Point3d p;
                ASSERT_TRUE(b->GetCV(i, j, p));
                ASSERT_TRUE(b->SetCV(i, j, p + KAM_Point3d(0, 0, 1 + 0.1 * i)));
                if (rational) {
                    ASSERT_TRUE(b->SetWeight(i, j, 1.5));
                }
            }
        KAM_NurbsSurface_ptr out = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*a));
        for (double f : {0.0, 1.0, 0.25}) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(LerpNurbsSurfaces(f, a, b, out));
            for (int i = 0; i < a->Count(0); ++i)
                for (int j = 0; j < a->Count(1); ++j) {
                    const double w = (1 - f) * a->Weight(i, j) + f * b->Weight(i, j);
                    EXPECT_NEAR(out->Weight(i, j), w, 1e-15);
                    KAM_Point3d pa, pb, po;
                    ASSERT_TRUE(a->GetCV(i, j, pa));
                    ASSERT_TRUE(b->GetCV(i, j, pb));
                    ASSERT_TRUE(out->GetCV(i, j, po));
                    const KAM_Point3d h = ((1 - f) * a->Weight(i, j)) * pa + (f * b->Weight(i, j)) * pb;
                    EXPECT_LE((po - (1 / w) * h).Length(), 1e-13);
                }
        }
        KAM_NurbsSurface_ptr other =
            KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SmoothSurface(3, 2, u, v, !rational)));
        const KAM_NurbsSurface kept(*out);
        EXPECT_FALSE(LerpNurbsSurfaces(0.5, a, other, out));
        EXPECT_LE(MaxDistance(kept, *out), 0.0);
    }
}

// Rows that are one section moved along u by a translation t(i) and lifted by a wobble; the
// net's end columns are those of the section.
KAM_NurbsSurface_ptr Extrusion(int nu, bool rational, double wobble) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3 < nu ? 3 : nu - 1, 2, nu, 5, rational));
    EXPECT_TRUE(s->Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
    EXPECT_TRUE(s->Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
    const KAM_Point3d section[5] = {{0, 0, 0}, {0, 0.3, 1}, {0, 1, 1.4}, {0, 1.7, 0.9}, {0, 2, 0}};
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < 5; ++j) {
            const double lift = (j == 0 || j == 4) ? 0 : wobble * std::sin(1.7 * i + j);
            EXPECT_TRUE(s->SetCV(i, j, section[j] + KAM_Point3d(i, 0, lift)));
            if (rational) {
                EXPECT_TRUE(s->SetWeight(i, j, 1 + 0.2 * std::cos(i + 2.0 * j)));
            }
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

TEST(BlendInteriorSections, CarriesTheReferenceRowsAndKeepsTheEnds) {
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        // A straight extrusion is its own blend.
        KAM_NurbsSurface_ptr straight = Extrusion(6, false, 0);
        const KAM_NurbsSurface before(*straight);
        ASSERT_TRUE(BlendInteriorSections(straight));
        EXPECT_LE(MaxDistance(before, *straight), 1e-12);

        // Wobbled interior rows become the section again; the end columns and the reference rows stay
        // bit for bit.
        for (int nu : {3, 7}) {
            SCOPED_TRACE(nu);
            KAM_NurbsSurface_ptr s = Extrusion(nu, rational, 0.3);
            const KAM_NurbsSurface original(*s);
            ASSERT_TRUE(BlendInteriorSections(s));
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < 5; ++j) {
                    KAM_Point3d a, b;
                    ASSERT_TRUE(original.GetCV(i, j, a));
                    ASSERT_TRUE(s->GetCV(i, j, b));
                    if (j == 0 || j == 4 || i == 0 || i == nu - 1) {
                        EXPECT_EQ(a, b) << i << " " << j;
                        EXPECT_EQ(original.Weight(i, j), s->Weight(i, j));
                    } else {
                        // The blend of the two (identical) reference sections, carried to row i.
                        KAM_Point3d r0, r1;
                        ASSERT_TRUE(original.GetCV(0, j, r0));
                        ASSERT_TRUE(original.GetCV(nu - 1, j, r1));
                        const double lift0 = r0.z - (j == 1 ? 1 : j == 2 ? 1.4 : 0.9);
                        const double lift1 = r1.z - (j == 1 ? 1 : j == 2 ? 1.4 : 0.9);
                        EXPECT_NEAR(b.x, i, 1e-12);
                        EXPECT_GE(b.z - (j == 1 ? 1 : j == 2 ? 1.4 : 0.9), std::min(lift0, lift1) - 1e-12);
                        EXPECT_LE(b.z - (j == 1 ? 1 : j == 2 ? 1.4 : 0.9), std::max(lift0, lift1) + 1e-12);
                    }
                }
        }
    }
    // Too few rows: nothing changes.
    KAM_NurbsSurface_ptr two = Extrusion(2, false, 0.3);
    const KAM_NurbsSurface kept(*two);
    EXPECT_TRUE(BlendInteriorSections(two));
    EXPECT_LE(MaxDistance(kept, *two), 0.0);
}

}  // namespace
