// Curve projection: results measured by the test itself against closed forms of the targets.
#include "analysis/geometry/curve_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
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

// One table of projections, each result checked on dense samples against the target's closed form;
// run in parts (each curved surface alone, then the rest: part 2) to keep each test short.
static void ProjectionTable(size_t part) {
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
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        if (std::min<size_t>(k, 2) != part) continue;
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
    if (part < 2) return;
    // The polyline's ends are its first and last vertices dropped onto the plane.
    Owned poly_out{
        ProjectCurveToSurfaceAlongVector(&polyline, false, false, ON_3dVector(0, 0, -1), plane.get(), 1, 10.0)};
    ASSERT_EQ(poly_out.curves.Count(), 1);
    EXPECT_LT(poly_out.curves[0]->PointAtStart().DistanceTo(ON_3dPoint(-3, 0, 0)), 1e-9);
    EXPECT_LT(poly_out.curves[0]->PointAtEnd().DistanceTo(ON_3dPoint(3, 1, 0)), 1e-9);
}

TEST(CurveProjection, ACircleOntoACylinderLiesOnItAndKeepsItsDomain) { ProjectionTable(0); }
TEST(CurveProjection, NormalModeOntoASphereLiesOnItAndKeepsItsDomain) { ProjectionTable(1); }
TEST(CurveProjection, ResultsLieOnTheTargetAndKeepTheirDomainsAndDegrees) { ProjectionTable(2); }

// A degree too low for one span: more spans of the maximum degree, checked by the target's closed
// forms; a tolerance no refit reaches gives nothing rather than a curve off by more.
TEST(CurveProjection, MoreSpansWhenTheDegreeIsCappedNothingWhenNoFitMeetsTheTolerance) {
    const double rho = 1.5, r = 2.5;
    const auto cylinder = CylinderAlongX(r, 4.0);
    ASSERT_TRUE(cylinder);
    const auto plane = FlatPatch(-5, -5, 5, 5);
    ON_ArcCurve circle(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(0, 0, 1)), rho));
    ON_NurbsCurve circle_nurbs;
    ASSERT_GT(circle.GetNurbForm(circle_nurbs), 0);
    (void)circle_nurbs.SetDomain(2.0, 5.0);
    auto on_cylinder = [r](const ON_3dPoint& p) { return std::fabs(std::hypot(p.y, p.z) - r); };
    Owned capped{
        ProjectCurveToSurfaceAlongVector(&circle_nurbs, false, false, ON_3dVector(0, 0, -1), cylinder.get(), 3, 1e-4)};
    ASSERT_EQ(capped.curves.Count(), 1);
    EXPECT_EQ(capped.curves[0]->Degree(), 3);
    EXPECT_GT(capped.curves[0]->SpanCount(), 1);
    EXPECT_LE(WorstSample(*capped.curves[0], on_cylinder), 1e-4);
    EXPECT_LE(
        WorstSample(*capped.curves[0], [rho](const ON_3dPoint& p) { return std::fabs(std::hypot(p.x, p.y) - rho); }),
        1e-4);
    EXPECT_DOUBLE_EQ(capped.curves[0]->Domain()[0], 2.0);
    EXPECT_DOUBLE_EQ(capped.curves[0]->Domain()[1], 5.0);
    ON_ArcCurve flat_circle(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 2), ON_3dVector(0, 0, 1)), rho));
    Owned unreachable{
        ProjectCurveToSurfaceAlongVector(&flat_circle, false, false, ON_3dVector(0, 0, -1), plane.get(), 3, 0.0)};
    EXPECT_EQ(unreachable.curves.Count(), 0);
}

