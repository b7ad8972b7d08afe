// Tests of the batch evaluation against point evaluation; the basis matrix's partition of unity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"
#include "tests/support/test_util.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Batch and point evaluation sum the same terms in other orders.
constexpr double kRelative = 1e-12;

// Random knots (clamped or not, with interior runs up to the degree) scaled to a domain of a few
// units, and a parameter list that holds every knot inside the domain, both ends, points just
// inside the parameter tolerance around them and random parameters.
struct Samples {
    std::vector<double> knots;
    KAM_Array<double> parameters;
};

Samples MakeSetup(std::mt19937& rng, int degree, int count, bool clamped) {
    Samples s;
    for (;;) {
        s.knots = kam_test::RandomKnots(rng, degree, count, clamped, degree);
        KAM_KnotVector kv;
        kv.SetDegree(degree);
        kv.SetCount(count);
        if (kv.Allocate() && kv.SetKnots(s.knots.data(), int(s.knots.size())) && kv.IsValid(false)) break;
    }
    const double lo = s.knots[degree - 1], hi = s.knots[count - 1];
    std::uniform_real_distribution<double> inside(lo, hi);
    for (int i = degree - 1; i <= count - 1; ++i) {
        s.parameters.Append(s.knots[i]);
        s.parameters.Append(s.knots[i] + 0.5 * KAM_PARAMETER_TOLERANCE);
        s.parameters.Append(s.knots[i] - 0.5 * KAM_PARAMETER_TOLERANCE);
    }
    for (int i = 0; i < 40; ++i) s.parameters.Append(inside(rng));
    return s;
}

template <class Curve>
void FillCurve(Curve& curve, std::mt19937& rng, const std::vector<double>& knots, int dim, bool rational) {
    KAM_NurbsCurveBase& e = curve.Engine();
    ASSERT_TRUE(e.Knots().SetKnots(knots.data(), int(knots.size())));
    std::uniform_real_distribution<double> x(-2, 2), w(0.3, 3);
    for (int i = 0; i < e.Count(); ++i) {
        double p[3] = {x(rng), x(rng), x(rng)};
        ASSERT_TRUE(e.SetCV(i, p));
        if (rational) {
            ASSERT_TRUE(e.SetWeight(i, w(rng)));
        }
    }
    (void)dim;
    ASSERT_TRUE(curve.IsValid());
}

// Each value against the point evaluator's, relative to the size of that vector.
void ExpectSameValues(const double* batch, const double* single, int count, int dim, const char* what, int index) {
    for (int k = 0; k < count; ++k) {
        double scale = 1;
        for (int x = 0; x < dim; ++x) scale = std::max(scale, std::fabs(single[k * dim + x]));
        for (int x = 0; x < dim; ++x)
            EXPECT_NEAR(batch[k * dim + x], single[k * dim + x], kRelative * scale)
                << what << " parameter " << index << " derivative " << k << " coordinate " << x;
    }
}

constexpr int kOrder = 3;

