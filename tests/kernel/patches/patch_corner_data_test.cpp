// Corner data: the Bezier function fillers against their closed forms, the star point projection.
#include "kernel/patches/patch_corner_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/cylinder_strip.h"
#include "kernel/strips/face.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;

KAM_NurbsCurve1d Function(int degree, bool rational) {
    KAM_NurbsCurve1d f(KAM_KnotVector(degree, KAM_Interval(0.0, 1.0)), rational);
    for (int i = 0; i <= degree; ++i) {
        EXPECT_TRUE(f.SetValue(i, -7.0));
        if (rational) {
            EXPECT_TRUE(f.Engine().SetWeight(i, 0.5 + 0.25 * i));
        }
    }
    return f;
}

std::vector<double> Values(const KAM_NurbsCurve1d& f) {
    KAM_Array<double> v;
    EXPECT_TRUE(f.GetValues(v));
    return std::vector<double>(v.begin(), v.end());
}

TEST(PatchCornerData, BezierFunctionClosedForms) {
    struct Case {
        const char* name;
        bool hermite;
        int degree;
        std::vector<double> data;  // A, B, then the derivatives in argument order
        std::vector<double> want;
    };
    const Case cases[] = {
        {"t cubed from its end", false, 3, {0, 1, 3, 6, 6}, {0, 0, 0, 1}},
        {"line from its end", false, 1, {2, 5, 0, 0, 0}, {2, 5}},
        {"Hermite cubic", true, 3, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 1}},
        {"Hermite quintic of t^5", true, 5, {0, 1, 0, 5, 0, 20}, {0, 0, 0, 0, 0, 1}},
        {"unsupported end degree 5", false, 5, {0, 1, 3, 6, 6}, {-7, -7, -7, -7, -7, -7}},
        {"unsupported Hermite degree 4", true, 4, {0, 1, 0, 0, 0, 0}, {-7, -7, -7, -7, -7}},
    };
    for (const Case& c : cases) {
        for (bool rational : {false, true}) {
            for (int component : {0, 1}) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << (rational ? " rational" : "") << " component " << component);
                KAM_NurbsCurve1d f = Function(c.degree, rational);
                // The unused coordinate holds a decoy.
                std::vector<KAM_Point2d> p;
                for (double v : c.data) p.push_back(component ? KAM_Point2d(99.0, v) : KAM_Point2d(v, 99.0));
                if (c.hermite)
                    SetHermiteBezierFunction(component, f, p[0], p[1], p[2], p[3], p[4], p[5]);
                else
                    SetBezierFunctionFromEndDerivatives(component, f, p[0], p[1], p[2], p[3], p[4]);
                const std::vector<double> got = Values(f);
                ASSERT_EQ(got.size(), c.want.size());
                for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-14) << i;
            }
        }
    }
}

TEST(PatchCornerData, EndDerivativeFunctionsMatchTheirData) {
    // Degree p keeps the value at 0 and the value and derivatives 1 .. p - 1 at 1, read back through
    // the curve's own evaluator.
    const double A = 0.3, B = -1.2, B1 = 2.5, B2 = -4.0, B3 = 7.5;
    const double want[] = {B, B1, B2, B3};
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        KAM_NurbsCurve1d f = Function(p, false);
        SetBezierFunctionFromEndDerivatives(0, f, {A, 0}, {B, 0}, {B1, 0}, {B2, 0}, {B3, 0});
        double start = 0.0, end[4] = {0, 0, 0, 0};
        ASSERT_TRUE(f.Evaluate(0.0, &start, 0, 0));
        ASSERT_TRUE(f.Evaluate(1.0, end, p - 1, 0));
        EXPECT_NEAR(start, A, 1e-14);
        for (int k = 0; k < p; ++k) EXPECT_NEAR(end[k], want[k], 1e-12) << k;
    }
}

