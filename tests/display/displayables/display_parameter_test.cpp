// Display parameters and labels: the defaults creators rely on, the kind tests of their pointers and
// where each label kind sits on its geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using display_fixtures::Polyline;

void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

template <class P>
void ExpectCommonDefaults(const P& p) {
    EXPECT_EQ(p.m_flags, 3);
    EXPECT_EQ(p.m_geometryMask, 0x200);
    EXPECT_EQ(p.m_labelMask, 0x400);
}

TEST(DisplayParameter, NewParametersDrawGeometryAndLabelsInTheirDefaultChannels) {
    ExpectCommonDefaults(KAM_DisplayParameterPoint());
    ExpectCommonDefaults(KAM_DisplayParameterLine());
    ExpectCommonDefaults(KAM_DisplayParameterPolyline());
    ExpectCommonDefaults(KAM_DisplayParameterCurve());
    ExpectCommonDefaults(KAM_DisplayParameterBrepEdge());
    ExpectCommonDefaults(KAM_DisplayParameterBrep());
    ExpectCommonDefaults(KAM_DisplayParameterSurface());
    ExpectCommonDefaults(KAM_DisplayParameterMesh());

    const KAM_DisplayParameterSurface s;
    EXPECT_EQ(s.m_controlPointMask, 0x200);
    EXPECT_EQ(s.m_shadingMask, 0x200);
    EXPECT_EQ(s.m_borderWidth, 5);
    EXPECT_TRUE(s.m_showControlPoints);
    EXPECT_FALSE(s.m_showSegments);
    EXPECT_FALSE(s.m_showUV);
    EXPECT_TRUE(s.m_shaded);
    EXPECT_EQ(s.m_transparency, 0.0);

    // The curve itself in the geometry channel, its polygon and end points in the foreground.
    const KAM_DisplayParameterCurve c;
    EXPECT_EQ(c.m_controlPointMask, 0x800);
    EXPECT_TRUE(c.m_showControlPoints);
    EXPECT_TRUE(c.m_showEndPoints);
    EXPECT_FALSE(c.m_showKnots);
    EXPECT_EQ(c.m_color, 0xFF0000);

    EXPECT_EQ(KAM_DisplayParameterBrep().m_transparency, 0.0);
    EXPECT_FALSE(KAM_DisplayParameterBrep().m_shaded);
    EXPECT_EQ(KAM_DisplayParameterMesh().m_transparency, 0.0);
    EXPECT_EQ(KAM_DisplayParameterLine().m_pattern, 0xFFFFFFFFu);
    EXPECT_EQ(KAM_DisplayParameterPolyline().m_vertexColor, 0x00FFFF);
    EXPECT_EQ(KAM_DisplayParameterPoint().m_style, 3);
}

TEST(DisplayParameter, TypedPointersTakeOnlyTheirKinds) {
    KAM_DisplayParameter_ptr edge = KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterBrepEdge);
    KAM_DisplayParameter_ptr point = KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPoint);
    ASSERT_FALSE(edge.IsEmpty());
    // A brep-edge parameter is a curve parameter; a point parameter is not a line parameter.
    EXPECT_FALSE(KAM_DisplayParameterCurve_ptr(edge).IsEmpty());
    EXPECT_TRUE(
        KAM_DisplayParameterBrepEdge_ptr(KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterCurve)).IsEmpty());
    EXPECT_TRUE(KAM_DisplayParameterLine_ptr(point).IsEmpty());
    EXPECT_FALSE(KAM_DisplayParameterPoint_ptr(point).IsEmpty());
    // A label is no parameter.
    KAM_DisplayLabel_ptr label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"x"));
    EXPECT_TRUE(KAM_DisplayParameter_ptr(label).IsEmpty());
    EXPECT_TRUE(KAM_DisplayLabelLine_ptr(label).IsEmpty());
}

TEST(DisplayLabel, NewLabelIsAWhiteDotWithBlackArialText) {
    const KAM_DisplayLabelCurve label(L"P1", 0.25);
    EXPECT_STREQ(label.m_text.GetBuffer(), L"P1");
    EXPECT_EQ(label.m_parameter, 0.25);
    EXPECT_TRUE(label.m_dot);
    EXPECT_EQ(label.m_dotColor, 0xFFFFFF);
    EXPECT_EQ(label.m_textColor, 0);
    EXPECT_STREQ(label.m_fontFace.GetBuffer(), L"Arial");
    EXPECT_EQ(label.m_height, 16);
    EXPECT_EQ(label.m_justification, KAM_DisplayLabel::kCentred);
    EXPECT_EQ(label.m_extraText, 0);
    EXPECT_TRUE(label.IsKindOf("KAM_DisplayLabel"));
}

TEST(DisplayLabel, PolylinePlacesAtVerticesAndInsideSegments) {
    const ON_Polyline p = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {2, 4, 6}});  // three segments
    struct Case {
        const char* name;
        int kind, index;
        double fraction;
        bool ok;
        ON_3dPoint at;
    };
    const Case cases[] = {
        {"vertex", 0, 2, 0.5, true, {2, 4, 0}},
        {"last vertex", 0, 3, 0.5, true, {2, 4, 6}},
        {"vertex out of range counts as 0", 0, 4, 0.5, true, {0, 0, 0}},
        {"negative vertex", 0, -1, 0.5, true, {0, 0, 0}},
        {"inside a segment", 1, 1, 0.25, true, {2, 1, 0}},
        {"last segment", 1, 2, 0.5, true, {2, 4, 3}},
        {"segment out of range sits in the first", 1, 7, 0.75, true, {1.5, 0, 0}},
        {"the vertex count is no segment", 1, 3, 0.5, true, {1, 0, 0}},
        {"unknown kind", 2, 0, 0.5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_DisplayLabelPolyline label(L"L");
        label.m_placement = c.kind;
        label.m_index = c.index;
        label.m_fraction = c.fraction;
        ON_3dPoint at = ON_3dPoint::UnsetPoint;
        ASSERT_EQ(label.Place(p, at), c.ok);
        if (c.ok) ExpectNear(at, c.at);
    }
    KAM_DisplayLabelPolyline segment(L"S");
    segment.m_placement = KAM_DisplayLabelPolyline::kInSegment;
    ON_3dPoint at;
    EXPECT_FALSE(segment.Place(Polyline({{1, 1, 1}}), at));
    EXPECT_FALSE(KAM_DisplayLabelPolyline(L"V").Place(ON_Polyline(), at));
}

