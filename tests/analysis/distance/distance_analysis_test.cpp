// The distance analysis computation: closed forms for pairs of kinds (points, skew lines, spheres,
// a point above a plane), seeded random pairs against a brute-force distance with the closest
// points checked to lie on their objects, which object A lies on, the projection onto the
// construction plane, the label's texts and states, and what happens when nothing can be measured;
// surfaces, trimmed faces, polysurfaces and meshes against meshes by exact triangle distances.
#include "analysis/distance/distance_analysis_definition_impl.h"
#include "analysis/distance/distance_analysis_definition.h"
#include "analysis/distance/distance_analysis_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<ON_RevSurface> Sphere(const ON_3dPoint& centre, double r) {
    ON_Plane xz(centre, ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    ON_Arc half;
    EXPECT_TRUE(half.Create(ON_Circle(xz, r), ON_Interval(-kPi / 2, kPi / 2)));
    auto s = std::make_unique<ON_RevSurface>();
    EXPECT_TRUE(s->Create(ON_ArcCurve(half), ON_Line(centre, centre + ON_3dVector(0, 0, 1)), ON_Interval(0, 2 * kPi)));
    return s;
}

// The bilinear patch over [x0, x1] x [y0, y1] on the plane z = a + b x + c y.
std::unique_ptr<ON_NurbsSurface> Patch(double x0, double y0, double x1, double y1, double a, double b, double c) {
    auto s = analysis_fixtures::FlatPatch(x0, y0, x1, y1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double x = i ? x1 : x0, y = j ? y1 : y0;
            (void)s->SetCV(i, j, ON_3dPoint(x, y, a + b * x + c * y));
        }
    return s;
}

// Samples of an object and the exact distance from a point to it.
struct Shape {
    std::function<std::vector<ON_3dPoint>()> samples;
    std::function<double(const ON_3dPoint&)> distance;
};

Shape PointShape(const ON_3dPoint& q) {
    return {[q] { return std::vector<ON_3dPoint>{q}; }, [q](const ON_3dPoint& p) { return (p - q).Length(); }};
}

std::vector<ON_3dPoint> CurveSamples(const ON_Curve* c) {
    std::vector<ON_3dPoint> out;
    const ON_Interval T = c->Domain();
    for (int i = 0; i <= 150; ++i) out.push_back(c->PointAt(T.ParameterAt(i / 150.0)));
    return out;
}
// Exact distances: to a segment, and to a circle from the height over its plane and the radial offset.
Shape LineShape(const ON_LineCurve* c) {
    const ON_3dPoint a = c->PointAtStart(), b = c->PointAtEnd();
    return {[c] { return CurveSamples(c); },
            [a, b](const ON_3dPoint& p) {
                const ON_3dVector d = b - a;
                const double t = std::clamp(((p - a) * d) / (d * d), 0.0, 1.0);
                return (a + d * t - p).Length();
            }};
}
Shape CircleShape(const ON_ArcCurve* c, const ON_Circle& circle) {
    return {[c] { return CurveSamples(c); },
            [circle](const ON_3dPoint& p) {
                const ON_3dVector n = circle.plane.Normal();
                const ON_3dVector q = p - circle.plane.origin;
                const double h = q * n;
                const double radial = (q - n * h).Length() - circle.radius;
                return std::sqrt(h * h + radial * radial);
            }};
}
// The smallest distance of the second shape from the samples of the first: no smaller than the true
// one, and within the sampling's reach of it.
double BruteForce(const Shape& a, const Shape& b) {
    // Symmetric: the shape with fewer samples is the one sampled.
    const std::vector<ON_3dPoint> sa = a.samples(), sb = b.samples();
    const bool swap = sb.size() < sa.size();
    double best = INFINITY;
    for (const ON_3dPoint& p : swap ? sb : sa) best = std::min(best, (swap ? a : b).distance(p));
    return best;
}

double PointTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    // Inside the prism over the triangle: the plane distance; otherwise the nearest edge.
    const ON_3dVector n = ON_CrossProduct(b - a, c - a);
    const double len = n.Length();
    auto seg = [&](const ON_3dPoint& x, const ON_3dPoint& y) {
        const ON_3dVector d = y - x;
        const double t = std::clamp(((p - x) * d) / (d * d), 0.0, 1.0);
        return (x + d * t - p).Length();
    };
    if (len > 0) {
        const ON_3dVector u = n * (1.0 / len);
        const ON_3dPoint q = p - u * ((p - a) * u);
        if (ON_CrossProduct(b - a, q - a) * u >= 0 && ON_CrossProduct(c - b, q - b) * u >= 0 &&
            ON_CrossProduct(a - c, q - c) * u >= 0)
            return (q - p).Length();
    }
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
}

// The mesh's triangles (quads split along 0-2) by exact point-triangle distances; its vertices as
// samples, too few to stand for it: a mesh is never the sampled side.
Shape MeshShape(const ON_Mesh* m) {
    return {[m] {
                std::vector<ON_3dPoint> out;
                for (int i = 0; i < m->VertexCount(); ++i) out.push_back(ON_3dPoint(m->m_V[i]));
                return out;
            },
            [m](const ON_3dPoint& p) {
                double best = INFINITY;
                for (int f = 0; f < m->FaceCount(); ++f) {
                    const ON_MeshFace& face = m->m_F[f];
                    auto v = [&](int i) { return ON_3dPoint(m->m_V[face.vi[i]]); };
                    best = std::min(best, PointTriangle(p, v(0), v(1), v(2)));
                    if (face.IsQuad()) best = std::min(best, PointTriangle(p, v(0), v(2), v(3)));
                }
                return best;
            }};
}

