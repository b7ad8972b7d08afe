// The shaded normal curvature computation: values against closed forms on cylinder, torus and sphere
// patches (outward normals: Su x Sv points away from the axis on these revolutions), against the
// fundamental forms by finite differences on seeded bicubic cases, the plane layouts of both modes,
// the crossing warning and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/shaded/shaded_normal_curvature_computation.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/windows/user/win_message_box.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using on_mesh_fixtures::kPi;

constexpr double kDeg = kPi / 180.0;

struct MessageLog {
    std::vector<std::wstring> texts, captions;
    static int Answer(const std::wstring& text, const std::wstring& caption, UINT, void* context) {
        auto* log = static_cast<MessageLog*>(context);
        log->texts.push_back(text);
        log->captions.push_back(caption);
        return IDOK;
    }
};

class ShadedNormalCurvature : public HostDisplayTest {
protected:
    void SetUp() override {
        HostDisplayTest::SetUp();
        WinSetMessageBoxAnswerer(&MessageLog::Answer, &m_messages);
    }
    void TearDown() override {
        WinSetMessageBoxAnswerer(nullptr, nullptr);
        HostDisplayTest::TearDown();
    }
    KAM_FeatureList Surfaces(std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list = NewFeatureList(10);
        for (CRhinoObject* o : objects)
            list.Append(CRhinoSurfaceObject::Cast(o) || !CRhinoBrepObject::Cast(o)
                            ? KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o))
                            : KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(o)));
        return list;
    }
    KAM_FeatureList Curves(std::initializer_list<const ON_Curve*> curves) {
        KAM_FeatureList list = NewFeatureList(10);
        for (const ON_Curve* c : curves)
            list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Curve_Object(Doc().AddCurveObject(*c))));
        return list;
    }
    static KAM_ShadedNormalCurvatureAnalysisDefinitionImpl_ptr Impl(int mode, int curves, double indent,
                                                                    int evaluations) {
        auto impl = KAM_ShadedNormalCurvatureAnalysisDefinitionImpl_ptr::Adopt(
            new KAM_ShadedNormalCurvatureAnalysisDefinitionImpl);
        impl->m_mode = mode;
        impl->m_curveCount = curves;
        impl->m_indent = indent;
        impl->m_evaluationCount = evaluations;
        return impl;
    }
    // Every vertex of every value mesh with its value.
    template <class F>
    static void ForEachVertex(const KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl, F f) {
        const KAM_ON_ValueMeshArray& meshes = *impl.m_display->m_valueMeshes;
        for (int m = 0; m < meshes.GetCount(); ++m) {
            ASSERT_TRUE(meshes[m]);
            const ON_Mesh& mesh = *meshes[m]->m_mesh;
            const ON_MeshTopology& top = mesh.Topology();
            for (int i = 0; i < mesh.VertexCount(); ++i)
                f(m, i, ON_3dPoint(mesh.m_V[i]), mesh.m_S[i], meshes[m]->m_values[top.m_topv_map[i]]);
        }
    }
    MessageLog m_messages;
};

// A cylinder patch of radius 2 and height 3 over a turn of 240 degrees, axis z.
std::unique_ptr<ON_RevSurface> CylinderPatch(double turn = 240.0 * kDeg, double radius = 2.0) {
    return on_mesh_fixtures::Revolve(ON_LineCurve(ON_3dPoint(radius, 0, 0), ON_3dPoint(radius, 0, 3)), turn);
}

ON_3dPoint OnCylinder(double radius, double angle, double z) {
    return ON_3dPoint(radius * std::cos(angle), radius * std::sin(angle), z);
}

