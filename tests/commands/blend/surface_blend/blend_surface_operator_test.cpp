// The Surface Blend operator: its list, the creator set-up it derives from the list, the values it
// writes back (checked on the committed surface by closed forms of its exact derivatives), the
// re-orientation onto an attached surface, partial ranges, inversion, free curves, the deviation
// labels, and the answers to bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_curve_object.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/commands/blend/surface_blend/blend_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using namespace blend_fixture;

ON_3dVector Vec(const KAM_Point3d& p) { return ON_3dVector(p.x, p.y, p.z); }
KAM_Point3d PointValue(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d v(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    p->GetPointValue(v);
    return v;
}
double Dist(const ON_3dPoint& a, const KAM_Point3d& b) { return a.DistanceTo(ON_3dPoint(b.x, b.y, b.z)); }

class BlendOperator : public BlendTest {
protected:
    void Twisted() {
        a = doc->AddSurfaceObject(*PatchA());
        b = doc->AddSurfaceObject(*PatchB());
        ASSERT_TRUE(a && b);
        SetSide(0, Edge(a, 2));
        SetSide(1, Edge(b, 0));
        srfA = PatchA();
        srfB = PatchB();
        ASSERT_TRUE(Frames());
    }
    CRhinoObject *a = nullptr, *b = nullptr;
    std::unique_ptr<ON_NurbsSurface> srfA, srfB;
};

TEST_F(BlendOperator, ListHoldsItsParametersInOrder) {
    const KAM_ParameterList_ptr l = op->GetParameterList();
    ASSERT_EQ(l->GetCount(), 125);
    EXPECT_TRUE(l->IsLocked());
    EXPECT_STREQ(l->GetKey().c_str(), "KAMSurfaceBlend");
    const struct {
        int row;
        const char* key;
        int persist;
    } rows[] = {
        {1, "SelectedCurvesEdge0", 1},        {5, "SurfaceEdgeSide0", 0},           {15, "SB_GapTolerance", 1},
        {16, "SB_AngleTolerance", 1},         {29, "SB_ScaleFactorCoupling", 1},    {66, "SB_Degree", 1},
        {81, "SB_DeviationValueEdge0", 1},    {88, "SB_ResultSegments", 1},         {92, "SB_ScaleFactorsEdge0", 0},
        {98, "SB_ToolArrayCouplingEdge0", 0}, {101, "SB_ToolArrayScalingEdge1", 0}, {102, "SB_PositionMinEdge0", 1},
        {107, "SB_PositionMidEdge1", 1},      {113, "SB_TangentMidEdge1", 1},       {117, "SB_RotPlaneMaxEdge1", 1},
        {119, "SB_SnapObjEdge1", 0},          {120, "SB_VectorToolMinEdge0", 1},    {125, "SB_VectorToolMidEdge1", 1}};
    for (const auto& r : rows) {
        const KAM_ParameterBase_ptr p = l->GetChild(r.row - 1);
        ASSERT_TRUE(p) << r.row;
        EXPECT_STREQ(p->GetKey().c_str(), r.key) << r.row;
        EXPECT_EQ(p->GetPersistFlag(), r.persist) << r.key;
    }
    EXPECT_DOUBLE_EQ(Value("SB_AngleTolerance")->GetDoubleValue(), 5 * kPi / 180);
    for (const char* k : {"SB_AngleMinEdge0", "SB_AngleMinEdge1", "SB_AngleMaxEdge0", "SB_AngleMaxEdge1"})
        EXPECT_DOUBLE_EQ(Value(k)->GetDoubleValue(), kPi / 2) << k;
    EXPECT_EQ(Value("SB_DeviationValueEdge1")->GetDoubleValue(), KAM_UNSET_VALUE);
    EXPECT_EQ(Value("SB_ResultDegree")->GetIntValue(), 2147483646);
    KAM_Point3d v;
    Value("SB_TangentMaxEdge1")->GetPointValue(v);
    EXPECT_EQ(v, KAM_Point3d(1, 0, 0));
    KAM_Plane plane;
    EXPECT_FALSE(Value("SB_RotPlaneMinEdge0")->GetPlaneValue(plane)) << "no plane before a blend";
    // The vector tool's members carry its key.
    EXPECT_TRUE(Value("SB_VectorToolMinEdge0VectorTool_Direction"));
    EXPECT_EQ(Value("SB_VectorToolMinEdge0VectorTool_Attributes")->GetIntValue(), 0x7000);
    // The typed references are bound once; a second fetch keeps them.
    const KAM_ValueParameter_ptr before = op->m_side[1].continuity;
    op->FetchParameters();
    EXPECT_EQ(op->m_side[1].continuity.Get(), before.Get());
    EXPECT_EQ(op->m_side[1].continuity.Get(), Value("SB_ContinuityEdge1").Get());
    EXPECT_TRUE(op->m_side[0].scalingArray);
    EXPECT_TRUE(op->m_side[1].couplingArray);
}

TEST_F(BlendOperator, CreatorSetUpFromTheList) {
    Twisted();
    const struct {
        const char* name;
        bool join, deviationFlag;
        double mergeTolerance;
        int continuity0;
        double approximation, merge;
        int creatorContinuity0;
    } cases[] = {
        {"document tolerance", true, false, 0.1, 1, 0.005, 0.1, 1},
        {"own tolerance", false, true, 0.3, 2, 0.001, 0.3, 2},
        {"neither: exact fit", false, false, -1.0, 7, 0.0, 0.1, 4},
        {"negative continuity", true, true, 0.0, -1, 0.005, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value("SB_JoinFlag")->SetBoolValue(c.join, false);
        Value("SB_DeviationFlag")->SetBoolValue(c.deviationFlag, false);
        Value("SB_MergeKnotsTolerance")->SetDoubleValue(c.mergeTolerance, false);
        Value("SB_ContinuityEdge0")->SetIntValue(c.continuity0, false);
        (void)op->Execute(0);
        EXPECT_DOUBLE_EQ(op->LastCreatorInputs().approximationTolerance, c.approximation);
        EXPECT_DOUBLE_EQ(op->LastCreatorInputs().mergeKnotsTolerance, c.merge);
        EXPECT_EQ(op->LastCreatorInputs().continuity[0], c.creatorContinuity0);
    }
}

// The tool tangents are sign Sv / (q scale) w at the ends and the inner point of each side, on the
// committed surface (no attached surface: step 9 changes nothing).
TEST_F(BlendOperator, WriteBackFollowsTheCommittedSurface) {
    Twisted();
    const struct {
        int c;
        double scaleMin, scaleMax, w;
    } cases[] = {{0, 1.0, 1.0, 0.9}, {1, 0.7, 1.3, 1.0}, {2, 1.2, 0.8, 1.5}, {3, 1.0, 1.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "continuity " << c.c);
        for (int i = 0; i < 2; ++i) {
            op->m_side[i].continuity->SetIntValue(c.c, false);
            op->m_side[i].scaleFactor[0]->SetDoubleValue(c.scaleMin, false);
            op->m_side[i].scaleFactor[1]->SetDoubleValue(c.scaleMax, false);
        }
        ASSERT_EQ(op->Execute(0), 0);
        const ON_NurbsSurface* s = ON_NurbsSurface::Cast(Result());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Value("SB_ResultDegree")->GetIntValue(), s->Degree(0));
        EXPECT_EQ(Value("SB_ResultSegments")->GetIntValue(), s->SpanCount(0));
        const int q = s->Degree(1);
        const ON_Interval u = s->Domain(0), v = s->Domain(1);
        const double g = 0.6180339887498949;
        const double w = c.c == 0 && q == 1 ? 0.45 : c.w;
        for (int i = 0; i < 2; ++i) {
            const double vs = i == 0 ? v.Min() : v.Max(), sign = i == 0 ? 1 : -1;
            const double us[3] = {u.Min(), u.Max(), (1 - g) * u.Min() + g * u.Max()};
            const double scales[3] = {c.scaleMin, c.scaleMax, (1 - g) * c.scaleMin + g * c.scaleMax};
            for (int e = 0; e < 3; ++e) {
                ON_3dPoint p;
                ON_3dVector su, sv;
                ASSERT_TRUE(s->Ev1Der(us[e], vs, p, su, sv));
                const ON_3dVector expected = sv * (sign / (q * scales[e]) * w);
                const ON_3dVector got = Vec(PointValue(op->m_side[i].tangent[e]));
                EXPECT_LE((got - expected).Length(), 1e-9 * (1 + expected.Length())) << "side " << i << " tool " << e;
                EXPECT_LE(Dist(p, PointValue(op->m_side[i].position[e])), 1e-9) << "side " << i << " tool " << e;
            }
        }
        // The rotation plane at the start of side 0: on the boundary's start, x along the boundary,
        // y across it in the tangent plane of the attached patch.
        KAM_Plane plane;
        ASSERT_TRUE(op->m_side[0].rotPlane[0]->GetPlaneValue(plane));
        ON_3dPoint p;
        ON_3dVector su, sv;
        // The chained side may run against the patch's u; its start is one end of the edge.
        const ON_Interval ua = srfA->Domain(0);
        const double ends[2] = {ua.Min(), ua.Max()};
        const double start =
            Dist(srfA->PointAt(ends[0], 1.0), plane.origin) < Dist(srfA->PointAt(ends[1], 1.0), plane.origin) ? ends[0]
                                                                                                              : ends[1];
        ASSERT_TRUE(srfA->Ev1Der(start, srfA->Domain(1).Max(), p, su, sv));
        EXPECT_LE(Dist(p, plane.origin), 1e-6);
        su.Unitize();
        EXPECT_NEAR(std::fabs(ON_DotProduct(su, Vec(plane.xAxis))), 1.0, 1e-6);
        ON_3dVector n = ON_CrossProduct(su, sv);
        n.Unitize();
        EXPECT_NEAR(ON_DotProduct(n, Vec(plane.yAxis)), 0.0, 1e-6) << "y in the tangent plane";
    }
}

// Re-orientation onto the attached surface: the side-0 boundary of the result faces the chosen side,
// and the result edges on both sides are found where the table says.
TEST_F(BlendOperator, OrientationTable) {
    Twisted();
    op->m_side[0].selectedSurface->SetObject(Whole(a), false);
    const struct {
        int side;
        bool reverse;
        int e0, e1;
    } cases[] = {{0, false, 2, 0}, {0, true, 2, 0}, {1, false, 3, 1}, {1, true, 3, 1},
                 {2, false, 0, 2}, {2, true, 0, 2}, {3, false, 1, 3}, {3, true, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " reverse " << c.reverse);
        op->m_side[0].surfaceEdgeSide->SetIntValue(c.side, false);
        op->m_side[0].surfaceEdgeReverse->SetBoolValue(c.reverse, false);
        ASSERT_EQ(op->Execute(0), 0);
        const ON_Surface* s = Result();
        ASSERT_NE(s, nullptr);
        EXPECT_LE(Seam(*s, c.e0, *srfA, 2).gap.value, 0.005);
        EXPECT_LE(Seam(*s, c.e1, *srfB, 0).gap.value, 0.005);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(op->m_side[i].blendSurfaceEdge->GetCount(), 1) << i;
            int side = -1;
            bool reversed = false;
            (void)GetEdgeSurface(op->m_side[i].blendSurfaceEdge->GetObject(0), side, reversed);
            EXPECT_EQ(side, i == 0 ? c.e0 : c.e1) << i;
        }
    }
}

