// Tests of KAM_Curve3d::Tessellate: each limit on a circle against closed-form segment counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/base/curve3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"
#include "tests/support/tessellation_fixtures.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A circle arc of radius r in the xy plane, parametrised by angle over [0, sweep].
class TestArc : public KAM_Curve3d {
public:
    TestArc(double r, double sweep) : m_r(r), m_sweep(sweep) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new TestArc(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {0, m_sweep}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        if (!(t >= 0 && t <= m_sweep)) return false;
        if (failAbove < t) return false;
        ++evaluations;
        for (int k = 0; k <= n; ++k) {
            // The k-th derivative of (cos t, sin t) is the point turned by k quarter turns.
            v[3 * k] = m_r * std::cos(t + k * kPi / 2);
            v[3 * k + 1] = m_r * std::sin(t + k * kPi / 2);
            v[3 * k + 2] = 0;
        }
        return true;
    }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }

    double failAbove = 1e300;
    mutable int evaluations = 0;

private:
    double m_r, m_sweep;
};

class TestSegment : public TestArc {
public:
    TestSegment() : TestArc(1, 1) {}
    bool Evaluate(double t, double* v, int n, int) const override {
        if (!(t >= 0 && t <= 1)) return false;
        v[0] = 10 * t, v[1] = 0, v[2] = 0;
        if (n >= 1) v[3] = 10, v[4] = 0, v[5] = 0;
        for (int i = 6; i < 3 * (n + 1); ++i) v[i] = 0;
        return true;
    }
};

// Segments a uniform (k+1)-ary subdivision of the sweep needs before each piece of angle phi passes.
int ExpectedSegments(double sweep, int n, int k, bool (*passes)(double phi, double tol), double tol) {
    int count = n;
    while (!passes(sweep / count, tol)) count *= k + 1;
    return count;
}

// Closed forms on the unit circle: the sagitta of a chord of angle phi is 1 - cos(phi / 2), its length
// 2 sin(phi / 2), and it makes the angle phi / 2 with the tangents at its ends.
bool ChordPasses(double phi, double tol) { return 1 - std::cos(phi / 2) <= tol; }
bool LengthPasses(double phi, double tol) { return 2 * std::sin(phi / 2) <= tol; }
bool AnglePasses(double phi, double tol) { return phi / 2 <= tol; }