// Mode 1 on a cylinder patch of radius r: a curve along a ruling gives horizontal sections (-1/r at
// every vertex), a curve around the axis gives sections along the rulings (0). The vertices are the
// surface's, on the planes.
TEST_F(ShadedNormalCurvature, CylinderSectionsAcrossAndAlongTheAxis) {
    const double r = 2.0;
    const auto patch = CylinderPatch(150.0 * kDeg, r);
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    const ON_LineCurve ruling(OnCylinder(r, 60 * kDeg, 0.2), OnCylinder(r, 60 * kDeg, 2.8));
    const ON_ArcCurve around(ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 1.5), ON_3dVector(0, 0, 1)), r),
                                    ON_Interval(20 * kDeg, 130 * kDeg)));
    struct Case {
        const ON_Curve* curve;
        double want;
        const char* what;
    };
    for (const Case& c : {Case{&ruling, -1.0 / r, "along a ruling"}, Case{&around, 0.0, "around the axis"}}) {
        auto impl = Impl(1, 10, 0.1, 20);
        ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({c.curve}))) << c.what;
        ASSERT_EQ(impl->m_display->m_valueMeshes->GetCount(), 1);
        const int vertices = (*impl->m_display->m_valueMeshes)[0]->m_mesh->VertexCount();
        EXPECT_EQ(vertices, 10 * 20) << c.what;
        ForEachVertex(*impl, [&](int, int i, const ON_3dPoint& p, const ON_2dPoint&, double value) {
            EXPECT_NEAR(value, c.want, 1e-7) << c.what << " vertex " << i;
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-5) << c.what;
            const ON_Plane& plane = impl->m_planes[static_cast<size_t>(i / 20)];
            EXPECT_NEAR((p - plane.origin) * plane.zaxis, 0.0, 1e-4) << c.what << " on its plane";
        });
        EXPECT_NEAR(impl->m_minimum, c.want, 1e-7);
        EXPECT_NEAR(impl->m_maximum, c.want, 1e-7);
    }
}

// A half frustum of radius rho = 2 + z / 4 about z (as a surface of revolution and as its rational
// NURBS form), cut across the axis. Euler's formula with the sampled direction (the parameter
// polyline through the neighbouring samples) at angle a to the parallel: the parallel's
// -1 / (rho sqrt(1 + 1/16)) times cos^2 a, the generator's 0 times sin^2 a.
TEST_F(ShadedNormalCurvature, FrustumParallels) {
    const auto cone = on_mesh_fixtures::Revolve(ON_LineCurve(ON_3dPoint(1.5, 0, -2), ON_3dPoint(2.5, 0, 2)), kPi);
    ON_NurbsSurface nurbs;
    ASSERT_GT(cone->GetNurbForm(nurbs), 0);
    const ON_LineCurve axis(ON_3dPoint(0, 0, -1.8), ON_3dPoint(0, 0, 1.8));
    for (const ON_Surface* form :
         {static_cast<const ON_Surface*>(cone.get()), static_cast<const ON_Surface*>(&nurbs)}) {
        const int e = 20;
        auto impl = Impl(1, 10, 0.0, e);
        ASSERT_TRUE(impl->Calculate(Surfaces({Doc().AddSurfaceObject(*form)}), Curves({&axis})));
        const KAM_ON_ValueMesh& vm = *(*impl->m_display->m_valueMeshes)[0];
        const ON_Mesh& mesh = *vm.m_mesh;
        ASSERT_EQ(mesh.VertexCount(), 10 * e);
        const ON_MeshTopology& top = mesh.Topology();
        double along = 0;
        for (int i = 0; i < mesh.VertexCount(); ++i) {
            const int l = i % e;
            const ON_2dPoint& a = mesh.m_S[l == 0 ? i : i - 1];
            const ON_2dPoint& b = mesh.m_S[l == e - 1 ? i : i + 1];
            ON_3dPoint p;
            ON_3dVector su, sv;
            ASSERT_TRUE(form->Ev1Der(mesh.m_S[i].x, mesh.m_S[i].y, p, su, sv));
            ON_3dVector d = (b.x - a.x) * su + (b.y - a.y) * sv, parallel(-p.y, p.x, 0);
            ASSERT_TRUE(d.Unitize() && parallel.Unitize());
            const double c = d * parallel;
            along += c * c / mesh.VertexCount();
            const double want = -c * c / ((2.0 + p.z / 4) * std::sqrt(1 + 1.0 / 16));
            EXPECT_NEAR(vm.m_values[top.m_topv_map[i]], want, 1e-6) << i;
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0 + p.z / 4, 1e-6) << "on the frustum";
        }
        // The landed plane sections wander off the parallels by some degrees (their feet on the
        // surface), which the sampled direction follows.
        EXPECT_GT(along, 0.8) << "the sections run along the parallels";
    }
}

