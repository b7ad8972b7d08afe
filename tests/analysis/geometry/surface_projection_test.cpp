// Surface refits and projections: results measured by the test against closed forms of the targets.
#include "analysis/geometry/surface_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "analysis/geometry/polyline_utilities.h"
#include "analysis/geometry/surface_deviation.h"
#include "analysis_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using analysis_fixtures::FlatPatch;
using analysis_fixtures::GridMesh;
constexpr double kLargest = std::numeric_limits<double>::max();

// A flat bicubic over [x0, x1] x [y0, y1] at height z.
std::unique_ptr<ON_NurbsSurface> FlatBicubic(double x0, double y0, double x1, double y1, double z) {
    auto s = FlatPatch(x0, y0, x1, y1, z);
    EXPECT_TRUE(s->IncreaseDegree(0, 3));
    EXPECT_TRUE(s->IncreaseDegree(1, 3));
    return s;
}

// The largest of f over a 60 x 60 grid of the surface.
double WorstSample(const ON_NurbsSurface& s, const std::function<double(const ON_3dPoint&)>& f) {
    double worst = 0.0;
    for (int a = 0; a <= 60; ++a)
        for (int b = 0; b <= 60; ++b)
            worst = std::max(worst, f(s.PointAt(s.Domain(0).ParameterAt(a / 60.0), s.Domain(1).ParameterAt(b / 60.0))));
    return worst;
}

bool SameControlPoints(const ON_NurbsSurface& a, const ON_NurbsSurface& b) {
    if (a.CVCount(0) != b.CVCount(0) || a.CVCount(1) != b.CVCount(1) || a.Degree(0) != b.Degree(0) ||
        a.Degree(1) != b.Degree(1))
        return false;
    for (int i = 0; i < a.CVCount(0); ++i)
        for (int j = 0; j < a.CVCount(1); ++j) {
            ON_3dPoint p, q;
            (void)a.GetCV(i, j, p);
            (void)b.GetCV(i, j, q);
            if (!(p == q)) return false;
        }
    return true;
}

// The refits' own measure recomputed as stated: 10 x 10 iso-lines against the mesh.
double RefitMeasure(const ON_NurbsSurface& s, const ON_Mesh& mesh) {
    KAM_SurfaceDeviation d;
    ON_SimpleArray<ON_PolylineCurve*> lines = d.BuildIsoLineGraphs(&s, 10, 10);
    const bool ok = d.MeasureLinesToGeometry(lines, &s, &mesh);
    DeleteArrayObjects(lines);
    return ok && d.Valid ? d.MaxDeviation : 6.17160506171605e307;
}

double Height(double x, double y) { return 0.3 + 0.04 * (x * x + y * y) - 0.02 * x * y; }
// Vertical distance to the exact height field bounds the distance from above.
double OffHeight(const ON_3dPoint& p) { return std::fabs(p.z - Height(p.x, p.y)); }

}  // namespace

// The control-point step on one control point over a flat mesh 1 below: the first pass lowers the
// measure from the largest double to 1 (the other corners stay 1 above), the second measures 1 again
// and is dropped, so the first pass's move is what remains. A corner moves by the full offset to its
// target, an edge or inner control point by twice its surface point's offset.
TEST(SurfaceRefit, CornersMoveByTheOffsetOthersByTwiceIt) {
    const auto mesh = analysis_fixtures::FlatGridMesh(6, 3.0, 0.0);
    for (const auto& [ci, cj] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{0, 1}, std::pair{2, 3}, std::pair{1, 1}}) {
        SCOPED_TRACE(ci * 10 + cj);
        auto s = FlatBicubic(0, 0, 3, 3, 1.0);
        double maximum = kLargest;
        FitSurfaceControlPointToGeometry(maximum, mesh.get(), ci, cj, *s);
        ON_3dPoint p;
        ASSERT_TRUE(s->GetCV(ci, cj, p));
        const bool corner = (ci == 0 || ci == 3) && (cj == 0 || cj == 3);
        EXPECT_NEAR(p.z, corner ? 0.0 : -1.0, 1e-6);
        EXPECT_NEAR(maximum, 1.0, 1e-6);
    }
    const auto plane = FlatPatch(-5, -5, 5, 5, 0.0);
    // A tolerance above the current deviation changes nothing.
    auto again = FlatBicubic(0, 0, 3, 3, 1.0);
    const ON_NurbsSurface before(*again);
    double current = 0.5;
    FitSurfaceToSurface(current, 1.0, plane.get(), *again);
    EXPECT_EQ(current, 0.5);
    EXPECT_TRUE(SameControlPoints(*again, before));
}

