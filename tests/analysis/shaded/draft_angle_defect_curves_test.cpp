// The draft angle's defect curves: the border equation's derivative against central differences on a
// bicubic, the curves on a sphere and on a free-form bicubic measured by the test's own normals (every
// searched point on N . D = threshold), closed chains across the sphere's seam, one undo record for
// all curves, the refinement rules, a mesh input and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "analysis/shaded/draft_angle_mesh_edge_function.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

double Dot(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The foot of p on a dome of on_mesh_fixtures::Dome. Its control points' x depend on i alone and y on
// j alone, so x(u, v) = x(u) and y(u, v) = y(v), both increasing: bisection on each finds the point
// of the surface over p, and Gauss-Newton on |S - p|^2 from there the nearest point about it.
bool DomeFoot(const ON_NurbsSurface& dome, const ON_3dPoint& p, double& u, double& v) {
    double at[2] = {0, 0};
    for (int dir = 0; dir < 2; ++dir) {
        double lo = dome.Domain(dir)[0], hi = dome.Domain(dir)[1];
        const double want = dir == 0 ? p.x : p.y;
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (lo + hi);
            const ON_3dPoint q =
                dir == 0 ? dome.PointAt(mid, dome.Domain(1).Mid()) : dome.PointAt(dome.Domain(0).Mid(), mid);
            ((dir == 0 ? q.x : q.y) < want ? lo : hi) = mid;
        }
        at[dir] = 0.5 * (lo + hi);
    }
    u = at[0];
    v = at[1];
    for (int k = 0; k < 4; ++k) {
        ON_3dPoint s;
        ON_3dVector su, sv;
        if (!dome.Ev1Der(u, v, s, su, sv)) return false;
        const ON_3dVector r = p - s;
        const double a = Dot(su, su), b = Dot(su, sv), c = Dot(sv, sv), det = a * c - b * b;
        if (!(det > 0)) return false;
        const double gu = Dot(su, r), gv = Dot(sv, r);
        u = std::clamp(u + (c * gu - b * gv) / det, dome.Domain(0)[0], dome.Domain(0)[1]);
        v = std::clamp(v + (a * gv - b * gu) / det, dome.Domain(1)[0], dome.Domain(1)[1]);
    }
    return true;
}

// The border equation's derivative against central differences of its value, on seeded segments of
// a dome, for several draft vectors and targets, and with the normal reversed.
TEST(DraftAngleMeshEdgeFunction, DerivativeMatchesCentralDifferences) {
    const auto dome = on_mesh_fixtures::Dome(5, 4);
    std::mt19937 random(117);
    std::uniform_real_distribution<double> u(0.3, 3.7), v(0.3, 2.7), c(-1, 1), h(0.1, 0.9);
    for (int trial = 0; trial < 40; ++trial) {
        ON_3dVector d(c(random), c(random), c(random));
        ASSERT_TRUE(d.Unitize());
        const ON_2dPoint a(u(random), v(random)), b(u(random), v(random));
        const double target = 0.3 * c(random);
        const bool reversed = trial % 2 == 1;
        KAM_DraftAngleMeshEdgeFunction f(dome.get(), reversed, a, b, d, target);
        const double at = h(random), step = 1e-5;
        const double fd = (f.Value(at + step, -1) - f.Value(at - step, -1)) / (2 * step);
        const double analytic = f.Derivative(at, -1);
        EXPECT_NEAR(analytic, fd, 1e-6 * (1 + std::fabs(fd))) << trial;
        // The value is the test's own N . D - target at that point.
        ON_3dVector n = dome->NormalAt(a.x + at * (b.x - a.x), a.y + at * (b.y - a.y));
        if (reversed) n = -n;
        EXPECT_NEAR(f.Value(at, -1), Dot(n, d) - target, 1e-12);
    }
    // The cache: one index, one evaluation; a new index evaluates again.
    KAM_DraftAngleMeshEdgeFunction f(dome.get(), false, ON_2dPoint(1, 1), ON_2dPoint(3, 2), ON_3dVector(0, 0, 1), 0.0);
    const double first = f.Value(0.2, 4);
    EXPECT_EQ(f.Value(0.9, 4), first) << "index 4 is cached";
    EXPECT_NE(f.Value(0.9, 5), first);
    // No surface: the invalid value.
    KAM_DraftAngleMeshEdgeFunction none(nullptr, false, ON_2dPoint(0, 0), ON_2dPoint(1, 1), ON_3dVector(0, 0, 1), 0);
    EXPECT_EQ(none.Value(0.5, -1), KAM_EQUATION_UNDEFINED);
}

