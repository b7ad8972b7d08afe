// Tests of KAM_Strip's samples: order, matching, trim, reversal, seams, discontinuities and joins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_strip.h"
#include "tests/kernel/strips/frame_strip_fixture.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

// A closed degree-1 square on [0, 1].
KAM_CurveStrip_ptr ClosedStrip() {
    return KAM_CurveStrip_ptr::Adopt(
        new KAM_CurveStrip(Nurbs(1, {0, 0.25, 0.5, 0.75, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})));
}

KAM_CurveStrip_ptr LineStrip() {
    return KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}})));
}

std::vector<double> Parameters(const KAM_Strip& s) {
    return std::vector<double>(s.SampleParameters().begin(), s.SampleParameters().end());
}

KAM_CurveDerivatives Marked(double tag) { return KAM_CurveDerivatives(KAM_Point3d(tag, 0, 0), KAM_Point3d(0, 1, 0)); }

double Tag(const KAM_Strip& s, int i) { return s.Samples()[i].point.x; }

}  // namespace

TEST(Strip, OrderIsClampedAndANegativeOrderIsInvalid) {
    FrameStrip high(CurvedFrame(), 7);
    EXPECT_EQ(high.Order(), 4);
    EXPECT_EQ(high.ActiveOrder(), 4);
    EXPECT_TRUE(high.IsKindOf("KAM_Strip") && high.IsKindOf("KAM_Curve3d") && high.IsKindOf("KAM_Geometry3d"));
    EXPECT_EQ(high.GetClassId(), KAM_UnsetSerialValue);
    EXPECT_FALSE(high.HasNurbsForm());
    EXPECT_FALSE(high.GetNurbsCurve());

    FrameStrip invalid(CurvedFrame(), -1);
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_FALSE(invalid.Trim(KAM_Interval(0.2, 0.8), -1));
    EXPECT_FALSE(invalid.Extend(KAM_Interval(-1, 2)));
    KAM_Array<double> out;
    EXPECT_FALSE(invalid.GetDiscontinuities(out, 1, false, false));
    EXPECT_EQ(invalid.ClosedContinuity(), KAM_KnotVector::kNotPeriodic);
    EXPECT_TRUE(KAM_IsUnset(invalid.NextDiscontinuity(0.5, 1, false, false)));
}

TEST(Strip, SetSampleMatchesNearbyParameters) {
    FrameStrip strip(CurvedFrame());
    strip.SetSample(Marked(1), 0.5);
    strip.SetSample(Marked(2), 0.5 + 0.5e-4);  // replaces, keeps 0.5
    EXPECT_EQ(Parameters(strip), (std::vector<double>{0.5}));
    EXPECT_EQ(Tag(strip, 0), 2);
    strip.SetSample(Marked(3), 0.5 + 2e-4);  // inserted after
    strip.SetSample(Marked(4), 0.1);         // inserted in front
    EXPECT_EQ(Parameters(strip), (std::vector<double>{0.1, 0.5, 0.5 + 2e-4}));
    EXPECT_EQ(Tag(strip, 0), 4);
    EXPECT_TRUE(strip.RemoveSample(0.5 + 1e-5));
    EXPECT_EQ(Parameters(strip), (std::vector<double>{0.1, 0.5 + 2e-4}));
    EXPECT_FALSE(strip.RemoveSample(0.3));

    // On a closed strip the two ends are one place.
    KAM_CurveStrip_ptr closed = ClosedStrip();
    closed->SetSample(Marked(1), 0.4);
    closed->SetSample(Marked(2), 1.0);
    closed->SetSample(Marked(3), 0.0);
    EXPECT_EQ(Parameters(*closed), (std::vector<double>{0.4, 1.0}));
    EXPECT_EQ(Tag(*closed, 1), 3);
}

