// Fillets round curved spines measured as rolling balls: every section of a reported success is a
// circle of the radius touching both faces (least-squares circle, exact distances and normals), and
// the reported edge deviations are never below the measured ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel/strips/face.h"
#include "kernel/base/line.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/fillet_fixtures.h"
#include "tests/support/fillet_measures.h"
#include "tests/support/nurbs_builders.h"

namespace {

using fillet_fixtures::One;
using fillet_fixtures::Parallelogram;
namespace fm = fillet_measures;

// The quarter cylinder x^2 + y^2 = R^2, 0 <= z <= H, x, y >= 0, as a rational NURBS surface.
KAM_Surface_ptr QuarterCylinder(double R, double H) {
    const double w = std::sqrt(0.5);
    KAM_NurbsSurface_ptr s =
        KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(Knots(2, {0, 0, 1, 1}), Knots(1, {0, 1}), true));
    const KAM_Point3d arc[3] = {{R, 0, 0}, {R, R, 0}, {0, R, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, arc[i] + KAM_Point3d(0, 0, H * j)));
            EXPECT_TRUE(s->SetWeight(i, j, i == 1 ? w : 1.0));
        }
    return KAM_Surface_ptr(s);
}

// A quarter of the cone whose radius is R0 at z = 0 and R0 - H tan(alpha) at z = H.
KAM_Surface_ptr QuarterCone(double R0, double alpha, double H) {
    const KAM_NurbsCurve3d_ptr profile = Nurbs(1, {0, 1}, {{R0, 0, 0}, {R0 - H * std::tan(alpha), 0, H}});
    return KAM_Surface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), KAM_Line({0, 0, 0}, {0, 0, 1}), 0.0, 0.5 * KAM_PI));
}

// The plane curve x = A sin(y / w) over 0 <= y <= L on `spans` cubic spans, and the wall that
// sweeps it along z.
KAM_NurbsCurve3d_ptr WaveCurve(double A, double w = 4.0, double L = 40.0, int spans = 8) {
    std::vector<double> k = {0, 0};
    for (int i = 0; i <= spans; ++i) k.push_back(L * i / spans);
    k.push_back(L);
    k.push_back(L);
    const KAM_KnotVector along = Knots(3, k);
    std::vector<KAM_Point3d> cvs;
    for (int i = 0; i < along.Count(); ++i) {
        const double y = along.GrevilleAbscissa(i);
        cvs.push_back({A * std::sin(y / w), y, 0});
    }
    return Nurbs(3, k, cvs);
}

KAM_Surface_ptr Wall(const KAM_NurbsCurve3d_ptr& curve, double H) {
    const KAM_KnotVector& along = curve->Engine().Knots();
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(along, Knots(1, {0, 1}), false));
    KAM_Array<KAM_Point3d> cvs;
    EXPECT_TRUE(curve->GetCVs(cvs));
    for (int i = 0; i < along.Count(); ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(s->SetCV(i, j, cvs[i] + KAM_Point3d(0, 0, H * j)));
    return KAM_Surface_ptr(s);
}

struct Spine {
    const char* name;
    double r;
    int kind;  // 0 cylinder of radius R, 1 cone, 2 wavy wall, 3 long wave, 4 inside the cylinder
    double R;
};

