// What the wrapper tests share: a fresh active document with the feature converter, the host objects
// of the tables (curves, single-face and three-face breps, meshes, extrusions, blocks, points) and an
// object-table fingerprint for undo and redo.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/conversions/face_queries.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/result_commit.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/support/on_mesh_fixtures.h"

namespace wrapper_test {

using namespace on_mesh_fixtures;

// A cubic through four points in the plane z = z0.
inline ON_NurbsCurve Cubic(double z0 = 0.0) {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, ON_3dPoint(i, (i % 2) * 0.7, z0));
    return c;
}

inline ON_PolylineCurve Polyline(double x0 = 0.0) {
    ON_3dPointArray points;
    for (int i = 0; i < 4; ++i) points.Append(ON_3dPoint(x0 + i, i * i * 0.25, 0));
    return ON_PolylineCurve(points);
}

inline ON_ArcCurve Arc() { return ON_ArcCurve(ON_Arc(ON_Plane(ON_3dPoint(1, 2, 0), ON_3dVector(0, 0, 1)), 2.0, 1.5)); }

// A closed square profile of side 2 about the origin in z = 0.
inline ON_PolylineCurve Square() {
    ON_3dPointArray p;
    for (const auto& q : {ON_3dPoint(-1, -1, 0), ON_3dPoint(1, -1, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(-1, 1, 0),
                          ON_3dPoint(-1, -1, 0)})
        p.Append(q);
    return ON_PolylineCurve(p);
}

inline ON_Extrusion Extrusion(bool capped) {
    ON_Extrusion e;
    const ON_PolylineCurve profile = Square();
    EXPECT_TRUE(e.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3))));
    if (capped) {
        EXPECT_TRUE(e.SetCapped(true));
    }
    return e;
}

inline ON_Mesh QuadMesh() {
    ON_Mesh m;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) (void)m.SetVertex(j * 3 + i, ON_3dPoint(i, j, 0.1 * i * j));
    int f = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            (void)m.SetQuad(f++, j * 3 + i, j * 3 + i + 1, (j + 1) * 3 + i + 1, (j + 1) * 3 + i);
    return m;
}

// FaceWithLoops with edge tolerances that cover its polyline edges, so that the document takes it.
inline std::unique_ptr<ON_Brep> Accepted(std::unique_ptr<ON_Brep> brep) {
    for (int e = 0; e < brep->m_E.Count(); ++e) brep->m_E[e].m_tolerance = 1e-2;
    EXPECT_TRUE(brep->IsValid());
    return brep;
}

inline std::unique_ptr<ON_Brep> HoledFace(const ON_Surface& s) {
    return Accepted(FaceWithLoops(s, {Rectangle2d(0, 0, 4, 3), {Circle2d(2, 1.5, 0.5, true)}}));
}

// An untrimmed face whose trims run north, west, south, east: its edge numbering differs from the
// brep form of the same surface (south, east, north, west).
inline std::unique_ptr<ON_Brep> RenumberedFace(const ON_Surface& s) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    std::vector<ON_Curve*> loop = {
        Line2d(u.Max(), v.Max(), u.Min(), v.Max()), Line2d(u.Min(), v.Max(), u.Min(), v.Min()),
        Line2d(u.Min(), v.Min(), u.Max(), v.Min()), Line2d(u.Max(), v.Min(), u.Max(), v.Max())};
    auto brep = FaceWithLoops(s, {loop});
    const ON_BrepTrim::ISO iso[] = {ON_BrepTrim::N_iso, ON_BrepTrim::W_iso, ON_BrepTrim::S_iso, ON_BrepTrim::E_iso};
    for (int t = 0; t < 4; ++t) brep->m_T[t].m_iso = iso[t];
    return Accepted(std::move(brep));
}

// The index of the edge whose only trim has the iso flag; -1 when none.
inline int EdgeOnSide(const ON_Brep& b, ON_Surface::ISO iso) {
    for (int e = 0; e < b.m_E.Count(); ++e)
        if (b.m_E[e].TrimCount() == 1 && b.m_E[e].Trim(0)->m_iso == iso) return e;
    return -1;
}

