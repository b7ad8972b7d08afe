// The shaded curvature computation against closed forms: the measures at every mesh vertex of a
// sphere, a cylinder and a torus, third-order measures against finite differences, reversed faces,
// degenerate points, the range, the mesh settings, batches and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "analysis/geometry/surface_curvature_line.h"
#include "analysis/shaded/shaded_curvature_computation.h"
#include "core/thread_pool.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "kernel/base/surface_derivatives.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/rhino/rhino_object.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/case_runner.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The values of a type over a surface, one per topology vertex, with the vertex positions.
struct Sampled {
    KAM_ON_ValueMesh_ptr mesh;
    bool ok = false;
};

Sampled Sample(const ON_Surface& surface, int type, bool reversed = false) {
    KAM_ShadedValueFunction f = nullptr;
    int argument = 0, depth = 0;
    EXPECT_TRUE(GetShadedCurvatureFunction(type, f, argument, depth));
    const ON_MeshParameters mp = ShadedCurvatureMeshParameters(type, 0.4);
    Sampled s;
    s.ok = ComputeSurfaceValueMesh(surface, s.mesh, f, argument, reversed, &mp, depth);
    return s;
}

// The exact surface point of a topology vertex, at the surface parameter of its first mesh vertex.
ON_3dPoint Vertex(const ON_Surface& surface, const KAM_ON_ValueMesh& vm, int i) {
    const ON_Mesh& mesh = *vm.m_mesh;
    const ON_2dPoint& uv = mesh.m_S[mesh.Topology().m_topv[i].m_vi[0]];
    return surface.PointAt(uv.x, uv.y);
}

bool IsUnset(double v) { return v == kValueUnset; }

// For each topology vertex: the value and the closed form there; unset values must be where allowed.
template <class Expected, class Allowed>
void ExpectClosedForm(const ON_Surface& surface, int type, Expected expected, Allowed unsetAllowed, double tolerance,
                      const char* what) {
    SCOPED_TRACE(::testing::Message() << what << " type " << type);
    const Sampled s = Sample(surface, type);
    ASSERT_TRUE(s.ok);
    const KAM_ON_ValueMesh& vm = *s.mesh;
    ASSERT_GT(vm.m_count, 50);
    int checked = 0;
    for (int i = 0; i < vm.m_count; ++i) {
        const ON_3dPoint p = Vertex(surface, vm, i);
        const double v = vm.m_values[static_cast<size_t>(i)];
        // Where the surface is degenerate (a pole) the value may be unset or anything.
        if (unsetAllowed(p)) continue;
        EXPECT_FALSE(IsUnset(v)) << "unset at " << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(v, expected(p), tolerance) << "at " << p.x << " " << p.y << " " << p.z;
        ++checked;
    }
    EXPECT_GT(checked, vm.m_count / 2);
}