// The reversed flag (a face reversed against its surface) negates every value of the same mesh.
TEST_F(ShadedNormalCurvature, TheReversedFlagNegatesEveryValue) {
    const auto dome = on_mesh_fixtures::Dome(4, 4);
    std::vector<ON_Plane> planes;
    for (int i = 0; i < 6; ++i) planes.emplace_back(ON_3dPoint(0.5 + 0.6 * i, 0, 0), ON_3dVector(1, 0.2, 0));
    KAM_ON_ValueMesh_ptr plain, turned;
    ASSERT_TRUE(BuildNormalCurvatureMesh(*dome, plain, 6, planes.data(), 12, false, nullptr));
    ASSERT_TRUE(BuildNormalCurvatureMesh(*dome, turned, 6, planes.data(), 12, true, nullptr));
    ASSERT_EQ(plain->m_count, turned->m_count);
    for (int i = 0; i < plain->m_count; ++i) {
        EXPECT_LT(plain->m_values[i], 0.0) << "a dome bends away from its upward normal";
        EXPECT_EQ(turned->m_values[i], -plain->m_values[i]) << i;
    }
    EXPECT_EQ(turned->m_minimum, -plain->m_maximum);
}

// Euler's formula on a torus: k = k_parallel cos^2 a + k_meridian sin^2 a with k_meridian = -1/r,
// k_parallel = -cos t / (R + r cos t) at tube angle t, a the angle between the sampled direction (the
// parameter polyline through the neighbouring samples, one-sided at the ends) and the parallel.
// Answers the mean of cos^2 a: 1 along parallels, 0 along meridians.
double CheckEuler(const KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl, const ON_Surface& torus, double R,
                  double r, int e) {
    const KAM_ON_ValueMesh& vm = *(*impl.m_display->m_valueMeshes)[0];
    const ON_Mesh& mesh = *vm.m_mesh;
    const ON_MeshTopology& top = mesh.Topology();
    double along = 0;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        const int l = i % e;
        const ON_2dPoint& a = mesh.m_S[l == 0 ? i : i - 1];
        const ON_2dPoint& b = mesh.m_S[l == e - 1 ? i : i + 1];
        ON_3dPoint p;
        ON_3dVector su, sv;
        EXPECT_TRUE(torus.Ev1Der(mesh.m_S[i].x, mesh.m_S[i].y, p, su, sv));
        ON_3dVector d = (b.x - a.x) * su + (b.y - a.y) * sv;
        EXPECT_TRUE(d.Unitize());
        ON_3dVector parallel(-p.y, p.x, 0);
        EXPECT_TRUE(parallel.Unitize());
        const double c = d * parallel, t = std::atan2(p.z, std::hypot(p.x, p.y) - R);
        const double want = -std::cos(t) / (R + r * std::cos(t)) * c * c - (1.0 - c * c) / r;
        EXPECT_NEAR(vm.m_values[top.m_topv_map[i]], want, 1e-6) << "vertex " << i;
        along += c * c;
    }
    return along / std::max(1, mesh.VertexCount());
}

// A torus patch over the outer half of the tube (tube angle -80..80 degrees, 200 degrees round):
// horizontal planes give parallels with -cos t / (R + r cos t), planes through the axis meridians
// with -1/r.
TEST_F(ShadedNormalCurvature, TorusParallelsAndMeridians) {
    const double R = 3.0, r = 1.0;
    const ON_Arc tube(ON_Circle(ON_Plane(ON_3dPoint(R, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), r),
                      ON_Interval(-80 * kDeg, 80 * kDeg));
    ON_NurbsCurve profile;
    ASSERT_GT(ON_ArcCurve(tube).GetNurbForm(profile), 0);
    const auto torus = on_mesh_fixtures::Revolve(profile, 200 * kDeg);
    CRhinoObject* surface = Doc().AddSurfaceObject(*torus);
    // A vertical line beside the rim at 100 degrees: planes normal to it are horizontal.
    const ON_LineCurve rim(ON_3dPoint((R + r) * std::cos(100 * kDeg), (R + r) * std::sin(100 * kDeg), -0.9),
                           ON_3dPoint((R + r) * std::cos(100 * kDeg), (R + r) * std::sin(100 * kDeg), 0.9));
    const ON_ArcCurve around(ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0.3), ON_3dVector(0, 0, 1)), R + 0.5),
                                    ON_Interval(30 * kDeg, 170 * kDeg)));
    {
        auto impl = Impl(1, 12, 0.05, 25);
        ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&rim})));
        EXPECT_GT(CheckEuler(*impl, *torus, R, r, 25), 0.999) << "parallels";
    }
    {
        auto impl = Impl(1, 12, 0.05, 25);
        ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&around})));
        EXPECT_LT(CheckEuler(*impl, *torus, R, r, 25), 0.001) << "meridians";
    }
}