TEST_F(BlendOperator, PartialRangeEndsAtItsPoints) {
    Twisted();
    const ON_3dPoint from = srfA->PointAt(0.25, 1.0), to = srfA->PointAt(0.8, 1.0);
    op->m_side[0].partial[0]->SetBoolValue(true, false);
    op->m_side[0].partial[1]->SetBoolValue(true, false);
    op->m_side[0].position[0]->SetPointValue(KAM_Point3d(from.x, from.y, from.z), false);
    op->m_side[0].position[1]->SetPointValue(KAM_Point3d(to.x, to.y, to.z), false);
    ASSERT_EQ(op->Execute(0), 0);
    const ON_Surface* s = Result();
    ASSERT_NE(s, nullptr);
    const ON_Interval u = s->Domain(0), v = s->Domain(1);
    const ON_3dPoint c0 = s->PointAt(u.Min(), v.Min()), c1 = s->PointAt(u.Max(), v.Min());
    EXPECT_LE(std::min(c0.DistanceTo(from) + c1.DistanceTo(to), c0.DistanceTo(to) + c1.DistanceTo(from)), 2e-6);
}

TEST_F(BlendOperator, InversionFlipsTheCrossDirection) {
    Twisted();
    auto leaving = [&]() {
        EXPECT_EQ(op->Execute(0), 0);
        const ON_Surface* s = Result();
        if (!s) return 0.0;
        ON_3dPoint p;
        ON_3dVector su, sv;
        const double um = s->Domain(0).Mid();
        (void)s->Ev1Der(um, s->Domain(1).Min(), p, su, sv);
        // The blend leaves side 0 along +y when it runs towards the other patch.
        return sv.y;
    };
    op->m_side[0].continuity->SetIntValue(1, false);
    const double straight = leaving();
    op->m_side[0].invert->SetBoolValue(true, false);
    const double inverted = leaving();
    EXPECT_GT(straight, 0.0);
    EXPECT_LT(inverted, 0.0);
}

