// The shaded deviation computation: signed distances against closed forms (planes, concentric spheres,
// points), the extremes and their labels against a brute-force scan, the refinement rule, and the
// failures that stop the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/shaded/shaded_deviation_computation.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_point_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using on_mesh_fixtures::kPi;

// The plane z = height over [x0, x1] x [y0, y1], degree 1 with cvs x cvs control points.
std::unique_ptr<ON_NurbsSurface> PlanePatch(double x0, double y0, double x1, double y1, double height, int cvs = 2) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, cvs, cvs);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < cvs; ++i)
        for (int j = 0; j < cvs; ++j)
            (void)s->SetCV(i, j, ON_3dPoint(x0 + (x1 - x0) * i / (cvs - 1), y0 + (y1 - y0) * j / (cvs - 1), height));
    return s;
}

// A latitude-longitude mesh of the sphere of radius r about the origin: vertices on the sphere,
// outward unit normals, counter-clockwise seen from outside.
ON_Mesh SphereMesh(double r, int rings, int sectors) {
    ON_Mesh mesh;
    auto add = [&](const ON_3dVector& d) {
        mesh.m_V.Append(ON_3fPoint(ON_3dPoint(r * d.x, r * d.y, r * d.z)));
        mesh.m_N.Append(ON_3fVector(d));
    };
    add(ON_3dVector(0, 0, -1));
    for (int i = 1; i < rings; ++i) {
        const double phi = -kPi / 2 + kPi * i / rings;
        for (int j = 0; j < sectors; ++j) {
            const double theta = 2 * kPi * j / sectors;
            add(ON_3dVector(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)));
        }
    }
    add(ON_3dVector(0, 0, 1));
    const int north = mesh.m_V.Count() - 1;
    auto at = [sectors](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j) {
        mesh.m_F.Append(ON_MeshFace{{0, at(1, j + 1), at(1, j), at(1, j)}});
        mesh.m_F.Append(ON_MeshFace{{north, at(rings - 1, j), at(rings - 1, j + 1), at(rings - 1, j + 1)}});
        for (int i = 1; i + 1 < rings; ++i) {
            mesh.m_F.Append(ON_MeshFace{{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j + 1)}});
            mesh.m_F.Append(ON_MeshFace{{at(i, j), at(i + 1, j + 1), at(i + 1, j), at(i + 1, j)}});
        }
    }
    return mesh;
}

// The smallest distance of the origin to the mesh's face planes: no point of the mesh is nearer.
double InnerRadius(const ON_Mesh& mesh) {
    double inner = 1e300;
    for (int f = 0; f < mesh.m_F.Count(); ++f) {
        const ON_3dPoint a(mesh.m_V[mesh.m_F[f].vi[0]]), b(mesh.m_V[mesh.m_F[f].vi[1]]), c(mesh.m_V[mesh.m_F[f].vi[2]]);
        ON_3dVector n = ON_CrossProduct(b - a, c - a);
        (void)n.Unitize();
        inner = std::min(inner, std::fabs(n.x * a.x + n.y * a.y + n.z * a.z));
    }
    return inner;
}