// A patch with planar corners is the planar quad through them: two exact triangles; samples on a grid.
Shape PatchShape(const ON_Surface* s) {
    const ON_Interval U = s->Domain(0), V = s->Domain(1);
    const ON_3dPoint a = s->PointAt(U.Min(), V.Min()), b = s->PointAt(U.Max(), V.Min()),
                     c = s->PointAt(U.Max(), V.Max()), d = s->PointAt(U.Min(), V.Max());
    return {
        [s, U, V] {
            std::vector<ON_3dPoint> out;
            for (int i = 0; i <= 60; ++i)
                for (int j = 0; j <= 60; ++j)
                    out.push_back(s->PointAt(U.ParameterAt(i / 60.0), V.ParameterAt(j / 60.0)));
            return out;
        },
        [a, b, c, d](const ON_3dPoint& p) { return std::min(PointTriangle(p, a, b, c), PointTriangle(p, a, c, d)); }};
}

ON_3dPoint OnPt(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }

class DistanceTest : public wrapper_test::WrapperTest {
protected:
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
    KAM_FeatureList List(std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list = NewFeatureList(4);
        for (CRhinoObject* o : objects) list.Append(Feature(o));
        return list;
    }
    CRhinoObject* Point(double x, double y, double z) { return doc->AddPointObject(ON_3dPoint(x, y, z)); }
    CRhinoObject* Line(const ON_3dPoint& a, const ON_3dPoint& b) { return doc->AddCurveObject(ON_LineCurve(a, b)); }
    std::string Text(const KAM_DistanceAnalysisDefinitionImpl& impl) {
        const KAM_WString& w = impl.GetLabel()->GetText();
        return std::string(w.c_str(), w.c_str() + w.GetLength());
    }
};

}  // namespace

TEST_F(DistanceTest, ClosedFormsForPairsOfKinds) {
    const auto lower = Patch(-4, -3, 4, 3, 0, 0, 0);
    const auto sphereA = Sphere(ON_3dPoint(0, 0, 0), 1.0), sphereB = Sphere(ON_3dPoint(5, 0, 0), 1.5);
    const struct {
        const char* what;
        CRhinoObject *first, *second;
        double distance;
        ON_3dPoint a, b;
    } cases[] = {
        {"point to point", Point(0, 0, 0), Point(3, 4, 5), std::sqrt(50.0), {0, 0, 0}, {3, 4, 5}},
        {"coincident points", Point(1, 2, 3), Point(1, 2, 3), 0.0, {1, 2, 3}, {1, 2, 3}},
        {"point above a plane", Point(1, -2, 2.5), doc->AddSurfaceObject(*lower), 2.5, {1, -2, 2.5}, {1, -2, 0}},
        {"plane below a point", doc->AddSurfaceObject(*lower), Point(1, -2, 2.5), 2.5, {1, -2, 0}, {1, -2, 2.5}},
        {"skew lines", Line({-3, 0, 0}, {3, 0, 0}), Line({0, -3, 1}, {0, 3, 1}), 1.0, {0, 0, 0}, {0, 0, 1}},
        {"point to a line", Point(0.5, 2, 0), Line({-3, 0, 0}, {3, 0, 0}), 2.0, {0.5, 2, 0}, {0.5, 0, 0}},
        {"line to a point", Line({-3, 0, 0}, {3, 0, 0}), Point(0.5, 2, 0), 2.0, {0.5, 0, 0}, {0.5, 2, 0}},
        {"sphere to sphere",
         doc->AddSurfaceObject(*sphereA),
         doc->AddSurfaceObject(*sphereB),
         2.5,
         {1, 0, 0},
         {3.5, 0, 0}},
        {"line above a plane", Line({-2, 1, 3}, {2, 1, 1}), doc->AddSurfaceObject(*lower), 1.0, {2, 1, 1}, {2, 1, 0}},
        {"point above the box", Point(0.25, 0.5, 5), AddPolysurface(), 2.0, {0.25, 0.5, 5}, {0.25, 0.5, 3}},
        {"box below a point", AddPolysurface(), Point(0.25, 0.5, 5), 2.0, {0.25, 0.5, 5}, {0.25, 0.5, 3}},
        {"point beside a mesh",
         Point(0, 0, -1),
         doc->AddMeshObject(wrapper_test::QuadMesh()),
         1.0,
         {0, 0, -1},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KAM_DistanceAnalysisDefinitionImpl impl;
        ASSERT_TRUE(impl.Calculate(List({c.first}), List({c.second})));
        EXPECT_NEAR(impl.m_distance, c.distance, 1e-6);
        EXPECT_LT(OnPt(impl.m_a).DistanceTo(c.a), 1e-5);
        EXPECT_LT(OnPt(impl.m_b).DistanceTo(c.b), 1e-5);
        EXPECT_FALSE(impl.GetLabel()->IsProjected());
        EXPECT_LT(impl.GetLabel()->GetPointA().DistanceTo(c.a), 1e-5);
        EXPECT_LT(impl.GetLabel()->GetPointB().DistanceTo(c.b), 1e-5);
    }
}

TEST_F(DistanceTest, SeededPairsAgainstBruteForce) {
    std::mt19937 random(84);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const ON_3dPoint p(3 * U(random), 3 * U(random), 2 + 2 * U(random) + 3);
        const auto tilted = Patch(-2, -2, 2, 2, 0.3 * U(random), 0.2 * U(random), 0.2 * U(random));
        const ON_LineCurve line(ON_3dPoint(-3, 3 * U(random), 5 + U(random)),
                                ON_3dPoint(3, 3 * U(random), 6 + U(random)));
        const ON_Circle ring(ON_Plane(ON_3dPoint(U(random), U(random), -3), ON_3dVector(U(random), 0.3, 1)), 1.5);
        const ON_ArcCurve circle(ring);
        CRhinoObject* oPoint = doc->AddPointObject(p);
        CRhinoObject* oSurface = doc->AddSurfaceObject(*tilted);
        CRhinoObject* oLine = doc->AddCurveObject(line);
        CRhinoObject* oCircle = doc->AddCurveObject(circle);
        const Shape sPoint = PointShape(p), sSurface = PatchShape(tilted.get()), sLine = LineShape(&line),
                    sCircle = CircleShape(&circle, ring);
        const struct {
            const char* what;
            CRhinoObject *first, *second;
            const Shape *onA, *onB;
        } pairs[] = {
            {"point-surface", oPoint, oSurface, &sPoint, &sSurface},
            {"surface-point", oSurface, oPoint, &sSurface, &sPoint},
            {"point-curve", oPoint, oCircle, &sPoint, &sCircle},
            {"curve-curve", oLine, oCircle, &sLine, &sCircle},
            {"curve-surface", oLine, oSurface, &sLine, &sSurface},
            {"surface-curve", oSurface, oCircle, &sSurface, &sCircle},
        };
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair.what);
            KAM_DistanceAnalysisDefinitionImpl impl;
            ASSERT_TRUE(impl.Calculate(List({pair.first}), List({pair.second})));
            // A and B lie on their objects, their distance is the answer, and no sample pair is nearer.
            EXPECT_LT(pair.onA->distance(OnPt(impl.m_a)), 1e-5);
            EXPECT_LT(pair.onB->distance(OnPt(impl.m_b)), 1e-5);
            EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(OnPt(impl.m_b)), impl.m_distance, 1e-9);
            const double brute = BruteForce(*pair.onA, *pair.onB);
            // The kernel's curve-surface query stops up to about 1e-4 above the true distance.
            EXPECT_LE(impl.m_distance, brute + 5e-4);
            EXPECT_GE(impl.m_distance, brute - 2e-2);
        }
    }
}

