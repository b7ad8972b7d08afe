// The Flange operator on plain curves: the rulings measured from the result's control net against
// the direction each mode asks for, the mirror of "FL_InvertDirection", both sides, the mitre at a
// kink, and the chains that could not be built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/patches/flange_operator.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/commands/patches/converter_environment.h"
#include "tests/support/nurbs_builders.h"

namespace {

constexpr double kPi = 3.141592653589793;

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

// The distance from p to the segment ab.
double ToSegment(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    const KAM_Point3d d = b - a;
    double t = DotProduct3d(p - a, d) / DotProduct3d(d, d);
    t = std::max(0.0, std::min(1.0, t));
    return Distance(p, a + t * d);
}

struct FlangeRun {
    KAM_FlangeOperator op;
    FlangeRun() { op.DefineParameters(); }
    ~FlangeRun() { op.Close(); }
    KAM_ValueParameter_ptr Value(const char* key) {
        KAM_ParameterBase_ptr p;
        (void)op.GetParameterList()->FindParameter(key, p, true);
        KAM_ValueParameter_ptr v;
        v = p;
        return v;
    }
    void Pick(const std::vector<KAM_NurbsCurve3d_ptr>& curves) {
        KAM_ParameterBase_ptr p;
        (void)op.GetParameterList()->FindParameter("SelectEdges", p, true);
        auto* list = KAM_KindCast<KAM_ObjListParameter>(p.Get());
        ASSERT_TRUE(list);
        for (const KAM_NurbsCurve3d_ptr& c : curves)
            list->AddObject(CreateFeatureFromGeometry(KAM_Geometry_ptr(c)), false);
    }
    std::vector<KAM_NurbsSurface_ptr> Results() {
        std::vector<KAM_NurbsSurface_ptr> out;
        for (const KAM_FeatureObj_ptr& f : op.GetOutputFeatures()) out.push_back(GetFeatureNurbsSurface(f));
        return out;
    }
};

KAM_NurbsCurve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) { return Nurbs(1, {0, 1}, {a, b}); }

// A planar cubic in XY from (0, 0) to (10, 0), bulging to y = 3.
KAM_NurbsCurve3d_ptr Arc() { return Nurbs(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {3, 4, 0}, {7, 4, 0}, {10, 0, 0}}); }

// At stations along the ruled surface: the base point on the curve, the ruling (v = 1 minus v = 0).
struct Ruling {
    KAM_Point3d base, ruling, tangent;
};
std::vector<Ruling> Rulings(const KAM_NurbsSurface& s, double v0, double v1, int stations) {
    std::vector<Ruling> out;
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    for (int i = 0; i <= stations; ++i) {
        const double u = du.ParameterAt(0.02 + 0.96 * i / stations);
        const KAM_Point3d a = s.PointAt(u, dv.ParameterAt(v0), 1, 1), b = s.PointAt(u, dv.ParameterAt(v1), 1, 1);
        const double h = 1e-6 * du.Length();
        const KAM_Point3d t = s.PointAt(u + h, dv.ParameterAt(v0), 1, 1) - s.PointAt(u - h, dv.ParameterAt(v0), 1, 1);
        out.push_back({a, b - a, (1.0 / t.Length()) * t});
    }
    return out;
}