KAM_Surface_ptr PlaneAt(double z) {
    return KAM_Surface_ptr(MakeSurface(1, 1, {0, 1}, {0, 1}, [z](int i, int j) { return KAM_Point3d(i, j, z); }));
}

TEST(PatchCornerData, StarPointTakesTheNearestReferenceAndTheFirstOnTies) {
    const KAM_Point3d star(0.4, 0.6, 1.0);
    const KAM_Surface_ptr low = PlaneAt(0.0), high = PlaneAt(2.0), far = PlaneAt(-3.0);
    const KAM_Geometry3d_ptr faceHigh = KAM_Geometry3d_ptr::Adopt(new KAM_Face(high, 1e-6));
    struct Case {
        const char* name;
        std::vector<KAM_Geometry3d_ptr> refs;
        bool ok;
        double z;
    };
    const Case cases[] = {
        {"surface before face", {KAM_Geometry3d_ptr(low), faceHigh}, true, 0.0},
        {"face before surface", {faceHigh, KAM_Geometry3d_ptr(low)}, true, 2.0},
        {"nearest after a far one", {KAM_Geometry3d_ptr(far), KAM_Geometry3d_ptr(high)}, true, 2.0},
        {"empty list", {}, false, 0.0},
        {"empty entry only", {KAM_Geometry3d_ptr()}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
        for (const KAM_Geometry3d_ptr& r : c.refs) refs->Append(r);
        KAM_Point3d q, n;
        ASSERT_EQ(ProjectStarPoint(star, refs, q, n), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(q.IsSet());
            EXPECT_FALSE(n.IsSet());
            continue;
        }
        EXPECT_NEAR3D(q, KAM_Point3d(0.4, 0.6, c.z), 1e-9);
        EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    }
    KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
    refs->Append(KAM_Geometry3d_ptr(low));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KAM_Point3d q, n;
    EXPECT_FALSE(ProjectStarPoint({nan, 0.5, 0.5}, refs, q, n));
}

// Four cubic sides of a hole in z = 0, each bowed outwards, as strips with vertical cross
// derivatives; side k runs from corner k to corner k + 1.
KAM_ArrayHolder<KAM_Strip_ptr> SquareHole() {
    const KAM_Point3d corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 1.5, 0}, {0, 1.5, 0}};
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
    for (int k = 0; k < 4; ++k) {
        const KAM_Point3d a = corners[k], b = corners[(k + 1) % 4];
        const KAM_Point3d out(b.y - a.y, a.x - b.x, 0.0);
        const KAM_Curve3d_ptr curve = query_test::MakeCurve3d(
            3, {0, 0, 0, 1, 1, 1},
            {a, (2.0 / 3.0) * a + (1.0 / 3.0) * b + 0.3 * out, (1.0 / 3.0) * a + (2.0 / 3.0) * b, b});
        strips->Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, {0, 0, 1})));
    }
    return strips;
}