TEST(Strip, AddCrossDerivativesNeedsAnAcrossComponent) {
    FrameStrip strip(CurvedFrame());
    const KAM_SurfaceDerivatives f = strip.StripDerivativesAt(0.4, 1, 1);
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point, f.sv), 0.4);                // tangent
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point), 0.4);                      // order 0
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point, f.su), std::nan(""));       // NaN
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point, f.su), 1.5);                // outside
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point, 0.05 * f.su + f.sv), 0.4);  // too flat
    EXPECT_EQ(strip.SampleCount(), 0);
    strip.AddCrossDerivatives(KAM_CurveDerivatives(f.point, f.su + f.sv), 0.4);
    EXPECT_EQ(Parameters(strip), (std::vector<double>{0.4}));

    // Given in the adjacent surface's plane: composed with its record first.
    KAM_CurveDerivatives2d plane;
    plane.order = 1;
    plane.d1 = KAM_Point2d(1, 0);
    strip.AddSurfaceDerivatives(plane, 0.7);
    ASSERT_EQ(strip.SampleCount(), 2);
    EXPECT_NEAR3D(strip.Samples()[1].d1, strip.StripDerivativesAt(0.7, 1, 1).su, 1e-14);
}

TEST(Strip, TrimKeepsAndCompletesTheSamples) {
    FrameStrip strip(CurvedFrame());
    strip.SetSample(Marked(1), 0.1);
    strip.SetSample(Marked(2), 0.3);
    strip.SetSample(Marked(3), 0.5);
    strip.SetSample(Marked(4), 0.9);
    // Too short: nothing changes.
    EXPECT_FALSE(strip.Trim(KAM_Interval(0.4, 0.4 + 1e-9), -1));
    EXPECT_EQ(strip.SampleCount(), 4);
    EXPECT_FALSE(strip.Trim(KAM_Interval(0.6, 0.4), -1));
    EXPECT_FALSE(strip.Trim(KAM_Interval(-0.1, 0.4), -1));
    EXPECT_FALSE(strip.Trim(KAM_Interval(std::nan(""), 0.4), -1));

    const KAM_CurveDerivatives atStart = strip.CrossDerivatives(0.2, 4, 1);
    ASSERT_TRUE(strip.Trim(KAM_Interval(0.2, 0.5 + 1e-9), -1));
    // The end sample within the tolerance still gets a second one at the end.
    EXPECT_EQ(Parameters(strip), (std::vector<double>{0.2, 0.3, 0.5, 0.5 + 1e-9}));
    EXPECT_NEAR3D(strip.Samples()[0].d2, atStart.d2, 1e-15);

    FrameStrip snapped(CurvedFrame());
    snapped.SetSample(Marked(1), 0.2 + 1e-9);
    ASSERT_TRUE(snapped.Trim(KAM_Interval(0.2, 0.8), -1));
    EXPECT_EQ(Parameters(snapped), (std::vector<double>{0.2, 0.8}));
    EXPECT_EQ(Tag(snapped, 0), 1);
}

TEST(Strip, ReverseSetDomainAndTransformCarryTheSamples) {
    KAM_CurveStrip_ptr strip = LineStrip();
    strip->SetSample(Marked(1), 0.2);
    strip->SetSample(Marked(2), 0.7);
    ASSERT_TRUE(strip->Reverse());
    EXPECT_EQ(Parameters(*strip), (std::vector<double>{-0.7, -0.2}));
    EXPECT_EQ(Tag(*strip, 0), 2);
    ASSERT_TRUE(strip->SetDomain(KAM_Interval(0, 10)));
    EXPECT_NEAR(strip->SampleParameters()[0], 3.0, 1e-12);
    EXPECT_NEAR(strip->SampleParameters()[1], 8.0, 1e-12);
    EXPECT_EQ(strip->Domain(), KAM_Interval(0, 10));

    KAM_Xform move;
    move.SetIdentity();
    move.m[0][3] = 5.0;
    move.m[1][1] = 2.0;
    ASSERT_TRUE(strip->Transform(move));
    EXPECT_NEAR3D(strip->Samples()[0].point, KAM_Point3d(7, 0, 0), 1e-15);
    EXPECT_NEAR3D(strip->Samples()[0].d1, KAM_Point3d(0, 2, 0), 1e-15);
    EXPECT_NEAR3D(strip->PointAt(0, 1), KAM_Point3d(6, 0, 0), 1e-15);
}