TEST_F(DistanceTest, CurveAndMeshInBothOrdersAgainstBruteForce) {
    const ON_Mesh mesh = wrapper_test::QuadMesh();
    const ON_LineCurve line(ON_3dPoint(-1, 0.3, 2), ON_3dPoint(3, 1.7, 1.2));
    CRhinoObject* oMesh = doc->AddMeshObject(mesh);
    CRhinoObject* oLine = doc->AddCurveObject(line);
    const Shape sMesh = MeshShape(&mesh), sLine = LineShape(&line);
    // The true distance: the line's samples against the exact triangle distances.
    double brute = INFINITY;
    for (const ON_3dPoint& p : sLine.samples()) brute = std::min(brute, sMesh.distance(p));
    for (const bool meshFirst : {false, true}) {
        SCOPED_TRACE(meshFirst ? "mesh first" : "curve first");
        KAM_DistanceAnalysisDefinitionImpl impl;
        ASSERT_TRUE(meshFirst ? impl.Calculate(List({oMesh}), List({oLine}))
                              : impl.Calculate(List({oLine}), List({oMesh})));
        // A on the curve in both orders, B on the mesh.
        EXPECT_LT(sLine.distance(OnPt(impl.m_a)), 1e-6);
        EXPECT_LT(sMesh.distance(OnPt(impl.m_b)), 1e-6);
        EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(OnPt(impl.m_b)), impl.m_distance, 1e-9);
        // 100 samples along the curve: no nearer than the truth, and close to it.
        EXPECT_GE(impl.m_distance, brute - 1e-3);
        EXPECT_LE(impl.m_distance, brute + 1e-2);
    }
}