TEST(ShadedCurvature, SphereCylinderTorusAgainstClosedForms) {
    const double r = 2.0;
    const auto sphere = on_mesh_fixtures::Sphere(r);
    auto poles = [r](const ON_3dPoint& p) { return std::fabs(std::fabs(p.z) - r) < 1e-9; };
    auto never = [](const ON_3dPoint&) { return false; };
    // The sphere bends away from its normal or towards it by the profile's turn; magnitudes are fixed.
    const Sampled mean = Sample(*sphere, 1);
    ASSERT_TRUE(mean.ok);
    const double sign = mean.mesh->m_values[static_cast<size_t>(mean.mesh->m_count / 2)] > 0 ? 1.0 : -1.0;
    ExpectClosedForm(
        *sphere, 0, [&](const ON_3dPoint&) { return 1 / r; }, poles, 1e-9, "sphere");
    for (int type : {1, 2, 3})
        ExpectClosedForm(
            *sphere, type, [&](const ON_3dPoint&) { return sign / r; }, poles, 1e-9, "sphere");
    for (int type : {7, 8})
        ExpectClosedForm(
            *sphere, type, [&](const ON_3dPoint&) { return 1 / r; }, poles, 1e-9, "sphere");
    // Along a world axis: every tangent direction bends by 1/r; unset where the axis is the normal.
    for (int type : {4, 5, 6}) {
        const int axis = type - 4;
        ExpectClosedForm(
            *sphere, type, [&](const ON_3dPoint&) { return sign / r; },
            [&](const ON_3dPoint& p) { return poles(p) || std::fabs(std::fabs(p[axis]) - r) < 1e-6; }, 1e-9, "sphere");
    }
    // Third order: nothing changes on a sphere, so the radicands vanish.
    for (int type : {9, 10, 11}) {
        const Sampled s = Sample(*sphere, type);
        ASSERT_TRUE(s.ok);
        const double power = type == 9 ? 8 : type == 10 ? 4 : 2;
        for (int i = 0; i < s.mesh->m_count; ++i) {
            const double v = s.mesh->m_values[static_cast<size_t>(i)];
            if (IsUnset(v)) {
                EXPECT_TRUE(poles(Vertex(*sphere, *s.mesh, i)));
                continue;
            }
            EXPECT_LE(std::pow(std::fabs(v), power), 1e-12) << "type " << type;
        }
    }

    const auto cylinder = on_mesh_fixtures::Cylinder(r, 3.0);
    const Sampled cmean = Sample(*cylinder, 1);
    const double csign = cmean.mesh->m_values[0] > 0 ? 1.0 : -1.0;
    ExpectClosedForm(
        *cylinder, 0, [](const ON_3dPoint&) { return 0.0; }, never, 1e-6, "cylinder");
    ExpectClosedForm(
        *cylinder, 1, [&](const ON_3dPoint&) { return csign / (2 * r); }, never, 1e-9, "cylinder");
    // Principal: 0 along the rulings and 1/r round the circles, the signed one smaller or larger by
    // the orientation.
    ExpectClosedForm(
        *cylinder, 2, [&](const ON_3dPoint&) { return csign > 0 ? 0.0 : -1 / r; }, never, 1e-9, "cylinder");
    ExpectClosedForm(
        *cylinder, 3, [&](const ON_3dPoint&) { return csign > 0 ? 1 / r : 0.0; }, never, 1e-9, "cylinder");
    ExpectClosedForm(
        *cylinder, 7, [&](const ON_3dPoint&) { return 1 / r; }, never, 1e-9, "cylinder");
    ExpectClosedForm(
        *cylinder, 6, [&](const ON_3dPoint&) { return 0.0; }, never, 1e-9, "cylinder along z");

    const double R = 3.0, t = 1.0;
    const auto torus = on_mesh_fixtures::Torus(R, t);
    auto cosv = [&](const ON_3dPoint& p) { return (std::hypot(p.x, p.y) - R) / t; };
    auto gaussian = [&](const ON_3dPoint& p) { return cosv(p) / (t * (R + t * cosv(p))); };
    // Type 0 is the signed root of K: its signed square against K (the root itself magnifies rounding
    // where K passes 0).
    const Sampled k = Sample(*torus, 0);
    ASSERT_TRUE(k.ok);
    for (int i = 0; i < k.mesh->m_count; ++i) {
        const double v = k.mesh->m_values[static_cast<size_t>(i)];
        EXPECT_NEAR(v * std::fabs(v), gaussian(Vertex(*torus, *k.mesh, i)), 1e-9);
    }
    // The principal pair: its product is K and its magnitudes are 1/r and cos v / (R + r cos v).
    const Sampled kmin = Sample(*torus, 2), kmax = Sample(*torus, 3), largest = Sample(*torus, 7);
    ASSERT_TRUE(kmin.ok && kmax.ok && largest.ok);
    for (int i = 0; i < kmin.mesh->m_count; ++i) {
        const ON_3dPoint p = Vertex(*torus, *kmin.mesh, i);
        const double a = kmin.mesh->m_values[static_cast<size_t>(i)], b = kmax.mesh->m_values[static_cast<size_t>(i)];
        EXPECT_LE(a, b);
        EXPECT_NEAR(a * b, gaussian(p), 1e-9);
        const double k1 = 1.0 / t, k2 = std::fabs(cosv(p) / (R + t * cosv(p)));
        EXPECT_NEAR(std::max(std::fabs(a), std::fabs(b)), std::max(k1, k2), 1e-9);
        EXPECT_NEAR(std::min(std::fabs(a), std::fabs(b)), std::min(k1, k2), 1e-9);
        EXPECT_NEAR(largest.mesh->m_values[static_cast<size_t>(i)], std::max(k1, k2), 1e-9);
    }
}