class ShadedDeviation : public HostDisplayTest {
protected:
    KAM_FeatureObj_ptr Mesh(const ON_Mesh& mesh) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Mesh_Object(Doc().AddMeshObject(mesh)));
    }
    KAM_FeatureObj_ptr Surface(const ON_Surface& surface) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(Doc().AddSurfaceObject(surface)));
    }
    KAM_FeatureObj_ptr Brep(const ON_Brep& brep) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(Doc().AddBrepObject(brep)));
    }
    KAM_FeatureObj_ptr Point(const ON_3dPoint& p) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Point_Object(Doc().AddPointObject(p)));
    }
    KAM_FeatureObj_ptr Curve(const ON_Curve& c) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Curve_Object(Doc().AddCurveObject(c)));
    }
    static KAM_FeatureList List(std::initializer_list<KAM_FeatureObj_ptr> features) {
        KAM_FeatureList list = NewFeatureList(10);
        for (const KAM_FeatureObj_ptr& f : features) list.Append(f);
        return list;
    }
    static CRhinoObject* Host(const KAM_FeatureObj_ptr& f) {
        return KAM_KindCast<KAM_Rhino_Object>(f.Get())->GetHostObject();
    }
    static bool InMode(const KAM_ShadedDistanceAnalysisDefinitionImpl& impl, const KAM_FeatureObj_ptr& f) {
        const ON_SimpleArray<CRhinoObject*>& objects = impl.m_analysisMode->m_objects;
        for (int i = 0; i < objects.Count(); ++i)
            if (objects[i] == Host(f)) return true;
        return false;
    }
    // Every topology vertex of every value mesh with its value.
    template <class F>
    static void ForEachVertex(const KAM_ShadedDistanceAnalysisDefinitionImpl& impl, F f) {
        const KAM_ON_ValueMeshArray& meshes = *impl.m_display->m_valueMeshes;
        for (int m = 0; m < meshes.GetCount(); ++m) {
            ASSERT_TRUE(meshes[m]);
            const ON_MeshTopology& top = meshes[m]->m_mesh->Topology();
            ASSERT_GT(meshes[m]->m_count, 0);
            for (int i = 0; i < meshes[m]->m_count; ++i)
                f(m, ON_3dPoint(top.TopVertexPoint(i)), meshes[m]->m_values[i]);
        }
    }
    struct Label {
        std::wstring text;
        ON_3dPoint at;
    };
    static std::vector<Label> Labels(const KAM_ShadedDistanceAnalysisDefinitionImpl& impl) {
        std::vector<Label> out;
        for (const auto& entry : impl.m_labels->GetDisplayables()) {
            const auto* point = KAM_KindCast<KAM_DisplayablePoint>(entry.second.Get());
            if (!point || point->GetLabelCount() != 1) continue;
            out.push_back({point->GetLabel(0)->m_text.c_str(), point->m_point});
        }
        return out;
    }
    static KAM_ShadedDistanceAnalysisDefinitionImpl_ptr NewImpl() {
        return KAM_ShadedDistanceAnalysisDefinitionImpl_ptr::Adopt(new KAM_ShadedDistanceAnalysisDefinitionImpl);
    }
};

TEST_F(ShadedDeviation, PlaneAgainstAPointIsSignedBySideWithTheClosedFormAtEveryVertex) {
    const auto plane = PlanePatch(-2, -2, 2, 2, 0.0, 3);
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        auto impl = NewImpl();
        const ON_3dPoint p(0, 0, side);
        ASSERT_TRUE(impl->CalculateForFeature(List({Surface(*plane)}), Point(p)));
        double brute = 1e300;
        ForEachVertex(*impl, [&](int, const ON_3dPoint& v, double value) {
            const double d = v.DistanceTo(p);
            EXPECT_NEAR(value, side * d, 1e-6);
            brute = std::min(brute, d);
        });
        EXPECT_GE(brute, 1.0 - 1e-12);
        if (side > 0)
            EXPECT_NEAR(impl->m_minimum, brute, 1e-6);
        else
            EXPECT_NEAR(impl->m_maximum, -brute, 1e-6);
    }
}