// The refits never leave the surface worse by their own measure, and the out value is that measure.
TEST(SurfaceRefit, RefitsImproveAndReportTheirMeasure) {
    const auto mesh = GridMesh(30, 3.0, Height);
    auto s = FlatBicubic(0.2, 0.2, 2.8, 2.8, 1.0);
    const double before = RefitMeasure(*s, *mesh);
    double maximum = kLargest;
    FitSurfaceToGeometry(maximum, 0.01, mesh.get(), *s);
    EXPECT_LT(maximum, before);
    EXPECT_NEAR(RefitMeasure(*s, *mesh), maximum, 1e-12);
    EXPECT_LE(maximum, 0.05);
    EXPECT_LE(WorstSample(*s, OffHeight), 0.1);

    // The polysurface refit, through a brep of the exact height field as a bicubic.
    auto target = FlatBicubic(-1, -1, 4, 4, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            ON_3dPoint p;
            (void)target->GetCV(i, j, p);
            (void)target->SetCV(i, j, ON_3dPoint(p.x, p.y, 0.5 + 0.1 * i - 0.05 * j));  // a plane
        }
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*target, nullptr));
    ASSERT_TRUE(brep);
    auto b = FlatBicubic(0.5, 0.5, 2.5, 2.5, 2.0);
    double brep_max = kLargest;
    FitSurfaceToBrep(brep_max, brep.get(), *b);
    KAM_SurfaceDeviation check;
    ASSERT_TRUE(check.ComputeSurfaceToBrep(b.get(), brep.get()));
    EXPECT_NEAR(check.MaxDeviation, brep_max, 1e-12);
    EXPECT_LE(brep_max, 0.1);

    // Null targets and bad indices change nothing.
    const ON_NurbsSurface kept(*s);
    double untouched = 1.0;
    FitSurfaceToGeometry(untouched, 0.01, nullptr, *s);
    FitSurfaceToBrep(untouched, nullptr, *s);
    FitSurfaceToSurface(untouched, 0.01, nullptr, *s);
    FitSurfaceControlPointToGeometry(untouched, mesh.get(), 4, 0, *s);
    FitSurfaceControlPointToGeometry(untouched, mesh.get(), 0, -1, *s);
    EXPECT_EQ(untouched, 1.0);
    EXPECT_TRUE(SameControlPoints(*s, kept));
}

TEST(SurfaceProjection, OntoAPlane) {
    const auto plane = FlatPatch(-5, -5, 5, 5, 0.0);
    const auto source = FlatBicubic(0, 0, 2, 2, 1.0);
    std::unique_ptr<ON_NurbsSurface> on_plane(
        ProjectSurfaceToSurfaceAlongVector(source.get(), false, ON_3dVector(0, 0, -1), plane.get(), 5, 0.01));
    ASSERT_TRUE(on_plane);
    EXPECT_LE(WorstSample(*on_plane, [](const ON_3dPoint& p) { return std::fabs(p.z); }), 0.01);

    // Already on the target: a duplicate of the input.
    const auto flat = FlatBicubic(0, 0, 2, 2, 0.0);
    std::unique_ptr<ON_NurbsSurface> same(
        ProjectSurfaceToSurfaceAlongVector(flat.get(), false, ON_3dVector(0, 0, -1), plane.get(), 5, 0.01));
    ASSERT_TRUE(same);
    EXPECT_NE(same.get(), flat.get());
    EXPECT_TRUE(SameControlPoints(*same, *flat));
}