// The normal curvature of a bicubic from its fundamental forms, derivatives by central differences,
// along the direction of the parameter polyline through the neighbouring samples.
double NormalCurvatureByDifferences(const ON_Surface& s, const ON_2dPoint& uv, const ON_2dVector& d) {
    const double h = 1e-4;
    auto P = [&](double du, double dv) { return ON_3dVector(s.PointAt(uv.x + du, uv.y + dv)); };
    const ON_3dVector su = (P(h, 0) - P(-h, 0)) / (2 * h), sv = (P(0, h) - P(0, -h)) / (2 * h);
    const ON_3dVector suu = (P(h, 0) - 2.0 * P(0, 0) + P(-h, 0)) / (h * h);
    const ON_3dVector svv = (P(0, h) - 2.0 * P(0, 0) + P(0, -h)) / (h * h);
    const ON_3dVector suv = (P(h, h) - P(h, -h) - P(-h, h) + P(-h, -h)) / (4 * h * h);
    ON_3dVector n = ON_CrossProduct(su, sv);
    n.Unitize();
    const double E = su * su, F = su * sv, G = sv * sv, L = suu * n, M = suv * n, N = svv * n;
    return (L * d.x * d.x + 2 * M * d.x * d.y + N * d.y * d.y) / (E * d.x * d.x + 2 * F * d.x * d.y + G * d.y * d.y);
}

// Seeded straight lines above a dome in random directions: every interior sample against the
// fundamental forms, and each section a single line of samples in its plane.
TEST_F(ShadedNormalCurvature, SeededDomeCasesAgainstFiniteDifferences) {
    const auto dome = on_mesh_fixtures::Dome(6, 5);
    CRhinoObject* surface = Doc().AddSurfaceObject(*dome);
    std::mt19937 random(85);
    std::uniform_real_distribution<double> angle(0, kPi), offset(-0.5, 0.5);
    for (int trial = 0; trial < 6; ++trial) {
        const double a = angle(random);
        const ON_3dVector d(std::cos(a), std::sin(a), 0.0);
        const ON_3dPoint c(2.0 + offset(random), 1.5 + offset(random), 3.0);
        const ON_LineCurve line(c - 1.2 * d, c + 1.2 * d);
        const int e = 15;
        auto impl = Impl(1, 8, 0.0, e);
        ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&line}))) << trial;
        const KAM_ON_ValueMesh& vm = *(*impl->m_display->m_valueMeshes)[0];
        const ON_Mesh& mesh = *vm.m_mesh;
        ASSERT_EQ(mesh.VertexCount() % e, 0);
        const ON_MeshTopology& top = mesh.Topology();
        for (int i = 0; i < mesh.VertexCount(); ++i) {
            const int l = i % e;
            if (l == 0 || l == e - 1) continue;
            const ON_2dVector dir = (mesh.m_S[i + 1] - mesh.m_S[i - 1]) * 0.5;
            const double want = NormalCurvatureByDifferences(*dome, mesh.m_S[i], dir);
            EXPECT_NEAR(vm.m_values[top.m_topv_map[i]], want, 2e-4 * (1 + std::fabs(want))) << trial << " " << i;
        }
        // Faces: 2 (L - 1)(e - 1) triangles between neighbouring lines.
        const int lines = mesh.VertexCount() / e;
        EXPECT_EQ(mesh.FaceCount(), 2 * (lines - 1) * (e - 1));
    }
}