// At the sphere's poles, where the parameter lines collapse and the derivatives tell no normal, a
// value takes its neighbours' value: the normal curvature along each world axis is sign / r there as
// everywhere, the mesh's range is that one value, and no pole shows the other sign. The same for the
// types that need no direction, on the sphere and on its reversed face.
TEST(ShadedCurvature, SphereSingularPolesTakeTheirNeighboursValue) {
    const double r = 2.0;
    const auto sphere = on_mesh_fixtures::Sphere(r);
    const Sampled mean = Sample(*sphere, 1);
    ASSERT_TRUE(mean.ok);
    const double sign = mean.mesh->m_values[static_cast<size_t>(mean.mesh->m_count / 2)] > 0 ? 1.0 : -1.0;
    for (const bool reversed : {false, true})
        for (const int type : {4, 5, 6, 1, 2, 3, 7}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << (reversed ? " reversed" : ""));
            const Sampled s = Sample(*sphere, type, reversed);
            ASSERT_TRUE(s.ok);
            const bool signedType = type != 7;
            const double want = (signedType && reversed ? -sign : signedType ? sign : 1.0) / r;
            int poles = 0;
            for (int i = 0; i < s.mesh->m_count; ++i) {
                const ON_3dPoint p = Vertex(*sphere, *s.mesh, i);
                if (std::fabs(std::fabs(p.z) - r) > 1e-9) continue;
                ++poles;
                EXPECT_NEAR(s.mesh->m_values[static_cast<size_t>(i)], want, 1e-9) << "pole at z = " << p.z;
            }
            EXPECT_EQ(poles, 2);
            EXPECT_NEAR(s.mesh->m_minimum, want, 1e-9);
            EXPECT_NEAR(s.mesh->m_maximum, want, 1e-9);
        }
}

