// Curve projection: results measured by the test itself against closed forms of the targets.
#include "analysis/geometry/curve_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using analysis_fixtures::FlatPatch;
using analysis_fixtures::GridMesh;

constexpr double kPi = 3.14159265358979323846;

// Radius r about the x axis over x in [-half, half]; the seam at the bottom (z = -r).
std::unique_ptr<ON_RevSurface> CylinderAlongX(double r, double half) {
    auto rev = std::make_unique<ON_RevSurface>();
    const ON_LineCurve profile(ON_3dPoint(-half, 0, -r), ON_3dPoint(half, 0, -r));
    if (!rev->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), ON_Interval(0.0, 2 * kPi)))
        return nullptr;
    return rev;
}

// The largest of f over 400 even samples of the curve.
double WorstSample(const ON_Curve& c, const std::function<double(const ON_3dPoint&)>& f) {
    const ON_Interval d = c.Domain();
    double worst = 0.0;
    for (int k = 0; k <= 400; ++k) worst = std::max(worst, f(c.PointAt(d.ParameterAt(k / 400.0))));
    return worst;
}

struct Owned {
    ON_SimpleArray<ON_NurbsCurve*> curves;
    ~Owned() {
        for (int i = 0; i < curves.Count(); ++i) delete curves[i];
    }
};

std::unique_ptr<ON_NurbsCurve> Line(const ON_3dPoint& a, const ON_3dPoint& b, int degree, double t0, double t1) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, degree + 1);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i <= degree; ++i) (void)c->SetCV(i, a + (b - a) * (double(i) / degree));
    (void)c->SetDomain(t0, t1);
    return c;
}

}  // namespace

