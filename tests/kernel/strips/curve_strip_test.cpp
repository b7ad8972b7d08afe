// Tests of KAM_CurveStrip: NURBS conversion, the point-only frame, append, speed matching, trim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/polyline_builders.h"
#include "tests/support/test_util.h"

namespace {

KAM_CurveStrip_ptr StripOf(const KAM_Curve3d_ptr& curve) {
    return KAM_CurveStrip_ptr::Adopt(new KAM_CurveStrip(curve));
}

std::vector<double> Parameters(const KAM_Strip& s) {
    return std::vector<double>(s.SampleParameters().begin(), s.SampleParameters().end());
}

KAM_CurveDerivatives At(const KAM_Strip& s, double t) {
    return KAM_CurveDerivatives(s.PointAt(t, 1), KAM_Point3d(0, 0, 1));
}

}  // namespace

TEST(CurveStrip, PolylineNeedsConversionForItsNurbsForm) {
    KAM_CurveStrip_ptr strip = StripOf(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0.0, 1.0, 3.0}));
    ASSERT_TRUE(strip->IsValid());
    EXPECT_EQ(strip->Order(), 0);
    EXPECT_FALSE(strip->HasNurbsForm());
    EXPECT_FALSE(strip->GetNurbsCurve());
    EXPECT_EQ(strip->GetKnotVector().KnotCount(), 0);
    EXPECT_FALSE(strip->Prepare());
    EXPECT_FALSE(strip->ChangeSeam(0.5, false, 0.1));
    EXPECT_FALSE(strip->Extend(KAM_Interval(-1, 4)));
    EXPECT_EQ(strip->ClosedContinuity(), KAM_KnotVector::kNotPeriodic);

    std::vector<KAM_Point3d> before;
    for (double t : {0.0, 0.5, 1.0, 2.0, 3.0}) before.push_back(strip->PointAt(t, 1));
    strip->ConvertCurveToNurbs();
    ASSERT_TRUE(strip->HasNurbsForm());
    const KAM_NurbsCurve3d_ptr nurbs = strip->GetNurbsCurve();
    EXPECT_EQ(nurbs->Degree(), 1);
    KAM_Array<double> knots;
    strip->GetKnotVector().GetKnots(knots);
    EXPECT_EQ(std::vector<double>(knots.begin(), knots.end()), (std::vector<double>{0, 1, 3}));
    int i = 0;
    for (double t : {0.0, 0.5, 1.0, 2.0, 3.0}) EXPECT_NEAR3D(strip->PointAt(t, 1), before[i++], 1e-15);
    EXPECT_TRUE(strip->Prepare());
}

TEST(CurveStrip, FrameIsThePointAlone) {
    KAM_CurveStrip_ptr strip = StripOf(Nurbs(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}}));
    const KAM_SurfaceDerivatives s = strip->StripDerivativesAt(0.3, 2, 1);
    EXPECT_EQ(s.order, 0);
    EXPECT_NEAR3D(s.point, strip->PointAt(0.3, 1), 1e-15);
    EXPECT_EQ(strip->SurfaceDerivativesAt(0.3, -1, 1).order, -1);
    EXPECT_EQ(strip->CrossDerivatives(0.3, -1, 1).order, 0);

    // Without a curve nothing is valid and nothing is done.
    KAM_CurveStrip empty{KAM_Curve3d_ptr()};
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Domain().IsSet());
    EXPECT_EQ(empty.PointAt(0.5, 1), KAM_Point3d(0, 0, 0));
    EXPECT_EQ(empty.StripDerivativesAt(0.5, 0, 1).order, -1);
    double out[6];
    EXPECT_FALSE(empty.Evaluate(0.5, out, 1, 1));
    EXPECT_FALSE(empty.Reverse());
    EXPECT_FALSE(empty.Trim(KAM_Interval(0, 1), -1));
    EXPECT_FALSE(empty.MatchSpeedAtKinks(nullptr, nullptr));
    EXPECT_FALSE(empty.SetClosedContinuity(1));
    EXPECT_FALSE(empty.Duplicate()->IsValid());
}