// |grad H| in the metric by central differences of H: the square of type 11.
TEST(ShadedCurvature, MeanGradientOfATorusAgainstFiniteDifferences) {
    const auto torus = on_mesh_fixtures::Torus(3.0, 1.0);
    const Sampled s = Sample(*torus, 11);
    ASSERT_TRUE(s.ok);
    auto meanAt = [&](double u, double v) {
        KAM_SurfaceDerivatives d;
        (void)EvaluateSurfaceFrame(*torus, d, u, v, 2);
        return d.MeanCurvature();
    };
    const ON_Mesh& mesh = *s.mesh->m_mesh;
    const ON_MeshTopology& top = mesh.Topology();
    int checked = 0;
    for (int i = 0; i < s.mesh->m_count; i += 7) {
        const ON_2dPoint uv = mesh.m_S[top.m_topv[i].m_vi[0]];
        const double h = 1e-4;
        const ON_Interval du = torus->Domain(0), dv = torus->Domain(1);
        if (uv.x - h < du.Min() || uv.x + h > du.Max() || uv.y - h < dv.Min() || uv.y + h > dv.Max()) continue;
        const double hu = (meanAt(uv.x + h, uv.y) - meanAt(uv.x - h, uv.y)) / (2 * h);
        const double hv = (meanAt(uv.x, uv.y + h) - meanAt(uv.x, uv.y - h)) / (2 * h);
        KAM_SurfaceDerivatives d;
        (void)EvaluateSurfaceFrame(*torus, d, uv.x, uv.y, 1);
        d.ComputeFirstFundamentalForm();
        const double E = d.metricE, F = d.metricF, G = d.metricG, det = E * G - F * F;
        const double gradient = std::sqrt((G * hu * hu - 2 * F * hu * hv + E * hv * hv) / det);
        const double v = s.mesh->m_values[static_cast<size_t>(i)];
        EXPECT_NEAR(v * v, gradient, 1e-5 * std::max(1.0, gradient));
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Umbilic records of curvature 1e5 in skew random frames: H^2 - K is then rounding noise of about
// 1e-6, negative about half the time, and its root must not turn the principal measures into NaN.
TEST(ShadedCurvature, RootsStayRealWhereCurvatureIsLarge) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> c(-1.0, 1.0);
    const double k = 1e5;
    int negative = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const KAM_Point3d su(1 + 0.3 * c(rng), 0.4 * c(rng), 0.2 * c(rng)),
            sv(0.5 * c(rng), 1 + 0.3 * c(rng), 0.2 * c(rng));
        KAM_SurfaceDerivatives probe(KAM_Point3d(0, 0, 0), su, sv);
        probe.ComputeFirstFundamentalForm();
        probe.ComputeNormal();
        const KAM_Point3d n = probe.normal;
        const double E = probe.metricE, F = probe.metricF, G = probe.metricG;
        KAM_SurfaceDerivatives r(KAM_Point3d(0, 0, 0), su, sv, n * (k * E), n * (k * F), n * (k * G));
        const double h = r.MeanCurvature(), kk = r.GaussianCurvature();
        negative += h * h - kk < -1.490116119385e-08 ? 1 : 0;
        for (int type : {2, 3, 7, 8}) {
            KAM_ShadedValueFunction f = nullptr;
            int argument = 0, depth = 0;
            ASSERT_TRUE(GetShadedCurvatureFunction(type, f, argument, depth));
            KAM_SurfaceDerivatives copy = r;
            const double v = f(copy, argument, false);
            ASSERT_FALSE(std::isnan(v)) << "type " << type << " trial " << trial;
            EXPECT_NEAR(std::fabs(v), k, 1e-6 * k) << "type " << type;
        }
    }
    EXPECT_GT(negative, 0) << "the records never reached the negative radicand";
}