// One table of projections, each result checked on dense samples against the target's closed form.
TEST(CurveProjection, ResultsLieOnTheTargetAndKeepTheirDomainsAndDegrees) {
    const double rho = 1.5, r = 2.5, tol = 0.01;
    const auto cylinder = CylinderAlongX(r, 4.0);
    ASSERT_TRUE(cylinder);
    const auto sphere = on_mesh_fixtures::Sphere(2.0);
    ASSERT_TRUE(sphere);
    const auto plane = FlatPatch(-5, -5, 5, 5);
    // z = 0.05 (x^2 + y^2) over [0, 4]^2: its distance checked through the exact height field.
    const auto bowl = GridMesh(40, 4.0, [](double x, double y) { return 0.05 * (x * x + y * y); });

    ON_ArcCurve circle(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(0, 0, 1)), rho));
    ON_NurbsCurve circle_nurbs;
    ASSERT_GT(circle.GetNurbForm(circle_nurbs), 0);
    (void)circle_nurbs.SetDomain(2.0, 5.0);
    const auto over_sphere = Line(ON_3dPoint(-1, 1, 2.5), ON_3dPoint(1, 1.2, 2.7), 3, 0.0, 1.0);
    const auto straight = Line(ON_3dPoint(-2, -1, 3), ON_3dPoint(2, 1.5, 3), 3, 3.0, 4.0);
    const auto over_bowl = Line(ON_3dPoint(0.5, 0.5, 3), ON_3dPoint(3.5, 3.0, 3), 2, 0.0, 2.0);
    ON_3dPointArray zigzag;
    for (const ON_3dPoint& p : {ON_3dPoint(-3, 0, 2), ON_3dPoint(-1, 2, 2), ON_3dPoint(1, -1, 2), ON_3dPoint(3, 1, 2)})
        zigzag.Append(p);
    const ON_PolylineCurve polyline(zigzag);
    const auto far_away = Line(ON_3dPoint(100, 100, 3), ON_3dPoint(101, 100, 3), 3, 0.0, 1.0);

    auto on_cylinder = [r](const ON_3dPoint& p) { return std::fabs(std::hypot(p.y, p.z) - r); };
    auto on_sphere = [](const ON_3dPoint& p) { return std::fabs(p.DistanceTo(ON_3dPoint(0, 0, 0)) - 2.0); };
    auto on_plane = [](const ON_3dPoint& p) { return std::fabs(p.z); };
    // Vertical distance bounds the distance to the graph from above.
    auto on_bowl = [](const ON_3dPoint& p) { return std::fabs(p.z - 0.05 * (p.x * p.x + p.y * p.y)); };

    struct Case {
        std::string name;
        std::function<ON_SimpleArray<ON_NurbsCurve*>()> run;
        int count;                                     // expected number of curves
        std::function<double(const ON_3dPoint&)> off;  // distance from the target
        double t0, t1;                                 // expected domain
        int degree;                                    // expected degree, -1: above the input's
        double tolerance;
        std::function<double(const ON_3dPoint&)> also = nullptr;  // a second measure within the tolerance
    };
    const int max_degree = 24;
    const std::vector<Case> cases = {
        {"circle onto the cylinder along -z",
         [&] {
             return ProjectCurveToSurfaceAlongVector(&circle_nurbs, false, false, ON_3dVector(0, 0, -1), cylinder.get(),
                                                     max_degree, tol);
         },
         1, on_cylinder, 2.0, 5.0, -1, tol,
         // (x, y) stays on the circle: the projection ran along z.
         [rho](const ON_3dPoint& p) { return std::fabs(std::hypot(p.x, p.y) - rho); }},
        {"normal mode onto the sphere",
         [&] {
             return ProjectCurveToSurfaceAlongVector(over_sphere.get(), false, true, ON_3dVector(0, 0, -1),
                                                     sphere.get(), max_degree, tol);
         },
         1, on_sphere, 0.0, 1.0, 0, tol},
        {"a straight cubic onto a plane keeps degree 3",
         [&] {
             return ProjectCurveToSurfaceAlongVector(straight.get(), false, false, ON_3dVector(0, 0, -1), plane.get(),
                                                     max_degree, tol);
         },
         1, on_plane, 3.0, 4.0, 3, 1e-6},
        {"a polyline projects its own vertices",
         [&] {
             return ProjectCurveToSurfaceAlongVector(&polyline, false, false, ON_3dVector(0, 0, -1), plane.get(), 1,
                                                     10.0);
         },
         1, on_plane, 0.0, 3.0, 1, 1e-9},
        {"a curve that misses the surface",
         [&] {
             return ProjectCurveToSurfaceAlongVector(far_away.get(), false, false, ON_3dVector(0, 0, -1), plane.get(),
                                                     max_degree, tol);
         },
         0, on_plane, 0, 0, 0, 0},
        {"a quadratic onto a mesh runs on [0, 1]",
         [&] {
             return ProjectCurveToMeshAlongVector(over_bowl.get(), false, false, ON_3dVector(0, 0, -1), bowl.get(),
                                                  max_degree, tol);
         },
         1, on_bowl, 0.0, 1.0, 0,
         tol + 2e-3},  // the mesh's own chord error, 0.05 * 0.1^2 / 4 per cell, and float vertices
        {"a curve that misses the mesh",
         [&] {
             return ProjectCurveToMeshAlongVector(far_away.get(), false, false, ON_3dVector(0, 0, -1), bowl.get(),
                                                  max_degree, tol);
         },
         0, on_bowl, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned out{c.run()};
        ASSERT_EQ(out.curves.Count(), c.count);
        for (int i = 0; i < out.curves.Count(); ++i) {
            const ON_NurbsCurve& N = *out.curves[i];
            EXPECT_LE(WorstSample(N, c.off), c.tolerance);
            if (c.also) EXPECT_LE(WorstSample(N, c.also), c.tolerance);
            EXPECT_DOUBLE_EQ(N.Domain()[0], c.t0);
            EXPECT_DOUBLE_EQ(N.Domain()[1], c.t1);
            if (c.degree > 0) EXPECT_EQ(N.Degree(), c.degree);
            if (c.degree < 0) EXPECT_GT(N.Degree(), 2);
            EXPECT_LE(N.Degree(), max_degree);
        }
    }
    // The polyline's ends are its first and last vertices dropped onto the plane.
    Owned poly_out{
        ProjectCurveToSurfaceAlongVector(&polyline, false, false, ON_3dVector(0, 0, -1), plane.get(), 1, 10.0)};
    ASSERT_EQ(poly_out.curves.Count(), 1);
    EXPECT_LT(poly_out.curves[0]->PointAtStart().DistanceTo(ON_3dPoint(-3, 0, 0)), 1e-9);
    EXPECT_LT(poly_out.curves[0]->PointAtEnd().DistanceTo(ON_3dPoint(3, 1, 0)), 1e-9);
    // A degree too low for the tolerance: the degree stops at the maximum.
    Owned capped{
        ProjectCurveToSurfaceAlongVector(&circle_nurbs, false, false, ON_3dVector(0, 0, -1), cylinder.get(), 3, 1e-9)};
    ASSERT_EQ(capped.curves.Count(), 1);
    EXPECT_EQ(capped.curves[0]->Degree(), 3);
}