TEST(BatchEvaluation, CurvesMatchPointEvaluationWithDerivatives) {
    std::mt19937 rng(5);
    for (int degree : {1, 2, 3, 5})
        for (bool rational : {false, true})
            for (bool clamped : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "degree " << degree << (rational ? " rational" : "")
                                                  << (clamped ? " clamped" : " unclamped"));
                const int count = degree + 6;
                const Samples s = MakeSetup(rng, degree, count, clamped);
                const int n = s.parameters.GetCount();

                KAM_NurbsCurve3d_ptr c3;
                c3 = new KAM_NurbsCurve3d(degree, count, rational);
                FillCurve(*c3, rng, s.knots, 3, rational);
                KAM_NurbsCurve2d_ptr c2;
                c2 = new KAM_NurbsCurve2d(degree, count, rational);
                FillCurve(*c2, rng, s.knots, 2, rational);
                KAM_KnotVector kv;
                kv.SetDegree(degree);
                kv.SetCount(count);
                ASSERT_TRUE(kv.Allocate());
                KAM_NurbsCurve1d_ptr c1;
                c1 = new KAM_NurbsCurve1d(kv, rational);
                FillCurve(*c1, rng, s.knots, 1, rational);

                KAM_ObjectArray<KAM_Point3d> p3;
                KAM_ObjectArray<KAM_Point2d> p2;
                KAM_Array<double> p1, d3, d2, d1;
                EvaluateCurvePoints(c3, s.parameters, p3);
                EvaluateCurve2dPoints(c2, s.parameters, p2);
                EvaluateCurve1dValues(c1, s.parameters, p1);
                EvaluateCurveDerivatives(c3, s.parameters, kOrder, d3);
                EvaluateCurve2dDerivatives(c2, s.parameters, kOrder, d2);
                EvaluateCurve1dDerivatives(c1, s.parameters, kOrder, d1);
                ASSERT_EQ(p3.GetCount(), n);
                ASSERT_EQ(p2.GetCount(), n);
                ASSERT_EQ(p1.GetCount(), n);
                ASSERT_EQ(d3.GetCount(), n * (kOrder + 1) * 3);
                ASSERT_EQ(d2.GetCount(), n * (kOrder + 1) * 2);
                ASSERT_EQ(d1.GetCount(), n * (kOrder + 1));
                for (int i = 0; i < n; ++i) {
                    const double t = s.parameters[i];
                    double e3[3 * (kOrder + 1)], e2[2 * (kOrder + 1)], e1[kOrder + 1];
                    ASSERT_TRUE(c3->Evaluate(t, e3, kOrder, 0));
                    ASSERT_TRUE(c2->Evaluate(t, e2, kOrder, 0));
                    ASSERT_TRUE(c1->Evaluate(t, e1, kOrder, 0));
                    ExpectSameValues(&p3[i].x, e3, 1, 3, "3d point", i);
                    ExpectSameValues(&p2[i].x, e2, 1, 2, "2d point", i);
                    ExpectSameValues(&p1[i], e1, 1, 1, "value", i);
                    ExpectSameValues(d3.GetData() + i * 3 * (kOrder + 1), e3, kOrder + 1, 3, "3d", i);
                    ExpectSameValues(d2.GetData() + i * 2 * (kOrder + 1), e2, kOrder + 1, 2, "2d", i);
                    ExpectSameValues(d1.GetData() + i * (kOrder + 1), e1, kOrder + 1, 1, "1d", i);
                }
            }
}

KAM_NurbsSurface_ptr RandomSurface(std::mt19937& rng, int du, int dv, bool rational, bool clamped, Samples& su,
                                   Samples& sv) {
    const int cu = du + 5, cv = dv + 4;
    su = MakeSetup(rng, du, cu, clamped);
    sv = MakeSetup(rng, dv, cv, clamped);
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(du, dv, cu, cv, rational);
    EXPECT_TRUE(s->Knots(0).SetKnots(su.knots.data(), int(su.knots.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(sv.knots.data(), int(sv.knots.size())));
    std::uniform_real_distribution<double> x(-2, 2), w(0.3, 3);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(x(rng), x(rng), x(rng))));
            if (rational) {
                EXPECT_TRUE(s->SetWeight(i, j, w(rng)));
            }
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

TEST(BatchEvaluation, SurfacesMatchPointEvaluationWithPartials) {
    std::mt19937 rng(9);
    const int partials = (kOrder + 1) * (kOrder + 2) / 2;
    for (const auto& [du, dv] : {std::pair{3, 3}, {1, 3}, {2, 5}, {4, 1}})
        for (bool rational : {false, true})
            for (bool clamped : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "degrees " << du << " x " << dv << (rational ? " rational" : "")
                                                  << (clamped ? " clamped" : " unclamped"));
                Samples su, sv;
                const KAM_NurbsSurface_ptr s = RandomSurface(rng, du, dv, rational, clamped, su, sv);
                // Fewer parameters than the curves: the grid is their product.
                KAM_Array<double> us, vs;
                for (int i = 0; i < su.parameters.GetCount(); i += 3) us.Append(su.parameters[i]);
                for (int i = 1; i < sv.parameters.GetCount(); i += 4) vs.Append(sv.parameters[i]);
                KAM_Matrix<KAM_Point3d> grid;
                KAM_Array<double> values;
                EvaluateSurfacePoints(s, us, vs, grid);
                EvaluateSurfaceDerivatives(s, us, vs, kOrder, values);
                ASSERT_EQ(grid.Rows(), us.GetCount());
                ASSERT_EQ(grid.Columns(), vs.GetCount());
                ASSERT_EQ(values.GetCount(), us.GetCount() * vs.GetCount() * partials * 3);
                for (int i = 0; i < us.GetCount(); ++i)
                    for (int j = 0; j < vs.GetCount(); ++j) {
                        double e[3 * partials];
                        ASSERT_TRUE(s->Evaluate(us[i], vs[j], e, kOrder, 0, 0));
                        ExpectSameValues(&grid(i, j).x, e, 1, 3, "point", i * vs.GetCount() + j);
                        ExpectSameValues(values.GetData() + (i * vs.GetCount() + j) * 3 * partials, e, partials, 3,
                                         "partials", i * vs.GetCount() + j);
                    }
            }
}