// The polysurface projection fits on the input's knots, split where the tolerance needs it.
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
    // The input's knots all stay (the fit by arc length may need more spans to meet the tolerance).
    for (int i = 0; i < wave.KnotCount(); ++i) {
        bool found = false;
        for (int k = 0; k < out->KnotCount(); ++k) found = found || std::fabs(out->Knot(k) - wave.Knot(i)) < 1e-12;
        EXPECT_TRUE(found) << i;
    }
    EXPECT_DOUBLE_EQ(out->Domain()[0], wave.Domain()[0]);
    EXPECT_DOUBLE_EQ(out->Domain()[1], wave.Domain()[1]);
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
              0.01);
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

namespace {

// The largest distance from the exact projections to the curve N: each point's nearest of dense
// samples of N, narrowed by bracketing on the neighbouring samples.
double WorstMiss(const std::vector<ON_3dPoint>& exact, const ON_Curve& N) {
    const int n = 2000;
    const ON_Interval d = N.Domain();
    std::vector<ON_3dPoint> samples(n + 1);
    for (int k = 0; k <= n; ++k) samples[k] = N.PointAt(d.ParameterAt(double(k) / n));
    double worst = 0.0;
    for (const ON_3dPoint& q : exact) {
        int best = 0;
        for (int k = 1; k <= n; ++k)
            if (samples[k].DistanceTo(q) < samples[best].DistanceTo(q)) best = k;
        double lo = double(std::max(best - 1, 0)) / n, hi = double(std::min(best + 1, n)) / n;
        for (int it = 0; it < 60; ++it) {  // golden-free ternary search: the distance is unimodal here
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (N.PointAt(d.ParameterAt(a)).DistanceTo(q) < N.PointAt(d.ParameterAt(b)).DistanceTo(q))
                hi = b;
            else
                lo = a;
        }
        worst = std::max(worst, N.PointAt(d.ParameterAt(0.5 * (lo + hi))).DistanceTo(q));
    }
    return worst;
}

// A random cubic of several spans across the square [c - h, c + h]^2 at height z: its control points
// march along x with random y, so the curve bends both ways but folds back on itself nowhere.
std::unique_ptr<ON_NurbsCurve> RandomCubic(std::mt19937& rng, double c, double h, double z, int cvs) {
    std::uniform_real_distribution<double> y(c - h, c + h), jitter(-0.3, 0.3);
    auto curve = std::make_unique<ON_NurbsCurve>(3, false, 4, cvs);
    (void)curve->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < cvs; ++i)
        (void)curve->SetCV(i, ON_3dPoint(c - h + 2 * h * (i + 0.5 + jitter(rng)) / cvs, y(rng), z));
    return curve;
}

}  // namespace