// Modes 1, 2, 3, 5, any other and 0 on a plain curve: the ruling has the asked length and leaves at cos(angle) along D
// and sin(angle) across it, in the plane normal to the tangent; mode 5 takes no angle, and a zero vector flanges along
// z.
TEST(FlangeOperator, RulingsFollowEachModesDirectionAtTheAskedLength) {
    const struct {
        int mode;
        KAM_Point3d vector;
        double angle;
        KAM_Point3d d;  // the base direction the mode asks for
        double cosine;  // of the angle the ruling makes with d
    } cases[] = {
        {1, {0, 0, 0}, 0.0, {1, 0, 0}, 1.0},
        {2, {0, 0, 0}, 0.0, {0, 1, 0}, 1.0},
        {3, {0, 0, 0}, 0.0, {0, 0, 1}, 1.0},
        {3, {0, 0, 0}, 0.5, {0, 0, 1}, std::cos(0.5)},
        {3, {0, 0, 0}, -1.2, {0, 0, 1}, std::cos(1.2)},
        {5, {0, 2, 2}, 0.7, {0, std::sqrt(0.5), std::sqrt(0.5)}, 1.0},
        {5, {0, 0, 0}, 0.7, {0, 0, 1}, 1.0},
        {4, {0, 0, 0}, 0.0, {0, 0, 1}, 1.0},
        // A plain curve has no surface normal: along z.
        {0, {0, 0, 0}, 0.0, {0, 0, 1}, 1.0},
    };
    std::vector<KAM_Point3d> arcPolyline;
    const KAM_NurbsCurve3d_ptr arc = Arc();
    for (int k = 0; k <= 2000; ++k) arcPolyline.push_back(arc->PointAt(k / 2000.0, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " angle " + std::to_string(c.angle));
        FlangeRun run;
        run.Pick({Arc()});
        run.Value("FL_DirectionMode")->SetIntValue(c.mode, false);
        run.Value("FL_FlangeDirection")->SetPointValue(c.vector, false);
        run.Value("FL_FlangeAngle")->SetDoubleValue(c.angle, false);
        run.Value("FL_FlangeLength")->SetDoubleValue(4.0, false);
        ASSERT_EQ(run.op.Execute(0), kStepDone);
        const auto results = run.Results();
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0]);
        double worstBase = 0, worstLength = 0, worstCos = 0, worstNormal = 0;
        for (const Ruling& r : Rulings(*results[0], 0, 1, 40)) {
            // The base edge on the arc: its distance to a fine polyline of the arc.
            double best = 1e300;
            for (std::size_t k = 0; k + 1 < arcPolyline.size(); ++k)
                best = std::min(best, ToSegment(r.base, arcPolyline[k], arcPolyline[k + 1]));
            worstBase = std::max(worstBase, best);
            worstLength = std::max(worstLength, std::fabs(r.ruling.Length() - 4.0));
            const KAM_Point3d u = (1.0 / r.ruling.Length()) * r.ruling;
            worstCos = std::max(worstCos, std::fabs(DotProduct3d(u, c.d) - c.cosine));
            // A turned ruling stays in the plane normal to the tangent (for d across the tangent).
            if (c.angle != 0.0 && c.mode == 3)
                worstNormal = std::max(worstNormal, std::fabs(DotProduct3d(u, r.tangent)));
        }
        EXPECT_LT(worstBase, 2e-3);
        EXPECT_LT(worstLength, 2e-3);
        EXPECT_LT(worstCos, 2e-3);
        EXPECT_LT(worstNormal, 2e-3);
    }
}

// Invert mirrors the flange at the plane normal to D: the component along D changes sign, the one
// across it stays. In mode 5 invert and angle change nothing.
TEST(FlangeOperator, InvertMirrorsAtThePlaneNormalToTheDirection) {
    for (int mode : {3, 5}) {
        SCOPED_TRACE(mode);
        std::vector<std::vector<Ruling>> runs;
        for (bool invert : {false, true}) {
            FlangeRun run;
            run.Pick({Arc()});
            run.Value("FL_DirectionMode")->SetIntValue(mode, false);
            run.Value("FL_FlangeDirection")->SetPointValue(KAM_Point3d(0, 0, 3), false);
            run.Value("FL_FlangeAngle")->SetDoubleValue(0.4, false);
            run.Value("FL_InvertDirection")->SetBoolValue(invert, false);
            ASSERT_EQ(run.op.Execute(0), kStepDone);
            const auto results = run.Results();
            ASSERT_EQ(results.size(), 1u);
            runs.push_back(Rulings(*results[0], 0, 1, 30));
        }
        const KAM_Point3d d(0, 0, 1);
        double worst = 0;
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            const KAM_Point3d a = runs[0][i].ruling, b = runs[1][i].ruling;
            const KAM_Point3d expected = mode == 5 ? a : a - 2.0 * DotProduct3d(a, d) * d;
            worst = std::max(worst, Distance(b, expected));
        }
        EXPECT_LT(worst, 2e-3);
    }
}

// Both sides: two surfaces, the second the first mirrored through the edge; single surface: one
// surface from the mirror to the flange with the edge at its middle.
TEST(FlangeOperator, BothSidesAndSingleSurfaceSpanTheEdge) {
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        FlangeRun run;
        run.Pick({Arc()});
        run.Value("FL_DirectionMode")->SetIntValue(3, false);
        run.Value("FL_FlangeAngle")->SetDoubleValue(0.3, false);
        run.Value("FL_BothSides")->SetBoolValue(true, false);
        run.Value("FL_SingleSurface")->SetBoolValue(single, false);
        ASSERT_EQ(run.op.Execute(0), kStepDone);
        const auto results = run.Results();
        ASSERT_EQ(results.size(), single ? 1u : 2u);
        std::vector<Ruling> down, up;
        if (single) {
            down = Rulings(*results[0], 0.5, 0.0, 30);
            up = Rulings(*results[0], 0.5, 1.0, 30);
        } else {
            // The first from the mirror to the edge, the second from the edge to the flange.
            down = Rulings(*results[0], 1.0, 0.0, 30);
            up = Rulings(*results[1], 0.0, 1.0, 30);
        }
        double worst = 0, length = 0;
        for (std::size_t i = 0; i < up.size(); ++i) {
            worst = std::max(worst, Distance(down[i].ruling, -1.0 * up[i].ruling));
            worst = std::max(worst, Distance(down[i].base, up[i].base));
            length = std::max(length, std::fabs(up[i].ruling.Length() - 10.0));
        }
        EXPECT_LT(worst, 2e-3);
        EXPECT_LT(length, 2e-3);
    }
}