// The planes of mode 1 stand at the arc-length fractions s_i = indent + i (1 - 2 indent) / (n - 1)
// of an unevenly parametrised curve, normal to its tangent; an indent above 0.4 fails.
TEST_F(ShadedNormalCurvature, RadialPlanesAtArcLengthFractions) {
    const auto patch = CylinderPatch();
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    ON_NurbsCurve cubic(3, false, 4, 4);
    const ON_3dPoint cv[4] = {{0, 0, 0}, {0.2, 0.1, 0}, {0.4, 0.3, 0.2}, {3, 2, 1}};
    for (int i = 0; i < 4; ++i) (void)cubic.SetCV(i, cv[i]);
    (void)cubic.MakeClampedUniformKnotVector(1.0);
    double length = 0.0;
    ASSERT_TRUE(cubic.GetLength(&length));
    // The test's own arc length: a fine chord sum, its polyline sampled once for every query.
    constexpr int kChords = 200000;
    std::vector<ON_3dPoint> polyline(kChords + 1);
    std::vector<double> runs(kChords + 1);
    {
        double run = 0;
        ON_3dPoint previous = cubic.PointAtStart();
        for (int k = 0; k <= kChords; ++k) {
            const ON_3dPoint q = cubic.PointAt(cubic.Domain().ParameterAt(k / double(kChords)));
            run += q.DistanceTo(previous);
            previous = q;
            polyline[static_cast<size_t>(k)] = q;
            runs[static_cast<size_t>(k)] = run;
        }
    }
    // The run to the sample nearest p (the first of equals), as a fraction of the whole. The squared
    // distance passes over the samples that are surely farther, so that only the near ones are
    // measured as before.
    auto arcFraction = [&](const ON_3dPoint& p) {
        double best = 1e300, at = 0;
        for (size_t k = 0; k < polyline.size(); ++k) {
            const ON_3dPoint& q = polyline[k];
            const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
            if (dx * dx + dy * dy + dz * dz > best * best * (1 + 1e-9)) continue;
            const double d = q.DistanceTo(p);
            if (d < best) best = d, at = runs[k];
        }
        return at / runs.back();
    };
    struct Case {
        double indent;
        bool ok;
    };
    for (const Case& c : {Case{0.0, true}, Case{0.25, true}, Case{0.4, true}, Case{0.41, false}}) {
        auto impl = Impl(1, 10, c.indent, 20);
        impl->m_surfaces.push_back(patch.get());
        impl->m_reversed.push_back(0);
        ASSERT_EQ(impl->PlaceRadialPlanes(Curves({&cubic})), c.ok) << c.indent;
        if (!c.ok) continue;
        ASSERT_EQ(impl->m_planes.size(), 10u);
        EXPECT_TRUE(impl->m_chordLengths.empty());
        for (int i = 0; i < 10; ++i) {
            const ON_Plane& plane = impl->m_planes[static_cast<size_t>(i)];
            EXPECT_NEAR(arcFraction(plane.origin), c.indent + i * (1 - 2 * c.indent) / 9, 1e-4) << c.indent << " " << i;
            double t = 0;
            ASSERT_TRUE(cubic.GetClosestPoint(plane.origin, &t));
            ON_3dVector tangent = cubic.TangentAt(t);
            EXPECT_NEAR(std::fabs(tangent * plane.zaxis), 1.0, 1e-9);
        }
        if (c.indent == 0.0) {
            EXPECT_LT(impl->m_planes.front().origin.DistanceTo(cubic.PointAtStart()), 1e-9);
            EXPECT_LT(impl->m_planes.back().origin.DistanceTo(cubic.PointAtEnd()), 1e-9);
        }
    }
    // Indent above 0.4 fails in mode 2 as well.
    auto impl = Impl(2, 10, 0.45, 20);
    const ON_LineCurve a(OnCylinder(2, 30 * kDeg, 0.2), OnCylinder(2, 30 * kDeg, 2.8));
    const ON_LineCurve b(OnCylinder(2, 150 * kDeg, 0.2), OnCylinder(2, 150 * kDeg, 2.8));
    EXPECT_FALSE(impl->Calculate(Surfaces({surface}), Curves({&a, &b})));
}

