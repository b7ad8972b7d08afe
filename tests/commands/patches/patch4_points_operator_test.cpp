// The Surface from Points operator without the host: the patch through the four tools' corners is
// the bilinear patch of those corners raised to the asked degrees in one span (its control net and
// its points measured against the bilinear blend); fitted onto a surface, a polysurface or a mesh it
// lies within the fit goal by the test's own brute-force distance, the tools jump onto its corners
// and "ProjectionDeviation" reports the fit's best deviation; without fitting that stays unset. Bad
// input gives no patch: tools not placed, not four, degrees the patch maker refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "commands/patches/patch4_points_operator.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/commands/patches/converter_environment.h"

namespace {

// The reference: a quintic Bezier patch over [0, 10]^2 whose x and y run linearly with u and v, so
// that it is the graph of Height(x, y).
constexpr int kRef = 5;
double RefHeight(int i, int j) { return 0.8 * std::sin(0.9 * i + 0.3) * std::cos(0.7 * j) + 0.15 * i - 0.1 * j; }
// The quintic Bernstein polynomials at t.
void Bernstein(double t, double b[kRef + 1]) {
    const double s = 1 - t;
    const double binomial[kRef + 1] = {1, 5, 10, 10, 5, 1};
    for (int i = 0; i <= kRef; ++i) {
        double v = binomial[i];
        for (int k = 0; k < i; ++k) v *= t;
        for (int k = i; k < kRef; ++k) v *= s;
        b[i] = v;
    }
}
double Height(double x, double y) {
    static const auto heights = [] {
        std::array<std::array<double, kRef + 1>, kRef + 1> h{};
        for (int i = 0; i <= kRef; ++i)
            for (int j = 0; j <= kRef; ++j) h[i][j] = RefHeight(i, j);
        return h;
    }();
    double bu[kRef + 1], bv[kRef + 1];
    Bernstein(x / 10, bu);
    Bernstein(y / 10, bv);
    double z = 0;
    for (int i = 0; i <= kRef; ++i)
        for (int j = 0; j <= kRef; ++j) z += bu[i] * bv[j] * heights[i][j];
    return z;
}
ON_NurbsSurface* ReferenceSurface() {
    auto* s = new ON_NurbsSurface(3, false, kRef + 1, kRef + 1, kRef + 1, kRef + 1);
    for (int i = 0; i <= kRef; ++i)
        for (int j = 0; j <= kRef; ++j)
            (void)s->SetCV(i, j, ON_3dPoint(10.0 * i / kRef, 10.0 * j / kRef, RefHeight(i, j)));
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    return s;
}
// The graph sampled in an n x n grid of quads.
ON_Mesh* ReferenceMesh(int n) {
    auto* m = new ON_Mesh();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = 10.0 * i / n, y = 10.0 * j / n;
            (void)m->SetVertex(m->VertexCount(), ON_3dPoint(x, y, Height(x, y)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            (void)m->SetQuad(m->FaceCount(), a, a + 1, a + n + 2, a + n + 1);
        }
    (void)m->ComputeVertexNormals();
    return m;
}

// The distance of p from the graph over [0, 10]^2: a grid search around p's own (x, y), refined
// by shrinking 5 x 5 grids.
double DistanceToReference(const ON_3dPoint& p) {
    auto d = [&](double x, double y) {
        x = std::clamp(x, 0.0, 10.0);
        y = std::clamp(y, 0.0, 10.0);
        return std::hypot(p.x - x, p.y - y, p.z - Height(x, y));
    };
    double bx = p.x, by = p.y, best = d(bx, by);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            if (const double e = d(p.x + 0.2 * i, p.y + 0.2 * j); e < best) {
                best = e;
                bx = p.x + 0.2 * i;
                by = p.y + 0.2 * j;
            }
    for (double h = 0.1; h > 1e-4; h *= 0.5) {
        const double cx = bx, cy = by;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                if (const double e = d(cx + h * i, cy + h * j); e < best) {
                    best = e;
                    bx = cx + h * i;
                    by = cy + h * j;
                }
    }
    return best;
}

ON_3dPoint Bilinear(const ON_3dPoint c[4], double u, double v) {
    return (1 - u) * (1 - v) * c[0] + u * (1 - v) * c[1] + u * v * c[2] + (1 - u) * v * c[3];
}

class Patch4PointsOperatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        op = KAM_Patch4PointsOperator_ptr::Adopt(new KAM_Patch4PointsOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        op->Close();
        op.Reset();
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return KAM_ValueParameter_ptr(p);
    }
    KAM_ObjListParameter_ptr List(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return KAM_ObjListParameter_ptr(p);
    }
    KAM_ParameterArray_ptr Tools() const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter("Patch4PtsToolArray", p, true);
        return KAM_ParameterArray_ptr(p);
    }
    // The picked points and the tools placed on them, as the control leaves them.
    void Place(const ON_3dPoint c[4], int count = 4) {
        for (int i = 0; i < count; ++i) {
            (void)List("SelectedPoints")->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(c[i])), false);
            (void)Tools()->GetOrAddElement(i + 1, -1, false);
            MakePointToolParameterAccess(Tools(), i)
                ->GetToolPosition()
                ->SetPointValue(KAM_Point3d(c[i].x, c[i].y, c[i].z), false);
        }
        Value("PointsInitialized")->SetBoolValue(count == 4, false);
    }
    void SetDegrees(int du, int dv) {
        Value("P4P_DegreeU")->SetIntValue(du, false);
        Value("P4P_DegreeV")->SetIntValue(dv, false);
    }
    void NoReference() { Value("ProjectOnReference")->SetBoolValue(false, false); }
    // The result's NURBS surface, or null.
    const ON_NurbsSurface* Result() const {
        if (op->GetOutputFeatures().GetCount() != 1) return nullptr;
        const auto* s = dynamic_cast<const KAM_Rhino_Surface_Object*>(op->GetOutputFeatures()[0].Get());
        return s ? dynamic_cast<const ON_NurbsSurface*>(s->GetONSurface()) : nullptr;
    }
    ON_3dPoint ToolAt(int i) const {
        KAM_Point3d p;
        MakePointToolParameterAccess(Tools(), i)->GetToolPosition()->GetPointValue(p);
        return ON_3dPoint(p.x, p.y, p.z);
    }

    KAM_Patch4PointsOperator_ptr op;
};