// Two lines meeting at a right angle, flanged in z turned by 45 degrees: the free edge runs along
// the two offset lines and meets at their mitre, so each point lies on one of them.
TEST(FlangeOperator, MitredPiecesAtAKinkMeetInPosition) {
    FlangeRun run;
    run.Pick({Line({0, 0, 0}, {10, 0, 0}), Line({10, 0, 0}, {10, 10, 0})});
    run.Value("FL_DirectionMode")->SetIntValue(3, false);
    run.Value("FL_FlangeAngle")->SetDoubleValue(kPi / 4, false);
    run.Value("FL_FlangeLength")->SetDoubleValue(2.0, false);
    ASSERT_EQ(run.op.Execute(0), kStepDone);
    const auto results = run.Results();
    ASSERT_EQ(results.size(), 1u);
    const KAM_NurbsSurface& s = *results[0];
    // The offset of each leg: lifted by sqrt(2) and moved sqrt(2) across it, to one side or the other.
    const double h = std::sqrt(2.0);
    double worst = 0;
    for (double side : {1.0, -1.0}) {
        worst = 0;
        const KAM_Point3d a0(-100, side * h, h), a1(100, side * h, h);            // along x, moved in y
        const KAM_Point3d b0(10 - side * h, -100, h), b1(10 - side * h, 100, h);  // along y, moved in x
        for (int i = 0; i <= 200; ++i) {
            const KAM_Point3d p = s.PointAt(s.Domain(0).ParameterAt(i / 200.0), s.Domain(1).Max(), 1, 0);
            worst = std::max(worst, std::min(ToSegment(p, a0, a1), ToSegment(p, b0, b1)));
        }
        if (worst < 1e-2) break;
    }
    EXPECT_LT(worst, 2e-3);
}

// A chain that cannot be flanged is named and the other chains are kept; no chain built: 2.
TEST(FlangeOperator, ChainsThatCannotBeBuiltAreReportedAndTheOthersKept) {
    {
        FlangeRun run;
        EXPECT_EQ(run.op.Execute(0), kStepNothingDone);  // nothing selected
    }
    {
        // The second chain far from the first; a length that is not a number builds nothing at all.
        FlangeRun run;
        run.Pick({Arc(), Line({0, 50, 0}, {10, 50, 0})});
        run.Value("FL_DirectionMode")->SetIntValue(3, false);
        ASSERT_EQ(run.op.Execute(0), kStepDone);
        EXPECT_EQ(run.Results().size(), 2u);
        ASSERT_EQ(run.op.GetChainsBuilt().GetCount(), 2);
        EXPECT_TRUE(run.op.GetChainsBuilt()[0] && run.op.GetChainsBuilt()[1]);
        run.Value("FL_FlangeLength")->SetDoubleValue(std::nan(""), false);
        EXPECT_EQ(run.op.Execute(0), kStepNothingDone);
        EXPECT_TRUE(run.op.GetOutputFeatures().IsEmpty());
        ASSERT_EQ(run.op.GetChainsBuilt().GetCount(), 2);
        EXPECT_FALSE(run.op.GetChainsBuilt()[0] || run.op.GetChainsBuilt()[1]);
    }
}

// A closed curve (a rational circle of radius 4) flanges all round: the free edge closes too, and
// every ruling, turned by 0.3 out of z, keeps the length.
TEST(FlangeOperator, ClosedCurveFlangesAllRound) {
    const double w = std::sqrt(0.5);
    const KAM_NurbsCurve3d_ptr circle =
        Nurbs(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
              {{4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 4, 0}, {-4, 0, 0}, {-4, -4, 0}, {0, -4, 0}, {4, -4, 0}, {4, 0, 0}},
              {1, w, 1, w, 1, w, 1, w, 1});
    FlangeRun run;
    run.Pick({circle});
    run.Value("FL_DirectionMode")->SetIntValue(3, false);
    run.Value("FL_FlangeAngle")->SetDoubleValue(0.3, false);
    run.Value("FL_FlangeLength")->SetDoubleValue(2.0, false);
    ASSERT_EQ(run.op.Execute(0), kStepDone);
    const auto results = run.Results();
    ASSERT_EQ(results.size(), 1u);
    const KAM_NurbsSurface& s = *results[0];
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    EXPECT_LT(Distance(s.PointAt(du.Min(), dv.Max(), 1, 0), s.PointAt(du.Max(), dv.Max(), 0, 0)), 1e-6);
    double worst = 0;
    for (const Ruling& r : Rulings(s, 0, 1, 60)) {
        worst = std::max(worst, std::fabs(r.ruling.Length() - 2.0));
        worst = std::max(worst, std::fabs(r.ruling.z - 2.0 * std::cos(0.3)));
        worst = std::max(worst, std::fabs(std::hypot(r.base.x, r.base.y) - 4.0));
    }
    EXPECT_LT(worst, 2e-3);
}

}  // namespace