TEST_F(BlendOperator, FreeCurveSideIsPositionOnly) {
    a = doc->AddSurfaceObject(*PatchA());
    ON_NurbsCurve curve(3, false, 4, 5);
    for (int i = 0; i < 8; ++i) (void)curve.SetKnot(i, std::max(0, std::min(2, i - 2)));
    for (int i = 0; i < 5; ++i) (void)curve.SetCV(i, ON_3dPoint(2.5 * i, 8, 2 + std::sin(i)));
    CRhinoObject* c = doc->AddCurveObject(curve);
    ASSERT_TRUE(a && c);
    SetSide(0, Edge(a, 2));
    SetSide(1, Whole(c));
    op->m_side[1].continuity->SetIntValue(2, false);
    ASSERT_EQ(op->Execute(0), 0);
    const ON_Surface* s = Result();
    ASSERT_NE(s, nullptr);
    // Side 1 lies on the curve: its edge points are within the approximation tolerance of it.
    const ON_Interval u = s->Domain(0);
    double worst = 0;
    for (int k = 0; k <= 40; ++k) {
        const ON_3dPoint p = s->PointAt(u.ParameterAt(k / 40.0), s->Domain(1).Max());
        double t = 0;
        (void)curve.GetClosestPoint(p, &t);
        worst = std::max(worst, p.DistanceTo(curve.PointAt(t)));
    }
    EXPECT_LE(worst, 0.005);
    // Its continuity for the tools is 0: the tangent factor 0.9 (or 0.45 for a linear cross degree).
    const ON_NurbsSurface* n = ON_NurbsSurface::Cast(s);
    ON_3dPoint p;
    ON_3dVector su, sv;
    ASSERT_TRUE(n->Ev1Der(u.Min(), s->Domain(1).Max(), p, su, sv));
    const double w = n->Degree(1) == 1 ? 0.45 : 0.9;
    EXPECT_LE((Vec(PointValue(op->m_side[1].tangent[0])) - sv * (-1.0 / n->Degree(1) * w)).Length(), 1e-9);
}