// Onto a sphere of radius 2: corners on it; within the tolerance, or the input back unchanged.
TEST(SurfaceProjection, OntoASphere) {
    // The upper part of the sphere over the cap only: the measurements' cost grows with the target.
    const ON_Plane xz(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    ON_NurbsCurve profile;
    ASSERT_GT(ON_ArcCurve(ON_Arc(xz, 2.0, 0.5 * on_mesh_fixtures::kPi)).GetNurbForm(profile), 0);
    ON_RevSurface part;
    ASSERT_TRUE(part.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)),
                            ON_Interval(on_mesh_fixtures::kPi / 6, 5 * on_mesh_fixtures::kPi / 6)));
    auto sphere = std::make_unique<ON_NurbsSurface>();
    ASSERT_GT(part.GetNurbForm(*sphere), 0);
    const auto cap = FlatBicubic(-0.5, 0.6, 0.5, 1.3, 3.0);
    // The two maximum degrees are independent runs: one worker each.
    const int degrees[] = {-1, 4};
    bool moved[2] = {false, false};
    kam_test::ForEachCase(2, [&](int k) {
        const int m = degrees[k];
        SCOPED_TRACE(m);
        std::unique_ptr<ON_NurbsSurface> r(
            ProjectSurfaceToSurfaceAlongVector(cap.get(), false, ON_3dVector(0, 0, -1), sphere.get(), m, 0.05));
        ASSERT_TRUE(r);
        if (SameControlPoints(*r, *cap)) return;
        moved[k] = true;
        EXPECT_LE(r->Degree(0), std::max(3, m));
        if (m == -1) EXPECT_EQ(r->Degree(0), 3);
        for (int i : {0, r->CVCount(0) - 1})
            for (int j : {0, r->CVCount(1) - 1}) {
                ON_3dPoint p;
                (void)r->GetCV(i, j, p);
                EXPECT_NEAR(p.DistanceTo(ON_3dPoint(0, 0, 0)), 2.0, 1e-6);
            }
        const double off =
            WorstSample(*r, [](const ON_3dPoint& p) { return std::fabs(p.DistanceTo(ON_3dPoint(0, 0, 0)) - 2.0); });
        if (r->Degree(0) < std::max(3, m)) EXPECT_LE(off, 0.011);  // stopped below the limit: met
        EXPECT_LT(off, 0.1);
    });
    EXPECT_TRUE(moved[0] || moved[1]);
}

