// The kernel rebuild of split parts, measured: iso-line splits against knot insertion, general splits
// by brute-force distances of the new edges to the split curve, to each other and to the target, the
// weights kept across, and the cases that build nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "core/array.h"
#include "kernel/creators/surface_trim_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/commands/patches/surface_split_fixtures.h"

namespace {

using namespace surface_split_fixture;

// Largest distance of 200 points of the part's edge at the split side (v = const of the cut
// direction 1) to the polyline split curve.
double EdgeToPolyline(const KAM_NurbsSurface& part, bool lowPart, const std::vector<KAM_Point3d>& poly) {
    const KAM_Interval du = part.Domain(0), dv = part.Domain(1);
    const double v = lowPart ? dv.Max() : dv.Min();
    double worst = 0.0;
    for (int k = 0; k <= 200; ++k) {
        const double u = du.Min() + (du.Max() - du.Min()) * k / 200.0;
        worst = std::max(worst, DistanceToPolyline(part.PointAt(u, v, 0, 0), poly));
    }
    return worst;
}

// Largest distance of a dense grid of the part to the target (closest points).
double PartToTarget(const KAM_NurbsSurface& part, const KAM_Surface_ptr& target) {
    double worst = 0.0;
    const KAM_Interval du = part.Domain(0), dv = part.Domain(1);
    KAM_SurfaceSampleCache cache;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const KAM_Point3d p = part.PointAt(du.Min() + (du.Max() - du.Min()) * i / 12.0,
                                               dv.Min() + (dv.Max() - dv.Min()) * j / 12.0, 0, 0);
            KAM_Point3d q;
            KAM_Point2d uv;
            double d = 0.0;
            int flags[2];
            ClosestPointOnSurface(p, target, q, &uv, &d, flags, &cache);
            worst = std::max(worst, d);
        }
    return worst;
}

const KAM_NurbsSurface& Part(const KAM_SurfaceTrimOperator& op, int i) {
    return *KAM_KindCast<KAM_NurbsSurface>(op.m_parts[i]);
}

}  // namespace

// A split along an iso-line is an exact trim: the control points of a knot-insertion split.
TEST(SurfaceTrimOperator, IsoLineSplitEqualsKnotInsertionSplit) {
    for (const double t : {0.375, 0.5, 0.8125}) {
        SCOPED_TRACE(t);
        const KAM_NurbsSurface_ptr target = WavyBicubic(4, 3, false);
        KAM_NurbsCurve3d_ptr iso;
        ASSERT_TRUE(target->IsoCurveAsNurbs(1, t, iso));
        KAM_SurfaceTrimOperator op;
        op.m_target = KAM_Surface_ptr(target);
        op.m_splitCurve = KAM_Curve3d_ptr(iso);
        op.m_cutDirection = 1;
        ASSERT_TRUE(op.Execute());
        ASSERT_EQ(op.m_parts.GetCount(), 2);
        KAM_NurbsSurface low, high;
        ASSERT_TRUE(target->Split(1, t, low, high, 0x1p-23));
        const KAM_NurbsSurface* expected[2] = {&low, &high};
        for (int p = 0; p < 2; ++p) {
            const KAM_NurbsSurface& got = Part(op, p);
            ASSERT_EQ(got.Degree(0), 3);
            ASSERT_EQ(got.Degree(1), 3);
            ASSERT_EQ(got.Count(0), expected[p]->Count(0));
            ASSERT_EQ(got.Count(1), expected[p]->Count(1));
            for (int i = 0; i < got.Count(0); ++i)
                for (int j = 0; j < got.Count(1); ++j) {
                    KAM_Point3d a, b;
                    ASSERT_TRUE(got.GetCV(i, j, a));
                    ASSERT_TRUE(expected[p]->GetCV(i, j, b));
                    EXPECT_LE(Distance3d(a, b), 1e-12) << p << " " << i << " " << j;
                }
        }
    }
}

// A wavy split across the target: the new edges of both parts coincide, follow the split curve
// closer as the degree across rises (what the degree loop leans on), and the parts lie on the target.
TEST(SurfaceTrimOperator, GeneralSplitMeetsCurveEachOtherAndTarget) {
    struct Case {
        int spansU, spansV;
        double centre, amplitude;
    };
    for (const Case& c : {Case{4, 3, 0.45, 0.08}, Case{2, 2, 0.3, 0.05}}) {
        SCOPED_TRACE(c.spansU);
        const KAM_NurbsSurface_ptr target = WavyBicubic(c.spansU, c.spansV, false);
        const std::vector<KAM_Point3d> poly = SplitPolyline(*target, c.centre, c.amplitude, 200);
        // Bicubic across, the edges miss by about 0.02 to 0.1 on a target 10 wide; degree 7 by 1e-4.
        double previous = 1e300;
        for (int degree = 3; degree <= 7; degree += 2) {
            SCOPED_TRACE(degree);
            KAM_NurbsSurface_ptr raised = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*target));
            ASSERT_TRUE(raised->IncreaseDegree(0, degree));
            KAM_SurfaceTrimOperator op;
            op.m_target = KAM_Surface_ptr(raised);
            op.m_splitCurve = PolylineCurve(poly);
            op.m_cutDirection = 1;
            ASSERT_TRUE(op.Execute());
            ASSERT_EQ(op.m_parts.GetCount(), 2);
            const KAM_NurbsSurface& low = Part(op, 0);
            const KAM_NurbsSurface& high = Part(op, 1);
            EXPECT_EQ(low.Degree(0), degree);
            const double edge = EdgeToPolyline(low, true, poly);
            EXPECT_LE(EdgeToPolyline(high, false, poly), edge * 1.01 + 1e-9);
            // Degree 7 reaches the chords of the 200-segment split polyline.
            EXPECT_LT(edge, degree == 3 ? 0.1 : degree == 5 ? previous / 2 : 1e-4);
            previous = edge;
            // The two new edges at the same u.
            double apart = 0.0;
            for (int k = 0; k <= 200; ++k) {
                const double u = k / 200.0;
                apart = std::max(apart, Distance3d(low.PointAt(u, low.Domain(1).Max(), 0, 0),
                                                   high.PointAt(u, high.Domain(1).Min(), 0, 0)));
            }
            EXPECT_LE(apart, 1e-7);
            if (degree == 3) {
                // The refit along the cut keeps every part within a fraction of a percent of the size.
                EXPECT_LE(PartToTarget(low, op.m_target), 0.03);
                EXPECT_LE(PartToTarget(high, op.m_target), 0.03);
            }
            // The far edges stay the target's.
            for (int k = 0; k <= 20; ++k) {
                const double u = k / 20.0;
                EXPECT_LE(Distance3d(low.PointAt(u, 0.0, 0, 0), target->PointAt(u, 0.0, 0, 0)), 1e-9);
                EXPECT_LE(Distance3d(high.PointAt(u, 1.0, 0, 0), target->PointAt(u, 1.0, 0, 0)), 1e-9);
            }
        }
    }
}