// A plane's mesh against its offset by 0.5, as a surface, a polysurface face and a mesh, on both
// sides; without vertex normals the distances are plain.
TEST_F(ShadedDeviation, PlaneMeshAgainstItsOffsetIsHalfEverywhere) {
    struct Case {
        const char* name;
        double offset;
        int referenceKind;  // 0 surface, 1 polysurface, 2 mesh
        double expected;
    };
    const Case cases[] = {
        {"surface above", 0.5, 0, 0.5}, {"surface below", -0.5, 0, -0.5}, {"brep above", 0.5, 1, 0.5},
        {"brep below", -0.5, 1, -0.5},  {"mesh below", -0.5, 2, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_Mesh grid = shaded_fixtures::Grid(8, false);
        const auto offset = PlanePatch(-1, -1, 2, 2, c.offset);
        KAM_FeatureObj_ptr reference;
        if (c.referenceKind == 0) reference = Surface(*offset);
        if (c.referenceKind == 1) {
            std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*offset, nullptr));
            ASSERT_TRUE(brep);
            reference = Brep(*brep);
        }
        if (c.referenceKind == 2) {
            ON_Mesh lifted = shaded_fixtures::Grid(3, true);
            for (int i = 0; i < lifted.m_V.Count(); ++i) lifted.m_V[i].z = float(c.offset);
            reference = Mesh(lifted);
        }
        auto impl = NewImpl();
        const KAM_FeatureObj_ptr object = Mesh(grid);
        ASSERT_TRUE(impl->CalculateForFeature(List({object}), reference));
        ASSERT_EQ(impl->m_display->m_valueMeshes->GetCount(), 1);
        ForEachVertex(*impl, [&](int, const ON_3dPoint&, double value) { EXPECT_NEAR(value, c.expected, 1e-6); });
        EXPECT_NEAR(impl->m_minimum, c.expected, 1e-6);
        EXPECT_NEAR(impl->m_maximum, c.expected, 1e-6);
        EXPECT_TRUE(InMode(*impl, object));
    }
    // The document's mesh wrapper always supplies normals, so a mesh without them is measured bare:
    // plain distances on the side where the signed ones would be negative.
    ON_Mesh bare = shaded_fixtures::Grid(4, false);
    bare.m_N.Empty();
    KAM_ON_ValueMesh valueMesh(bare);
    ASSERT_FALSE(valueMesh.m_mesh->HasVertexNormals());
    const auto below = PlanePatch(-1, -1, 2, 2, -0.5);
    ASSERT_TRUE(ComputeReferenceDistances(Surface(*below), valueMesh));
    for (int i = 0; i < valueMesh.m_count; ++i) EXPECT_NEAR(valueMesh.m_values[i], 0.5, 1e-6);
}

TEST_F(ShadedDeviation, ConcentricSpheresGiveTheRadiusDifferenceWithTheSideOfTheNormal) {
    const double r = 5.0, d = 0.5;
    const ON_Mesh outer = SphereMesh(r + d, 12, 24);
    const auto sphere = on_mesh_fixtures::Sphere(r);
    ASSERT_TRUE(sphere);
    const KAM_FeatureObj_ptr meshFeature = Mesh(outer), surfaceFeature = Surface(*sphere);

    auto impl = NewImpl();
    ASSERT_TRUE(impl->CalculateForFeature(List({meshFeature}), surfaceFeature));
    ForEachVertex(*impl, [&](int, const ON_3dPoint&, double value) { EXPECT_NEAR(value, -d, 1e-6); });

    // The other way the sphere's own mesh is measured against the facets, which lie inside r + d.
    const double inner = InnerRadius(outer);
    ASSERT_LT(inner, r + d);
    auto back = NewImpl();
    ASSERT_TRUE(back->CalculateForFeature(List({surfaceFeature}), meshFeature));
    int vertices = 0;
    ForEachVertex(*back, [&](int, const ON_3dPoint& v, double value) {
        ++vertices;
        const double radius = v.DistanceTo(ON_3dPoint(0, 0, 0));
        EXPECT_GE(value, inner - radius - 1e-6);
        EXPECT_LE(value, r + d - radius + 1e-6);
    });
    EXPECT_GT(vertices, 50);
    EXPECT_GT(back->m_minimum, 0.0);
}

TEST_F(ShadedDeviation, MinAndMaxLabelsSitAtTheBruteForceExtremes) {
    struct Case {
        double height;
        const wchar_t* minText;
    };
    for (const Case& c : {Case{0.00002, L"Min 0.00002"}, Case{0.5, L"Min 0.5000"}}) {
        SCOPED_TRACE(c.height);
        auto impl = NewImpl();
        impl->m_showMinimum = impl->m_showMaximum = true;
        const ON_3dPoint p(0.5, 0.5, c.height);
        ASSERT_TRUE(impl->CalculateForFeature(List({Mesh(shaded_fixtures::Grid(10, false))}), Point(p)));
        double smallest = 1e300, largest = -1e300;
        ForEachVertex(*impl, [&](int, const ON_3dPoint&, double value) {
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        });
        const std::vector<Label> labels = Labels(*impl);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, c.minText);
        EXPECT_NEAR(labels[0].at.DistanceTo(p), smallest, 1e-9);
        EXPECT_EQ(labels[1].text, std::wstring(KAM_WString(L"Max ", largest, 4, 6).c_str()));
        EXPECT_NEAR(labels[1].at.DistanceTo(p), largest, 1e-9);
    }
    // Without the flags nothing is labelled.
    auto plain = NewImpl();
    ASSERT_TRUE(plain->CalculateForFeature(List({Mesh(shaded_fixtures::Grid(4, false))}), Point(ON_3dPoint(0, 0, 1))));
    EXPECT_TRUE(Labels(*plain).empty());
    plain->ClearDisplay(false);
    EXPECT_EQ(plain->m_display->m_valueMeshes->GetCount(), 0);
}