TEST(ShadedCurvature, ReversedFacesNegateTheSignedMeasures) {
    const auto torus = on_mesh_fixtures::Torus(3.0, 1.0);
    // Each type sampled once plain and once turned, on one meshing: these types mesh alike. Each
    // worker copies the mesh once and computes its cases' values on it in turn, each from a mesh of
    // NaN (which no check takes for a value) and the range unset.
    constexpr int kTypes = 9, kCases = 2 * kTypes;
    const ON_MeshParameters mp0 = ShadedCurvatureMeshParameters(0, 0.4);
    for (int type = 1; type < kTypes; ++type) {
        const ON_MeshParameters mp = ShadedCurvatureMeshParameters(type, 0.4);
        ASSERT_EQ(mp.m_grid_min_count, mp0.m_grid_min_count) << type;
        ASSERT_EQ(mp.m_refine_angle, mp0.m_refine_angle) << type;
    }
    const KAM_ON_ValueMesh meshed(*torus, &mp0);
    ASSERT_GT(meshed.m_count, 0);
    struct Values {
        std::vector<double> values;
        double minimum = 0, maximum = 0;
        bool ok = false;
    };
    Values plains[kTypes], turneds[kTypes];
    const int lanes = std::min(kam_test::CaseThreads(), kCases);
    kam_test::ForEachCase(lanes, [&](int lane) {
        KAM_ON_ValueMesh vm(*meshed.m_mesh);
        for (int k = lane; k < kCases; k += lanes) {
            KAM_ShadedValueFunction f = nullptr;
            int argument = 0, depth = 0;
            EXPECT_TRUE(GetShadedCurvatureFunction(k % kTypes, f, argument, depth));
            std::fill(vm.m_values.get(), vm.m_values.get() + vm.m_count, std::numeric_limits<double>::quiet_NaN());
            vm.m_minimum = kValueUnset;
            vm.m_minimumIndex = -1;
            vm.m_maximum = -kValueUnset;
            vm.m_maximumIndex = -1;
            Values& s = k < kTypes ? plains[k] : turneds[k - kTypes];
            s.ok = ComputeSurfaceValues(*torus, vm, f, argument, k >= kTypes, depth);
            s.values.assign(vm.m_values.get(), vm.m_values.get() + vm.m_count);
            s.minimum = vm.m_minimum;
            s.maximum = vm.m_maximum;
        }
    });
    for (int type = 0; type < kTypes; ++type) {
        const Values &plain = plains[type], &turned = turneds[type];
        ASSERT_TRUE(plain.ok && turned.ok);
        // The signed principal pair swaps: the smallest of the turned face is minus the largest.
        const Values& partner = type == 2 ? plains[3] : type == 3 ? plains[2] : plain;
        const bool negated = type >= 1 && type <= 6;
        for (size_t i = 0; i < plain.values.size(); ++i) {
            const double a = partner.values[i], b = turned.values[i];
            if (IsUnset(a)) {
                EXPECT_TRUE(IsUnset(b));
                continue;
            }
            EXPECT_EQ(b, negated ? -a : a) << "type " << type;
        }
    }
    // Through a brep: a face reversed against its surface gives the opposite mean curvature.
    ON_Brep brep;
    ASSERT_TRUE(ON_BrepFromSurface(*torus, &brep));
    brep.m_F[0].m_bRev = true;
    KAM_ShadedValueFunction f = nullptr;
    int argument = 0, depth = 0;
    ASSERT_TRUE(GetShadedCurvatureFunction(1, f, argument, depth));
    const ON_MeshParameters mp = ShadedCurvatureMeshParameters(1, 0.4);
    KAM_ON_ValueMeshArray out;
    EXPECT_EQ(ComputeBrepValueMeshes(brep, out, f, argument, &mp, depth), 0);
    ASSERT_EQ(out.GetCount(), 1);
    const Values& plain = plains[1];
    EXPECT_NEAR(out[0]->m_minimum, -plain.maximum, 1e-9);
    EXPECT_NEAR(out[0]->m_maximum, -plain.minimum, 1e-9);
}

TEST(ShadedCurvature, Settings) {
    struct Case {
        int type;
        double sensitivity, degrees;
        int grid;
    };
    for (const Case& c :
         {Case{0, 0.0, 10, 64}, Case{0, 0.2, 10, 64}, Case{1, 0.4, 5, 64}, Case{1, 0.41, 3, 64}, Case{8, 0.6, 3, 64},
          Case{9, 0.8, 2, 4096}, Case{10, 1.0, 1, 4096}, Case{11, 0.81, 1, 4096}}) {
        const ON_MeshParameters mp = ShadedCurvatureMeshParameters(c.type, c.sensitivity);
        EXPECT_NEAR(mp.m_refine_angle, c.degrees * kPi / 180.0, 1e-15) << c.sensitivity;
        EXPECT_EQ(mp.m_grid_min_count, c.grid) << c.type;
        ON_MeshParameters rest = mp;
        rest.m_refine_angle = ON_MeshParameters::QualityRenderMesh.m_refine_angle;
        rest.m_grid_min_count = ON_MeshParameters::QualityRenderMesh.m_grid_min_count;
        EXPECT_EQ(rest, ON_MeshParameters::QualityRenderMesh);
    }
    for (auto [processors, batch] : {std::pair{1, 8}, {4, 32}, {7, 56}, {8, 64}, {16, 64}, {32, 64}, {0, 8}})
        EXPECT_EQ(ShadedCurvatureBatchSize(processors), batch) << processors;
    KAM_ShadedValueFunction f = nullptr;
    int argument = 0, depth = 0;
    for (int type : {-1, 12}) EXPECT_FALSE(GetShadedCurvatureFunction(type, f, argument, depth));
    for (int type = 0; type <= 11; ++type) {
        ASSERT_TRUE(GetShadedCurvatureFunction(type, f, argument, depth));
        EXPECT_EQ(depth, type >= 9 ? 3 : 2);
        EXPECT_EQ(argument, type >= 4 && type <= 6 ? type - 3 : 0);
    }
}