TEST(Strip, ChangeSeamRotatesTheSamplesThatLeftTheDomain) {
    KAM_CurveStrip_ptr strip = ClosedStrip();
    strip->SetSample(Marked(1), 0.1);
    strip->SetSample(Marked(2), 0.5);
    ASSERT_TRUE(strip->ChangeSeam(0.25, false, 0.01));
    EXPECT_EQ(strip->Domain(), KAM_Interval(0.25, 1.25));
    const std::vector<double> p = Parameters(*strip);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0], 0.5);
    EXPECT_DOUBLE_EQ(p[1], 1.1);
    EXPECT_EQ(Tag(*strip, 1), 1);
    EXPECT_NEAR3D(strip->PointAt(0.25, 1), KAM_Point3d(1, 0, 0), 1e-15);
}

// Discontinuities are knots of low multiplicity that the evaluation confirms.
TEST(Strip, DiscontinuitiesAreConfirmedByEvaluation) {
    // Degree 2, double knots at 1 and 2: at 1 the two tangents are equal, at 2 parallel with
    // different lengths, and at 3 the curve turns.
    KAM_CurveStrip strip(
        Nurbs(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
              {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}, {9, 1, 0}, {9, 2, 0}}));
    ASSERT_TRUE(strip.IsValid());
    struct Case {
        bool knotsOnly, geometric;
        std::vector<double> expected;
    } cases[] = {
        {true, false, {1, 2, 3}},
        {false, false, {2, 3}},
        {false, true, {3}},
    };
    for (const Case& c : cases) {
        KAM_Array<double> out;
        ASSERT_TRUE(strip.GetDiscontinuities(out, 1, c.knotsOnly, c.geometric));
        EXPECT_EQ(std::vector<double>(out.begin(), out.end()), c.expected) << c.knotsOnly << c.geometric;
    }
    EXPECT_EQ(strip.NextDiscontinuity(0.5, 1, false, false), 2.0);
    EXPECT_EQ(strip.NextDiscontinuity(0.5, 1, true, false), 1.0);
    EXPECT_EQ(strip.NextDiscontinuity(2.0, 1, false, true), 3.0);
    EXPECT_EQ(strip.PreviousDiscontinuity(2.5, 1, false, true), 0.0);
    EXPECT_EQ(strip.PreviousDiscontinuity(3.5, 1, false, false), 3.0);
    EXPECT_EQ(strip.NextDiscontinuity(3.5, 1, false, false), 4.0);
    EXPECT_EQ(strip.NextDiscontinuity(0.5, 0, false, false), 4.0);  // every knot keeps position
}

TEST(Strip, MergingSamplesAtJoins) {
    // This strip covers [0, 2] after a join, the other [1, 2].
    KAM_CurveStrip_ptr self = KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(Nurbs(1, {0, 2}, {{0, 0, 0}, {2, 0, 0}})));
    KAM_CurveStrip_ptr other = KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(Nurbs(1, {1, 2}, {{1, 0, 0}, {2, 0, 0}})));
    self->SetSample(Marked(1), 0.5);
    self->SetSample(Marked(2), 1.0);
    other->SetSample(Marked(3), 1.0);
    other->SetSample(Marked(4), 1.5);
    self->AppendSamples(*other);
    EXPECT_EQ(Parameters(*self), (std::vector<double>{0.5, 1.5}));

    KAM_CurveStrip_ptr front = KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}})));
    front->SetSample(Marked(5), 0.25);
    front->SetSample(Marked(6), 1.0);
    KAM_CurveStrip_ptr back = KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(Nurbs(1, {0, 2}, {{0, 0, 0}, {2, 0, 0}})));
    back->SetSample(Marked(7), 1.0);
    back->SetSample(Marked(8), 1.75);
    back->PrependSamples(*front);
    // No sample stays at the junction.
    EXPECT_EQ(Parameters(*back), (std::vector<double>{0.25, 1.75}));
    EXPECT_EQ(Tag(*back, 1), 8);
}
