// The surface matching step on two bicubic patches in a document (gap 0.02, crease 20 degrees): each
// result is measured by the test's own seam check on the host stand-in's evaluation of the surfaces,
// never by the alignment's own acceptance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "commands/matching/surface_matching_operator.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/continuity_checker.h"
#include "tests/support/matching_patches.h"

namespace {

using namespace surface_matching;

// The working tolerance at the document's absolute tolerance 0.01, and the bounds a result is held
// to at the test's stations: 1.5 times the alignment's own.
constexpr double kAbsoluteTolerance = 0.01;
constexpr double kWorking = 0.005;
const continuity::Tolerances kBounds{1.5 * kWorking, 1.5 * kWorking, 1.5 * 10 * kWorking};

std::unique_ptr<ON_Curve> Line2d(double u0, double v0, double u1, double v1) {
    auto c = std::make_unique<ON_LineCurve>(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0));
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

// The parameter line of a side (0 v-min, 1 u-max, 2 v-max, 3 u-min), from `from` to `to` of its
// length.
std::unique_ptr<ON_Curve> SideLine(const ON_Surface& s, int side, double from = 0.0, double to = 1.0) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    const auto at = [](const ON_Interval& d, double f) { return d[0] + f * (d[1] - d[0]); };
    switch (side) {
        case 0: return Line2d(at(du, from), dv[0], at(du, to), dv[0]);
        case 1: return Line2d(du[1], at(dv, from), du[1], at(dv, to));
        case 2: return Line2d(at(du, from), dv[1], at(du, to), dv[1]);
        default: return Line2d(du[0], at(dv, from), du[0], at(dv, to));
    }
}

// The fraction of the v domain at which the u-min side of the surface reaches y (y rises along it).
double FractionAtY(const ON_Surface& s, double y) {
    double a = 0.0, b = 1.0;
    for (int k = 0; k < 60; ++k) {
        const double m = (a + b) / 2;
        (s.PointAt(s.Domain(0)[0], s.Domain(1).ParameterAt(m)).y < y ? a : b) = m;
    }
    return (a + b) / 2;
}

std::unique_ptr<ON_NurbsSurface> ToHost(const KAM_Geometry3d_ptr& g) {
    const KAM_NurbsSurface_ptr s = g;
    auto out = std::make_unique<ON_NurbsSurface>();
    if (!s || !ConvertNurbsSurfaceToONNurbsSurface(*s, *out)) return nullptr;
    return out;
}

int EdgeOnSide(const ON_Brep& b, ON_Surface::ISO iso) {
    for (int e = 0; e < b.m_E.Count(); ++e)
        if (b.m_E[e].TrimCount() == 1 && b.m_E[e].Trim(0)->m_iso == iso) return e;
    return -1;
}