TEST_F(DistanceTest, SeveralReferencesAndWhichPairStands) {
    CRhinoObject* near = Point(0, 0, 1);
    CRhinoObject* far = Point(0, 0, 4);
    CRhinoObject* origin = Point(0, 0, 0);
    // A point first: the last measured reference stands, however near the earlier one was.
    KAM_DistanceAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(List({origin}), List({near, far})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 4.0);
    // A mesh first: the nearest reference stands; of equal ones the earlier.
    CRhinoObject* mesh = doc->AddMeshObject(wrapper_test::QuadMesh());
    ASSERT_TRUE(impl.Calculate(List({mesh}), List({Point(0, 0, -1), Point(0, 0, -3)})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 1.0);
    ASSERT_TRUE(impl.Calculate(List({mesh}), List({Point(0, 0, -3), Point(0, 0, -1)})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 1.0);
    ASSERT_TRUE(impl.Calculate(List({mesh}), List({Point(0, 0, -2), Point(0, 2, -2)})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 2.0);
    EXPECT_LT(OnPt(impl.m_a).DistanceTo(ON_3dPoint(0, 0, -2)), 1e-12) << "the earlier of two at 2";
    // Only the first object of the first group counts.
    ASSERT_TRUE(impl.Calculate(List({origin, far}), List({near})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 1.0);
}

TEST_F(DistanceTest, ProjectionOntoTheConstructionPlane) {
    CRhinoObject* a = Point(0, 0, 0);
    CRhinoObject* b = Point(3, 4, 5);
    KAM_DistanceAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(List({a}), List({b})));
    EXPECT_EQ(Text(impl), "3D: 7.0711");
    ASSERT_FALSE(impl.GetPlane().IsValid()) << "no plane stored yet";
    impl.m_projectToCPlane = true;
    // Without an active view and without a stored plane: world XY.
    RhinoApp().SetActiveView(nullptr);
    ASSERT_TRUE(impl.Calculate(List({a}), List({b})));
    EXPECT_EQ(Text(impl), "2D: 5.0000");
    EXPECT_DOUBLE_EQ(impl.m_distance, 5.0);
    EXPECT_LT(OnPt(impl.m_projectedB).DistanceTo(ON_3dPoint(3, 4, 0)), 1e-12);
    EXPECT_TRUE(impl.GetLabel()->IsProjected());
    EXPECT_LT(impl.GetLabel()->GetProjectedPointB().DistanceTo(ON_3dPoint(3, 4, 0)), 1e-12);
    // The 3D pair stays the label's points.
    EXPECT_LT(impl.GetLabel()->GetPointB().DistanceTo(ON_3dPoint(3, 4, 5)), 1e-12);
    // A stored plane with normal x: the projections lie in the y-z plane.
    ASSERT_TRUE(impl.m_plane.CreateFromNormal(KAM_Point3d(7, 0, 0), KAM_Point3d(1, 0, 0)));
    ASSERT_TRUE(impl.Calculate(List({a}), List({b})));
    EXPECT_NEAR(impl.m_distance, std::sqrt(41.0), 1e-12);
    EXPECT_EQ(Text(impl), "2D: 6.4031");
    // (0, 0, 0) and (3, 4, 12) on world XY: 5, and 13 in space.
    ASSERT_TRUE(impl.m_plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)));
    CRhinoObject* c = Point(3, 4, 12);
    ASSERT_TRUE(impl.Calculate(List({a}), List({c})));
    EXPECT_DOUBLE_EQ(impl.m_distance, 5.0);
    impl.m_projectToCPlane = false;
    ASSERT_TRUE(impl.Calculate(List({a}), List({c})));
    EXPECT_EQ(Text(impl), "3D: 13.0000");
}

TEST(DistanceLabel, StatesAndIdentity) {
    KAM_AnalysisResultDistanceLabel label;
    EXPECT_EQ(label.GetKind(), KAM_AnalysisResultElement::kKindDistanceLabel);
    EXPECT_TRUE(label.IsKindOf("KAM_AnalysisResultElement"));
    EXPECT_EQ(label.GetState(), KAM_AnalysisResultElement::kStateCreated);
    label.SetPoints(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6));
    EXPECT_EQ(label.GetState(), KAM_AnalysisResultElement::kStateCreated) << "still new";
    label.SetState(KAM_AnalysisResultElement::kStateSynchronised);
    // Nothing changed, still marked as a change.
    label.SetPoints(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 5, 6));
    EXPECT_EQ(label.GetState(), KAM_AnalysisResultElement::kStateChanged);
    label.SetState(KAM_AnalysisResultElement::kStateSynchronised);
    label.SetProjectedPoints(ON_3dPoint(1, 2, 0), ON_3dPoint(4, 5, 0));
    EXPECT_TRUE(label.IsProjected());
    EXPECT_EQ(label.GetState(), KAM_AnalysisResultElement::kStateChanged);
    KAM_AnalysisResultDistanceLabel other;
    EXPECT_GT(other.GetId(), label.GetId());
    EXPECT_FALSE(other.IsSameElement(&label));
}

TEST_F(DistanceTest, LabelTextsAndASecondCalculation) {
    const struct {
        double distance;
        const char* text;
    } texts[] = {{7.0710678, "3D: 7.0711"}, {12.5, "3D: 12.5000"},       {0.0, "3D: 0.0000"},
                 {0.00002, "3D: 0.00002"},  {0.0000003, "3D: 0.000000"}, {0.00000005, "3D: 0.0000"}};
    KAM_DistanceAnalysisDefinitionImpl impl;
    CRhinoObject* origin = Point(0, 0, 0);
    for (const auto& t : texts) {
        ASSERT_TRUE(impl.Calculate(List({origin}), List({Point(t.distance, 0, 0)})));
        EXPECT_EQ(Text(impl), t.text) << t.distance;
    }
    // The same label serves every calculation; unchanged inputs still mark it changed.
    const KAM_AnalysisResultDistanceLabel_ptr label = impl.GetLabel();
    label->SetState(KAM_AnalysisResultElement::kStateSynchronised);
    CRhinoObject* b = Point(0, 3, 0);
    ASSERT_TRUE(impl.Calculate(List({origin}), List({b})));
    ASSERT_TRUE(impl.Calculate(List({origin}), List({b})));
    EXPECT_EQ(impl.GetLabel().Get(), label.Get());
    EXPECT_EQ(label->GetState(), KAM_AnalysisResultElement::kStateChanged);
    EXPECT_EQ(Text(impl), "3D: 3.0000");
}

TEST_F(DistanceTest, NothingMeasuredAnswersFalseAndKeepsTheLabel) {
    CRhinoObject* a = Point(0, 0, 0);
    CRhinoObject* b = Point(0, 0, 2);
    KAM_DistanceAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(List({a}), List({b})));
    ASSERT_EQ(Text(impl), "3D: 2.0000");
    const int id = impl.GetLabel()->GetId();
    impl.GetLabel()->SetState(KAM_AnalysisResultElement::kStateSynchronised);

    ON_Mesh points;
    for (int i = 0; i < 3; ++i) (void)points.SetVertex(i, ON_3dPoint(i, 1, 2));
    CRhinoObject* faceless = doc->AddMeshObject(points);
    KAM_FeatureList empty = NewFeatureList(1);
    KAM_FeatureList foreign = NewFeatureList(1);
    foreign.Append(KAM_FeatureObj_ptr());
    const struct {
        const char* what;
        KAM_FeatureList first, second;
    } cases[] = {
        {"an empty second group", List({a}), empty},
        {"an empty first group", empty, List({b})},
        {"no host object first", foreign, List({b})},
        {"every reference skipped", List({a}), foreign},
        // The vertices of a mesh against one without faces find no foot.
        {"a pair without a measurement", List({doc->AddMeshObject(wrapper_test::QuadMesh())}), List({faceless})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(impl.Calculate(c.first, c.second));
        EXPECT_EQ(impl.m_distance, KAM_UNSET_VALUE);
        EXPECT_EQ(Text(impl), "3D: 2.0000");
        EXPECT_EQ(impl.GetLabel()->GetId(), id);
        EXPECT_EQ(impl.GetLabel()->GetState(), KAM_AnalysisResultElement::kStateSynchronised);
    }
}