const ON_3dPoint kSquare[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

TEST_F(Patch4PointsOperatorTest, PlanarSquareGivesTheEvenFourByFourNetInPickingOrder) {
    Place(kSquare);
    NoReference();
    EXPECT_TRUE(op->CanExecute(nullptr, 0));
    ASSERT_EQ(op->Execute(0), kStepDone);
    const ON_NurbsSurface* s = Result();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->CVCount(0), 4);
    ASSERT_EQ(s->CVCount(1), 4);
    // A bilinear patch raised in degree keeps its even net: CV (i, j) = (10 i / 3, 10 j / 3, 0), the
    // first direction running from the first pick to the second.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            ON_3dPoint c;
            ASSERT_TRUE(s->GetCV(i, j, c));
            EXPECT_LT(c.DistanceTo(ON_3dPoint(10.0 * i / 3, 10.0 * j / 3, 0)), 1e-12) << i << " " << j;
        }
    EXPECT_EQ(Value("ProjectionDeviation")->GetDoubleValue(), KAM_UNSET_VALUE) << "no fitting ran";
}

TEST_F(Patch4PointsOperatorTest, EveryDegreePairGivesOneSpanThroughTheBilinearPatch) {
    // Seeded skew corners, so that the patch is not planar.
    std::mt19937 random(95);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    ON_3dPoint c[4];
    for (int i = 0; i < 4; ++i) c[i] = kSquare[i] + ON_3dVector(jitter(random), jitter(random), 3 * jitter(random));
    Place(c);
    NoReference();
    const int pairs[][2] = {{1, 1}, {2, 5}, {3, 3}, {4, 9}, {5, 2}, {6, 7}, {7, 1}, {8, 8}, {9, 4}, {1, 9}};
    for (const auto& d : pairs) {
        SetDegrees(d[0], d[1]);
        ASSERT_EQ(op->Execute(0), kStepDone) << d[0] << " " << d[1];
        const ON_NurbsSurface* s = Result();
        ASSERT_TRUE(s);
        for (int dir = 0; dir < 2; ++dir) {
            EXPECT_EQ(s->Degree(dir), d[dir]);
            EXPECT_EQ(s->CVCount(dir), d[dir] + 1) << "one span";
        }
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const double u = i / 8.0, v = j / 8.0;
                EXPECT_LT(s->PointAt(U.ParameterAt(u), V.ParameterAt(v)).DistanceTo(Bilinear(c, u, v)), 1e-9)
                    << d[0] << " " << d[1] << " at " << u << " " << v;
            }
    }
}

