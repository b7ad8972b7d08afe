// The point helpers against Evaluate: the NURBS curve's and surface's own EvPoint and Ev1Der give
// Evaluate's values bit for bit with the same side or quadrant, the same hint and the same success,
// and refuse values that are not usable without touching their outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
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
    curves.push_back(RandomCurve(rng, 3, false, 4, {}));  // a single span
    for (const ON_NurbsCurve& c : curves) {
        SCOPED_TRACE("dimension " + std::to_string(c.Dimension()) + ", order " + std::to_string(c.Order()) +
                     (c.IsRational() ? " rational" : "") + ", " + std::to_string(c.SpanCount()) + " spans");
        const ON_Curve& curve = c;  // through the interface, as callers reach it
        int mismatches = 0;
        for (const double t : Parameters(c, rng, 300))
            for (const int side : {-1, 0, 1})
                for (const int start_hint : {-1, 0, 2, 1000}) {  // none, valid and stale ones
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
            for (const double x :
                 {ON_UNSET_VALUE, near_unset, -ON_UNSET_VALUE, -1.3e308, double(INFINITY), double(NAN)}) {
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

// A clamped surface of the given orders with the interior knots' multiplicities per direction,
// random CVs in a unit box and, when rational, weights in [0.5, 2].
ON_NurbsSurface RandomSurface(std::mt19937& rng, int dim, bool rational, const int order[2],
                              const std::vector<int> (&multiplicities)[2]) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0), gap(0.5, 1.5);
    int count[2];
    std::vector<double> knots[2];
    for (int dir = 0; dir < 2; ++dir) {
        int interior = 0;
        for (int m : multiplicities[dir]) interior += m;
        count[dir] = order[dir] + interior;
        knots[dir].assign(static_cast<size_t>(order[dir] - 1), 0.0);
        double t = 0.0;
        for (int m : multiplicities[dir]) {
            t += gap(rng);
            knots[dir].insert(knots[dir].end(), static_cast<size_t>(m), t);
        }
        t += gap(rng);
        knots[dir].insert(knots[dir].end(), static_cast<size_t>(order[dir] - 1), t);
    }
    ON_NurbsSurface f(dim, rational, order[0], order[1], count[0], count[1]);
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i < f.KnotCount(dir); ++i)
            (void)f.SetKnot(dir, i, knots[dir][static_cast<size_t>(i)]);  // i in range
    for (int i = 0; i < count[0]; ++i)
        for (int j = 0; j < count[1]; ++j) {
            double* cv = f.CV(i, j);
            const double w = rational ? weight(rng) : 1.0;
            for (int c = 0; c < dim; ++c) cv[c] = coord(rng) * w;
            if (rational) cv[dim] = w;
        }
    return f;
}

// Parameters of one direction: random ones, every knot, the ends and just beyond them, and outside.
std::vector<double> SurfaceParameters(const ON_NurbsSurface& f, int dir, std::mt19937& rng, int random_count) {
    const ON_Interval d = f.Domain(dir);
    std::uniform_real_distribution<double> unit(-0.05, 1.05);
    std::vector<double> ts;
    for (int i = 0; i < f.KnotCount(dir); ++i) {
        const double k = f.Knot(dir, i);
        ts.insert(ts.end(), {k, std::nextafter(k, -INFINITY), std::nextafter(k, INFINITY)});
    }
    ts.insert(ts.end(), {d[0] - 0.3 * d.Length(), d[1] + 1e-12});
    for (int i = 0; i < random_count; ++i) ts.push_back(d.ParameterAt(unit(rng)));
    return ts;
}