KAM_FilletSurfaceCreator_ptr MakeFillet(const Spine& k, fm::ExactDistance exact[2]) {
    KAM_FilletSurfaceCreator_ptr c = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    c->SetFaces(0, One(Parallelogram({-20, -20, 0}, {60, 0, 0}, {0, 140, 0})));
    exact[0] = fm::Floor();
    KAM_Point3d points[2], vectors[2];
    const double c45 = std::sqrt(0.5);
    if (k.kind == 0) {
        c->SetFaces(1, One(QuarterCylinder(k.R, 4.0 * k.r + 2.0)));
        exact[1] = fm::StandingCylinder(k.R);
        points[0] = {c45 * (k.R + k.r), c45 * (k.R + k.r), 0};
        points[1] = {c45 * k.R, c45 * k.R, k.r};
    } else if (k.kind == 4) {
        c->SetFaces(1, One(QuarterCylinder(k.R, 4.0 * k.r + 2.0)));
        exact[1] = fm::StandingCylinder(k.R);
        points[0] = {c45 * (k.R - k.r), c45 * (k.R - k.r), 0};
        points[1] = {c45 * k.R, c45 * k.R, k.r};
    } else if (k.kind == 1) {
        const double alpha = 0.3;
        c->SetFaces(1, One(QuarterCone(k.R, alpha, 3.0)));
        exact[1] = fm::StandingCone(k.R, alpha);
        points[0] = {c45 * (k.R + k.r), c45 * (k.R + k.r), 0};
        points[1] = {c45 * k.R, c45 * k.R, 0.5 * k.r};
    } else if (k.kind == 3) {
        const KAM_NurbsCurve3d_ptr wave = WaveCurve(k.R, 8.0, 100.0, 12);
        c->SetFaces(1, One(Wall(wave, 30.0)));
        exact[1] = fm::VerticalWall(wave);
        points[0] = {10, 50, 0};
        points[1] = {0, 50, 10};
    } else {
        const KAM_NurbsCurve3d_ptr wave = WaveCurve(k.R);
        c->SetFaces(1, One(Wall(wave, 12.0)));
        exact[1] = fm::VerticalWall(wave);
        points[0] = {5, 20, 0};
        points[1] = {0, 20, 5};
    }
    c->ComputeStartPoints(points, vectors);
    c->m_radius = k.r;
    return c;
}

// Every success is a rolling ball within the fillet's tolerance: sections circles of the radius
// (types 2 and 3) whose centres lie the radius from both faces, edges on their faces and tangent
// to them (all types but the chamfer), and reported deviations never below the measured ones.
// The first rows are the faults once found: the quarter cylinder standing on the floor, plain and
// matched, type 3 and 2, and the larger ball round a larger cylinder.
// An entry per spine: the cylinder's and the larger cylinder's hold the first rows.
const Spine kCylinder{"cylinder R 3, r 1", 1.0, 0, 3.0}, kLarger{"cylinder R 5, r 2", 2.0, 0, 5.0};
const struct {
    const char* entry;
    Spine spine;
} kSpines[] = {
    {"cylinder", kCylinder},
    {"larger_cylinder", kLarger},
    {"tight_cylinder", {"cylinder R 2, r 1", 1.0, 0, 2.0}},
    {"inside_cylinder", {"inside the cylinder R 3, r 1", 1.0, 4, 3.0}},
    {"cone", {"cone", 1.0, 1, 4.0}},
    {"wavy_wall", {"wavy wall", 2.0, 2, 1.5}},
    {"long_wave", {"long wave", 5.0, 3, 3.0}},
};

class FilletSections : public ::testing::TestWithParam<int> {};