TEST(BatchEvaluation, ParametersThatDoNotEvaluateGiveUnsetValues) {
    std::mt19937 rng(2);
    const Samples s = MakeSetup(rng, 3, 8, true);
    const double lo = s.knots[2], hi = s.knots[7];
    const KAM_Array<double> bad = List({lo - 1e-3, hi + 1e-3, kNaN, U});
    for (bool rational : {false, true}) {
        KAM_NurbsCurve3d_ptr c;
        c = new KAM_NurbsCurve3d(3, 8, rational);
        FillCurve(*c, rng, s.knots, 3, rational);
        KAM_ObjectArray<KAM_Point3d> points;
        KAM_Array<double> values;
        EvaluateCurvePoints(c, bad, points);
        EvaluateCurveDerivatives(c, bad, 2, values);
        ASSERT_EQ(points.GetCount(), 4);
        for (const KAM_Point3d& p : points) EXPECT_EQ(p, KAM_Point3d(U, U, U));
        for (double x : values) EXPECT_EQ(x, U);

        Samples su, sv;
        const KAM_NurbsSurface_ptr surface = RandomSurface(rng, 3, 2, rational, true, su, sv);
        const KAM_Array<double> us = List({su.knots[2], su.knots[2] - 1}), vs = List({sv.knots[1], kNaN});
        KAM_Matrix<KAM_Point3d> grid;
        EvaluateSurfacePoints(surface, us, vs, grid);
        ASSERT_EQ(grid.Rows(), 2);
        EXPECT_TRUE(grid(0, 0).IsSet());
        EXPECT_EQ(grid(0, 1), KAM_Point3d(U, U, U));
        EXPECT_EQ(grid(1, 0), KAM_Point3d(U, U, U));
        KAM_Array<double> partials;
        EvaluateSurfaceDerivatives(surface, us, vs, 1, partials);
        ASSERT_EQ(partials.GetCount(), 4 * 9);
        for (int k = 9; k < 36; ++k) EXPECT_EQ(partials[k], U);
    }
}

TEST(BatchEvaluation, BasisMatrixIsAPartitionOfUnityWithMatchingDerivatives) {
    std::mt19937 rng(4);
    for (int degree : {1, 2, 3, 4}) {
        SCOPED_TRACE(degree);
        const int count = degree + 5;
        const Samples s = MakeSetup(rng, degree, count, degree % 2 == 0);
        KAM_KnotVector kv;
        kv.SetDegree(degree);
        kv.SetCount(count);
        ASSERT_TRUE(kv.Allocate());
        ASSERT_TRUE(kv.SetKnots(s.knots.data(), int(s.knots.size())));
        const double lo = s.knots[degree - 1], hi = s.knots[count - 1];
        KAM_Array<double> ts;
        std::uniform_real_distribution<double> inside(lo + 1e-3, hi - 1e-3);
        for (int i = 0; i < 30; ++i) ts.Append(inside(rng));
        KAM_Array<int> first, firstD;
        KAM_Matrix<double> basis, derivatives;
        EvaluateBasisMatrix(kv, ts, first, basis);
        EvaluateBasisMatrix(kv, ts, 2, firstD, derivatives);
        ASSERT_EQ(basis.Rows(), ts.GetCount());
        ASSERT_EQ(basis.Columns(), degree + 1);
        ASSERT_EQ(derivatives.Columns(), 3 * (degree + 1));
        const kam_test::FullKnots full = kam_test::Complete(degree, s.knots);
        for (int i = 0; i < ts.GetCount(); ++i) {
            EXPECT_EQ(first[i], firstD[i]);
            ASSERT_GE(first[i], 0);
            ASSERT_LE(first[i] + degree, count - 1);
            double sum = 0, sumD1 = 0;
            for (int a = 0; a <= degree; ++a) {
                sum += basis(i, a);
                sumD1 += derivatives(i, degree + 1 + a);
                EXPECT_EQ(derivatives(i, a), basis(i, a));
                for (int k = 0; k <= 2; ++k) {
                    const double oracle =
                        kam_test::BasisDerivative(full, first[i] + a, degree, k, ts[i], false, lo, hi);
                    EXPECT_NEAR(derivatives(i, k * (degree + 1) + a), oracle, 1e-9 * (1 + std::fabs(oracle)));
                }
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
            EXPECT_NEAR(sumD1, 0.0, 1e-10);
        }
        // Outside the domain: a zero row that still indexes the control points safely.
        const KAM_Array<double> outside = List({lo - 1, kNaN});
        EvaluateBasisMatrix(kv, outside, first, basis);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(first[i], 0);
            for (int a = 0; a <= degree; ++a) EXPECT_EQ(basis(i, a), 0.0);
        }
    }
}