TEST_F(ShadedDeviation, EqualSmallestValuesLabelTheFirstObject) {
    ON_Mesh left = shaded_fixtures::Grid(2, false), right = left;
    for (int i = 0; i < right.m_V.Count(); ++i) right.m_V[i].x += 2.0f;
    const KAM_FeatureObj_ptr a = Mesh(left), b = Mesh(right), p = Point(ON_3dPoint(1.5, 0.5, 0.3));
    for (const bool leftFirst : {true, false}) {
        auto impl = NewImpl();
        impl->m_showMinimum = true;
        ASSERT_TRUE(impl->CalculateForFeature(leftFirst ? List({a, b}) : List({b, a}), p));
        const std::vector<Label> labels = Labels(*impl);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NEAR(labels[0].at.x, leftFirst ? 1.0 : 2.0, 1e-12);
        EXPECT_NEAR(labels[0].at.y, 0.5, 1e-12);
    }
}

TEST_F(ShadedDeviation, OnlyARangeCuttingIntoTheValuesRefines) {
    const KAM_FeatureObj_ptr a = Mesh(shaded_fixtures::Grid(6, false)), p = Point(ON_3dPoint(0.2, 0.3, 1.0));
    ON_Mesh shifted = shaded_fixtures::Grid(6, true);
    for (int i = 0; i < shifted.m_V.Count(); ++i) shifted.m_V[i].x += 1.5f;
    const KAM_FeatureObj_ptr b = Mesh(shifted);
    auto impl = NewImpl();
    ASSERT_TRUE(impl->CalculateForFeature(List({a, b}), p));
    // The first computation takes the data range.
    EXPECT_EQ(impl->m_lower, impl->m_minimum);
    EXPECT_EQ(impl->m_upper, impl->m_maximum);
    EXPECT_EQ(impl->m_display->m_refinements->GetCount(), 0);
    const double low = impl->m_minimum, high = impl->m_maximum, mid = 0.5 * (low + high);
    struct Case {
        double lower, upper;
        bool refined;
    };
    for (const Case& c :
         {Case{mid, high, true}, Case{low, mid, true}, Case{low, high, false}, Case{low - 1.0, high + 1.0, false}}) {
        impl->m_lower = c.lower;
        impl->m_upper = c.upper;
        impl->UpdateDisplay();
        const KAM_ON_MeshRefinementArray& refinements = *impl->m_display->m_refinements;
        EXPECT_EQ(refinements.GetCount(), c.refined ? 2 : 0);
        for (int i = 0; i < refinements.GetCount(); ++i) EXPECT_TRUE(refinements[i]);
        EXPECT_EQ(impl->m_display->m_lower, c.lower);
        EXPECT_EQ(impl->m_display->m_upper, c.upper);
    }
    // A later computation keeps a set range.
    impl->m_lower = mid;
    ASSERT_TRUE(impl->CalculateForFeature(List({a, b}), p));
    EXPECT_EQ(impl->m_lower, mid);
    EXPECT_EQ(impl->m_display->m_refinements->GetCount(), 2);
}

TEST_F(ShadedDeviation, AnObjectThatCannotBeMeasuredStopsTheWalk) {
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    const KAM_FeatureObj_ptr first = Mesh(shaded_fixtures::Grid(3, false)), last = Mesh(shaded_fixtures::Grid(3, true)),
                             reference = Point(ON_3dPoint(0, 0, 1));
    for (const KAM_FeatureObj_ptr& bad : {Point(ON_3dPoint(5, 5, 5)), Curve(line)}) {
        auto impl = NewImpl();
        EXPECT_FALSE(impl->CalculateForFeature(List({first, bad, last}), reference));
        EXPECT_EQ(impl->m_display->m_valueMeshes->GetCount(), 1);
        EXPECT_TRUE(InMode(*impl, first));
        EXPECT_FALSE(InMode(*impl, bad));
        EXPECT_FALSE(InMode(*impl, last));
        // The range still follows what was measured.
        EXPECT_NEAR(impl->m_minimum, 1.0, 1e-6);
    }
    auto impl = NewImpl();
    EXPECT_FALSE(impl->CalculateForFeature(List({}), reference));
    EXPECT_FALSE(impl->CalculateForFeature(List({first}), KAM_FeatureObj_ptr()));
    EXPECT_FALSE(InMode(*impl, first));
    EXPECT_EQ(impl->m_display->m_valueMeshes->GetCount(), 0);
}