TEST_P(FilletSections, AreBallsTouchingBothFaces) {
    struct Case {
        Spine spine;
        int type, continuity;
        bool match;
    };
    const Spine& spine = kSpines[GetParam()].spine;
    std::vector<Case> cases;
    if (GetParam() == 0) {
        cases.push_back({kCylinder, 3, 1, false});
        cases.push_back({kCylinder, 3, 1, true});
        cases.push_back({kCylinder, 2, 1, true});
    } else if (GetParam() == 1) {
        cases.push_back({kLarger, 3, 1, false});
    }
    // The arcs on every spine; the chamfer and the blend, which only touch (and, the blend, are
    // tangent), on two.
    for (int type : {3, 2, 0, 6})
        for (int continuity : {1, 2})
            for (bool match : {false, true})
                if (type == 3 || type == 2 || spine.kind == 0 || spine.kind == 2)
                    cases.push_back({spine, type, continuity, match});
    // Each case builds and measures its own fillet: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& k = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << k.spine.name << ", type " << k.type << ", continuity " << k.continuity
                                        << (k.match ? ", matched" : ""));
        fm::ExactDistance exact[2];
        KAM_FilletSurfaceCreator_ptr c = MakeFillet(k.spine, exact);
        c->m_filletType = k.type;
        c->m_continuity = k.continuity;
        c->m_match[0] = c->m_match[1] = k.match;
        ASSERT_TRUE(c->Create());
        const KAM_Surface& F = *c->ResultSurfaces()[0];
        const double r = k.spine.r, tolerance = 2e-3 * r;
        const fm::Report m = fm::Measure(F, exact, r);
        if (k.type == 2 || k.type == 3) {
            EXPECT_LE(m.ball, tolerance);
            EXPECT_LE(m.centre, tolerance);
        }
        if (k.type != 0) {
            EXPECT_LE(m.angle, 2e-3);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(m.gap[i], tolerance) << i;
            EXPECT_GE(c->m_maxDeviation[i], m.gap[i] * (1.0 - 1e-6) - 1e-12) << i;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Spines, FilletSections, ::testing::Range(0, int(std::size(kSpines))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kSpines[info.param].entry);
                         });

// Seeded random spines: cylinders of any radius with the ball outside or inside, cones of any
// lean, balls of any radius. A creator that answers true meets the tolerance; one that answered
// false everywhere would pass that, so nearly all must succeed.
TEST(FilletAccuracy, RandomSpinesMeetTheToleranceWhenTheyAnswerTrue) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int made = 0, cases = 0;
    for (int n = 0; n < 40; ++n) {
        const int kind = int(unit(random) * 3.0);  // 0 outside a cylinder, 1 a cone, 4 inside a cylinder
        const double R = 2.5 + 5.0 * unit(random), r = 0.4 + 1.2 * unit(random);
        const Spine spine{"random", r, kind == 2 ? 4 : kind, R};
        const int type = unit(random) < 0.5 ? 2 : 3, continuity = unit(random) < 0.5 ? 1 : 2;
        const bool match = unit(random) < 0.5;
        SCOPED_TRACE(testing::Message() << "case " << n << ": kind " << spine.kind << ", R " << R << ", r " << r
                                        << ", type " << type << ", continuity " << continuity
                                        << (match ? ", matched" : ""));
        fm::ExactDistance exact[2];
        KAM_FilletSurfaceCreator_ptr c = MakeFillet(spine, exact);
        c->m_filletType = type;
        c->m_continuity = continuity;
        c->m_match[0] = c->m_match[1] = match;
        ++cases;
        if (!c->Create()) continue;
        ++made;
        const KAM_ArrayHolder<KAM_Surface_ptr> results = c->ResultSurfaces();
        const fm::Report m = fm::Measure(*results[0], exact, r, 200);
        EXPECT_LE(m.ball, 2e-3 * r);
        EXPECT_LE(m.centre, 2e-3 * r);
        EXPECT_LE(m.angle, 2e-3);
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(m.gap[i], 2e-3 * r) << i;
            EXPECT_GE(c->m_maxDeviation[i], m.gap[i] * (1.0 - 1e-6) - 1e-12) << i;
        }
    }
    EXPECT_GE(made, cases - 2);
}

// A fillet that cannot meet its tolerance within the span budget makes nothing.
TEST(FilletAccuracy, SpanBudgetTooSmallForTheToleranceAnswersFalse) {
    fm::ExactDistance exact[2];
    KAM_FilletSurfaceCreator_ptr c = MakeFillet({"long wave", 5.0, 3, 3.0}, exact);
    c->m_filletType = 3;
    c->m_continuity = 1;
    c->ComputeFillet();
    c->m_maxSpineSpans = c->m_stationParams.GetCount();
    EXPECT_FALSE(c->Create());
    EXPECT_EQ(c->ResultSurfaces().GetCount(), 0);
    // With the command's budget the same fillet is made.
    c->m_maxSpineSpans = 100;
    EXPECT_TRUE(c->Create());
}

}  // namespace