TEST(DisplayLabel, LineLabelInterpolatesBetweenItsEnds) {
    KAM_DisplayLabelLine label(L"d");
    ExpectNear(label.Place({0, 0, 0}, {4, 2, -2}), {2, 1, -1});
    label.m_position = 0.25;
    ExpectNear(label.Place({0, 0, 0}, {4, 2, -2}), {1, 0.5, -0.5});
}

TEST(DisplayLabel, CurveAndSurfaceLabelsFallBackToTheDomainStart) {
    const auto curve = display_fixtures::Cubic(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double t : {0.0, 1.7, 3.0, -0.1, 3.5, nan}) {
        SCOPED_TRACE(t);
        const bool inside = t >= 0.0 && t <= 3.0;
        ON_3dPoint at;
        ASSERT_TRUE(KAM_DisplayLabelCurve(L"c", t).Place(*curve, at));
        ExpectNear(at, curve->PointAt(inside ? t : 0.0));
        ASSERT_TRUE(KAM_DisplayLabelBrepEdge(L"e", t).Place(*curve, at));
        ExpectNear(at, curve->PointAt(inside ? t : 0.0));
    }

    const auto dome = on_mesh_fixtures::Dome(2, 2);  // [0, 4] x [0, 3]
    struct Case {
        double u, v, eu, ev;
    };
    for (const Case& c :
         {Case{1.0, 2.0, 1.0, 2.0}, Case{5.0, 2.0, 0.0, 2.0}, Case{1.0, -1.0, 1.0, 0.0}, Case{nan, 3.0, 0.0, 3.0}}) {
        KAM_DisplayLabelSurface label(L"s");
        label.m_u = c.u;
        label.m_v = c.v;
        ON_3dPoint at;
        ASSERT_TRUE(label.Place(*dome, at));
        ExpectNear(at, dome->PointAt(c.eu, c.ev));
    }
}

TEST(DisplayLabel, BrepLabelUsesFaceZeroWhenTheIndexIsMissing) {
    const auto dome = on_mesh_fixtures::Dome(2, 2);
    const auto brep = on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0.5, 0.5, 3.5, 2.5)});
    ASSERT_TRUE(brep);
    for (const int face : {0, 1, -3}) {
        KAM_DisplayLabelBrep label(L"b");
        label.m_faceIndex = face;
        label.m_u = 2.0;
        label.m_v = 1.5;
        ON_3dPoint at;
        ASSERT_TRUE(label.Place(*brep, at));
        ExpectNear(at, dome->PointAt(2.0, 1.5));
    }
    ON_3dPoint at;
    EXPECT_FALSE(KAM_DisplayLabelBrep(L"none").Place(ON_Brep(), at));
}

TEST(DisplayLabel, MeshLabelAtVertexEdgeMidpointAndFaceCentre) {
    const auto mesh = display_fixtures::SmallMesh();
    const ON_MeshTopology& top = mesh->Topology();
    ASSERT_GT(top.TopEdgeCount(), 3);
    auto place = [&](int kind, int index) {
        KAM_DisplayLabelMesh label(L"m");
        label.m_placement = kind;
        label.m_index = index;
        ON_3dPoint at = ON_3dPoint::UnsetPoint;
        EXPECT_TRUE(label.Place(*mesh, at));
        return at;
    };
    auto vertex = [&](int topvi) {
        const ON_3fPoint p = top.TopVertexPoint(topvi);
        return ON_3dPoint(p.x, p.y, p.z);
    };
    ExpectNear(place(KAM_DisplayLabelMesh::kAtVertex, 4), vertex(4));
    ExpectNear(place(KAM_DisplayLabelMesh::kAtVertex, 99), vertex(0));
    const ON_MeshTopologyEdge& e = top.m_tope[3];
    ExpectNear(place(KAM_DisplayLabelMesh::kAtEdge, 3), 0.5 * (vertex(e.m_topvi[0]) + vertex(e.m_topvi[1])));
    // Face 1 is the quad (1, 2, 5, 4), face 2 the triangle (3, 4, 6).
    ExpectNear(place(KAM_DisplayLabelMesh::kAtFace, 1), {1.5, 0.5, 0.75});
    ExpectNear(place(KAM_DisplayLabelMesh::kAtFace, 2), {2.0 / 3.0, 4.0 / 3.0, 1.0 / 3.0}, 1e-6);
    ExpectNear(place(KAM_DisplayLabelMesh::kAtFace, -1), {0.5, 0.5, 0.25});

    KAM_DisplayLabelMesh unknown(L"u");
    unknown.m_placement = 3;
    ON_3dPoint at;
    EXPECT_FALSE(unknown.Place(*mesh, at));
    EXPECT_FALSE(KAM_DisplayLabelMesh(L"empty").Place(ON_Mesh(), at));
}

}  // namespace
