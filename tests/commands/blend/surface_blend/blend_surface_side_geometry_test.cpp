// The Surface Blend side geometry: range ends snapped to knots, the kink, facing and orthogonality
// flags, the tool frames of both sides before a blend, cross iso curves and boundary samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/commands/blend/surface_blend/blend_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

using namespace blend_fixture;

double Deg(double d) { return d * kPi / 180.0; }

// The cubic line C(t) = (t, 0, 0) over [0, 40] with knots every 10.
KAM_NurbsCurve3d_ptr Line40() {
    const std::vector<double> knots = {0, 0, 0, 10, 20, 30, 40, 40, 40};
    std::vector<KAM_Point3d> points;
    for (int i = 0; i + 2 < static_cast<int>(knots.size()); ++i)
        points.push_back(KAM_Point3d((knots[i] + knots[i + 1] + knots[i + 2]) / 3.0, 0, 0));
    return Nurbs(3, knots, points);
}

TEST(SnapRangeEndsToKnots, SnapsByDistanceAndDirection) {
    const KAM_Curve3d_ptr line(Line40());
    const KAM_Point3d unmoved(-99, -99, -99);
    const struct {
        const char* name;
        double t;
        double degrees;  // the reference direction's turn from the line
        double expected;
    } cases[] = {
        {"0.05 % above a knot, any direction", 10.005, 37, 10},
        {"0.05 % below a knot, any direction", 19.995, 37, 20},
        {"3 %, chord perpendicular", 10.3, 0, 10},
        {"3 %, 8 degrees off perpendicular", 10.3, 8, 10},
        {"3 %, 10 degrees off perpendicular", 10.3, 10, 10.3},
        {"3 % below the span end, perpendicular", 19.7, 0, 20},
        {"6 %, never", 10.6, 0, 10.6},
        {"mid span", 15, 0, 15},
        {"outside the knots", -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference sits beside the nearer knot, so the chord to it runs across the line.
        const double knot = std::round(c.t / 10) * 10;
        const KAM_Point3d ref(knot, 5, 0), dir(std::cos(Deg(c.degrees)), std::sin(Deg(c.degrees)), 0);
        double t0 = c.t, t1 = 35.0;
        KAM_Point3d out0 = unmoved, out1 = unmoved;
        SnapRangeEndsToKnots(line, ref, KAM_Point3d(35, 5, 0), dir, KAM_Point3d(1, 0, 0), t0, t1, out0, out1);
        EXPECT_DOUBLE_EQ(t0, c.expected);
        if (c.expected != c.t)
            EXPECT_LE((out0 - KAM_Point3d(c.expected, 0, 0)).Length(), 1e-12);
        else
            EXPECT_EQ(out0, unmoved);
        EXPECT_DOUBLE_EQ(t1, 35.0) << "the other end stays";
        EXPECT_EQ(out1, unmoved);
    }
}

class SideGeometry : public BlendTest {
protected:
    KAM_FeatureObj_ptr Curve(const ON_NurbsCurve& c) { return Whole(doc->AddCurveObject(c)); }
    static ON_NurbsCurve CurveOf(int degree, const std::vector<double>& knots, const std::vector<ON_3dPoint>& points) {
        ON_NurbsCurve c(3, false, degree + 1, static_cast<int>(points.size()));
        for (int i = 0; i < static_cast<int>(knots.size()); ++i) (void)c.SetKnot(i, knots[i]);
        for (int i = 0; i < static_cast<int>(points.size()); ++i) (void)c.SetCV(i, points[i]);
        return c;
    }
    void PatchSides(int edgeA) {
        a = doc->AddSurfaceObject(*PatchA());
        b = doc->AddSurfaceObject(*PatchB());
        SetSide(0, Edge(a, edgeA));
        SetSide(1, Edge(b, 0));
    }
    CRhinoObject *a = nullptr, *b = nullptr;
};

// A corner at the seam or inside a side clears the force-C1 flag; curvature jumps and small kinks
// do not.
TEST_F(SideGeometry, KinkTable) {
    b = doc->AddSurfaceObject(*PatchB());
    auto corner = [](double degrees) {
        const double a = Deg(degrees);
        return CurveOf(
            3, {0, 0, 0, 1, 1, 1, 2, 2, 2},
            {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0), ON_3dPoint(3, 0, 0),
             ON_3dPoint(3 + std::cos(a), std::sin(a), 0), ON_3dPoint(3 + 2 * std::cos(a), 2 * std::sin(a), 0),
             ON_3dPoint(3 + 3 * std::cos(a), 3 * std::sin(a), 0)});
    };
    const double k = Deg(10);
    const struct {
        const char* name;
        ON_NurbsCurve curve;
        bool forceC1;
    } cases[] = {
        {"closed, 10 degree seam kink",
         CurveOf(3, {0, 0, 0, 1, 2, 3, 4, 4, 4},
                 {ON_3dPoint(0, 0, 0), ON_3dPoint(3, 0, 0), ON_3dPoint(6, 4, 0), ON_3dPoint(3, 8, 0),
                  ON_3dPoint(-4, 3, 0), ON_3dPoint(-3 * std::cos(k), -3 * std::sin(k), 0), ON_3dPoint(0, 0, 0)}),
         false},
        {"interior 10 degree corner", corner(10), false},
        {"interior 3 degree corner", corner(3), true},
        {"curvature jumps only",
         CurveOf(2, {0, 0, 1, 2, 3, 3},
                 {ON_3dPoint(0, 0, 0), ON_3dPoint(2, 1, 0), ON_3dPoint(4, -1, 0), ON_3dPoint(6, 2, 0),
                  ON_3dPoint(8, 0, 0)}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.curve.IsValid());
        SetSide(0, Curve(c.curve));
        SetSide(1, Edge(b, 0));
        op->m_forceC1->SetBoolValue(!c.forceC1, false);
        KAM_BlendToolFrames frames;
        ASSERT_TRUE(Frames(frames));
        EXPECT_EQ(op->m_forceC1->GetBoolValue(), c.forceC1);
    }
}

// The facing flags turn a side whose cross direction points away from the other side; with them
// the blend leaves side 0 into the gap and reaches side 1 from it, never folding back.
TEST_F(SideGeometry, FacingFlagsKeepTheBlendUnfolded) {
    const struct {
        const char* name;
        int edgeA;
        double gapDirection0;  // +1: the gap lies on +y of side 0
    } cases[] = {{"north edge towards the other patch", 2, +1}, {"south edge, the patch between", 0, +1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchSides(c.edgeA);
        KAM_BlendToolFrames frames;
        ASSERT_TRUE(Frames(frames));
        ASSERT_EQ(op->Execute(0), 0);
        const ON_Surface* s = Result();
        ASSERT_NE(s, nullptr);
        for (double f : {0.1, 0.5, 0.9}) {
            ON_3dPoint p;
            ON_3dVector su, sv;
            const double u = s->Domain(0).ParameterAt(f);
            ASSERT_TRUE(s->Ev1Der(u, s->Domain(1).Min(), p, su, sv));
            EXPECT_GT(sv.y * c.gapDirection0, 0.0) << "leaves side 0 into the gap at " << f;
            ASSERT_TRUE(s->Ev1Der(u, s->Domain(1).Max(), p, su, sv));
            EXPECT_GT(sv.y, 0.0) << "reaches side 1 from the gap at " << f;
        }
    }
}

// The frames before a blend: the sides' ends and knots, the rotation planes that the computation
// writes afterwards, and a range taken from the other side's tool positions.
TEST_F(SideGeometry, ToolFramesOfTwistedPatches) {
    PatchSides(2);
    const std::unique_ptr<ON_NurbsSurface> srfA = PatchA();
    KAM_BlendToolFrames frames;
    ASSERT_TRUE(Frames(frames));
    // The ends of side 0 are those of the patch's north edge, in one order or the other.
    const ON_3dPoint e0 = srfA->PointAt(0, 1), e1 = srfA->PointAt(1, 1);
    auto d = [](const ON_3dPoint& p, const KAM_Point3d& q) { return p.DistanceTo(ON_3dPoint(q.x, q.y, q.z)); };
    EXPECT_LE(std::min(d(e0, frames.fullEnds[0][0]) + d(e1, frames.fullEnds[0][1]),
                       d(e1, frames.fullEnds[0][0]) + d(e0, frames.fullEnds[0][1])),
              1e-9);
    // Knot points: both ends and the interior knots 0.3 and 0.65 of the edge.
    ASSERT_EQ(frames.knotPoints[0].GetCount(), 4);
    for (double u : {0.3, 0.65}) {
        double best = 1e9;
        for (int k = 0; k < frames.knotPoints[0].GetCount(); ++k)
            best = std::min(best, d(srfA->PointAt(u, 1), frames.knotPoints[0][k]));
        EXPECT_LE(best, 1e-9) << u;
    }
    // Equal positions on the other side: the full range.
    EXPECT_EQ(frames.rangeEnds[0][0], frames.fullEnds[0][0]);
    EXPECT_EQ(frames.rangeInner[1], frames.fullInner[1]);
    // The rotation planes equal the ones the computation writes for the full range.
    KAM_Plane before = frames.rotationPlanes[0][1];
    ASSERT_EQ(op->Execute(0), 0);
    KAM_Plane after;
    ASSERT_TRUE(op->m_side[0].rotPlane[1]->GetPlaneValue(after));
    EXPECT_LE((before.origin - after.origin).Length(), 1e-9);
    EXPECT_LE((before.xAxis - after.xAxis).Length(), 1e-9);
    EXPECT_LE((before.yAxis - after.yAxis).Length(), 1e-9);
    // The tangents of the cross curves have the computation's scale and sign: side 0's runs into
    // the gap (+y), side 1's back against it.
    EXPECT_GT(frames.tangents[0][0].y, 0.0);
    EXPECT_LT(frames.tangents[1][0].y, 0.0);
    EXPECT_GT(frames.innerTangents[0].y, 0.0);
    // A range from side 1's tools: side 0's ends move to the closest points, the near one onto the knot
    // at 0.3 (0.05 % of its span away).
    const ON_3dPoint near = srfA->PointAt(0.3002, 1), far = srfA->PointAt(0.8, 1);
    KAM_Point3d positions[2][2];
    positions[0][0] = positions[0][1] = KAM_Point3d(0, 0, 0);
    positions[1][0] = KAM_Point3d(near.x, 10, near.z);
    positions[1][1] = KAM_Point3d(far.x, 10, far.z);
    ASSERT_TRUE(ComputeBlendToolFrames(*op, positions, frames));
    EXPECT_LE(d(srfA->PointAt(0.3, 1), frames.rangeEnds[0][0]), 1e-9);
    EXPECT_LE(d(far, frames.rangeEnds[0][1]), 0.05) << "the closest point of the far tool";
}

// Side 0 a flat patch whose north edge runs along x with its cross direction +y; side 1 a flat patch
// rising at 45 degrees across the gap (cross direction (0, 1, 1)), so that the normal of both cross
// directions is x. Side 1's edge is turned by alpha from x within the plane normal to its cross
// direction (which keeps that direction): the sides count as orthogonal while each edge lies within
// 20 degrees of that normal, either way.
TEST_F(SideGeometry, OrthogonalityFlagAtTwentyDegrees) {
    a = doc->AddSurfaceObject(
        *Bicubic(CubicKnots({}), CubicKnots({}), [](double s, double t) { return ON_3dPoint(10 * s, -6 + 6 * t, 0); }));
    ASSERT_TRUE(a);
    const struct {
        double alpha;
        bool orthogonal;
    } cases[] = {{0, true}, {19, true}, {21, false}, {90, false}, {159, false}, {161, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge turned by " << c.alpha << " degrees");
        const double al = Deg(c.alpha), r = std::sqrt(0.5);
        const ON_3dVector along(std::cos(al), std::sin(al) * r, -std::sin(al) * r), cross(0, r, r);
        b = doc->AddSurfaceObject(*Bicubic(CubicKnots({}), CubicKnots({}), [&](double s, double t) {
            return ON_3dPoint(5, 10, 0) + (10 * s - 5) * along + 6 * t * cross;
        }));
        ASSERT_TRUE(b);
        SetSide(0, Edge(a, 2));
        SetSide(1, Edge(b, 0));
        Value("SB_OrthogonalFlag")->SetBoolValue(!c.orthogonal, false);
        ASSERT_TRUE(Frames());
        EXPECT_EQ(Value("SB_OrthogonalFlag")->GetBoolValue(), c.orthogonal);
    }
}

TEST_F(SideGeometry, FailuresLeaveTheOutputs) {
    KAM_BlendToolFrames frames;
    frames.knotPoints[0].Append(KAM_Point3d(1, 2, 3));
    EXPECT_FALSE(Frames(frames)) << "no sides";
    EXPECT_EQ(frames.knotPoints[0].GetCount(), 0);
    KAM_ArrayHolder<KAM_Point3d> p0, p1;
    p0.Append(KAM_Point3d(1, 1, 1));
    op->SampleBlendBoundaries(p0, p1);
    EXPECT_EQ(p0.GetCount(), 0);
    // A side that cannot be chained leaves the strip as it was.
    KAM_Strip_ptr strip;
    BuildBlendSideStrip(KAM_FeatureList(), 0.01, Deg(5), strip);
    EXPECT_FALSE(strip);
    PatchSides(2);
    BuildBlendSideStrip(op->m_side[0].blendEdgeCurve->GetFeatures(), 0.01, Deg(5), strip);
    ASSERT_TRUE(strip);
    EXPECT_NEAR(strip->PointAtStart().y, 0.0, 1e-9);
}

TEST_F(SideGeometry, CrossIsoCurve) {
    KAM_FeatureList features;
    features.Append(KAM_FeatureObj_ptr());
    op->MakeCrossIsoCurve(0, KAM_Point3d(1, 1, 1), features);
    EXPECT_EQ(features.GetCount(), 0) << "no surface on the side";
    EXPECT_EQ(op->m_side[0].crossIsoCurve->GetCount(), 0);
    PatchSides(2);
    op->m_side[0].selectedSurface->SetObject(Whole(a), false);
    op->m_side[0].surfaceEdgeSide->SetIntValue(2, false);
    const std::unique_ptr<ON_NurbsSurface> srfA = PatchA();
    const ON_3dPoint at = srfA->PointAt(0.4, 1.0);
    op->MakeCrossIsoCurve(0, KAM_Point3d(at.x, at.y, at.z), features);
    ASSERT_EQ(features.GetCount(), 1);
    const KAM_Rhino_Object_ptr curve(features[0]);
    const ON_Curve* c = curve ? ON_Curve::Cast(curve->GetONGeometry()) : nullptr;
    ASSERT_NE(c, nullptr);
    // Constant u across the north edge: from (0.4, 0) to (0.4, 1).
    const ON_3dPoint s = c->PointAtStart(), e = c->PointAtEnd();
    EXPECT_LE(std::min(s.DistanceTo(srfA->PointAt(0.4, 0)) + e.DistanceTo(at),
                       e.DistanceTo(srfA->PointAt(0.4, 0)) + s.DistanceTo(at)),
              1e-6);
}

}  // namespace