// A face on the dome with a slanted east side: (0, 0), (4, 0), (3, 3), (0, 3); trim 0 runs along the
// south side.
inline std::unique_ptr<ON_Brep> SkewedFace(const ON_Surface& s) {
    return Accepted(
        FaceWithLoops(s, {{Line2d(0, 0, 4, 0), Line2d(4, 0, 3, 3), Line2d(3, 3, 0, 3), Line2d(0, 3, 0, 0)}}));
}

// Trimmed faces on the 4 x 3 dome: a rectangle with a round hole, and the skewed face with one.
struct TrimmedFaceCase {
    const char* name;
    std::unique_ptr<ON_Brep> brep;
};
inline std::vector<TrimmedFaceCase> TrimmedFaces(const ON_Surface& s) {
    std::vector<TrimmedFaceCase> out;
    out.push_back({"holed rectangle", HoledFace(s)});
    out.push_back(
        {"skewed with a hole",
         Accepted(FaceWithLoops(s, {{Line2d(0, 0, 4, 0), Line2d(4, 0, 3, 3), Line2d(3, 3, 0, 3), Line2d(0, 3, 0, 0)},
                                    {Circle2d(1.5, 1.4, 0.4, true)}}))});
    return out;
}

// Seeded parameter points over the face's box and a margin, kept only where the reference face has no
// trim within kSharpMargin (a band that covers the loops' polygons in the kernel's test: its default
// polygon of a circle trim of radius 0.5 lies up to about 0.025 inside it); counts those on which inside(p) differs
// from the reference's own point-in-face test. checked gets the number of points compared.
constexpr double kSharpMargin = 0.05;
inline int ClassificationMismatches(const ON_BrepFace& reference, const std::function<bool(const ON_2dPoint&)>& inside,
                                    int samples, unsigned seed, int& checked) {
    std::mt19937 rng(seed);
    const ON_Interval u = reference.Domain(0), v = reference.Domain(1);
    std::uniform_real_distribution<double> du(u.Min() - 0.2, u.Max() + 0.2), dv(v.Min() - 0.2, v.Max() + 0.2);
    int bad = 0;
    checked = 0;
    for (int i = 0; i < samples; ++i) {
        const ON_2dPoint p(du(rng), dv(rng));
        if (FindTrimAtFacePoint(reference, p, kSharpMargin) != -1) continue;
        ++checked;
        if (inside(p) != IsPointInFace(reference, p, 1e-6)) {
            ++bad;
            ADD_FAILURE() << "differs at " << p.x << ", " << p.y;
        }
    }
    return bad;
}

inline double Distance(const ON_3dPoint& a, const ON_3dPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Every live object as "id serial layer visible box", in table order.
inline std::string TableFingerprint(CRhinoDoc& doc) {
    std::ostringstream out;
    out.precision(17);
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        const ON_UUID& id = o->ModelObjectId();
        const ON_BoundingBox b = o->BoundingBox();
        out << id.Data1 << '-' << id.Data2 << ' ' << o->RuntimeSerialNumber() << ' ' << o->Attributes().m_layer_index
            << ' ' << o->Attributes().IsVisible() << ' ' << o->Attributes().GroupCount() << ' ' << b.m_min.x << ','
            << b.m_min.y << ',' << b.m_min.z << ',' << b.m_max.x << ',' << b.m_max.y << ',' << b.m_max.z << '\n';
    }
    return out.str();
}

inline std::string ClassOf(const KAM_SmartPointerBase& p) { return p.RawObject() ? p.PointeeClassName() : ""; }

// A new active document per test, with the feature converter in place.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    void TearDown() override {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_Rhino_Object_ptr Wrap(CRhinoObject* o, unsigned int type = 0, const ON_COMPONENT_INDEX* ci = nullptr) {
        return CreateRhinoObjectWrapper(o, nullptr, nullptr, type, ci, false);
    }
    CRhinoObject* AddDome() { return doc->AddSurfaceObject(*Dome(2, 2)); }
    CRhinoObject* AddSingleFaceBrep() {
        std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(*Dome(2, 2)));
        return doc->AddBrepObject(*b);
    }
    // A capped box: three faces (side and two caps).
    CRhinoObject* AddPolysurface() {
        std::unique_ptr<ON_Brep> b(Extrusion(true).BrepForm());
        return doc->AddBrepObject(*b);
    }
    CRhinoDoc* doc = nullptr;
};

}  // namespace wrapper_test
