// The curve point helpers against Evaluate: the NURBS curve's own EvPoint and Ev1Der give Evaluate's
// values bit for bit with the same side, the same hint and the same success, and refuse values that
// are not usable without touching their outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

using on_test::RandomCurve;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Evaluate's values 0..der_count as space vectors, missing coordinates 0, as the helpers give them.
bool Reference(const ON_NurbsCurve& c, double t, int der_count, int side, int* hint, double out[2][3]) {
    double v[2 * 8];
    if (!c.Evaluate(t, der_count, c.Dimension(), v, side, hint)) return false;
    const int dim = c.Dimension();
    for (int k = 0; k <= der_count; ++k)
        for (int i = 0; i < 3; ++i) out[k][i] = i < dim ? v[k * dim + i] : 0.0;
    return true;
}

// Parameters that matter: random ones, every knot, the ends and just beyond them, and well outside.
std::vector<double> Parameters(const ON_NurbsCurve& c, std::mt19937& rng, int random_count) {
    const ON_Interval d = c.Domain();
    std::uniform_real_distribution<double> unit(-0.05, 1.05);
    std::vector<double> ts;
    for (int i = 0; i < c.KnotCount(); ++i) {
        const double k = c.Knot(i);
        ts.insert(ts.end(), {k, std::nextafter(k, -INFINITY), std::nextafter(k, INFINITY)});
    }
    ts.insert(ts.end(), {d[0] - 0.3 * d.Length(), d[1] + 0.3 * d.Length(), d[0] - 1e-300, d[1] + 1e-12});
    for (int i = 0; i < random_count; ++i) ts.push_back(d.ParameterAt(unit(rng)));
    return ts;
}

// Dimensions 1 to 4, degrees 1 to 5 and 7, polynomial and rational, a few spans with repeated knots
// and long curves past the counted span search.
TEST(OnCurvePointHelpers, NurbsCurvesGiveEvaluatesValuesBitForBit) {
    std::mt19937 rng(5702);
    std::uniform_int_distribution<int> multiplicity(1, 3);
    std::vector<ON_NurbsCurve> curves;
    for (int dim = 1; dim <= 4; ++dim)
        for (const int order : {2, 3, 4, 5, 6, 8})
            for (const bool rational : {false, true}) {
                std::vector<int> m;
                for (int i = 0; i < 4; ++i) m.push_back(std::min(multiplicity(rng), order - 1));
                curves.push_back(RandomCurve(rng, dim, rational, order, m));
            }
    for (const int dim : {2, 3}) curves.push_back(RandomCurve(rng, dim, false, 4, std::vector<int>(45, 1)));
    curves.push_back(RandomCurve(rng, 3, false, 6, std::vector<int>(40, 2)));
    curves.push_back(RandomCurve(rng, 3, false, 4, {}));   // a single span
    for (const ON_NurbsCurve& c : curves) {
        SCOPED_TRACE("dimension " + std::to_string(c.Dimension()) + ", order " + std::to_string(c.Order()) +
                     (c.IsRational() ? " rational" : "") + ", " + std::to_string(c.SpanCount()) + " spans");
        const ON_Curve& curve = c;   // through the interface, as callers reach it
        int mismatches = 0;
        for (const double t : Parameters(c, rng, 300))
            for (const int side : {-1, 0, 1})
                for (const int start_hint : {-1, 0, 2, 1000}) {   // none, valid and stale ones
                    for (int der_count = 0; der_count <= 1; ++der_count) {
                        int hint_ref = start_hint, hint = start_hint;
                        int* hint_ref_arg = start_hint < 0 ? nullptr : &hint_ref;
                        int* hint_arg = start_hint < 0 ? nullptr : &hint;
                        double ref[2][3];
                        const bool ok_ref = Reference(c, t, der_count, side, hint_ref_arg, ref);
                        ON_3dPoint p(7, 7, 7);
                        ON_3dVector d1(7, 7, 7);
                        const bool ok = der_count == 0 ? curve.EvPoint(t, p, side, hint_arg)
                                                       : curve.Ev1Der(t, p, d1, side, hint_arg);
                        bool same = ok == ok_ref && hint == hint_ref;
                        if (same && ok) {
                            for (int i = 0; i < 3; ++i) same = same && SameBits(p[i], ref[0][i]);
                            if (der_count == 1)
                                for (int i = 0; i < 3; ++i) same = same && SameBits(d1[i], ref[1][i]);
                        }
                        if (!same && mismatches++ < 3)
                            ADD_FAILURE() << "t " << t << " side " << side << " hint " << start_hint << " order "
                                          << der_count << ": " << ok << " vs " << ok_ref;
                    }
                }
    }
}

// Values at and near the unset value, infinite and not a number, in one coordinate of every CV: the
// helpers succeed exactly where every value Evaluate gives is usable (ON_IsValid), and leave their
// outputs as they were where not. Where the basis sums to 1 exactly the unset CVs give the unset
// value itself, which must be refused though it is finite.
TEST(OnCurvePointHelpers, ValuesThatAreNotUsableFailWithOutputsUnchanged) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double near_unset = std::nextafter(ON_UNSET_VALUE, 0.0);
    for (const int order : {4, 3, 5})
        for (const int dim : {2, 3})
            for (const double x : {ON_UNSET_VALUE, near_unset, -ON_UNSET_VALUE, -1.3e308, double(INFINITY), double(NAN)}) {
                SCOPED_TRACE("order " + std::to_string(order) + ", dimension " + std::to_string(dim) + ", x " +
                             std::to_string(x));
                ON_NurbsCurve c = RandomCurve(rng, dim, false, order, {1, 1});
                for (int i = 0; i < c.CVCount(); ++i) c.CV(i)[dim - 1] = x;
                const ON_Curve& curve = c;
                int exact_unset = 0;
                for (int n = 0; n < 200; ++n) {
                    const double t = c.Domain().ParameterAt(unit(rng));
                    for (int der_count = 0; der_count <= 1; ++der_count) {
                        double w[2 * 3];
                        ASSERT_TRUE(c.Evaluate(t, der_count, dim, w));
                        bool usable = true;
                        for (int i = 0; i < (der_count + 1) * dim; ++i) usable = usable && ON_IsValid(w[i]);
                        if (w[dim - 1] == ON_UNSET_VALUE) ++exact_unset;
                        ON_3dPoint p(7, 8, 9);
                        ON_3dVector d1(4, 5, 6);
                        const bool ok = der_count == 0 ? curve.EvPoint(t, p) : curve.Ev1Der(t, p, d1);
                        ASSERT_EQ(ok, usable) << t << " " << der_count;
                        if (ok) {
                            ASSERT_TRUE(SameBits(p[dim - 1], w[dim - 1]));
                            if (der_count == 1) ASSERT_TRUE(SameBits(d1[dim - 1], w[2 * dim - 1]));
                        } else {
                            ASSERT_TRUE(p == ON_3dPoint(7, 8, 9) && d1 == ON_3dVector(4, 5, 6));
                        }
                    }
                }
                if (x == ON_UNSET_VALUE) EXPECT_GT(exact_unset, 0);
            }
}

}  // namespace