// Random curves dropped along -z onto a sphere, a curved bicubic and a mesh: whenever a curve comes
// back it lies within the tolerance of the test's own exact projection of dense input samples, and
// on the target itself.
static void RandomProjectionsMeetTheTolerance(const char* filter) {
    const double r = 2.0;
    const auto sphere = on_mesh_fixtures::Sphere(r);
    ASSERT_TRUE(sphere);
    // A bicubic over [0, 4]^2 on a uniform grid of control points: x = u and y = v exactly, so the
    // vertical projection of (x, y) is S(x, y).
    ON_NurbsSurface bicubic(3, false, 4, 4, 4, 4);
    (void)bicubic.MakeClampedUniformKnotVector(0, 4.0);
    (void)bicubic.MakeClampedUniformKnotVector(1, 4.0);
    const double heights[4][4] = {
        {0, 0.8, -0.3, 0.2}, {0.5, -1.0, 1.2, 0}, {-0.4, 1.5, -0.8, 0.6}, {0.3, 0, 0.9, -0.5}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) (void)bicubic.SetCV(i, j, ON_3dPoint(4.0 * i / 3, 4.0 * j / 3, heights[i][j]));
    const int cells = 30;
    const auto mesh = GridMesh(cells, 4.0, [](double x, double y) { return 0.3 * std::sin(x) * std::cos(0.8 * y); });

    // The height under (x, y) on each target, by its closed form or its own triangles.
    auto on_sphere = [r](double x, double y) { return std::sqrt(r * r - x * x - y * y); };
    auto on_bicubic = [&](double x, double y) { return bicubic.PointAt(x, y).z; };
    auto on_mesh = [&](double x, double y) {
        const double h = 4.0 / cells;
        const int i = std::clamp(int(x / h), 0, cells - 1), j = std::clamp(int(y / h), 0, cells - 1);
        const double s = x / h - i, t = y / h - j;
        auto z = [&](int di, int dj) { return double(mesh->m_V[(j + dj) * (cells + 1) + i + di].z); };
        // Triangles (a, b, c) below the diagonal a-c and (a, c, d) above it.
        return s >= t ? z(0, 0) + s * (z(1, 0) - z(0, 0)) + t * (z(1, 1) - z(1, 0))
                      : z(0, 0) + t * (z(0, 1) - z(0, 0)) + s * (z(1, 1) - z(0, 1));
    };
    struct Case {
        const char* name;
        std::function<double(double, double)> height;
        double centre, half, tolerance;
        std::function<ON_SimpleArray<ON_NurbsCurve*>(const ON_Curve&, double)> run;
    };
    const std::vector<Case> cases = {
        {"sphere", on_sphere, 0.0, 0.75, 0.001,
         [&](const ON_Curve& c, double t) {
             return ProjectCurveToSurfaceAlongVector(&c, false, false, ON_3dVector(0, 0, -1), sphere.get(), 3, t);
         }},
        {"bicubic", on_bicubic, 2.0, 1.5, 0.01,
         [&](const ON_Curve& c, double t) {
             return ProjectCurveToSurfaceAlongVector(&c, false, false, ON_3dVector(0, 0, -1), &bicubic, 5, t);
         }},
        {"mesh", on_mesh, 2.0, 1.5, 0.01,
         [&](const ON_Curve& c, double t) {
             return ProjectCurveToMeshAlongVector(&c, false, false, ON_3dVector(0, 0, -1), mesh.get(), 3, t);
         }},
    };
    std::mt19937 rng(20261219);
    const char* only = filter;
    for (const Case& c : cases) {
        if (std::string(c.name) != only) continue;
        for (int trial = 0; trial < (c.name == std::string("sphere") ? 1 : 3); ++trial) {
            SCOPED_TRACE(std::string(c.name) + " trial " + std::to_string(trial));
            const auto curve = RandomCubic(rng, c.centre, c.half, 5.0, 5 + trial);
            Owned out{c.run(*curve, c.tolerance)};
            ASSERT_LE(out.curves.Count(), 1);
            if (out.curves.Count() == 0) continue;  // an honest failure; a result must be right
            std::vector<ON_3dPoint> exact;
            for (int k = 0; k <= 600; ++k) {
                const ON_3dPoint p = curve->PointAt(curve->Domain().ParameterAt(k / 600.0));
                exact.emplace_back(p.x, p.y, c.height(p.x, p.y));
            }
            const ON_NurbsCurve& N = *out.curves[0];
            EXPECT_LE(WorstMiss(exact, N), c.tolerance);
            // And back: the result's own points over the target (vertical distance bounds the true one).
            EXPECT_LE(WorstSample(N, [&](const ON_3dPoint& p) { return std::fabs(p.z - c.height(p.x, p.y)); }),
                      c.tolerance + 1e-9);
        }
    }
}

TEST(CurveProjection, RandomCurvesOntoASphereMeetTheExactProjection) { RandomProjectionsMeetTheTolerance("sphere"); }
TEST(CurveProjection, RandomCurvesOntoABicubicMeetTheExactProjection) { RandomProjectionsMeetTheTolerance("bicubic"); }
TEST(CurveProjection, RandomCurvesOntoAMeshMeetTheExactProjection) { RandomProjectionsMeetTheTolerance("mesh"); }