// The polysurface projection fits on the input's knot vector; its degree and tolerance are only checked.
TEST(CurveProjection, BrepProjectionKeepsTheKnotVector) {
    const auto plane = FlatPatch(-5, -5, 5, 5);
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*plane, nullptr));
    ASSERT_TRUE(brep);
    ON_NurbsCurve wave(3, false, 4, 8);
    (void)wave.MakeClampedUniformKnotVector(0.5);
    for (int i = 0; i < 8; ++i) (void)wave.SetCV(i, ON_3dPoint(-3 + 6.0 * i / 7, std::sin(i), 2 + 0.1 * i));
    std::unique_ptr<ON_NurbsCurve> out(
        ProjectCurveToBrepAlongVector(&wave, ON_3dVector(0, 0, -1), brep.get(), 3, 0.01));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->KnotCount(), wave.KnotCount());
    for (int i = 0; i < wave.KnotCount(); ++i) EXPECT_DOUBLE_EQ(out->Knot(i), wave.Knot(i));
    EXPECT_EQ(out->Degree(), 3);
    EXPECT_LE(WorstSample(*out, [](const ON_3dPoint& p) { return std::fabs(p.z); }), 1e-6);
    // The fit follows the curve's shadow on the plane: brute force over dense samples of the curve.
    std::vector<ON_3dPoint> shadow;
    for (int k = 0; k <= 2000; ++k) shadow.push_back(wave.PointAt(wave.Domain().ParameterAt(k / 2000.0)));
    EXPECT_LE(WorstSample(*out,
                          [&](const ON_3dPoint& p) {
                              double best = 1e300;
                              for (const ON_3dPoint& q : shadow)
                                  best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
                              return best;
                          }),
              0.1);  // the fit is faired
    EXPECT_LT(out->PointAtStart().DistanceTo(ON_3dPoint(-3, 0, 0)), 1e-6);

    const ON_LineCurve line(ON_3dPoint(0, 0, 1), ON_3dPoint(1, 0, 1));
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&line, ON_3dVector(0, 0, -1), brep.get(), 3, 0.01), nullptr);
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&wave, ON_3dVector(0, 0, -1), nullptr, 3, 0.01), nullptr);
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&wave, ON_3dVector(ON_UNSET_VALUE, 0, -1), brep.get(), 3, 0.01), nullptr);
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&wave, ON_3dVector(0, 0, -1), brep.get(), 0, 0.01), nullptr);
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&wave, ON_3dVector(0, 0, -1), brep.get(), 33, 0.01), nullptr);
    EXPECT_EQ(ProjectCurveToBrepAlongVector(&wave, ON_3dVector(0, 0, -1), brep.get(), 3, -1.0), nullptr);
}

TEST(CurveProjection, BadInputGivesNothing) {
    const auto plane = FlatPatch(-5, -5, 5, 5);
    const auto mesh = analysis_fixtures::FlatGridMesh(4, 4.0);
    const auto curve = Line(ON_3dPoint(0, 0, 1), ON_3dPoint(1, 1, 1), 3, 0.0, 1.0);
    ON_NurbsCurve nan_curve = *curve;
    (void)nan_curve.SetCV(1, ON_3dPoint(std::numeric_limits<double>::quiet_NaN(), 0, 1));
    const ON_3dVector down(0, 0, -1), bad(ON_UNSET_VALUE, 0, 0);
    ON_Mesh no_faces;
    (void)no_faces.SetVertex(0, ON_3dPoint(0, 0, 0));
    struct Call {
        const char* name;
        std::function<ON_SimpleArray<ON_NurbsCurve*>()> run;
    };
    const std::vector<Call> calls = {
        {"null curve",
         [&] { return ProjectCurveToSurfaceAlongVector(nullptr, false, false, down, plane.get(), 3, 0.1); }},
        {"null surface",
         [&] { return ProjectCurveToSurfaceAlongVector(curve.get(), false, false, down, nullptr, 3, 0.1); }},
        {"bad direction",
         [&] { return ProjectCurveToSurfaceAlongVector(curve.get(), false, false, bad, plane.get(), 3, 0.1); }},
        {"degree 0",
         [&] { return ProjectCurveToSurfaceAlongVector(curve.get(), false, false, down, plane.get(), 0, 0.1); }},
        {"degree 33",
         [&] { return ProjectCurveToSurfaceAlongVector(curve.get(), false, false, down, plane.get(), 33, 0.1); }},
        {"negative tolerance",
         [&] { return ProjectCurveToSurfaceAlongVector(curve.get(), false, false, down, plane.get(), 3, -0.1); }},
        {"mesh: null curve",
         [&] { return ProjectCurveToMeshAlongVector(nullptr, false, false, down, mesh.get(), 3, 0.1); }},
        {"mesh: null mesh",
         [&] { return ProjectCurveToMeshAlongVector(curve.get(), false, false, down, nullptr, 3, 0.1); }},
        {"mesh: bad direction",
         [&] { return ProjectCurveToMeshAlongVector(curve.get(), false, false, bad, mesh.get(), 3, 0.1); }},
        {"mesh: degree 33",
         [&] { return ProjectCurveToMeshAlongVector(curve.get(), false, false, down, mesh.get(), 33, 0.1); }},
        {"mesh: negative tolerance",
         [&] { return ProjectCurveToMeshAlongVector(curve.get(), false, false, down, mesh.get(), 3, -1); }},
        {"mesh without faces",
         [&] { return ProjectCurveToMeshAlongVector(curve.get(), false, false, down, &no_faces, 3, 0.1); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        Owned out{c.run()};
        EXPECT_EQ(out.curves.Count(), 0);
    }
    // NaN control points: no hang, no crash; whatever comes back is finite.
    for (bool normal : {false, true}) {
        Owned a{ProjectCurveToSurfaceAlongVector(&nan_curve, false, normal, down, plane.get(), 5, 0.1)};
        Owned b{ProjectCurveToMeshAlongVector(&nan_curve, false, normal, down, mesh.get(), 5, 0.1)};
        for (const Owned* o : {&a, &b})
            for (int i = 0; i < o->curves.Count(); ++i) EXPECT_TRUE(o->curves[i]->PointAtStart().IsValid());
    }
}
