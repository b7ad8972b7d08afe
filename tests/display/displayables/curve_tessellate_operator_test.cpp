// Curve tessellation: polylines kept vertex for vertex, other curves sampled span by span, and the
// failures that leave no result.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/displayables/curve_tessellate_operator.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/support/display_fixtures.h"

namespace {

KAM_FeatureObj_ptr Free(ON_Geometry* geometry) { return KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(geometry)); }

// The result's polyline, or null.
const ON_PolylineCurve* ResultOf(const KAM_CurveTessellateOperator& op) {
    return dynamic_cast<const ON_PolylineCurve*>(GetFeatureONCurve(op.GetResult()));
}

KAM_CurveTessellateOperator Configured(const KAM_FeatureObj_ptr& input, int count) {
    KAM_CurveTessellateOperator op;
    op.SetInput(input);
    op.m_pointCount = count;
    op.m_tolerance = 0.001;
    return op;
}

TEST(CurveTessellation, PolylinesKeepExactlyTheirVertices) {
    const ON_Polyline vertices = display_fixtures::Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}, {3, 5, 1}});
    ON_3dPointArray points;
    for (int i = 0; i < vertices.Count(); ++i) points.Append(vertices[i]);
    struct Case {
        const char* name;
        std::function<ON_Curve*()> make;
        ON_Polyline expected;
    };
    const Case cases[] = {
        {"polyline curve", [&] { return new ON_PolylineCurve(points); }, vertices},
        {"degree-1 NURBS", [&] { return display_fixtures::Linear(vertices).release(); }, vertices},
        {"line", [] { return new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 2)); },
         display_fixtures::Polyline({{0, 0, 0}, {2, 2, 2}})},
    };
    for (const Case& c : cases) {
        for (const int count : {2, 30, 100}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
            KAM_CurveTessellateOperator op = Configured(Free(c.make()), count);
            ASSERT_TRUE(op.Tessellate());
            const ON_PolylineCurve* result = ResultOf(op);
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(result->PointCount(), c.expected.Count());
            for (int i = 0; i < c.expected.Count(); ++i) EXPECT_EQ(result->m_pline[i], c.expected[i]) << i;
        }
    }
}

// One span: count points at even steps. Several: each span's k - 1 points from its start at even
// steps, k = count / spans + 5, then the end point.
TEST(CurveTessellation, CurvesAreSampledEvenlyInEachSpan) {
    struct Case {
        int spans, count;
        bool rational;
        int points;
    };
    const Case cases[] = {{1, 100, false, 100},
                          {4, 100, false, 117},
                          {4, 100, true, 117},
                          {3, 10, false, 3 * (10 / 3 + 4) + 1},
                          {7, 100, false, 7 * (100 / 7 + 4) + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.spans << " spans, " << c.count << (c.rational ? " rational" : ""));
        const auto curve = display_fixtures::Cubic(c.spans, c.rational);
        KAM_CurveTessellateOperator op = Configured(Free(new ON_NurbsCurve(*curve)), c.count);
        ASSERT_TRUE(op.Tessellate());
        const ON_PolylineCurve* result = ResultOf(op);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->PointCount(), c.points);
        std::vector<double> params;
        if (c.spans == 1) {
            for (int i = 0; i < c.count; ++i) params.push_back(static_cast<double>(i) / (c.count - 1));
        } else {
            const int k = c.count / c.spans + 5;
            for (int s = 0; s < c.spans; ++s)
                for (int i = 0; i < k - 1; ++i) params.push_back(s + static_cast<double>(i) / (k - 1));
            params.push_back(c.spans);
        }
        for (size_t i = 0; i < params.size(); ++i)
            EXPECT_LT(result->m_pline[static_cast<int>(i)].DistanceTo(curve->PointAt(params[i])), 1e-12) << i;
    }
}