namespace {

// A command's operator with its definition, as the distance command makes them.
class DistanceDefinitionTest : public DistanceTest {
protected:
    void SetUp() override {
        DistanceTest::SetUp();
        StartHostDocumentAdapter();
        op = KAM_DistanceAnalysisOperator_ptr::Adopt(new KAM_DistanceAnalysisOperator);
        op->DefineParameters();
        definition = KAM_DistanceAnalysisDefinition_ptr(op->GetDefinition());
        ASSERT_TRUE(definition);
        definition->SetActive(true);
    }
    void TearDown() override {
        definition.Reset();
        if (op) op->Close();
        op.Reset();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        DistanceTest::TearDown();
    }
    double Value(const char* key) const { return definition->GetParameterList()->GetDoubleValue(key); }
    void Project(bool on) { definition->GetParameterList()->SetBoolValue(kDistanceProjectToCPlane, on, false); }
    int DistanceLabels() const {
        int n = 0;
        for (const KAM_AnalysisResultElement_ptr& e : definition->GetResult()->Elements())
            if (e && e->GetKind() == KAM_AnalysisResultElement::kKindDistanceLabel &&
                e->GetState() != KAM_AnalysisResultElement::kStateToRemove)
                ++n;
        return n;
    }
    KAM_DistanceAnalysisOperator_ptr op;
    KAM_DistanceAnalysisDefinition_ptr definition;
};

}  // namespace

TEST_F(DistanceDefinitionTest, OperatorFamilySettingsAndItsWaitForBothLists) {
    EXPECT_EQ(op->GetCommandId(), 53);
    EXPECT_EQ(op->GetBitmapId(), 152);
    EXPECT_STREQ(op->GetDefinitionName().c_str(), "KAMDistanceAnalysisDef");
    EXPECT_EQ(op->GetMenuText(), L"TQDistanceAnalysis");
    EXPECT_EQ(op->GetDisplayName(), L"Distance");
    EXPECT_EQ(definition->GetCommandId(), 53);
    EXPECT_EQ(definition->GetBitmapId(), 152);
    EXPECT_STREQ(definition->GetInputGroup(0).m_key.c_str(), kDistanceSelectedObject);
    EXPECT_STREQ(definition->GetInputGroup(1).m_key.c_str(), kDistanceSelectedReferences);
    ASSERT_TRUE(op->GetSelectedObject() && op->GetSelectedReferences());
    EXPECT_FALSE(op->CanExecute("Analyze", 0));
    ASSERT_TRUE(op->GetSelectedObject()->AddObject(Feature(Point(0, 0, 0)), false));
    EXPECT_FALSE(op->CanExecute("Analyze", 0));
    ASSERT_TRUE(op->GetSelectedReferences()->AddObject(Feature(Point(1, 0, 0)), false));
    EXPECT_TRUE(op->CanExecute("Analyze", 0));

    const struct {
        const char* key;
        bool needed;
    } keys[] = {{"DistanceResult", true},
                {"DistanceX", true},
                {"DistanceY", true},
                {"DistanceZ", true},
                {"DistanceProjectToCPlane", true},
                {"DistanceActivityFlag", true},
                {"DistanceResultPlane", false},
                {"DistanceSelectedObject", false},
                {"DistanceResultX", false}};
    for (const auto& k : keys) EXPECT_EQ(definition->NeedsRecalculation(k.key), k.needed) << k.key;
}

TEST_F(DistanceDefinitionTest, ResultsInSpaceAndProjectedAndNothingWrittenOnFailure) {
    ASSERT_TRUE(op->GetSelectedObject()->AddObject(Feature(Point(0, 0, 0)), false));
    ASSERT_TRUE(op->GetSelectedReferences()->AddObject(Feature(Point(3, 4, 12)), false));
    ASSERT_TRUE(definition->Calculate(0));
    EXPECT_DOUBLE_EQ(Value(kDistanceResult), 13.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceX), 3.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceY), 4.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceZ), 12.0);
    EXPECT_EQ(DistanceLabels(), 1);
    // Projected without a view: the stored plane, world XY while none is stored.
    RhinoApp().SetActiveView(nullptr);
    Project(true);
    ASSERT_TRUE(definition->Calculate(0));
    EXPECT_DOUBLE_EQ(Value(kDistanceResult), 5.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceX), 3.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceZ), 0.0);
    EXPECT_EQ(DistanceLabels(), 1) << "the same label again";
    // A stored plane of garbage (a zero normal) is no plane: world XY again, no NaN written.
    auto* plane =
        KAM_KindCast<KAM_ValueParameter>(definition->GetParameterList()->FindChild(kDistanceResultPlane, true));
    ASSERT_TRUE(plane);
    KAM_Plane bad;
    bad.zAxis = KAM_Point3d(0, 0, 0);
    bad.d = std::nan("");
    plane->SetPlaneValue(bad, false);
    ASSERT_TRUE(definition->Calculate(0));
    EXPECT_DOUBLE_EQ(Value(kDistanceResult), 5.0);
    // Without the reference nothing is measured: false, the values and the label stay.
    op->GetSelectedReferences()->Clear(false);
    EXPECT_FALSE(definition->Calculate(0));
    EXPECT_DOUBLE_EQ(Value(kDistanceResult), 5.0);
    EXPECT_DOUBLE_EQ(Value(kDistanceY), 4.0);
    EXPECT_EQ(DistanceLabels(), 1);
    // An inactive analysis measures nothing and answers true; its result is switched off.
    definition->SetActive(false);
    EXPECT_TRUE(definition->Calculate(0));
    EXPECT_FALSE(definition->GetResult()->IsActive());
}