// Mode 2 between two rulings: horizontal chords, sections trimmed to the stretch between the curves,
// -1/r throughout. Drawn in opposite directions the reversed pairing is taken without a message;
// a folded second curve crosses in both pairings: one message per arming, still computed.
TEST_F(ShadedNormalCurvature, ConnectingPlanesPairingsAndTheWarning) {
    const double r = 2.0;
    const auto patch = CylinderPatch(240 * kDeg, r);
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    const ON_LineCurve a(OnCylinder(r, 30 * kDeg, 0.3), OnCylinder(r, 30 * kDeg, 2.7));
    const ON_LineCurve b(OnCylinder(r, 150 * kDeg, 0.3), OnCylinder(r, 150 * kDeg, 2.7));
    const ON_LineCurve reversedB(b.PointAtEnd(), b.PointAtStart());
    for (const ON_Curve* second : {static_cast<const ON_Curve*>(&b), static_cast<const ON_Curve*>(&reversedB)}) {
        auto impl = Impl(2, 10, 0.0, 20);
        ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&a, second})));
        EXPECT_TRUE(m_messages.texts.empty());
        ASSERT_EQ(impl->m_chordLengths.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            const ON_Plane& plane = impl->m_planes[static_cast<size_t>(i)];
            const ON_3dPoint end = plane.PointAt(impl->m_chordLengths[static_cast<size_t>(i)], 0);
            EXPECT_NEAR(end.z, plane.origin.z, 1e-9) << "chord " << i << " horizontal";
            EXPECT_NEAR(end.DistanceTo(plane.origin), 2 * r * std::sin(60 * kDeg), 1e-9);
        }
        ForEachVertex(*impl, [&](int, int, const ON_3dPoint& p, const ON_2dPoint&, double value) {
            EXPECT_NEAR(value, -1.0 / r, 1e-7);
            const double at = std::atan2(p.y, p.x);
            EXPECT_GT(at, 30 * kDeg - 0.02) << "trimmed to the curves";
            EXPECT_LT(at, 150 * kDeg + 0.02);
        });
    }
    // Up then down: the chords cross in both pairings.
    ON_3dPointArray fold;
    fold.Append(OnCylinder(r, 150 * kDeg, 0.3));
    fold.Append(OnCylinder(r, 160 * kDeg, 2.7));
    fold.Append(OnCylinder(r, 170 * kDeg, 0.3));
    const ON_PolylineCurve folded(fold);
    auto impl = Impl(2, 10, 0.0, 20);
    EXPECT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&a, &folded})));
    EXPECT_EQ((*impl->m_display->m_valueMeshes).GetCount(), 1);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0],
              L"Connecting selected curves will probably lead to pairwise intersecting directions on target surface. "
              L"Please, reconsider selection of curves.");
    EXPECT_EQ(m_messages.captions[0], L"Selection of Connecting Curve");
    (void)impl->Calculate(Surfaces({surface}), Curves({&a, &folded}));
    EXPECT_EQ(m_messages.texts.size(), 1u) << "once per arming";
    impl->m_warningPending = true;
    (void)impl->Calculate(Surfaces({surface}), Curves({&a, &folded}));
    EXPECT_EQ(m_messages.texts.size(), 2u);
}