TEST_F(ShadedDeviation, EveryFaceOfAPolysurfaceGetsItsOwnValueMesh) {
    auto brep = std::make_unique<ON_Brep>();
    const auto left = PlanePatch(0, 0, 1, 1, 0.0), right = PlanePatch(1, 0, 2, 1, 0.0);
    (void)on_mesh_fixtures::AddFaceWithLoops(brep.get(), *left, {on_mesh_fixtures::Rectangle2d(0, 0, 1, 1)});
    (void)on_mesh_fixtures::AddFaceWithLoops(brep.get(), *right, {on_mesh_fixtures::Rectangle2d(0, 0, 1, 1)});
    const ON_3dPoint p(1.0, 0.5, 2.0);
    auto impl = NewImpl();
    ASSERT_TRUE(impl->CalculateForFeature(List({Brep(*brep)}), Point(p)));
    ASSERT_EQ(impl->m_display->m_valueMeshes->GetCount(), 2);
    ForEachVertex(*impl, [&](int m, const ON_3dPoint& v, double value) {
        EXPECT_NEAR(std::fabs(value), v.DistanceTo(p), 1e-6);
        EXPECT_GE(v.x, m == 0 ? -1e-6 : 1.0 - 1e-6);
        EXPECT_LE(v.x, m == 0 ? 1.0 + 1e-6 : 2.0 + 1e-6);
    });
}

TEST(ShadedDeviationSurfaceSize, WidthAndHeightOfPlanesAndASphere) {
    double w = 0.0, h = 0.0;
    ASSERT_TRUE(GetSurfaceSize(*PlanePatch(0, 0, 3, 2, 1.0), &w, &h));
    EXPECT_NEAR(w, 3.0, 1e-12);
    EXPECT_NEAR(h, 2.0, 1e-12);
    // A sphere's widest parallel (the equator) and its meridian, as sampled polylines.
    const auto sphere = on_mesh_fixtures::Sphere(2.0);
    ASSERT_TRUE(GetSurfaceSize(*sphere, &w, &h));
    EXPECT_NEAR(std::max(w, h), 2 * kPi * 2.0, 0.1);
    EXPECT_NEAR(std::min(w, h), kPi * 2.0, 0.05);
    EXPECT_FALSE(GetSurfaceSize(*PlanePatch(0, 0, 0, 0, 0.0), &w, &h));
}

}  // namespace