TEST_F(DistanceDefinitionTest, ToolPositionAtTheSmallerBox) {
    auto tool = [&] {
        KAM_Point3d p(-99, -99, -99);
        definition->GetToolPosition(p);
        return p;
    };
    EXPECT_FALSE(definition->ResetToolPosition());
    EXPECT_EQ(tool(), KAM_Point3d(0, 0, 0));
    // A surface alone: the centre of its box.
    const auto patch = Patch(-4, -2, 2, 4, 1, 0, 0);
    ASSERT_TRUE(op->GetSelectedObject()->AddObject(Feature(doc->AddSurfaceObject(*patch)), false));
    EXPECT_TRUE(definition->ResetToolPosition());
    EXPECT_EQ(tool(), KAM_Point3d(-1, 1, 1));
    // A point reference has the smaller box: the tool goes to it.
    ASSERT_TRUE(op->GetSelectedReferences()->AddObject(Feature(Point(7, 8, 9)), false));
    EXPECT_TRUE(definition->ResetToolPosition());
    EXPECT_EQ(tool(), KAM_Point3d(7, 8, 9));
}

namespace {

// A grid mesh over [x0, x0 + size] x [y0, y0 + size] at z = height(x, y).
std::unique_ptr<ON_Mesh> Grid(double x0, double y0, double size, int n,
                              const std::function<double(double, double)>& z) {
    auto mesh = analysis_fixtures::GridMesh(n, size, [](double, double) { return 0.0; });
    for (int i = 0; i < mesh->VertexCount(); ++i) {
        const double x = x0 + mesh->m_V[i].x, y = y0 + mesh->m_V[i].y;
        (void)mesh->SetVertex(i, ON_3dPoint(x, y, z(x, y)));
    }
    return mesh;
}

// A latitude-longitude sphere mesh about the origin, every vertex on the sphere of radius r.
std::unique_ptr<ON_Mesh> SphereMesh(double r, int rings, int segments) {
    auto mesh = std::make_unique<ON_Mesh>();
    (void)mesh->SetVertex(0, ON_3dPoint(0, 0, -r));
    for (int i = 1; i < rings; ++i) {
        const double phi = -kPi / 2 + kPi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double theta = 2 * kPi * j / segments;
            (void)mesh->SetVertex(mesh->VertexCount(),
                                  ON_3dPoint(r * std::cos(phi) * std::cos(theta), r * std::cos(phi) * std::sin(theta),
                                             r * std::sin(phi)));
        }
    }
    const int top = mesh->VertexCount();
    (void)mesh->SetVertex(top, ON_3dPoint(0, 0, r));
    auto v = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        (void)mesh->SetTriangle(mesh->FaceCount(), 0, v(1, j + 1), v(1, j));
        (void)mesh->SetTriangle(mesh->FaceCount(), top, v(rings - 1, j), v(rings - 1, j + 1));
        for (int i = 1; i + 1 < rings; ++i) {
            (void)mesh->SetTriangle(mesh->FaceCount(), v(i, j), v(i, j + 1), v(i + 1, j + 1));
            (void)mesh->SetTriangle(mesh->FaceCount(), v(i, j), v(i + 1, j + 1), v(i + 1, j));
        }
    }
    return mesh;
}

// The triangles of a mesh, quads split along 0-2.
std::vector<std::array<ON_3dPoint, 3>> Triangles(const ON_Mesh& m) {
    std::vector<std::array<ON_3dPoint, 3>> out;
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        auto v = [&](int i) { return ON_3dPoint(m.m_V[face.vi[i]]); };
        out.push_back({v(0), v(1), v(2)});
        if (face.IsQuad()) out.push_back({v(0), v(2), v(3)});
    }
    return out;
}

// The distance of two segments: the clamped closest parameters, each end case tried.
double SegmentSegment(const ON_3dPoint& p0, const ON_3dPoint& p1, const ON_3dPoint& q0, const ON_3dPoint& q1) {
    const ON_3dVector d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1 * d1, e = d2 * d2, f = d2 * r, c = d1 * r, b = d1 * d2;
    auto at = [&](double s, double t) { return ((p0 + d1 * s) - (q0 + d2 * t)).Length(); };
    auto tFor = [&](double s) { return e > 0 ? std::clamp((b * s + f) / e, 0.0, 1.0) : 0.0; };
    auto sFor = [&](double t) { return a > 0 ? std::clamp((b * t - c) / a, 0.0, 1.0) : 0.0; };
    double best = std::min({at(0, tFor(0)), at(1, tFor(1)), at(sFor(0), 0), at(sFor(1), 1)});
    const double denom = a * e - b * b;
    if (denom > 1e-14 * a * e) {
        const double s = std::clamp((b * f - c * e) / denom, 0.0, 1.0);
        best = std::min(best, at(s, tFor(s)));
    }
    return best;
}

// The exact distance of two meshes that do not cross: over every pair of triangles, the vertex-triangle
// distances both ways and the nine edge-edge distances.
double MeshMesh(const ON_Mesh& m1, const ON_Mesh& m2) {
    double best = INFINITY;
    for (const auto& s : Triangles(m1))
        for (const auto& t : Triangles(m2)) {
            for (int i = 0; i < 3; ++i) {
                best = std::min(best, PointTriangle(s[i], t[0], t[1], t[2]));
                best = std::min(best, PointTriangle(t[i], s[0], s[1], s[2]));
                for (int j = 0; j < 3; ++j)
                    best = std::min(best, SegmentSegment(s[i], s[(i + 1) % 3], t[j], t[(j + 1) % 3]));
            }
        }
    return best;
}

}  // namespace