class SurfaceMatchingOperatorTest : public ::testing::Test {
public:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        ON_3dmSettings settings;
        settings.m_ModelAbsoluteTolerance = kAbsoluteTolerance;
        doc->Properties().SetCurrentSettings(settings);
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    void TearDown() override {
        Release();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    // The features and the operator go before their document does.
    void Release() {
        op.Reset();
        matchingEdge.Reset();
        referenceEdge.Reset();
        referenceOwner.Reset();
    }
    void Restart() {
        TearDown();
        SetUp();
    }

    // Adds both patches and the operator with the matching edge (u-max of the first) and the
    // reference edge (u-min of the second) picked.
    void Build(int spans = 3, int referenceRows = 4, int referenceDegree = 3) {
        matching = matching_patches::Patch(false, spans);
        reference = matching_patches::Patch(true, spans, referenceRows, referenceDegree);
        std::unique_ptr<ON_Brep> a(ON_BrepFromSurface(*matching)), b(ON_BrepFromSurface(*reference));
        CRhinoObject* oa = doc->AddBrepObject(*a);
        CRhinoObject* ob = doc->AddBrepObject(*b);
        const ON_COMPONENT_INDEX ea(ON_COMPONENT_INDEX::brep_edge, EdgeOnSide(*a, ON_Surface::E_iso));
        const ON_COMPONENT_INDEX eb(ON_COMPONENT_INDEX::brep_edge, EdgeOnSide(*b, ON_Surface::W_iso));
        matchingEdge = CreateRhinoObjectWrapper(oa, nullptr, nullptr, ON::edge_filter, &ea, false);
        referenceEdge = CreateRhinoObjectWrapper(ob, nullptr, nullptr, ON::edge_filter, &eb, false);
        referenceOwner = CreateRhinoObjectWrapper(ob, nullptr, nullptr, 0, nullptr, false);
        op = KAM_SurfaceMatchingOperator_ptr::Adopt(new KAM_SurfaceMatchingOperator);
        op->DefineParameters();
        (void)List(kSelectedMatchingEdge)->AddObject(matchingEdge, false);
        (void)List(kSelectedReferenceEdge)->AddObject(referenceEdge, false);
        op->CollectInputGeometry();
    }

    KAM_ObjListParameter_ptr List(const char* key) const { return op->GetList(key); }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr found;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, found, true)) << key;
        return KAM_ValueParameter_ptr(found);
    }
    void Set(const char* key, int v) const { Value(key)->SetIntValue(v, false); }
    void Set(const char* key, bool v) const { Value(key)->SetBoolValue(v, false); }
    void Set(const char* key, const KAM_Point3d& p) const { Value(key)->SetPointValue(p, false); }
    KAM_Point3d PointOf(const char* key) const {
        KAM_Point3d p(0, 0, 0);
        Value(key)->GetPointValue(p);
        return p;
    }

    // The seam between the matching result's u-max side and the part [from, to] of the reference's
    // u-min side.
    continuity::SurfaceSeamReport Seam(const ON_Surface& result, const ON_Surface& other, double from = 0.0,
                                       double to = 1.0) const {
        const auto ca = SideLine(result, 1), cb = SideLine(other, 3, from, to);
        return continuity::CheckSurfaceSeam({&result, ca.get()}, {&other, cb.get()});
    }

    CRhinoDoc* doc = nullptr;
    std::unique_ptr<ON_NurbsSurface> matching, reference;
    KAM_FeatureObj_ptr matchingEdge, referenceEdge, referenceOwner;
    KAM_SurfaceMatchingOperator_ptr op;
};

const char* const kNames[] = {"position", "tangency", "curvature", "flow", "order 4"};

class SurfaceMatchingContinuityTest : public SurfaceMatchingOperatorTest, public ::testing::WithParamInterface<int> {};

TEST_P(SurfaceMatchingContinuityTest, MeetsTheSeamMeasureOrFails) {
    const int c = GetParam();
    Build();
    Set(kContinuity, c);
    const int result = op->Execute(0);
    if (result != kStepDone) {
        // Only the fourth order may be out of the patch's reach.
        EXPECT_EQ(c, 4);
        EXPECT_TRUE(op->GetOutputGeometry().IsEmpty());
        return;
    }
    ASSERT_EQ(op->GetOutputGeometry().GetCount(), 1);
    const auto out = ToHost(op->GetOutputGeometry()[0]);
    ASSERT_TRUE(out);
    const continuity::SurfaceSeamReport r = Seam(*out, *reference);
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, std::min(c, 3), kBounds), "");
    std::printf("[seam] %s: gap %.3g angle %.3g curvature %.3g g3 %.3g over %d stations\n", kNames[c], r.gap.value,
                r.angle.value, r.curvature.value, r.g3.value, r.stations);
    // The input was 0.02 apart and 20 degrees across: a result that passes must have moved.
    const continuity::SurfaceSeamReport before = Seam(*matching, *reference);
    EXPECT_GT(before.gap.value, 0.019);
    if (c >= 1) EXPECT_GT(before.angle.value, 0.3);
    // The moved edge is where the analysis looks; the reference edges are its reference.
    EXPECT_EQ(List(kModifiedMatchingEdge)->GetCount(), 1);
    EXPECT_TRUE(IsEqual(List(kMatchingReference)->GetFeatures(), List(kSelectedReferenceEdge)->GetFeatures()));
}
INSTANTIATE_TEST_SUITE_P(PositionToOrderFour, SurfaceMatchingContinuityTest, ::testing::Range(0, 5));