TEST(SurfaceProjection, OntoAMeshAndBadInput) {
    const auto plane = FlatPatch(-5, -5, 5, 5, 0.0);
    const auto source = FlatBicubic(0, 0, 2, 2, 1.0);
    // Onto a mesh of a height field.
    const auto mesh = GridMesh(30, 3.0, Height);
    const auto over = FlatBicubic(0.3, 0.3, 2.7, 2.7, 2.0);
    std::unique_ptr<ON_NurbsSurface> on_mesh(
        ProjectSurfaceToMeshAlongVector(over.get(), false, ON_3dVector(0, 0, -1), mesh.get(), 5, 0.01));
    ASSERT_TRUE(on_mesh);
    EXPECT_LE(WorstSample(*on_mesh, OffHeight), 0.05);

    // Bad input.
    const ON_3dVector bad(ON_UNSET_VALUE, 0, 0), down(0, 0, -1);
    EXPECT_EQ(ProjectSurfaceToSurfaceAlongVector(nullptr, false, down, plane.get(), 3, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToSurfaceAlongVector(source.get(), false, bad, plane.get(), 3, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToSurfaceAlongVector(source.get(), false, down, nullptr, 3, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToSurfaceAlongVector(source.get(), false, down, plane.get(), 33, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToSurfaceAlongVector(source.get(), false, down, plane.get(), 3, -0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToMeshAlongVector(source.get(), false, bad, mesh.get(), 3, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToMeshAlongVector(source.get(), false, down, nullptr, 3, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToMeshAlongVector(source.get(), false, down, mesh.get(), 33, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceToMeshAlongVector(source.get(), false, down, mesh.get(), 3, -1.0), nullptr);
}

// Only control point (i, j) moves; every other one is bit-identical.
TEST(SurfaceProjection, OneControlPointOntoAMesh) {
    const auto mesh = GridMesh(30, 3.0, Height);
    const auto s = FlatBicubic(0.3, 0.3, 2.7, 2.7, 2.0);
    for (const auto& [ci, cj] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{3, 1}}) {
        SCOPED_TRACE(ci * 10 + cj);
        std::unique_ptr<ON_NurbsSurface> r(
            ProjectSurfaceControlPointToMesh(s.get(), ci, cj, ON_3dVector(0, 0, -1), mesh.get(), 0.1));
        ASSERT_TRUE(r);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                ON_3dPoint p, q;
                (void)s->GetCV(i, j, p);
                (void)r->GetCV(i, j, q);
                if (i == ci && j == cj)
                    EXPECT_GT(p.DistanceTo(q), 0.5);
                else
                    EXPECT_TRUE(p == q) << i << " " << j;
            }
    }
    // A corner lands on the mesh: its own surface point dropped along the normal.
    std::unique_ptr<ON_NurbsSurface> corner(
        ProjectSurfaceControlPointToMesh(s.get(), 0, 0, ON_3dVector(0, 0, -1), mesh.get(), 0.1));
    ON_3dPoint c;
    (void)corner->GetCV(0, 0, c);
    EXPECT_LT(OffHeight(c), 0.01);
    for (const auto& [i, j] : {std::pair{-1, 0}, std::pair{0, 4}, std::pair{4, 0}, std::pair{0, -1}})
        EXPECT_EQ(ProjectSurfaceControlPointToMesh(s.get(), i, j, ON_3dVector(0, 0, -1), mesh.get(), 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceControlPointToMesh(s.get(), 0, 0, ON_3dVector(0, 0, -1), nullptr, 0.1), nullptr);
    EXPECT_EQ(ProjectSurfaceControlPointToMesh(s.get(), 0, 0, ON_3dVector(ON_UNSET_VALUE, 0, 0), mesh.get(), 0.1),
              nullptr);
    EXPECT_EQ(ProjectSurfaceControlPointToMesh(s.get(), 0, 0, ON_3dVector(0, 0, -1), mesh.get(), -0.1), nullptr);
}

// Projected along -z onto a flat mesh that covers only part of it, the control points whose surface
// points miss the mesh take the mesh's closest points of those surface points: the whole net lands
// flat on the mesh, the corner beside it on the mesh's nearest corner.
TEST(SurfaceProjection, AControlPointMissingTheMeshTakesItsClosestPoint) {
    const auto mesh = GridMesh(8, 2.0, [](double, double) { return 0.0; });
    for (int k = 0; k < mesh->VertexCount(); ++k) mesh->m_V[k].x += 1.0f, mesh->m_V[k].y += 1.0f;  // [1, 3]^2
    const auto s = FlatBicubic(0, 0, 2, 2, 1.0);
    std::unique_ptr<ON_NurbsSurface> r(
        ProjectSurfaceToMeshAlongVector(s.get(), false, ON_3dVector(0, 0, -1), mesh.get(), -1, 0.01));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->CVCount(0), 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            ON_3dPoint c;
            ASSERT_TRUE(r->GetCV(i, j, c));
            EXPECT_NEAR(c.z, 0.0, 1e-6) << i << " " << j;
            EXPECT_GE(c.x, 1.0 - 1e-6) << i << " " << j;
            EXPECT_GE(c.y, 1.0 - 1e-6) << i << " " << j;
        }
    ON_3dPoint corner;
    ASSERT_TRUE(r->GetCV(0, 0, corner));
    EXPECT_LT(corner.DistanceTo(ON_3dPoint(1, 1, 0)), 1e-6) << corner.x << " " << corner.y << " " << corner.z;
}