TEST_F(Patch4PointsOperatorTest, BadInputGivesNoPatch) {
    NoReference();
    // Three picks: the step is refused and the tools are not four.
    Place(kSquare, 3);
    EXPECT_FALSE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    // Four tools not yet placed.
    Place(kSquare);
    Value("PointsInitialized")->SetBoolValue(false, false);
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    Value("PointsInitialized")->SetBoolValue(true, false);
    // Degrees the patch maker refuses, as a hand-edited settings file may hold.
    for (const auto& d : {std::pair{0, 3}, std::pair{3, 0}, std::pair{33, 3}, std::pair{3, 40}, std::pair{-1, -1}}) {
        SetDegrees(d.first, d.second);
        EXPECT_EQ(op->Execute(0), kStepNothingDone) << d.first << " " << d.second;
        EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    }
    // A reference asked for but none given.
    SetDegrees(3, 3);
    Value("ProjectOnReference")->SetBoolValue(true, false);
    EXPECT_FALSE(op->CanExecute(nullptr, 0));
}

TEST_F(Patch4PointsOperatorTest, FitsOntoASurfaceAPolysurfaceAndAMeshWithinTheGoal) {
    std::unique_ptr<ON_NurbsSurface> forBrep(ReferenceSurface());
    struct Case {
        const char* name;
        ON_Geometry* geometry;
        double chord;  // how far the reference itself may lie from the graph
    };
    const Case cases[] = {{"surface", ReferenceSurface(), 0.0},
                          {"polysurface", ON_BrepFromSurface(*forBrep, nullptr), 0.0},
                          {"mesh", ReferenceMesh(80), 0.01}};
    const ON_3dPoint picks[4] = {{1, 1, Height(1, 1) + 0.5},
                                 {9, 1.5, Height(9, 1.5) - 0.4},
                                 {8.5, 9, Height(8.5, 9) + 0.3},
                                 {1.5, 8.5, Height(1.5, 8.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        KAM_Rhino_Object_ptr reference = CreateRhinoObjectFromONGeometry(c.geometry);
        ASSERT_TRUE(reference);
        (void)List("SelectedReference")->AddObject(KAM_FeatureObj_ptr(reference), false);
        Place(picks);
        ASSERT_TRUE(op->CanExecute(nullptr, 0));
        ASSERT_EQ(op->Execute(0), kStepDone);
        const ON_NurbsSurface* s = Result();
        ASSERT_TRUE(s);
        const double reported = Value("ProjectionDeviation")->GetDoubleValue();
        EXPECT_EQ(reported, op->GetImpl().m_bestDeviation);
        EXPECT_LE(reported, KAM_Patch4PointsOpImpl::kFitGoal);
        // The tools stand on the fitted corners.
        const int lu = s->CVCount(0) - 1, lv = s->CVCount(1) - 1;
        const int corner[4][2] = {{0, 0}, {lu, 0}, {lu, lv}, {0, lv}};
        for (int i = 0; i < 4; ++i) {
            ON_3dPoint cv;
            ASSERT_TRUE(s->GetCV(corner[i][0], corner[i][1], cv));
            EXPECT_EQ(ToolAt(i), cv) << "tool " << i;
        }
        EXPECT_GT(ToolAt(0).DistanceTo(picks[0]), 0.1) << "the raised pick came down onto the reference";
        // The test's own measure: 50 x 50 points of the patch against the graph.
        const ON_Interval U = s->Domain(0), V = s->Domain(1);
        double worst = 0;
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j)
                worst =
                    std::max(worst, DistanceToReference(s->PointAt(U.ParameterAt(i / 49.0), V.ParameterAt(j / 49.0))));
        EXPECT_LE(worst, 1.1 * KAM_Patch4PointsOpImpl::kFitGoal + c.chord);
    }
}

}  // namespace