TEST(CurveStrip, AppendJoinsCurvesAndSamples) {
    KAM_CurveStrip_ptr first = StripOf(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}}));
    KAM_CurveStrip_ptr second = StripOf(Nurbs(1, {0, 1}, {{1, 0, 0}, {1, 1, 0}}));
    first->SetSample(At(*first, 0.5), 0.5);
    first->SetSample(At(*first, 1.0), 1.0);
    second->SetSample(At(*second, 0.0), 0.0);
    second->SetSample(At(*second, 0.5), 0.5);

    // A polyline on either side is refused and changes nothing.
    KAM_CurveStrip_ptr polyline = StripOf(Polyline({{1, 0, 0}, {1, 1, 0}}, {0.0, 1.0}));
    EXPECT_FALSE(first->Append(KAM_Strip_ptr(polyline), false, 1e-6));
    EXPECT_FALSE(polyline->Append(KAM_Strip_ptr(second), false, 1e-6));
    EXPECT_EQ(first->Domain(), KAM_Interval(0, 1));
    EXPECT_EQ(Parameters(*first), (std::vector<double>{0.5, 1.0}));
    EXPECT_FALSE(first->Append(KAM_Strip_ptr(), false, 1e-6));

    ASSERT_TRUE(first->Append(KAM_Strip_ptr(second), false, 1e-6));
    EXPECT_EQ(first->Domain(), KAM_Interval(0, 2));
    EXPECT_EQ(second->Domain(), KAM_Interval(1, 2));
    EXPECT_EQ(Parameters(*first), (std::vector<double>{0.5, 1.5}));
    EXPECT_NEAR3D(first->PointAt(1.5, 1), KAM_Point3d(1, 0.5, 0), 1e-15);
    // The samples still sit at their points.
    EXPECT_NEAR3D(first->Samples()[1].point, first->PointAt(1.5, 1), 1e-15);
}

TEST(CurveStrip, GetNurbsCurveSharesTheCurve) {
    KAM_CurveStrip_ptr strip = StripOf(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}}));
    KAM_NurbsCurve3d_ptr nurbs = strip->GetNurbsCurve();
    ASSERT_TRUE(nurbs->SetCV(1, KAM_Point3d(3, 0, 0)));
    EXPECT_NEAR3D(strip->PointAt(1, 0), KAM_Point3d(3, 0, 0), 1e-15);

    // A duplicate does not share it.
    KAM_Geometry_ptr copy = strip->Duplicate();
    EXPECT_TRUE(nurbs->SetCV(1, KAM_Point3d(5, 0, 0)));
    KAM_Strip_ptr copied;
    copied = copy;
    EXPECT_NEAR3D(copied->PointAt(1, 0), KAM_Point3d(3, 0, 0), 1e-15);
}

// Speed matching moves the parameters, not the points: each sample still belongs to its point.
TEST(CurveStrip, MatchSpeedAtKinksCarriesTheSamples) {
    KAM_CurveStrip_ptr strip = StripOf(Nurbs(1, {0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 4, 0}}));  // speeds 1 and 4
    for (double t : {0.5, 1.25, 1.75}) strip->SetSample(At(*strip, t), t);
    KAM_Array<double> before, after;
    ASSERT_TRUE(strip->MatchSpeedAtKinks(&before, &after));
    ASSERT_GE(before.GetCount(), 3);
    EXPECT_EQ(before.GetCount(), after.GetCount());
    for (int i = 0; i < strip->SampleCount(); ++i)
        EXPECT_NEAR3D(strip->PointAt(strip->SampleParameters()[i], 1), strip->Samples()[i].point, 1e-12) << i;
    // The speed is continuous at the kink now.
    const double kink = after[1];
    EXPECT_NEAR(strip->DerivativeAt(kink, 0).Length(), strip->DerivativeAt(kink, 1).Length(), 1e-12);

    KAM_CurveStrip_ptr polyline = StripOf(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 4, 0}}, {0.0, 1.0, 2.0}));
    before.Append(7.0);
    EXPECT_FALSE(polyline->MatchSpeedAtKinks(&before, &after));
    EXPECT_EQ(before.GetCount(), 0);
}

TEST(CurveStrip, ClosureTrimAndExtend) {
    KAM_CurveStrip_ptr closed =
        StripOf(Nurbs(1, {0, 0.25, 0.5, 0.75, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    EXPECT_EQ(closed->ClosedContinuity(), 0);
    EXPECT_FALSE(closed->Extend(KAM_Interval(-1, 2)));

    KAM_CurveStrip_ptr line = StripOf(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(line->ClosedContinuity(), KAM_KnotVector::kNotPeriodic);
    line->SetSample(At(*line, 0.5), 0.5);
    ASSERT_TRUE(line->Trim(KAM_Interval(0.25, 0.75), -1));
    EXPECT_EQ(line->Domain(), KAM_Interval(0.25, 0.75));
    EXPECT_EQ(Parameters(*line), (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_NEAR3D(line->Samples()[0].point, KAM_Point3d(0.25, 0, 0), 1e-15);
    ASSERT_TRUE(line->Extend(KAM_Interval(0, 2)));
    EXPECT_NEAR3D(line->PointAt(2, 0), KAM_Point3d(2, 0, 0), 1e-12);
}