TEST(CurveTessellation, CircleMeetsEachCriterionAsTheClosedFormSays) {
    struct Case {
        const char* name;
        double sweep;
        KAM_TessellationSettings s;
        bool (*passes)(double, double);
        double tol;
    };
    const Case cases[] = {
        {"chord, halving a quarter", kPi / 2, Settings(1, 1, 0, 0, 0.01, 0), ChordPasses, 0.01},
        {"chord, thirds of a half circle", kPi, Settings(2, 2, 0, 0, 1e-4, 0), ChordPasses, 1e-4},
        {"angle, halving a quarter", kPi / 2, Settings(1, 1, 0, 0, 0, 0.1), AnglePasses, 0.1},
        {"angle, full circle from four", 2 * kPi, Settings(4, 1, 0, 0, 0, 0.01), AnglePasses, 0.01},
        {"maximum length", 3.0, Settings(3, 1, 0.001, 0.05, 0, 0), LengthPasses, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestArc arc(1, c.sweep);
        KAM_PolylineCurve3d out;
        ASSERT_TRUE(arc.Tessellate(c.s, out, nullptr));
        const int segments = ExpectedSegments(c.sweep, c.s.initialSegmentCount, c.s.insertCount, c.passes, c.tol);
        ASSERT_EQ(out.PointCount(), segments + 1);
        ASSERT_TRUE(out.IsValid());
        const double step = c.sweep / segments;
        for (int i = 0; i <= segments; ++i) {
            EXPECT_NEAR(out.Parameters()[i], i * step, 1e-12) << i;
            EXPECT_NEAR3D(out.Polyline().Points()[i], arc.PointAt(i * step, 0), 1e-12);
        }
        EXPECT_EQ(out.PointAtEnd(), arc.PointAtEnd()) << "the end is a vertex";
    }
}

TEST(CurveTessellation, StraightSegmentSamplingAndMinimumLength) {
    TestSegment line;
    KAM_PolylineCurve3d out;
    ASSERT_TRUE(line.Tessellate(Settings(4, 1, 0, 0, 0, 0), out, nullptr));
    EXPECT_EQ(std::vector<double>(out.Parameters().begin(), out.Parameters().end()),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));

    // The parameter step 0.25 is at or below the minimum length: only the ends.
    ASSERT_TRUE(line.Tessellate(Settings(4, 1, 0.5, 0, 0, 0.1), out, nullptr));
    ASSERT_EQ(out.PointCount(), 2);
    EXPECT_EQ(out.Polyline().Points()[1], KAM_Point3d(10, 0, 0));

    // Samples 2.5 apart with a minimum of 3: every other one is skipped; the end replaces the last kept.
    ASSERT_TRUE(line.Tessellate(Settings(4, 0, 0.2, 0, 0, 0), out, nullptr));
    EXPECT_EQ(out.PointCount(), 5) << "the minimum is a length, 0.2 below the 2.5 spacing";
    KAM_TessellationSettings sparse = Settings(10, 0, 0.1, 0, 0, 0);
    TestArc tiny(0.02, 1.0);  // samples 0.002 apart, a minimum of 0.1 drops all but the ends
    ASSERT_TRUE(tiny.Tessellate(sparse, out, nullptr));
    ASSERT_EQ(out.PointCount(), 2);
    EXPECT_EQ(out.Parameters()[1], 1.0);
    EXPECT_EQ(out.Polyline().Points()[1], tiny.PointAtEnd());
}

TEST(CurveTessellation, SubDomain) {
    TestArc arc(2, kPi);
    KAM_PolylineCurve3d out;
    const KAM_Interval part(kPi / 4, kPi / 2);
    ASSERT_TRUE(arc.Tessellate(Settings(3, 1, 0, 0, 1e-3, 0), out, &part));
    EXPECT_EQ(out.Domain(), part);
    EXPECT_EQ(out.PointAtStart(), arc.PointAt(kPi / 4, 0));
    // The short case evaluates the sub-domain's ends, not the curve's.
    ASSERT_TRUE(arc.Tessellate(Settings(1, 0, 10, 0, 0, 0), out, &part));
    ASSERT_EQ(out.PointCount(), 2);
    EXPECT_NEAR3D(out.PointAtStart(), arc.PointAt(kPi / 4, 0), 1e-15);
    EXPECT_NEAR3D(out.PointAtEnd(), arc.PointAt(kPi / 2, 0), 1e-15);
    // An interval sticking out keeps the curve's end there.
    const KAM_Interval over(kPi / 2, 9);
    ASSERT_TRUE(arc.Tessellate(Settings(2, 0, 0, 0, 0, 0), out, &over));
    EXPECT_EQ(out.Domain(), KAM_Interval(kPi / 2, kPi));
}