TEST_F(SurfaceMatchingOperatorTest, EveryStepStartsFromTheInputAndFiveCountsAsFour) {
    Build();
    Set(kContinuity, 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const auto first = ToHost(op->GetOutputGeometry()[0]);
    Set(kContinuity, 0);
    ASSERT_EQ(op->Execute(0), kStepDone);
    Set(kContinuity, 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const auto again = ToHost(op->GetOutputGeometry()[0]);
    ASSERT_TRUE(first && again);
    ASSERT_EQ(first->CVCount(), again->CVCount());
    for (int i = 0; i < first->CVCount(0); ++i)
        for (int j = 0; j < first->CVCount(1); ++j) {
            ON_3dPoint p, q;
            ASSERT_TRUE(first->GetCV(i, j, p) && again->GetCV(i, j, q));
            EXPECT_EQ(p.DistanceTo(q), 0.0) << i << "," << j;
        }

    Set(kContinuity, 4);
    const int four = op->Execute(0);
    const auto fourResult = four == kStepDone ? ToHost(op->GetOutputGeometry()[0]) : nullptr;
    Set(kContinuity, 5);
    EXPECT_EQ(op->Execute(0), four);
    if (four == kStepDone) {
        const auto five = ToHost(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(fourResult && five);
        ASSERT_EQ(five->CVCount(), fourResult->CVCount());
        ON_3dPoint p, q;
        ASSERT_TRUE(five->GetCV(1, 1, p) && fourResult->GetCV(1, 1, q));
        EXPECT_EQ(p.DistanceTo(q), 0.0);
    }
}

TEST_F(SurfaceMatchingOperatorTest, KeepOppositeEdgeHoldsItsPositionAndCrossDerivatives) {
    for (int keep = 0; keep <= 1; ++keep) {
        SCOPED_TRACE(keep);
        Build(3, 4);
        // Enough rows across for the edge's two orders and the opposite side's orders.
        Set(kContinuity, 1);
        Set(kKeepOppositeEdgeFlag, true);
        Set(kContinuityFix, keep);
        ASSERT_EQ(op->Execute(0), kStepDone);
        const auto out = ToHost(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(out);
        EXPECT_EQ(continuity::Verdict(Seam(*out, *reference), 1, kBounds), "");
        // The opposite side, u = u-min, at stations along it: position and du up to order keep.
        for (int s = 1; s < 20; ++s) {
            const double v = matching->Domain(1).ParameterAt(s / 20.0);
            double a[3 * 6], b[3 * 6];
            ASSERT_TRUE(matching->Evaluate(matching->Domain(0)[0], v, 1, 3, a));
            ASSERT_TRUE(out->Evaluate(out->Domain(0)[0], v, 1, 3, b));
            const double size = std::hypot(a[3], a[4], a[5]);
            EXPECT_LE(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 1e-9) << s;
            if (keep >= 1) EXPECT_LE(std::hypot(a[3] - b[3], a[4] - b[4], a[5] - b[5]), 1e-9 * size) << s;
        }
        Restart();
    }
}

TEST_F(SurfaceMatchingOperatorTest, PartialRangeHoldsBetweenThePositionsInEitherOrder) {
    for (int swapped = 0; swapped <= 1; ++swapped) {
        SCOPED_TRACE(swapped ? "positions swapped" : "positions in order");
        Build(4);
        Set(kContinuity, 1);
        Set(kPartialMinFlag, true);
        Set(kPartialMaxFlag, true);
        const KAM_Point3d low(3.02, 1.0, matching_patches::MatchingZ(3, 1.0));
        const KAM_Point3d high(3.02, 3.0, matching_patches::MatchingZ(3, 3.0));
        Set(kPositionMinEdge, swapped ? high : low);
        Set(kPositionMaxEdge, swapped ? low : high);
        ASSERT_EQ(op->Execute(0), kStepDone);
        const auto out = ToHost(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(out);
        // The whole matching edge meets the part of the reference between the positions, y = 1 to 3,
        // and nothing beyond them.
        const continuity::SurfaceSeamReport inside =
            Seam(*out, *reference, FractionAtY(*reference, 1.0), FractionAtY(*reference, 3.0));
        ASSERT_TRUE(inside.valid) << inside.failure;
        EXPECT_EQ(continuity::Verdict(inside, 1, kBounds), "");
        const ON_3dPoint start = out->PointAt(out->Domain(0)[1], out->Domain(1)[0]);
        const ON_3dPoint end = out->PointAt(out->Domain(0)[1], out->Domain(1)[1]);
        // The edge's start goes to the start position, wherever that lies.
        EXPECT_NEAR(start.y, swapped ? 3.0 : 1.0, 1.5 * kWorking);
        EXPECT_NEAR(end.y, swapped ? 1.0 : 3.0, 1.5 * kWorking);
        Restart();
    }
}

TEST_F(SurfaceMatchingOperatorTest, AverageModeMovesBothSurfacesToMeetEachOther) {
    Build();
    Set(kContinuity, 1);
    Set(kAverageFlag, true);
    // Partial is ignored in average mode.
    Set(kPartialMinFlag, true);
    Set(kPositionMinEdge, KAM_Point3d(3, 2, 0));
    (void)List(kSelectedReferenceSurface)->AddObject(referenceOwner, false);
    bool average = false;
    op->BuildModificationInput(average);
    EXPECT_TRUE(average);
    EXPECT_EQ(List(kModificationInput)->GetCount(), 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_EQ(op->GetOutputGeometry().GetCount(), 2);
    const auto a = ToHost(op->GetOutputGeometry()[0]), b = ToHost(op->GetOutputGeometry()[1]);
    ASSERT_TRUE(a && b);
    const continuity::SurfaceSeamReport r = Seam(*a, *b);
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, 1, kBounds), "");
    // Both moved: each result is away from its input at the seam.
    EXPECT_GT(Seam(*a, *reference).gap.value, 0.005);
    const auto aa = SideLine(*matching, 1), bb = SideLine(*b, 3);
    EXPECT_GT(continuity::CheckSurfaceSeam({matching.get(), aa.get()}, {b.get(), bb.get()}).gap.value, 0.005);
    // The stored positions are the corners of the moved matching side.
    ON_3dPoint corner0 = a->PointAt(a->Domain(0)[1], a->Domain(1)[0]);
    ON_3dPoint corner1 = a->PointAt(a->Domain(0)[1], a->Domain(1)[1]);
    const KAM_Point3d p0 = PointOf(kPositionMinEdge), p1 = PointOf(kPositionMaxEdge);
    EXPECT_LE(corner0.DistanceTo(ON_3dPoint(p0.x, p0.y, p0.z)), 1e-12);
    EXPECT_LE(corner1.DistanceTo(ON_3dPoint(p1.x, p1.y, p1.z)), 1e-12);

    // A stored serial number keeps the reference surface where it is.
    referenceOwner->SetStoredSerialNumber(17);
    op->BuildModificationInput(average);
    EXPECT_FALSE(average);
    EXPECT_EQ(List(kModificationInput)->GetCount(), 1);
}

TEST_F(SurfaceMatchingOperatorTest, AFailedSecondAlignmentFailsTheStep) {
    // The reference patch is linear across: it cannot take curvature, the matching patch can.
    Build(3, 2, 1);
    Set(kContinuity, 2);
    Set(kAdaptDegreeFlag, false);
    ASSERT_EQ(op->Execute(0), kStepDone) << "alone, the matching patch meets the reference";
    (void)List(kSelectedReferenceSurface)->AddObject(referenceOwner, false);
    Set(kAverageFlag, true);
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    // Execute keeps the previous step's output, never half of this one.
    EXPECT_EQ(op->GetOutputGeometry().GetCount(), 1);
}

TEST_F(SurfaceMatchingOperatorTest, ExternalUpdateWritesThePositionsEvenWhenTheAlignmentFails) {
    Build();
    // The fourth order across a cubic whose degree may not grow.
    Set(kContinuity, 4);
    Set(kAdaptDegreeFlag, false);
    Set(kPositionMinEdge, KAM_Point3d(9, 9, 9));
    EXPECT_EQ(op->Execute(KAM_SurfaceMatchingOperator::kExternalUpdate), kStepNothingDone);
    const KAM_Point3d p0 = PointOf(kPositionMinEdge), p1 = PointOf(kPositionMaxEdge);
    // The reference's ends, run like the matching edge: (3.02, 0, z(0)) and (3.02, 4, z(4)).
    EXPECT_NEAR(p0.x, 3.02, 1e-12);
    EXPECT_NEAR(p0.y, 0.0, 1e-12);
    EXPECT_NEAR(p1.y, matching_patches::kLength, 1e-12);
}

TEST_F(SurfaceMatchingOperatorTest, MissingInputsComputeNothing) {
    struct Case {
        const char* name;
        const char* emptied;
    };
    const Case cases[] = {{"no matching edge", kSelectedMatchingEdge}, {"no reference edge", kSelectedReferenceEdge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        List(c.emptied)->Clear(false);
        EXPECT_FALSE(op->CanExecute(nullptr, 0));
        EXPECT_EQ(op->Execute(0), kStepNothingDone);
        Restart();
    }
    // Reference surfaces with two matching edges give no reference strip.
    Build();
    (void)List(kSelectedMatchingEdge)->AddObject(matchingEdge, false);
    (void)List(kSelectedReferenceSurfaces)->AddObject(referenceOwner, false);
    EXPECT_FALSE(op->ReferenceStripFromSurfaces());
    EXPECT_EQ(op->Compute(0), kStepNothingDone);
}

TEST_F(SurfaceMatchingOperatorTest, ANonFiniteBlendFactorFailsTheStep) {
    Build();
    Set(kBlendFlag, true);
    Value(kBlendFactor)->SetDoubleValue(std::nan(""), false);
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    EXPECT_TRUE(op->GetOutputGeometry().IsEmpty());
}

TEST_F(SurfaceMatchingOperatorTest, APartialRangeOfOnePointMatchesTheWholeReference) {
    // Both positions on one point delimit nothing: the whole reference is the target.
    Build();
    Set(kPartialMinFlag, true);
    Set(kPartialMaxFlag, true);
    Set(kPositionMinEdge, KAM_Point3d(3.02, 2, 0.4));
    Set(kPositionMaxEdge, KAM_Point3d(3.02, 2, 0.4));
    ASSERT_EQ(op->Execute(0), kStepDone);
    const auto out = ToHost(op->GetOutputGeometry()[0]);
    ASSERT_TRUE(out);
    EXPECT_EQ(continuity::Verdict(Seam(*out, *reference), 1, kBounds), "");
}

TEST_F(SurfaceMatchingOperatorTest, ReferenceEndPointsRunLikeTheMatchingEdge) {
    Build();
    KAM_Point3d ends[2] = {KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 0)}, nearest[2] = {ends[0], ends[1]};
    op->GetReferenceEndPoints(ends, nearest);
    EXPECT_NEAR(ends[0].y, 0.0, 1e-12);
    EXPECT_NEAR(ends[1].y, matching_patches::kLength, 1e-12);
    for (int e = 0; e < 2; ++e) {
        EXPECT_NEAR(nearest[e].x, 3.02, 1e-9);
        EXPECT_NEAR(nearest[e].y, ends[e].y, 1e-6);
    }
}

// A reference surface that runs under the matching edge, 0.02 below it and on across it: the edge's
// foot curve is the surface's middle iso-line (its cross section is symmetric about x = 3, so the
// normals there have no x part), and the result must meet the surface along that line.
std::unique_ptr<ON_NurbsSurface> SurfaceUnderTheEdge(int spans) {
    const int along = spans + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 4, along);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / spans);
    const double lift[4] = {0.4, 0.0, 0.0, 0.4};  // 0.1 at the middle
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < along; ++j) {
            const double y = matching_patches::kLength * j / (along - 1);
            (void)s->SetCV(i, j, ON_3dPoint(1.5 + i, y, matching_patches::MatchingZ(3, y) - 0.02 - 0.1 + lift[i]));
        }
    return s;
}

TEST_F(SurfaceMatchingOperatorTest, AReferenceSurfaceUnderTheEdgeIsMatchedAlongItsFootCurve) {
    Build();
    const auto under = SurfaceUnderTheEdge(3);
    std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*under));
    CRhinoObject* ob = doc->AddBrepObject(*b);
    const KAM_FeatureObj_ptr owner = CreateRhinoObjectWrapper(ob, nullptr, nullptr, 0, nullptr, false);
    // The reference edge stays as the control's curve over the surfaces would stand there: with
    // surfaces picked the step takes its strip from them.
    (void)List(kSelectedReferenceSurfaces)->AddObject(owner, false);
    ASSERT_TRUE(op->ReferenceStripFromSurfaces());
    const auto foot = Line2d(0.5, under->Domain(1)[0], 0.5, under->Domain(1)[1]);
    for (int c = 0; c <= 3; ++c) {
        SCOPED_TRACE(kNames[c]);
        Set(kContinuity, c);
        ASSERT_EQ(op->Execute(0), kStepDone);
        ASSERT_EQ(op->GetOutputGeometry().GetCount(), 1);
        const auto out = ToHost(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(out);
        const auto edge = SideLine(*out, 1);
        const continuity::SurfaceSeamReport r =
            continuity::CheckSurfaceSeam({out.get(), edge.get()}, {under.get(), foot.get()});
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_EQ(continuity::Verdict(r, c, kBounds), "");
        std::printf("[seam over surface] %s: gap %.3g angle %.3g curvature %.3g g3 %.3g\n", kNames[c], r.gap.value,
                    r.angle.value, r.curvature.value, r.g3.value);
    }
    const auto edge = SideLine(*matching, 1);
    const continuity::SurfaceSeamReport before =
        continuity::CheckSurfaceSeam({matching.get(), edge.get()}, {under.get(), foot.get()});
    EXPECT_GT(before.gap.value, 0.019);
}

}  // namespace