// Random curves of degree 2 to 5 with uneven and repeated interior knots, rational or not: the count
// and every point against the curve evaluated at the parameters worked out from the knots here.
TEST(CurveTessellation, RandomCurvesMatchTheirSpanParameters) {
    std::mt19937 rng(4711);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto integer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        const int degree = integer(2, 5), cvs = degree + 1 + integer(0, 8), count = integer(2, 160);
        const bool rational = integer(0, 1) == 1;
        ON_NurbsCurve curve(3, rational, degree + 1, cvs);
        // Knots: degree clamped ends, interior steps of uneven length, some repeated.
        std::vector<double> knots(static_cast<size_t>(curve.KnotCount()));
        double t = uniform(-2.0, 2.0);
        int run = 0;  // the multiplicity of the current interior knot, kept at most the degree
        for (int i = 0; i < curve.KnotCount(); ++i) {
            const bool interior = i >= degree && i < cvs - 1;
            const bool repeat = interior && i > degree && run < degree && integer(0, 4) == 0;
            if ((interior && !repeat) || i == cvs - 1) {
                t += uniform(0.05, 2.0);
                run = 1;
            } else if (repeat) {
                ++run;
            }
            knots[static_cast<size_t>(i)] = t;
        }
        for (int i = 0; i < curve.KnotCount(); ++i) ASSERT_TRUE(curve.SetKnot(i, knots[static_cast<size_t>(i)]));
        for (int i = 0; i < cvs; ++i) {
            ASSERT_TRUE(curve.SetCV(i, ON_3dPoint(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5))));
            if (rational) ASSERT_TRUE(curve.SetWeight(i, uniform(0.2, 3.0)));
        }
        ASSERT_TRUE(curve.IsValid());
        // The span boundaries: the distinct knots of the domain.
        std::vector<double> bounds;
        for (int i = degree - 1; i < cvs; ++i) {
            const double k = knots[static_cast<size_t>(i)];
            if (bounds.empty() || k > bounds.back()) bounds.push_back(k);
        }
        const int spans = static_cast<int>(bounds.size()) - 1;
        std::vector<double> params;
        if (spans == 1) {
            for (int i = 0; i < count; ++i) params.push_back(bounds[0] + (bounds[1] - bounds[0]) * i / (count - 1));
        } else {
            const int k = count / spans + 5;
            for (int s = 0; s < spans; ++s)
                for (int i = 0; i < k - 1; ++i) params.push_back(bounds[s] + (bounds[s + 1] - bounds[s]) * i / (k - 1));
            params.push_back(bounds.back());
        }

        KAM_CurveTessellateOperator op = Configured(Free(new ON_NurbsCurve(curve)), count);
        ASSERT_TRUE(op.Tessellate());
        const ON_PolylineCurve* result = ResultOf(op);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->PointCount(), static_cast<int>(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            ASSERT_LT(result->m_pline[static_cast<int>(i)].DistanceTo(curve.PointAt(params[i])), 1e-9) << i;
    }
}

TEST(CurveTessellation, FailuresLeaveNoResult) {
    KAM_CurveTessellateOperator op;
    EXPECT_EQ(op.m_pointCount, 30);
    EXPECT_EQ(op.m_tolerance, 0.01);
    EXPECT_FALSE(op.Tessellate());
    EXPECT_TRUE(op.GetResult().IsEmpty());

    op.SetInput(Free(display_fixtures::Cubic(2).release()));
    ASSERT_TRUE(op.Tessellate());
    EXPECT_EQ(ResultOf(op)->PointCount(), 2 * (30 / 2 + 4) + 1);
    const KAM_FeatureObj_ptr first = op.GetResult();
    ASSERT_TRUE(op.Tessellate());
    EXPECT_NE(op.GetResult().Get(), first.Get());  // a new result each run

    op.SetInput(KAM_FeatureObj_ptr());
    EXPECT_FALSE(op.Tessellate());
    EXPECT_TRUE(op.GetResult().IsEmpty());  // the earlier result is gone

    op.SetInput(KAM_FeatureObj_ptr(MakePointWrapper(ON_3dPoint(1, 2, 3))));
    EXPECT_FALSE(op.Tessellate());
    EXPECT_TRUE(op.GetResult().IsEmpty());

    KAM_CurveTessellateOpImpl impl(KAM_Rhino_Curve_Object_ptr(), 100, 0.01);
    EXPECT_FALSE(impl.Tessellate());
    EXPECT_TRUE(impl.GetResult().IsEmpty());
}

}  // namespace