// A plate z = 0 whose surface spans [0, 4]^2 but whose face keeps only [0, 1]^2, under a mesh at
// z = 1 over [2, 3]^2 (normals up, so every value is negative). As a polysurface the plate is
// measured trimmed: the exact distance to the kept square. As a surface-kind face the untrimmed
// surface counts: 1 everywhere. An edge of the plate as reference fails every object.
TEST_F(ShadedDeviation, TrimmedPlateAsPolysurfaceFaceAndEdgeReference) {
    const auto plate = PlanePatch(0, 0, 4, 4, 0.0);
    const std::unique_ptr<ON_Brep> brep =
        on_mesh_fixtures::FaceWithLoops(*plate, {on_mesh_fixtures::Rectangle2d(0, 0, 0.25, 0.25)});
    ASSERT_TRUE(brep && brep->IsValid());
    CRhinoObject* host = Doc().AddBrepObject(*brep);
    ASSERT_TRUE(host);
    ON_Mesh above = shaded_fixtures::Grid(6, false);
    for (int i = 0; i < above.m_V.Count(); ++i) {
        above.m_V[i].x += 2.0f;
        above.m_V[i].y += 2.0f;
        above.m_V[i].z = 1.0f;
    }
    const KAM_FeatureObj_ptr object = Mesh(above);
    auto square = [](const ON_3dPoint& v) {
        const double dx = std::max(0.0, v.x - 1.0), dy = std::max(0.0, v.y - 1.0);
        return std::sqrt(dx * dx + dy * dy + v.z * v.z);
    };

    auto trimmed = NewImpl();
    ASSERT_TRUE(trimmed->CalculateForFeature(List({object}), Brep(*brep)));
    ForEachVertex(*trimmed, [&](int, const ON_3dPoint& v, double value) { EXPECT_NEAR(value, -square(v), 1e-6); });
    EXPECT_NEAR(trimmed->m_maximum, -std::sqrt(3.0), 1e-6);  // the corner (2, 2, 1)
    EXPECT_NEAR(trimmed->m_minimum, -std::sqrt(9.0), 1e-6);  // the corner (3, 3, 1)

    const ON_COMPONENT_INDEX faceIndex(ON_COMPONENT_INDEX::brep_face, 0);
    const KAM_FeatureObj_ptr face(
        CreateRhinoObjectWrapper(host, nullptr, nullptr, ON::surface_object, &faceIndex, false));
    ASSERT_TRUE(face);
    ASSERT_EQ(face->GetFeatureKind(), KAM_FeatureObj::kFeatureSurface);
    auto untrimmed = NewImpl();
    ASSERT_TRUE(untrimmed->CalculateForFeature(List({object}), face));
    ForEachVertex(*untrimmed, [&](int, const ON_3dPoint&, double value) { EXPECT_NEAR(value, -1.0, 1e-6); });

    const ON_COMPONENT_INDEX edgeIndex(ON_COMPONENT_INDEX::brep_edge, 0);
    const KAM_FeatureObj_ptr edge(CreateRhinoObjectWrapper(host, nullptr, nullptr, ON::edge_filter, &edgeIndex, false));
    ASSERT_TRUE(edge);
    ASSERT_EQ(edge->GetFeatureKind(), KAM_FeatureObj::kFeatureEdge);
    for (const KAM_FeatureObj_ptr& first : {object, Surface(*PlanePatch(5, 5, 6, 6, 1.0)), Brep(*brep)}) {
        auto impl = NewImpl();
        EXPECT_FALSE(impl->CalculateForFeature(List({first, object}), edge));
        EXPECT_EQ(impl->m_display->m_valueMeshes->GetCount(), 0);
        EXPECT_FALSE(InMode(*impl, first));
        EXPECT_FALSE(InMode(*impl, object));
        EXPECT_TRUE(Labels(*impl).empty());
    }
}

// Inputs that cannot be measured answer false at the first object they stop: a surface collapsed to
// a point (no size) after a good mesh, which stays coloured; a reference mesh without faces (its
// closest-point query fails), which stops the first object already. The failing object is not in
// analysis mode.
TEST_F(ShadedDeviation, UnmeasurableInputsFailWhereTheyStand) {
    const KAM_FeatureObj_ptr good = Mesh(shaded_fixtures::Grid(3, false));
    auto collapsed = PlanePatch(0, 0, 1, 1, 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)collapsed->SetCV(i, j, ON_3dPoint(2, 2, 2));
    ON_Mesh faceless;
    for (int i = 0; i < 3; ++i) faceless.m_V.Append(ON_3fPoint(float(i), 0.0f, 1.0f));
    const KAM_FeatureObj_ptr point = Point(ON_3dPoint(0.5, 0.5, 1.0));
    struct Case {
        const char* name;
        KAM_FeatureObj_ptr second, reference;
        int kept;  // value meshes left drawn
    };
    const KAM_FeatureObj_ptr collapsedSurface = Surface(*collapsed);
    const Case cases[] = {
        {"a surface without size", collapsedSurface, point, 1},
        {"a faceless reference mesh", Mesh(shaded_fixtures::Grid(2, false)), Mesh(faceless), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto impl = NewImpl();
        EXPECT_FALSE(impl->CalculateForFeature(List({good, c.second}), c.reference));
        EXPECT_EQ(impl->m_display->m_valueMeshes->GetCount(), c.kept);
        EXPECT_EQ(InMode(*impl, good), c.kept == 1);
        EXPECT_FALSE(InMode(*impl, c.second));
    }
}