TEST_F(BlendOperator, BadInputAnswersTwo) {
    Twisted();
    // An empty side: 2 at once, nothing cleared.
    ASSERT_EQ(op->Execute(0), 0);
    ASSERT_EQ(op->m_side[0].blendSurfaceEdge->GetCount(), 1);
    op->m_side[0].deviationValue->SetDoubleValue(0.002, false);
    op->ShowMaxDeviationLabel(0, 1.0);
    EXPECT_TRUE(op->HasMaxDeviationLabel(0));
    op->m_side[1].selectedCurves->Clear(false);
    EXPECT_FALSE(op->CanExecute("Blend", 0));
    EXPECT_EQ(op->Execute(0), 2);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    EXPECT_FALSE(op->HasMaxDeviationLabel(0)) << "labels go at the start of every step";
    EXPECT_EQ(op->m_side[0].blendSurfaceEdge->GetCount(), 1) << "kept without a selection";
    // A side that does not chain into one strip: 2, empty, the result edges cleared.
    SetSide(1, Edge(b, 0));
    KAM_FeatureList apart;
    apart.Append(Edge(a, 2));
    apart.Append(Edge(b, 2));
    SetSide(0, apart);
    EXPECT_EQ(op->Execute(0), 2);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    EXPECT_EQ(op->m_side[0].blendSurfaceEdge->GetCount(), 0);
    EXPECT_EQ(op->m_side[1].blendSurfaceEdge->GetCount(), 0);
    // NaN in a stored factor: either refused with nothing shown, or a finite blend that still meets
    // both patches with the asked tangency.
    SetSide(0, Edge(a, 2));
    ASSERT_TRUE(Frames());
    op->m_side[0].continuity->SetIntValue(1, false);
    op->m_side[1].continuity->SetIntValue(1, false);
    op->m_side[0].scaleFactor[0]->SetDoubleValue(std::numeric_limits<double>::quiet_NaN(), false);
    const int result = op->Execute(0);
    ASSERT_TRUE(result == 0 || result == 2) << result;
    if (result == 2) {
        EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    } else {
        const ON_NurbsSurface* blend = ON_NurbsSurface::Cast(Result());
        ASSERT_TRUE(blend);
        for (int i = 0; i < blend->CVCount(0); ++i)
            for (int j = 0; j < blend->CVCount(1); ++j) {
                ON_4dPoint cv;
                ASSERT_TRUE(blend->GetCV(i, j, cv));
                ASSERT_TRUE(std::isfinite(cv.x) && std::isfinite(cv.y) && std::isfinite(cv.z) && std::isfinite(cv.w));
            }
        const continuity::SurfaceSeamReport r0 = Seam(*blend, 0, *srfA, 2), r1 = Seam(*blend, 2, *srfB, 0);
        ASSERT_TRUE(r0.valid && r1.valid) << r0.failure << r1.failure;
        EXPECT_LE(std::max(r0.gap.value, r1.gap.value), 0.005);
        EXPECT_LE(std::max(r0.angle.value, r1.angle.value), 0.1 * kPi / 180.0);
    }
    // A scaling tool whose origin holds two values is taken from (0, 0, 0): the side's closest point to
    // it, the north edge's west end.
    op->m_side[0].scaleFactor[0]->SetDoubleValue(1.0, false);
    (void)op->m_side[0].scalingArray->GetOrAddElement(0, -1, false);
    const KAM_VectorToolParameterAccess_ptr tool = MakeVectorToolParameterAccess(op->m_side[0].scalingArray, 0);
    ASSERT_TRUE(tool && tool->GetOrigin());
    KAM_Array<double> two;
    two.Append(1.0);
    two.Append(2.0);
    tool->GetOrigin()->SetDoubleListValue(two, false);
    ASSERT_EQ(op->Execute(0), 0);
    EXPECT_LE(Dist(srfA->PointAt(0.0, 1.0), PointValue(tool->GetOrigin())), 1e-3);
}