// Planes through the axis of a 240-degree patch cut it twice where the opposite side is on the patch
// too: those add no section. Fewer than two sections, curves beside the surface, a wrong count of
// curves, an unknown mode and a curve in the surface list fail, and the entries from the failing
// surface on stay empty.
TEST_F(ShadedNormalCurvature, DroppedSectionsAndFailures) {
    const double r = 2.0;
    const auto patch = CylinderPatch(240 * kDeg, r);
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    const ON_ArcCurve around(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 1.5), ON_3dVector(0, 0, 1)), r), ON_Interval(30 * kDeg, 90 * kDeg)));
    auto impl = Impl(1, 10, 0.0, 20);
    ASSERT_TRUE(impl->Calculate(Surfaces({surface}), Curves({&around})));
    // Planes at 30 + 60 i / 9 degrees; their opposite ruling at +180 is on the patch up to 240.
    EXPECT_EQ((*impl->m_display->m_valueMeshes)[0]->m_mesh->VertexCount(), 5 * 20);
    ForEachVertex(*impl, [&](int, int, const ON_3dPoint& p, const ON_2dPoint&, double value) {
        EXPECT_NEAR(value, 0.0, 1e-7);
        EXPECT_GT(std::atan2(p.y, p.x), 60 * kDeg);
    });

    const ON_ArcCurve mostlyDouble(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 1.5), ON_3dVector(0, 0, 1)), r), ON_Interval(5 * kDeg, 58 * kDeg)));
    const ON_LineCurve beside(ON_3dPoint(0, 0, 10), ON_3dPoint(0, 0, 12));
    const ON_LineCurve ruling(OnCylinder(r, 60 * kDeg, 0.2), OnCylinder(r, 60 * kDeg, 2.8));
    const auto other = CylinderPatch(150 * kDeg, r);
    CRhinoObject* second = Doc().AddSurfaceObject(*other);
    CRhinoObject* curveObject = Doc().AddCurveObject(ruling);
    struct Case {
        int mode;
        KAM_FeatureList surfaces, curves;
        const char* what;
    };
    const Case cases[] = {
        {1, Surfaces({surface}), Curves({&mostlyDouble}), "all but one plane cut twice"},
        {1, Surfaces({surface}), Curves({&beside}), "planes missing the surface"},
        {1, Surfaces({surface}), Curves({&ruling, &ruling}), "two curves in mode 1"},
        {2, Surfaces({surface}), Curves({&ruling}), "one curve in mode 2"},
        {3, Surfaces({surface}), Curves({&ruling}), "unknown mode"},
        {1, Surfaces({curveObject}), Curves({&ruling}), "a curve as the surface"},
        {1, NewFeatureList(1), Curves({&ruling}), "no surface"},
    };
    for (const Case& c : cases) {
        auto failing = Impl(c.mode, 10, 0.0, 20);
        EXPECT_FALSE(failing->Calculate(c.surfaces, c.curves)) << c.what;
        for (int i = 0; i < failing->m_display->m_valueMeshes->GetCount(); ++i)
            EXPECT_FALSE((*failing->m_display->m_valueMeshes)[i]) << c.what;
    }
    // Two surfaces, one range over both; the second one failing leaves its entry empty.
    auto two = Impl(1, 10, 0.1, 20);
    ASSERT_TRUE(two->Calculate(Surfaces({second, second}), Curves({&ruling})));
    EXPECT_EQ(two->m_display->m_valueMeshes->GetCount(), 2);
    auto mixed = Impl(1, 10, 0.1, 20);
    const auto far = on_mesh_fixtures::Revolve(ON_LineCurve(ON_3dPoint(2, 0, 20), ON_3dPoint(2, 0, 23)), kPi / 2);
    EXPECT_FALSE(mixed->Calculate(Surfaces({second, Doc().AddSurfaceObject(*far)}), Curves({&ruling})));
    ASSERT_EQ(mixed->m_display->m_valueMeshes->GetCount(), 2);
    EXPECT_TRUE((*mixed->m_display->m_valueMeshes)[0]);
    EXPECT_FALSE((*mixed->m_display->m_valueMeshes)[1]);
    EXPECT_NEAR(mixed->m_minimum, -0.5, 1e-7) << "the range gathered before the failure";
    // The display draws around the empty entry.
    (void)mixed->m_display->Enable();
    Redraw();
}

// The helpers: arc-length fractions on a polyline (ends within the tolerance, outside [0, 1] fails),
// the orientation of sections, and unset values that are stored but do not widen a range.
TEST(ShadedNormalCurvatureHelpers, ArcLengthFractionsAndOrientation) {
    ON_3dPointArray points;
    points.Append(ON_3dPoint(0, 0, 0));
    points.Append(ON_3dPoint(1, 0, 0));
    points.Append(ON_3dPoint(1, 3, 0));
    const ON_PolylineCurve polyline(points);  // parameters 0, 1, 2; length 4
    const double fractions[] = {0.0, 5e-9, 0.125, 0.25, 0.5, 1.0 - 5e-9, 1.0};
    const double want[] = {0.0, 0.0, 0.5, 1.0, 1.0 + 1.0 / 3.0, 2.0, 2.0};
    double got[7];
    ASSERT_TRUE(ParametersAtArcLengthFractions(polyline, 7, fractions, got, 1e-8));
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << fractions[i];
    for (double bad : {-0.1, 1.1}) EXPECT_FALSE(ParametersAtArcLengthFractions(polyline, 1, &bad, got, 1e-8)) << bad;

    ON_SimpleArray<ON_Curve*> sections;
    sections.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    sections.Append(new ON_LineCurve(ON_3dPoint(1, 1, 0), ON_3dPoint(0, 1, 0)));
    sections.Append(new ON_LineCurve(ON_3dPoint(0, 2, 0), ON_3dPoint(1, 2, 0)));
    sections.Append(new ON_LineCurve(ON_3dPoint(0, 3, 0), ON_3dPoint(1, 3, 0)));
    EXPECT_EQ(OrientSectionCurves(sections), 1);
    for (int i = 0; i < sections.Count(); ++i) {
        EXPECT_EQ(sections[i]->PointAtStart().x, 0.0) << i;
        delete sections[i];
    }
}

}  // namespace