TEST(ShadedCurvature, BrepKeepsTheFacesBeforeTheFirstFailure) {
    ON_Brep brep;
    const auto good = on_mesh_fixtures::Dome(2, 2);
    auto bad = on_mesh_fixtures::Dome(2, 2);
    (void)bad->SetCV(2, 2, ON_3dPoint(NAN, 0, 0));
    for (const ON_NurbsSurface* s : {good.get(), good.get(), bad.get(), good.get()}) {
        const int si = brep.AddSurface(s->DuplicateSurface());
        (void)brep.NewFace(si);
    }
    KAM_ShadedValueFunction f = nullptr;
    int argument = 0, depth = 0;
    ASSERT_TRUE(GetShadedCurvatureFunction(1, f, argument, depth));
    const ON_MeshParameters mp = ShadedCurvatureMeshParameters(1, 0.4);
    KAM_ON_ValueMeshArray out;
    EXPECT_EQ(ComputeBrepValueMeshes(brep, out, f, argument, &mp, depth), 1);
    EXPECT_EQ(out.GetCount(), 2);
    ON_Brep badOnly;
    (void)badOnly.NewFace(badOnly.AddSurface(bad->DuplicateSurface()));
    EXPECT_EQ(ComputeBrepValueMeshes(badOnly, out, f, argument, &mp, depth), 2);
    EXPECT_EQ(out.GetCount(), 0);
}

class ShadedCurvatureInHost : public HostDisplayTest {
protected:
    void TearDown() override {
        KAM::Concurrency::CachedWorkerCount.store(0);
        HostDisplayTest::TearDown();
    }
    static KAM_FeatureList Features(const std::vector<CRhinoObject*>& objects) {
        KAM_FeatureList list = NewFeatureList(10);
        for (CRhinoObject* o : objects) {
            KAM_Rhino_Object* w = nullptr;
            if (CRhinoSurfaceObject::Cast(o))
                w = new KAM_Rhino_Surface_Object(o);
            else if (CRhinoBrepObject::Cast(o))
                w = new KAM_Rhino_Brep_Object(o);
            else
                w = new KAM_Rhino_Curve_Object(o);
            list.Append(KAM_FeatureObj_ptr::Adopt(w));
        }
        return list;
    }
};