// Weights that are a row factor times a column factor survive across the split; other rational
// targets give polynomial parts.
TEST(SurfaceTrimOperator, ProductWeightsSurviveAcross) {
    for (const bool product : {true, false}) {
        SCOPED_TRACE(product);
        const KAM_NurbsSurface_ptr target = WavyBicubic(4, 3, true, product);
        const std::vector<KAM_Point3d> poly = SplitPolyline(*target, 0.5, 0.06, 400);
        KAM_SurfaceTrimOperator op;
        op.m_target = KAM_Surface_ptr(target);
        op.m_splitCurve = PolylineCurve(poly);
        op.m_cutDirection = 1;
        ASSERT_TRUE(op.Execute());
        ASSERT_EQ(op.m_parts.GetCount(), 2);
        for (int p = 0; p < 2; ++p) {
            const KAM_NurbsSurface& part = Part(op, p);
            EXPECT_EQ(part.IsRational(), product);
            EXPECT_LE(EdgeToPolyline(part, p == 0, poly), 0.05);
            if (!product) continue;
            ASSERT_EQ(part.Count(0), target->Count(0));
            for (int i = 0; i < part.Count(0); ++i)
                for (int j = 0; j < part.Count(1); ++j)
                    EXPECT_NEAR(part.Weight(i, j) / part.Weight(0, 0), target->Weight(i, 0) / target->Weight(0, 0),
                                1e-12);
        }
    }
}

// A split at the domain start builds only the high part, an unchanged copy; a closed cut
// direction, no cut direction or no NURBS target build nothing; one part alone when asked.
TEST(SurfaceTrimOperator, PartsAtTheDomainEndsAndRefusals) {
    const KAM_NurbsSurface_ptr target = WavyBicubic(3, 3, false);
    KAM_NurbsCurve3d_ptr start;
    ASSERT_TRUE(target->IsoCurveAsNurbs(1, 0.0, start));
    KAM_SurfaceTrimOperator op;
    op.m_target = KAM_Surface_ptr(target);
    op.m_splitCurve = KAM_Curve3d_ptr(start);
    op.m_cutDirection = 1;
    ASSERT_TRUE(op.Execute());
    ASSERT_EQ(op.m_parts.GetCount(), 1);
    EXPECT_TRUE(Part(op, 0).IsEqual(*target, 0.0));
    // The index past the parts answers the target itself.
    EXPECT_EQ(op.GetPart(1).Get(), target.Get());

    const std::vector<KAM_Point3d> poly = SplitPolyline(*target, 0.5, 0.05, 200);
    op.m_splitCurve = PolylineCurve(poly);
    for (const int selection : {0, 1}) {
        op.m_partSelection = selection;
        ASSERT_TRUE(op.Execute());
        ASSERT_EQ(op.m_parts.GetCount(), 1);
        EXPECT_LE(EdgeToPolyline(Part(op, 0), selection == 0, poly), 0.05);
    }
    op.m_partSelection = -1;
    op.m_cutDirection = -1;
    EXPECT_FALSE(op.Execute());
    EXPECT_TRUE(op.m_parts.IsEmpty());

    op.m_cutDirection = 1;
    op.m_target = KAM_Surface_ptr(ClosedInV());
    EXPECT_FALSE(op.Execute());
    EXPECT_TRUE(op.m_parts.IsEmpty());
    EXPECT_EQ(op.GetPart(0).Get(), op.m_target.Get());
}

// The degree loop leans on the refusal of degree elevation at the largest degree.
TEST(SurfaceTrimOperator, DegreeElevationRefusesAtTheLargestDegree) {
    const KAM_KnotVector ku = Uniform(32, 1), kv = Uniform(3, 1);
    KAM_Matrix<KAM_Point3d> points;
    ASSERT_TRUE(points.SetSize(ku.Count(), kv.Count()));
    for (int i = 0; i < ku.Count(); ++i)
        for (int j = 0; j < kv.Count(); ++j) points(i, j) = KAM_Point3d(i, j, Wave(i, j));
    KAM_NurbsSurface s(ku, kv, &points, nullptr);
    ASSERT_TRUE(s.IsValid());
    const KAM_NurbsSurface before(s);
    EXPECT_FALSE(s.IncreaseDegreeByOne(0));
    EXPECT_FALSE(s.IncreaseDegree(0, 33));
    EXPECT_TRUE(s.IsEqual(before, 0.0));
    EXPECT_TRUE(s.IncreaseDegreeByOne(1));
    EXPECT_EQ(s.Degree(1), 4);
}