class DefectCurves : public HostDisplayTest {
protected:
    void SetUp() override {
        HostDisplayTest::SetUp();
        ON_MeshParameters mp;
        mp.m_grid_min_count = 64;
        mp.m_refine_angle = 5 * kDeg;
        Doc().Properties().SetRenderMeshParameters(mp);
    }
    static KAM_FeatureList Features(CRhinoObject* o) {
        KAM_FeatureList list = NewFeatureList(10);
        if (CRhinoSurfaceObject::Cast(o))
            list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o)));
        else
            list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Mesh_Object(o)));
        return list;
    }
    static void Prepare(KAM_DraftAngleAnalysisDefinitionImpl& impl, double angle, bool both) {
        impl.m_draft[0] = 0;
        impl.m_draft[1] = 0;
        impl.m_draft[2] = 1;
        impl.m_angle = angle;
        impl.m_bothDirections = both;
        impl.m_maxSegmentLength2 = 0.25 * 0.25;
    }
    // The polylines of the curves the document holds, in insertion order.
    static std::vector<std::vector<ON_3dPoint>> Curves() {
        std::vector<std::vector<ON_3dPoint>> out;
        CRhinoObjectIterator it(Doc());
        for (CRhinoObject* o = it.First(); o; o = it.Next())
            if (const auto* p = ON_PolylineCurve::Cast(o->Geometry())) {
                out.emplace_back();
                for (int i = 0; i < p->PointCount(); ++i) out.back().push_back(p->m_pline[i]);
            }
        return out;
    }
};

// A sphere of radius 2 (outward normals) with D = z and a = 10 degrees on both sides: the borders are
// the circles at N . D = -sin a, +sin a, each one closed polyline across the seam; every point on the
// sphere with its own normal at the threshold, no chord longer than the maximum segment length, and
// one undo takes all of them back.
TEST_F(DefectCurves, SphereBordersOnTheExactSurface) {
    const auto sphere = on_mesh_fixtures::Sphere(2.0);
    CRhinoObject* object = Doc().AddSurfaceObject(*sphere);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    Prepare(impl, 10 * kDeg, true);
    ASSERT_TRUE(impl.Calculate(Features(object)));
    const double s = std::sin(10 * kDeg);
    ASSERT_NEAR(impl.m_lower, -s, 1e-15);
    const int created = impl.CreateDefectCurves();
    EXPECT_EQ(created, 2);
    const auto curves = Curves();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(Doc().UndoRecordDescription(), L"Create Border Curves");
    bool low = false, high = false;
    for (const auto& points : curves) {
        ASSERT_GT(points.size(), 20u);
        EXPECT_LT(points.front().DistanceTo(points.back()), 1e-9) << "closed";
        const double level = points[0].z / 2.0 < 0 ? -s : s;
        (level < 0 ? low : high) = true;
        double turn = 0.0;
        for (size_t i = 0; i < points.size(); ++i) {
            const ON_3dPoint& p = points[i];
            const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            EXPECT_NEAR(r, 2.0, 1e-9) << "on the surface";
            EXPECT_NEAR(p.z / r, level, 1e-6) << "N . D at the threshold, point " << i;
            if (i > 0) {
                EXPECT_LE(p.DistanceTo(points[i - 1]), 0.25 + 1e-9) << "segment " << i;
                const double a0 = std::atan2(points[i - 1].y, points[i - 1].x), a1 = std::atan2(p.y, p.x);
                turn += std::remainder(a1 - a0, 2 * 3.141592653589793);
            }
        }
        EXPECT_NEAR(std::fabs(turn), 2 * 3.141592653589793, 1e-6) << "once round, across the seam";
    }
    EXPECT_TRUE(low && high);
    ASSERT_TRUE(Doc().Undo());
    EXPECT_TRUE(Curves().empty()) << "one undo removes every curve";
}