// The brute-force distance from p to patch A's north edge, and the edge parameter where it is reached.
double NorthEdgeDistance(const ON_Surface& s, const ON_3dPoint& p, double& at) {
    double best = 1e300;
    for (int i = 0; i <= 4000; ++i) {
        const double u = i / 4000.0, d = s.PointAt(u, 1.0).DistanceTo(p);
        if (d < best) best = d, at = u;
    }
    return best;
}

TEST_F(BlendOperator, DegenerateAndTrimmedSides) {
    b = doc->AddSurfaceObject(*PatchB());
    ASSERT_TRUE(b);
    {
        SCOPED_TRACE("a zero-length edge");
        // A patch with its north row collapsed onto one point has no edge there to pick: its brep
        // carries the three edges of length.
        const auto collapsed = Bicubic(CubicKnots({0.3, 0.65}), CubicKnots({0.5}), [](double s, double t) {
            return ON_3dPoint(10 * s * (1 - t), -6 + 6 * t, 0.5 * t * t);
        });
        const CRhinoBrepObject* c = CRhinoBrepObject::Cast(doc->AddSurfaceObject(*collapsed));
        ASSERT_TRUE(c && c->Brep());
        EXPECT_EQ(c->Brep()->m_E.Count(), 3);
        for (int e = 0; e < c->Brep()->m_E.Count(); ++e)
            EXPECT_GT(c->Brep()->m_E[e].PointAtStart().DistanceTo(c->Brep()->m_E[e].PointAtEnd()), 1.0) << e;
        // Nor does a curve from the point to itself get into the document to be picked as a side.
        const ON_LineCurve point(ON_3dPoint(0, 0, 0.5), ON_3dPoint(0, 0, 0.5));
        EXPECT_EQ(doc->AddCurveObject(point), nullptr);
    }
    {
        SCOPED_TRACE("a trimmed face's edge");
        // Patch A cut by a slanted east side from (1, 0) to (0.7, 1): its north edge ends at u = 0.7.
        using namespace on_mesh_fixtures;
        srfA = PatchA();
        auto brep = FaceWithLoops(
            *srfA, {{Line2d(0, 0, 1, 0), Line2d(1, 0, 0.7, 1), Line2d(0.7, 1, 0, 1), Line2d(0, 1, 0, 0)}});
        for (int e = 0; e < brep->m_E.Count(); ++e) brep->m_E[e].m_tolerance = 1e-2;
        ASSERT_TRUE(brep->IsValid());
        CRhinoObject* t = doc->AddBrepObject(*brep);
        ASSERT_TRUE(t);
        SetSide(0, Edge(t, 2));
        SetSide(1, Edge(b, 0));
        (void)Frames();
        ASSERT_EQ(op->Execute(0), 0);
        // A blend must start on the trimmed edge: the boundary nearest patch A lies on its north edge
        // within the approximation tolerance and never beyond u = 0.7.
        const ON_Surface* blend = Result();
        ASSERT_TRUE(blend);
        const ON_Interval u = blend->Domain(0), v = blend->Domain(1);
        double bestWorst = 1e300, bestHigh = 0;
        for (int edge = 0; edge < 4; ++edge) {
            double worst = 0, high = 0;
            for (int i = 0; i <= 40; ++i) {
                const double f = i / 40.0;
                const ON_3dPoint p = edge == 0   ? blend->PointAt(u.ParameterAt(f), v.Min())
                                     : edge == 1 ? blend->PointAt(u.Max(), v.ParameterAt(f))
                                     : edge == 2 ? blend->PointAt(u.ParameterAt(f), v.Max())
                                                 : blend->PointAt(u.Min(), v.ParameterAt(f));
                double at = 0;
                worst = std::max(worst, NorthEdgeDistance(*srfA, p, at));
                high = std::max(high, at);
            }
            if (worst < bestWorst) bestWorst = worst, bestHigh = high;
        }
        EXPECT_LE(bestWorst, 0.0055);
        EXPECT_LE(bestHigh, 0.7 + 1e-3);
        EXPECT_GE(bestHigh, 0.7 - 1e-3) << "the whole trimmed edge is blended";
    }
}

TEST_F(BlendOperator, DeviationLabels) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {{0.0123456, L"Max 0.0123"}, {1.5, L"Max 1.5000"},  {5.4e-5, L"Max 0.00005"},
                 {3.2e-6, L"Max 0.000003"},  {5e-8, L"Max 0.0000"}, {1e-7, L"Max 0.000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(KAM_BlendSurfaceOperator::MaxDeviationText(c.value).c_str()), c.text) << c.value;
    // An unset value shows nothing and still removes a label shown before.
    op->m_side[0].deviationValue->SetDoubleValue(0.01, false);
    op->UpdateMaxDeviationLabel(0, true, 1.0);
    EXPECT_TRUE(op->HasMaxDeviationLabel(0));
    op->m_side[0].deviationValue->SetDoubleValue(KAM_UNSET_VALUE, false);
    op->UpdateMaxDeviationLabel(0, true, 1.0);
    EXPECT_FALSE(op->HasMaxDeviationLabel(0));
    EXPECT_FALSE(op->HasMaxDeviationLabel(1));
}

}  // namespace
