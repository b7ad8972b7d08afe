// Curve sampling: the point counts per span, the points on the curve at their even parameters, and the
// thinned form's spacing.
#include "document/wrappers/curve_sampling.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// A planar cubic with four spans over [0, 4], wavy so that even samples differ from arc-length ones.
ON_NurbsCurve FourSpanCubic() {
    ON_NurbsCurve c(3, false, 4, 7);
    EXPECT_TRUE(c.MakeClampedUniformKnotVector(1.0));
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(c.SetCV(i, ON_3dPoint(i, (i % 2) ? 1.5 : -0.5, 0.1 * i * i)));
    return c;
}

TEST(CurveSampling, CountsAndParameters) {
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 2, 0));
    const ON_NurbsCurve cubic = FourSpanCubic();
    ASSERT_EQ(cubic.SpanCount(), 4);
    struct Case {
        const char* name;
        const ON_Curve* curve;
        int n;
        int points;
    };
    const Case cases[] = {
        {"line, n = 5", &line, 5, 5},
        {"line, n = 1: the end point only", &line, 1, 1},
        {"line, n = 0", &line, 0, 1},
        {"four spans, n = 30: 4 x (30/4 + 5 - 1) + 1", &cubic, 30, 45},
        {"four spans, n = 3: five a span", &cubic, 3, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_PolylineCurve> p(SampleCurveToPolyline(c.curve, c.n));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->PointCount(), c.points);
        // Even parameters within each span: span i holds (points - 1) / spans steps.
        const int spans = c.curve->SpanCount();
        const int per = (c.points - 1) / spans;
        std::vector<double> knots(static_cast<size_t>(spans) + 1);
        ASSERT_TRUE(c.curve->GetSpanVector(knots.data()));
        for (int k = 0; k < c.points; ++k) {
            double t = knots.back();
            if (per > 0 && k < c.points - 1) {
                const int s = k / per, j = k % per;
                t = knots[s] + j * (knots[s + 1] - knots[s]) / per;
            }
            EXPECT_LE(p->m_pline[k].DistanceTo(c.curve->PointAt(t)), 1e-12) << "point " << k;
        }
    }
    EXPECT_EQ(SampleCurveToPolyline(nullptr, 5), nullptr);
    EXPECT_EQ(SampleCurveToPolyline(&line, -1), nullptr);
}

TEST(CurveSampling, ThinnedKeepsEndsAndSpacing) {
    const ON_NurbsCurve cubic = FourSpanCubic();
    EXPECT_EQ(SampleCurveThinned(&cubic, 30, 1e-6), nullptr);
    EXPECT_EQ(SampleCurveThinned(&cubic, 1, 0.1), nullptr);
    EXPECT_EQ(SampleCurveThinned(nullptr, 30, 0.1), nullptr);
    std::unique_ptr<ON_PolylineCurve> all(SampleCurveToPolyline(&cubic, 200));
    ASSERT_TRUE(all);
    for (double d : {0.05, 0.3, 1.0, 1e6}) {
        SCOPED_TRACE(d);
        std::unique_ptr<ON_PolylineCurve> thin(SampleCurveThinned(&cubic, 200, d));
        ASSERT_TRUE(thin);
        const ON_Polyline& t = thin->m_pline;
        const ON_Polyline& a = all->m_pline;
        ASSERT_GE(t.Count(), 2);
        EXPECT_EQ(t[0], a[0]);
        EXPECT_EQ(t[t.Count() - 1], a[a.Count() - 1]);
        if (d > 100) EXPECT_EQ(t.Count(), 2);
        // Every kept point is a sample, in order; all but the last gap are at least d.
        int k = 0;
        for (int i = 0; i < t.Count(); ++i) {
            while (k < a.Count() && !(a[k] == t[i])) ++k;
            ASSERT_LT(k, a.Count()) << "kept point " << i << " is no sample in order";
        }
        for (int i = 0; i + 2 < t.Count(); ++i) EXPECT_GE(t[i].DistanceTo(t[i + 1]), d);
        // Between two kept points every dropped sample lies closer than d to the first of them.
        for (int i = 0, s = 0; i + 1 < t.Count(); ++i) {
            while (!(a[s] == t[i])) ++s;
            for (int m = s + 1; !(a[m] == t[i + 1]); ++m) EXPECT_LT(t[i].DistanceTo(a[m]), d);
        }
    }
}

}  // namespace