TEST_F(ShadedCurvatureInHost, RangeModeAndFailures) {
    KAM::Concurrency::CachedWorkerCount.store(4);
    CRhinoObject* sphere = Doc().AddSurfaceObject(*on_mesh_fixtures::Sphere(2.0));
    CRhinoObject* dome = Doc().AddSurfaceObject(*on_mesh_fixtures::Dome(3, 3));
    CRhinoObject* curve = Doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    KAM_ShadedCurvatureAnalysisDefinitionImpl impl;
    impl.m_type = 1;
    impl.m_lower = -0.3;
    impl.m_upper = 0.3;
    EXPECT_TRUE(impl.Calculate(Features({sphere, dome, curve})));
    EXPECT_EQ(impl.m_lastBatches, (std::vector<int>{2})) << "the curve starts no worker";
    ASSERT_GE(impl.m_display->m_valueMeshes->GetCount(), 2);
    // The range written back is the brute-force extremes of every set value.
    double lo = kValueUnset, hi = -kValueUnset;
    for (const KAM_ON_ValueMesh_ptr& vm : *impl.m_display->m_valueMeshes)
        for (int i = 0; i < vm->m_count; ++i) {
            const double v = vm->m_values[static_cast<size_t>(i)];
            if (v == kValueUnset) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_EQ(impl.m_minimum, lo);
    EXPECT_EQ(impl.m_maximum, hi);
    EXPECT_TRUE(impl.m_display->m_gradient);
    EXPECT_EQ(impl.m_display->m_lower, -0.3);
    EXPECT_EQ(impl.m_display->m_upper, 0.3);
    EXPECT_TRUE(sphere->InAnalysisMode(impl.m_analysisMode->Id()));
    EXPECT_TRUE(dome->InAnalysisMode(impl.m_analysisMode->Id()));
    EXPECT_FALSE(curve->InAnalysisMode());
    EXPECT_FALSE(impl.m_analysisMode->m_isoCurves);

    // Radius thresholds: type 8 with minimal radius 2 at 0.5; radius 0 switches the threshold off.
    impl.m_type = 8;
    impl.m_radiusMin = 2;
    impl.ApplyColorRange();
    EXPECT_FALSE(impl.m_display->m_gradient);
    EXPECT_EQ(impl.m_display->m_lower, 0.5);
    EXPECT_EQ(impl.m_display->m_upper, -1);
    impl.m_radiusMin = 0;
    impl.ApplyColorRange();
    EXPECT_EQ(impl.m_display->m_lower, -1);
    EXPECT_EQ(impl.m_display->m_upper, -1);
    impl.m_type = 7;
    impl.m_radiusMax = 4;
    impl.ApplyColorRange();
    EXPECT_EQ(impl.m_display->m_lower, -1);
    EXPECT_EQ(impl.m_display->m_upper, 0.25);
    impl.m_radiusMax = NAN;
    impl.ApplyColorRange();
    EXPECT_EQ(impl.m_display->m_upper, -1);

    // A type outside 0 to 11: every worker fails, nothing is shown, no object is in the mode.
    impl.m_type = 12;
    EXPECT_FALSE(impl.Calculate(Features({sphere, dome})));
    EXPECT_TRUE(impl.m_display->m_valueMeshes->IsEmpty());
    EXPECT_FALSE(sphere->InAnalysisMode());
    EXPECT_EQ(impl.m_minimum, kValueUnset);
    EXPECT_EQ(impl.m_maximum, -kValueUnset);

    // The normal-curvature types show iso curves.
    impl.m_type = 5;
    EXPECT_TRUE(impl.Calculate(Features({dome})));
    EXPECT_TRUE(impl.m_analysisMode->m_isoCurves);
    impl.ClearDisplay(true);
    EXPECT_TRUE(impl.m_display->m_valueMeshes->IsEmpty());
    EXPECT_TRUE(dome->InAnalysisMode()) << "clearing the display leaves the mode";
}

TEST_F(ShadedCurvatureInHost, BatchesFollowTheWorkerCount) {
    std::vector<CRhinoObject*> objects;
    // A shallow patch: the batches do not depend on how finely each object meshes.
    const auto patch = on_mesh_fixtures::Dome(1, 1, 1.0, 1.0, 0.05);
    for (int i = 0; i < 70; ++i) objects.push_back(Doc().AddSurfaceObject(*patch));
    const KAM_FeatureList features = Features(objects);
    for (auto [processors, batches] : {std::pair{16, std::vector<int>{64, 6}}, {1, std::vector<int>(9, 8)}}) {
        if (processors == 1) batches.back() = 6;
        KAM::Concurrency::CachedWorkerCount.store(processors);
        KAM_ShadedCurvatureAnalysisDefinitionImpl impl;
        EXPECT_TRUE(impl.Calculate(features));
        EXPECT_EQ(impl.m_lastBatches, batches) << processors;
        EXPECT_EQ(impl.m_display->m_valueMeshes->GetCount(), 70);
        EXPECT_EQ(impl.m_analysisMode->m_objects.Count(), 70);
    }
    for (CRhinoObject* o : objects) EXPECT_FALSE(o->InAnalysisMode()) << "the implementations are gone";
}

}  // namespace