// Bicubics of space polynomial and rational, with repeated knots and many spans, beside other orders
// and dimensions, in every quadrant, with and without hints.
TEST(OnSurfacePointHelpers, NurbsSurfacesGiveEvaluatesValuesBitForBit) {
    std::mt19937 rng(5703);
    std::vector<ON_NurbsSurface> surfaces;
    const int bicubic[2] = {4, 4}, mixed[2] = {3, 5}, linear[2] = {2, 4};
    for (const bool rational : {false, true}) {
        surfaces.push_back(RandomSurface(rng, 3, rational, bicubic, {{1, 2, 1}, {3, 1}}));
        surfaces.push_back(RandomSurface(rng, 3, rational, mixed, {{1, 2}, {1}}));
        surfaces.push_back(RandomSurface(rng, 2, rational, bicubic, {{1}, {1, 1}}));
        surfaces.push_back(RandomSurface(rng, 4, rational, linear, {{1, 1}, {2}}));
    }
    surfaces.push_back(RandomSurface(rng, 3, false, bicubic, {std::vector<int>(40, 1), {}}));
    surfaces.push_back(RandomSurface(rng, 3, false, bicubic, {{}, std::vector<int>(36, 2)}));
    for (const ON_NurbsSurface& f : surfaces) {
        SCOPED_TRACE("dimension " + std::to_string(f.Dimension()) + ", orders " + std::to_string(f.Order(0)) + " " +
                     std::to_string(f.Order(1)) + (f.IsRational() ? " rational" : "") + ", " +
                     std::to_string(f.SpanCount(0)) + " x " + std::to_string(f.SpanCount(1)) + " spans");
        const ON_Surface& surface = f;
        const int dim = f.Dimension();
        const std::vector<double> ss = SurfaceParameters(f, 0, rng, 25), ts = SurfaceParameters(f, 1, rng, 25);
        int mismatches = 0;
        for (size_t a = 0; a < ss.size(); ++a)
            for (size_t b = 0; b < ts.size(); b += 1 + (a % 3)) {
                const double s = ss[a], t = ts[b];
                const int quadrant = static_cast<int>((a + b) % 5);
                const bool with_hint = (a + 2 * b) % 3 != 0;
                for (int der_count = 0; der_count <= 1; ++der_count) {
                    int hint_ref[2] = {2, 1000}, hint[2] = {2, 1000};  // one valid, one stale
                    double v[3 * 8];
                    const bool ok_ref = f.Evaluate(s, t, der_count, dim, v, quadrant, with_hint ? hint_ref : nullptr);
                    ON_3dPoint p(7, 7, 7);
                    ON_3dVector ds(7, 7, 7), dt(7, 7, 7);
                    const bool ok = der_count == 0
                                        ? surface.EvPoint(s, t, p, quadrant, with_hint ? hint : nullptr)
                                        : surface.Ev1Der(s, t, p, ds, dt, quadrant, with_hint ? hint : nullptr);
                    bool same = ok == ok_ref && hint[0] == hint_ref[0] && hint[1] == hint_ref[1];
                    const ON_3dVector* got[3] = {nullptr, &ds, &dt};
                    for (int k = 0; same && ok && k <= 2 * der_count; ++k)
                        for (int i = 0; i < 3; ++i) {
                            const double want = i < dim ? v[k * dim + i] : 0.0;
                            same = same && SameBits(k == 0 ? p[i] : (*got[k])[i], want);
                        }
                    if (!same && mismatches++ < 3)
                        ADD_FAILURE() << "s " << s << " t " << t << " quadrant " << quadrant << " order " << der_count
                                      << ": " << ok << " vs " << ok_ref;
                }
            }
    }
}

// A bicubic whose CVs hold the unset value, an infinite one or a large usable one in z: the helpers
// succeed exactly where every value Evaluate gives is usable, else leave their outputs as they were.
TEST(OnSurfacePointHelpers, ValuesThatAreNotUsableFailWithOutputsUnchanged) {
    std::mt19937 rng(78);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int bicubic[2] = {4, 4};
    for (const double z : {ON_UNSET_VALUE, -1.3e308, double(INFINITY), double(NAN)}) {
        SCOPED_TRACE("z " + std::to_string(z));
        ON_NurbsSurface f = RandomSurface(rng, 3, false, bicubic, {{1}, {1}});
        for (int i = 0; i < f.CVCount(0); ++i)
            for (int j = 0; j < f.CVCount(1); ++j) f.CV(i, j)[2] = z;
        const ON_Surface& surface = f;
        int exact_unset = 0;
        for (int n = 0; n < 300; ++n) {
            const double s = f.Domain(0).ParameterAt(unit(rng)), t = f.Domain(1).ParameterAt(unit(rng));
            for (int der_count = 0; der_count <= 1; ++der_count) {
                double v[9];
                ASSERT_TRUE(f.Evaluate(s, t, der_count, 3, v));
                bool usable = true;
                for (int i = 0; i < 3 * (1 + 2 * der_count); ++i) usable = usable && ON_IsValid(v[i]);
                if (v[2] == ON_UNSET_VALUE) ++exact_unset;
                ON_3dPoint p(7, 8, 9);
                ON_3dVector ds(4, 5, 6), dt(1, 2, 3);
                const bool ok = der_count == 0 ? surface.EvPoint(s, t, p) : surface.Ev1Der(s, t, p, ds, dt);
                ASSERT_EQ(ok, usable) << s << " " << t << " " << der_count;
                if (ok) {
                    ASSERT_TRUE(SameBits(p.z, v[2]));
                } else {
                    ASSERT_TRUE(p == ON_3dPoint(7, 8, 9) && ds == ON_3dVector(4, 5, 6) && dt == ON_3dVector(1, 2, 3));
                }
            }
        }
        if (z == ON_UNSET_VALUE) EXPECT_GT(exact_unset, 0);
    }
}

}  // namespace