// (cos t, sin t, t / 2) over [0, 4]: a kind without a batch rule of its own.
class Helix : public KAM_Curve3d {
    KAM_DECLARE_KIND(Helix, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Helix(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {0, 4}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        if (!(t >= 0 && t <= 4)) return false;
        for (int k = 0; k <= n; ++k) {
            v[3 * k] = std::cos(t + k * KAM_PI / 2);
            v[3 * k + 1] = std::sin(t + k * KAM_PI / 2);
            v[3 * k + 2] = k == 0 ? t / 2 : (k == 1 ? 0.5 : 0.0);
        }
        return true;
    }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
};

// ((2 + cos v) cos u, (2 + cos v) sin u, sin v) over [0, 6] x [0, 6].
class Torus : public KAM_Surface {
    KAM_DECLARE_KIND(Torus, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Torus(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int) const override { return {0, 6}; }
    bool SetDomain(int, const KAM_Interval&) override { return false; }
    bool Evaluate(double u, double v, double* out, int n, int, int) const override {
        if (!(u >= 0 && u <= 6 && v >= 0 && v <= 6)) return false;
        auto c = [](double t, int k) { return std::cos(t + k * KAM_PI / 2); };
        auto s = [](double t, int k) { return std::sin(t + k * KAM_PI / 2); };
        for (int total = 0; total <= n; ++total)
            for (int b = 0; b <= total; ++b) {
                const int a = total - b;
                const double radial = (b == 0 ? 2.0 : 0.0) + c(v, b);
                double* o = out + 3 * ((total * (total + 1)) / 2 + b);
                o[0] = radial * c(u, a);
                o[1] = radial * s(u, a);
                o[2] = a == 0 ? s(v, b) : 0.0;
            }
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }
};

TEST(BatchEvaluation, OtherKindsAreEvaluatedPointByPoint) {
    const KAM_Array<double> ts = List({0, 0.3, 2, 4, 5});
    const KAM_Curve3d_ptr helix = KAM_Curve3d_ptr::Adopt(new Helix);
    KAM_ObjectArray<KAM_Point3d> points;
    KAM_Array<double> values;
    EvaluateCurvePoints(helix, ts, points);
    EvaluateCurveDerivatives(helix, ts, 2, values);
    ASSERT_EQ(points.GetCount(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i], helix->PointAt(ts[i], 0));
        double e[9];
        ASSERT_TRUE(helix->Evaluate(ts[i], e, 2, 0));
        for (int k = 0; k < 9; ++k) EXPECT_EQ(values[i * 9 + k], e[k]);
    }
    EXPECT_EQ(points[4], KAM_Point3d(U, U, U));
    for (int k = 36; k < 45; ++k) EXPECT_EQ(values[k], U);

    const KAM_Surface_ptr torus = KAM_Surface_ptr::Adopt(new Torus);
    KAM_Matrix<KAM_Point3d> grid;
    KAM_Array<double> partials;
    EvaluateSurfacePoints(torus, ts, ts, grid);
    EvaluateSurfaceDerivatives(torus, ts, ts, 2, partials);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(grid(i, j), torus->PointAt(ts[i], ts[j], 0, 0));
            double e[18];
            const bool ok = torus->Evaluate(ts[i], ts[j], e, 2, 0, 0);
            for (int k = 0; k < 18; ++k) EXPECT_EQ(partials[(i * 5 + j) * 18 + k], ok ? e[k] : U);
        }
}

TEST(BatchEvaluation, EmptyPointersLeaveTheOutputsAlone) {
    const KAM_Array<double> ts = List({0, 1});
    KAM_ObjectArray<KAM_Point3d> points;
    points.Append(KAM_Point3d(1, 2, 3));
    KAM_Array<double> values = List({7});
    KAM_Matrix<KAM_Point3d> grid(1, 1);
    grid(0, 0) = KAM_Point3d(4, 5, 6);
    EvaluateCurvePoints(KAM_Curve3d_ptr(), ts, points);
    EvaluateCurve1dValues(KAM_Curve1d_ptr(), ts, values);
    EvaluateCurveDerivatives(KAM_Curve3d_ptr(), ts, 1, values);
    EvaluateSurfacePoints(KAM_Surface_ptr(), ts, ts, grid);
    EvaluateSurfaceDerivatives(KAM_Surface_ptr(), ts, ts, 1, values);
    ASSERT_EQ(points.GetCount(), 1);
    EXPECT_EQ(points[0], KAM_Point3d(1, 2, 3));
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_EQ(values[0], 7);
    ASSERT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid(0, 0), KAM_Point3d(4, 5, 6));
}

}  // namespace