TEST_F(DistanceTest, SurfacesFacesAndPolysurfacesAgainstAPlaneMesh) {
    const auto plane = analysis_fixtures::FlatPatch(0, 0, 4, 3);
    // Heights a mesh's single-precision vertices hold exactly.
    const auto above = Grid(-1, -1, 6, 6, [](double, double) { return 0.75; });
    // A small square at 0.375 over the hole of the holed face: the face's nearest point is on the rim.
    const auto overHole = Grid(1.75, 1.25, 0.5, 2, [](double, double) { return 0.375; });
    const auto overBox = Grid(-10, -10, 20, 4, [](double, double) { return 3.5; });
    CRhinoObject* surface = doc->AddSurfaceObject(*plane);
    CRhinoObject* holed = doc->AddBrepObject(*wrapper_test::HoledFace(*plane));
    CRhinoObject* box = AddPolysurface();
    CRhinoObject* meshAbove = doc->AddMeshObject(*above);
    CRhinoObject* meshOverHole = doc->AddMeshObject(*overHole);
    CRhinoObject* meshOverBox = doc->AddMeshObject(*overBox);
    ASSERT_EQ(Wrap(holed)->GetFeatureKind(), KAM_FeatureObj::kFeatureSurface);
    ASSERT_EQ(Wrap(box)->GetFeatureKind(), KAM_FeatureObj::kFeaturePolysurface);
    // The rim point nearest the square's corner, and the corner above it.
    const double rimGap = 0.5 - 0.25 * std::sqrt(2.0);
    const double holeExact = std::sqrt(0.375 * 0.375 + rimGap * rimGap);
    enum { kObjectFirst = 1, kMeshFirst = 2, kBoth = 3 };
    // Sampling a trimmed face is slow: those rows run in one order each (the sphere's one-face
    // polysurface covers a polysurface after a mesh).
    const struct {
        const char* what;
        CRhinoObject *object, *mesh;
        double exact, slack;  // the sampled answer lies in [exact, exact + slack]
        double objectZ, meshZ;
        int orders;
    } cases[] = {
        {"untrimmed surface", surface, meshAbove, 0.75, 1e-9, 0.0, 0.75, kBoth},
        {"holed face over a plane", holed, meshAbove, 0.75, 1e-9, 0.0, 0.75, kObjectFirst},
        // 30 x 30 samples over 4 x 3: a sample within one spacing of the rim.
        {"holed face round a square", holed, meshOverHole, holeExact, 0.15, 0.0, 0.375, kMeshFirst},
        {"plane round a square", surface, meshOverHole, 0.375, 1e-9, 0.0, 0.375, kBoth},
        {"box under a plane", box, meshOverBox, 0.5, 1e-9, 3.0, 3.5, kObjectFirst},
    };
    for (const auto& c : cases)
        for (const bool meshFirst : {false, true}) {
            if (!(c.orders & (meshFirst ? kMeshFirst : kObjectFirst))) continue;
            SCOPED_TRACE(std::string(c.what) + (meshFirst ? ", mesh first" : ", mesh second"));
            KAM_DistanceAnalysisDefinitionImpl impl;
            ASSERT_TRUE(meshFirst ? impl.Calculate(List({c.mesh}), List({c.object}))
                                  : impl.Calculate(List({c.object}), List({c.mesh})));
            EXPECT_GE(impl.m_distance, c.exact - 1e-9);
            EXPECT_LE(impl.m_distance, c.exact + c.slack);
            // A on the object and B on the mesh in both orders; the pair is the distance.
            EXPECT_NEAR(impl.m_a.z, c.objectZ, 1e-9);
            EXPECT_NEAR(impl.m_b.z, c.meshZ, 1e-9);
            EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(OnPt(impl.m_b)), impl.m_distance, 1e-9);
            if (c.object == holed) {
                // Never inside the hole.
                EXPECT_GE(std::hypot(impl.m_a.x - 2.0, impl.m_a.y - 1.5), 0.5 - 1e-6);
            }
            EXPECT_EQ(Text(impl).substr(0, 4), "3D: ");
        }
}

TEST_F(DistanceTest, SphereSurfaceAndFaceAgainstAnOuterSphereMesh) {
    // The unit sphere as a NURBS surface and as a one-face polysurface, the mesh on radius 1.5.
    const auto round = Sphere(ON_3dPoint(0, 0, 0), 1.0);
    ON_NurbsSurface nurbs;
    ASSERT_TRUE(round->GetNurbForm(nurbs) > 0);
    std::unique_ptr<ON_Brep> ball(ON_BrepFromSurface(*round));
    const auto shell = SphereMesh(1.5, 12, 24);
    const Shape sShell = MeshShape(shell.get());
    // The mesh is convex about the centre: the nearest it comes to the unit sphere is its nearest
    // triangle to the centre, less 1.
    double inner = INFINITY;
    for (const auto& t : Triangles(*shell))
        inner = std::min(inner, PointTriangle(ON_3dPoint(0, 0, 0), t[0], t[1], t[2]));
    const double exact = inner - 1.0;
    ASSERT_GT(exact, 0.4);
    CRhinoObject* oMesh = doc->AddMeshObject(*shell);
    for (CRhinoObject* sphere : {static_cast<CRhinoObject*>(doc->AddSurfaceObject(nurbs)),
                                 static_cast<CRhinoObject*>(doc->AddBrepObject(*ball))})
        for (const bool meshFirst : {false, true}) {
            SCOPED_TRACE(meshFirst ? "mesh first" : "mesh second");
            KAM_DistanceAnalysisDefinitionImpl impl;
            ASSERT_TRUE(meshFirst ? impl.Calculate(List({oMesh}), List({sphere}))
                                  : impl.Calculate(List({sphere}), List({oMesh})));
            EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(ON_3dPoint(0, 0, 0)), 1.0, 1e-6);
            EXPECT_LT(sShell.distance(OnPt(impl.m_b)), 1e-7);
            // B is the mesh's own nearest point to A, by brute force over its triangles.
            EXPECT_NEAR(impl.m_distance, sShell.distance(OnPt(impl.m_a)), 1e-7);
            EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(OnPt(impl.m_b)), impl.m_distance, 1e-9);
            // No nearer than the truth, and no farther than a vertex (the mesh's farthest point).
            EXPECT_GE(impl.m_distance, exact - 1e-9);
            EXPECT_LE(impl.m_distance, 0.5 + 1e-9);
        }
}