TEST(CurveTessellation, BadInputFailsWithoutHanging) {
    TestArc arc(1, kPi);
    KAM_PolylineCurve3d out = KAM_PolylineCurve3d();
    EXPECT_TRUE(out.AppendPoint({5, 5, 5}));
    EXPECT_TRUE(out.AppendPoint({6, 5, 5}));
    struct Case {
        const char* name;
        KAM_TessellationSettings s;
    };
    const Case refused[] = {{"no segments", Settings(0, 1, 0, 0, 0.01, 0)},
                            {"unset settings", KAM_TessellationSettings{}},
                            {"negative count", Settings(-3, 1, 0, 0, 0.01, 0)}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(arc.Tessellate(c.s, out, nullptr));
        EXPECT_EQ(out.PointCount(), 2) << "out untouched";
        EXPECT_EQ(out.Polyline().Points()[0], KAM_Point3d(5, 5, 5));
    }
    // A decreasing interval: its first end clips the start, its second end then lies outside.
    const KAM_Interval decreasing(2, 1);
    ASSERT_TRUE(arc.Tessellate(Settings(2, 0, 0, 0, 0, 0), out, &decreasing));
    EXPECT_EQ(out.Domain(), KAM_Interval(2, kPi));

    // NaN tolerances are off; the sampling still works.
    const double nan = std::nan("");
    ASSERT_TRUE(arc.Tessellate(Settings(4, 1, nan, nan, nan, nan), out, nullptr));
    EXPECT_EQ(out.PointCount(), 5);

    // A failing sample ends the tessellation with false.
    TestArc failing(1, kPi);
    failing.failAbove = 2.0;
    EXPECT_FALSE(failing.Tessellate(Settings(4, 1, 0, 0, 0.01, 0), out, nullptr));
    EXPECT_EQ(out.PointCount(), 3) << "the samples before the failure stay";

    // Settings no polyline can meet stop at the parameter spacing, or at the vertex limit with no
    // snap tolerance to stop them.
    TestArc small(1, 0.01);
    ASSERT_TRUE(small.Tessellate(Settings(1, 1, 0, 1e-300, 0, 0), out, nullptr));
    EXPECT_TRUE(out.IsValid());
    for (int i = 1; i < out.PointCount(); ++i)
        EXPECT_GT(out.Parameters()[i] - out.Parameters()[i - 1], 2 * out.SnapTolerance());
    KAM_PolylineCurve3d unsnapped;
    ASSERT_TRUE(unsnapped.SetSnapTolerance(0));
    TestArc tiny(1, 1e-3);
    ASSERT_TRUE(tiny.Tessellate(Settings(1, 3, 0, 1e-300, 0, 0), unsnapped, nullptr));
    EXPECT_TRUE(unsnapped.IsValid());

    // Refining out of range.
    KAM_Array<KAM_Point3d> tangents;
    EXPECT_FALSE(arc.RefineTessellationSegment(-1, Settings(1, 1, 0, 0, 0.01, 0), out, tangents));
    EXPECT_FALSE(arc.RefineTessellationSegment(out.PointCount() - 1, Settings(1, 1, 0, 0, 0.01, 0), out, tangents));
}

TEST(CurveTessellation, UnmeetableSettingsStopAtTheVertexCap) {
    // A chord tolerance no polyline meets, with no snap tolerance: refinement stops only at the cap,
    // which inserting mid-array reached in quadratic time. The angle criterion carries tangents along.
    struct Case {
        const char* name;
        KAM_TessellationSettings s;
    };
    const Case cases[] = {{"chord", Settings(3, 1, 0, 0, 1e-300, 0)},
                          {"chord and angle", Settings(3, 2, 0, 0, 1e-300, 1e-300)},
                          {"huge first sampling", Settings(INT_MAX, 1, 0, 0, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestArc arc(1, kPi);
        KAM_PolylineCurve3d out;
        ASSERT_TRUE(out.SetSnapTolerance(0));
        ASSERT_TRUE(arc.Tessellate(c.s, out, nullptr));
        EXPECT_GE(out.PointCount(), 1 << 17);
        EXPECT_LE(out.PointCount(), (1 << 18) + c.s.insertCount);
        EXPECT_TRUE(out.IsValid());
        EXPECT_EQ(out.Parameters()[0], 0.0);
        EXPECT_EQ(out.Parameters()[out.PointCount() - 1], kPi);
        double worst = 0;
        for (int i = 0; i < out.PointCount(); ++i) {
            const KAM_Point3d p = out.Polyline().Points()[i];
            const double t = out.Parameters()[i];
            if (i > 0) {
                EXPECT_GT(t, out.Parameters()[i - 1]);
            }
            worst = std::max(worst, std::hypot(p.x - std::cos(t), p.y - std::sin(t)));
        }
        EXPECT_LE(worst, 1e-14) << "every vertex on the arc at its parameter";
    }
}

}  // namespace