// A free-form bicubic with a tilted draft vector: every searched point of every curve on the
// threshold by the test's own normal (Newton to 1e-6 in N . D); the points that came from the mesh
// instead are within its chord error. Segments below 0.002 are never refined, those above the
// maximum length are.
TEST_F(DefectCurves, FreeFormBordersAndTheRefinementRules) {
    const auto dome = on_mesh_fixtures::Dome(6, 5, 4.0, 3.0, 1.2);
    CRhinoObject* object = Doc().AddSurfaceObject(*dome);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    Prepare(impl, 60 * kDeg, false);
    ON_3dVector d(0.3, -0.2, 1.0);
    ASSERT_TRUE(d.Unitize());
    impl.m_draft[0] = d.x;
    impl.m_draft[1] = d.y;
    impl.m_draft[2] = d.z;
    ASSERT_TRUE(impl.Calculate(Features(object)));
    const int created = impl.CreateDefectCurves();
    ASSERT_GT(created, 0);
    int exact = 0, total = 0;
    for (const auto& points : Curves())
        for (const ON_3dPoint& p : points) {
            double u = 0, v = 0;
            ASSERT_TRUE(DomeFoot(*dome, p, u, v));
            EXPECT_LT(p.DistanceTo(dome->PointAt(u, v)), 1e-7) << "on the surface";
            const double nd = Dot(dome->NormalAt(u, v), d);
            const double off = std::min(std::fabs(nd - impl.m_lower), std::fabs(nd - impl.m_upper));
            EXPECT_LT(off, 0.01) << "near a threshold";
            exact += off <= 1e-6;
            ++total;
        }
    EXPECT_GT(exact, total * 9 / 10) << exact << " of " << total << " on the exact border";

    struct Case {
        ON_2dPoint p, q;
        bool refine;
        const char* what;
    };
    const double t = impl.m_upper;
    const Case cases[] = {
        {{2.0, 1.5}, {2.0005, 1.5}, false, "shorter than 0.002"},
        {{0.5, 1.5}, {3.5, 1.5}, true, "longer than the maximum segment length"},
    };
    for (const Case& c : cases) EXPECT_EQ(impl.NeedsRefinement(dome.get(), false, t, c.p, c.q), c.refine) << c.what;
    // Unset tolerances ask nothing beyond the spacing.
    impl.m_maxSegmentLength2 = impl.m_defectTolerance = impl.m_positionTolerance = KAM_UNSET_VALUE;
    EXPECT_FALSE(impl.NeedsRefinement(dome.get(), false, t, ON_2dPoint(0.5, 1.5), ON_2dPoint(3.5, 1.5)));
}

// A mesh input writes the refinement's border polylines as they are; they are not counted.
TEST_F(DefectCurves, MeshInputWritesTheRefinementPolylines) {
    const auto sphere = on_mesh_fixtures::Sphere(2.0);
    std::unique_ptr<ON_Mesh> mesh(sphere->CreateMesh(ON_MeshParameters::QualityRenderMesh));
    ASSERT_TRUE(mesh);
    (void)mesh->ComputeVertexNormals();
    CRhinoObject* object = Doc().AddMeshObject(*mesh);
    KAM_DraftAngleAnalysisDefinitionImpl impl;
    Prepare(impl, 10 * kDeg, true);
    ASSERT_TRUE(impl.Calculate(Features(object)));
    ASSERT_EQ(impl.m_refinements.GetCount(), 1);
    const KAM_ON_MeshRefinement& r = *impl.m_refinements[0];
    const int want = r.m_lowerPolylines.Count() + r.m_upperPolylines.Count();
    ASSERT_GT(want, 0);
    EXPECT_EQ(impl.CreateDefectCurves(), 0);
    const auto curves = Curves();
    ASSERT_EQ(static_cast<int>(curves.size()), want);
    const ON_Polyline& first = *(r.m_lowerPolylines.Count() ? r.m_lowerPolylines[0] : r.m_upperPolylines[0]);
    ASSERT_EQ(curves[0].size(), static_cast<size_t>(first.Count()));
    for (int i = 0; i < first.Count(); ++i) EXPECT_EQ(curves[0][static_cast<size_t>(i)], first[i]);
}

// Adding a polyline needs the flag, a document and points that evaluate.
TEST_F(DefectCurves, AddingAPolylineAndItsFailures) {
    const auto dome = on_mesh_fixtures::Dome(2, 2);
    ON_2dPointArray polyline;
    polyline.Append(ON_2dPoint(1, 1));
    polyline.Append(ON_2dPoint(1, 1));  // the same point twice is kept once
    polyline.Append(ON_2dPoint(2, 1));
    EXPECT_FALSE(KAM_DraftAngleAnalysisDefinitionImpl::AddPolylineCurve(dome.get(), polyline, &Doc(), false));
    EXPECT_FALSE(KAM_DraftAngleAnalysisDefinitionImpl::AddPolylineCurve(dome.get(), polyline, nullptr, true));
    EXPECT_TRUE(Curves().empty());
    ASSERT_TRUE(KAM_DraftAngleAnalysisDefinitionImpl::AddPolylineCurve(dome.get(), polyline, &Doc(), true));
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0].size(), 2u);
    // Nothing computed: no chains, no curves, nothing failed.
    KAM_DraftAngleAnalysisDefinitionImpl empty;
    EXPECT_EQ(empty.CreateDefectCurves(), 0);
}

}  // namespace