TEST_F(DistanceTest, MeshAgainstMeshAtTheFirstMeshVertices) {
    // A tetrahedron's tip above a plane grid: the nearest pair is the tip and its foot.
    auto tetra = std::make_unique<ON_Mesh>();
    const ON_3dPoint tip(0.25, 0.375, 1.0);
    (void)tetra->SetVertex(0, tip);
    (void)tetra->SetVertex(1, ON_3dPoint(-0.5, -0.5, 2));
    (void)tetra->SetVertex(2, ON_3dPoint(1, -0.5, 2));
    (void)tetra->SetVertex(3, ON_3dPoint(0.2, 1, 2));
    (void)tetra->SetTriangle(0, 0, 1, 2);
    (void)tetra->SetTriangle(1, 0, 2, 3);
    (void)tetra->SetTriangle(2, 0, 3, 1);
    (void)tetra->SetTriangle(3, 1, 3, 2);
    const auto floor = Grid(-2, -2, 4, 5, [](double, double) { return 0.0; });
    {
        KAM_DistanceAnalysisDefinitionImpl impl;
        ASSERT_TRUE(impl.Calculate(List({doc->AddMeshObject(*tetra)}), List({doc->AddMeshObject(*floor)})));
        EXPECT_NEAR(impl.m_distance, MeshMesh(*tetra, *floor), 1e-12);
        EXPECT_LT(OnPt(impl.m_a).DistanceTo(tip), 1e-12);
        EXPECT_LT(OnPt(impl.m_b).DistanceTo(ON_3dPoint(0.25, 0.375, 0)), 1e-9);
    }
    // Seeded wavy grids, the second tilted and lifted: A is a vertex of the first mesh, B the second
    // mesh's nearest point to it, the answer the least over the first's vertices and never below the
    // exact triangle-triangle distance.
    std::mt19937 random(1984);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const double a1 = 0.3 * U(random), a2 = 0.3 * U(random), lift = 1.0 + 0.5 * U(random);
        const double bx = 0.3 * U(random), by = 0.3 * U(random), f = 1.0 + U(random);
        const auto lower = Grid(-1, -1, 2, 5, [&](double x, double y) { return a1 * std::sin(3 * x) + a2 * x * y; });
        const auto upper = Grid(-1.2 + 0.4 * U(random), -1.2 + 0.4 * U(random), 2.4, 6,
                                [&](double x, double y) { return lift + bx * x + by * y + 0.2 * std::cos(f * x + y); });
        CRhinoObject* oLower = doc->AddMeshObject(*lower);
        CRhinoObject* oUpper = doc->AddMeshObject(*upper);
        const double exact = MeshMesh(*lower, *upper);
        for (const bool lowerFirst : {true, false}) {
            SCOPED_TRACE(lowerFirst ? "lower first" : "upper first");
            const ON_Mesh& first = lowerFirst ? *lower : *upper;
            const Shape second = MeshShape(lowerFirst ? upper.get() : lower.get());
            double atVertices = INFINITY, vertexGap = INFINITY;
            KAM_DistanceAnalysisDefinitionImpl impl;
            ASSERT_TRUE(lowerFirst ? impl.Calculate(List({oLower}), List({oUpper}))
                                   : impl.Calculate(List({oUpper}), List({oLower})));
            for (int i = 0; i < first.VertexCount(); ++i) {
                const ON_3dPoint v(first.m_V[i]);
                atVertices = std::min(atVertices, second.distance(v));
                vertexGap = std::min(vertexGap, v.DistanceTo(OnPt(impl.m_a)));
            }
            EXPECT_LT(vertexGap, 1e-12);
            EXPECT_LT(second.distance(OnPt(impl.m_b)), 1e-9);
            EXPECT_NEAR(impl.m_distance, atVertices, 1e-9);
            EXPECT_NEAR(OnPt(impl.m_a).DistanceTo(OnPt(impl.m_b)), impl.m_distance, 1e-9);
            EXPECT_GE(impl.m_distance, exact - 1e-12);
        }
    }
}

TEST_F(DistanceTest, AMeshFirstKeepsTheNearestOfSurfacesAndMeshes) {
    const auto plane = analysis_fixtures::FlatPatch(0, 0, 4, 3);
    const auto near = analysis_fixtures::FlatPatch(0, 0, 4, 3, 1.25);
    const auto mesh = Grid(-1, -1, 6, 4, [](double, double) { return 2.0; });
    const auto otherMesh = Grid(-1, -1, 6, 4, [](double, double) { return 4.0; });
    CRhinoObject* oMesh = doc->AddMeshObject(*mesh);
    CRhinoObject* far = doc->AddSurfaceObject(*plane);
    CRhinoObject* nearer = doc->AddSurfaceObject(*near);
    CRhinoObject* meshAbove = doc->AddMeshObject(*otherMesh);
    KAM_DistanceAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(List({oMesh}), List({far, nearer, meshAbove})));
    EXPECT_NEAR(impl.m_distance, 0.75, 1e-9);
    EXPECT_NEAR(impl.m_a.z, 1.25, 1e-9);
    // The same references with a surface first: the last measured pair stands.
    ASSERT_TRUE(impl.Calculate(List({far}), List({nearer, oMesh})));
    EXPECT_NEAR(impl.m_distance, 2.0, 1e-9);
}