bool IsZero(const KAM_Point3d& p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

TEST(PatchCornerData, CornerTableCompletionRules) {
    const KAM_ArrayHolder<KAM_Strip_ptr> strips = SquareHole();
    KAM_ArrayHolder<KAM_Interval> intervals;
    for (int k = 0; k < 4; ++k) intervals->Append(KAM_Interval(0.0, 1.0));
    for (int c = 0; c <= 2; ++c) {
        for (int own = 0; own <= 4; ++own) {
            SCOPED_TRACE(::testing::Message() << "c " << c << " own order " << own);
            const int order = c * c;
            KAM_Array<int> orders;
            for (int k = 0; k < 4; ++k) orders.Append(own);
            KAM_Matrix<KAM_SurfaceDerivatives> table;
            SampleQuadBoundaryDerivatives(c, strips, intervals, orders, table);
            ASSERT_EQ(table.Rows(), 4);
            ASSERT_EQ(table.Columns(), 2);
            for (int k = 0; k < 4; ++k) {
                for (int end = 0; end < 2; ++end) {
                    SCOPED_TRACE(::testing::Message() << "strip " << k << " end " << end);
                    KAM_SurfaceDerivatives r = table(k, end);
                    const double t = end == 0 ? 0.0 : 1.0;
                    const KAM_Strip& strip = *strips[k];
                    EXPECT_EQ(r.order, order);
                    EXPECT_NEAR3D(r.point, strip.PointAt(t, 0), 1e-12);
                    if (own >= order) {
                        EXPECT_TRUE(r == strip.SurfaceDerivatives(t, order, 0));
                        continue;
                    }
                    const KAM_CurveDerivatives along = strip.DerivativesAt(t, order, 0);
                    const KAM_Point3d alongD[] = {along.d1, along.d2, along.d3, along.d4};
                    for (int j = 1; j <= order; ++j) EXPECT_NEAR3D(*r.Partial(0, j), alongD[j - 1], 1e-12) << j;
                    for (int i = 1; i <= order; ++i) {
                        for (int j = 1; i + j <= order; ++j) {
                            if (i + j > own) {
                                EXPECT_TRUE(IsZero(*r.Partial(i, j))) << i << " " << j;
                            }
                        }
                    }
                    if (own == 0) {
                        // The neighbour's curve away from the corner, at unit speed.
                        const KAM_Strip& neighbour = *strips[end == 0 ? (k + 3) % 4 : (k + 1) % 4];
                        KAM_Point3d want = neighbour.DerivativeAt(end == 0 ? 1.0 : 0.0, 0);
                        want.Normalize();
                        if (end == 0) want = -want;
                        EXPECT_NEAR3D(r.su, want, 1e-12);
                    } else {
                        EXPECT_NEAR3D(r.su, KAM_Point3d(0, 0, 1), 1e-12);
                    }
                }
            }
        }
    }
}

TEST(PatchCornerData, CornerTableRefusesShortInputs) {
    const KAM_ArrayHolder<KAM_Strip_ptr> strips = SquareHole();
    KAM_ArrayHolder<KAM_Interval> intervals;
    for (int k = 0; k < 3; ++k) intervals->Append(KAM_Interval(0.0, 1.0));
    KAM_Array<int> orders;
    for (int k = 0; k < 4; ++k) orders.Append(1);
    KAM_Matrix<KAM_SurfaceDerivatives> table;
    SampleQuadBoundaryDerivatives(1, strips, intervals, orders, table);
    ASSERT_EQ(table.Rows(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(table(k, 0).order, -1);
    KAM_ArrayHolder<KAM_Strip_ptr> none;
    SampleQuadBoundaryDerivatives(1, none, intervals, orders, table);
    EXPECT_EQ(table.Rows(), 0);
}

TEST(PatchCornerData, TriangleEndsCompleteEachOther) {
    // One strip closing on itself at a corner: a loop of three bowed sides as one cubic spline.
    const KAM_Curve3d_ptr curve =
        query_test::MakeCurve3d(1, {0, 1, 2, 3}, {{0, 0, 0}, {2, 0, 0}, {1, 1.5, 0}, {0, 0, 0}});
    const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, {0, 0, 1}));
    KAM_ArrayHolder<KAM_SurfaceDerivatives> ends;
    SampleTriangleBoundaryDerivatives(1, strip, KAM_Interval(0.0, 3.0), 0, ends);
    ASSERT_EQ(ends.GetCount(), 2);
    KAM_Point3d arriving = curve->DerivativeAt(3.0, 0), leaving = curve->DerivativeAt(0.0, 0);
    arriving.Normalize();
    leaving.Normalize();
    EXPECT_NEAR3D((*ends)[0].su, -arriving, 1e-12);
    EXPECT_NEAR3D((*ends)[1].su, leaving, 1e-12);
    EXPECT_NEAR3D((*ends)[0].sv, curve->DerivativeAt(0.0, 0), 1e-12);
}

}  // namespace
