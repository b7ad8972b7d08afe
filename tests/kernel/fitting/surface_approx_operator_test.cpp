// Tests of KAM_SurfaceApproxOperator: exact conversion on a copy, reproduction by the fit, the
// reported deviation against brute force, runs that fail, kept tangents and the parameter mappings.
#include "kernel/fitting/surface_approx_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;

// Clamped ends (multiplicity degree) and interior knots of the given multiplicity.
KAM_KnotVector Knots(int degree, int spans, double a, double b, int interior = 1) {
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int i = 0; i <= spans; ++i) {
        values.Append(a + (b - a) * i / spans);
        multiplicities.Append(i == 0 || i == spans ? degree : interior);
    }
    return KAM_KnotVector(degree, values, multiplicities);
}

double MaxPointGap(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, int n) {
    const KAM_Interval du = a->Domain(0), dv = a->Domain(1);
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = du.ParameterAt(double(i) / n), v = dv.ParameterAt(double(j) / n);
            worst = std::max(worst, Dist(a->PointAt(u, v, 0, 0), b->PointAt(u, v, 0, 0)));
        }
    return worst;
}

// A NURBS input whose knots fit into the target knots is converted exactly; the operator never
// hands back (or edits) the caller's surface. With AlwaysFit a bicubic is reproduced by the fit.
TEST(SurfaceApproxOperator, ExactConversionAndReproductionOnACopy) {
    struct Case {
        const char* name;
        int degree, spans, interior;  // target knots per direction over [0, 3]
        bool alwaysFit;
        bool refined;  // the result has more control points than the input
    };
    const Case cases[] = {
        {"same knots", 3, 3, 1, false, false},
        {"refined knots", 3, 6, 1, false, true},
        {"raised degree (double interior knots keep C2)", 4, 3, 2, false, true},
        {"same knots, fitted", 3, 3, 1, true, false},
        {"refined knots, fitted", 3, 6, 1, true, true},
        {"raised degree, fitted", 4, 3, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsSurface_ptr input = query_geometry::WavyBicubic(3);
        const KAM_NurbsSurface before(*input);
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.KnotVectors[0] = op.KnotVectors[1] = Knots(c.degree, c.spans, 0, 3, c.interior);
        op.AlwaysFit = c.alwaysFit;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_Surface_ptr result = op.ResultSurface();
        ASSERT_TRUE(result);
        EXPECT_NE(result.Get(), static_cast<const KAM_Surface*>(input.Get()));
        const KAM_NurbsSurface& r = *KAM_KindCast<KAM_NurbsSurface>(result);
        EXPECT_EQ(r.Degree(0), c.degree);
        EXPECT_EQ(r.Count(0) > input->Count(0), c.refined);
        EXPECT_LE(MaxPointGap(KAM_Surface_ptr(input), result, 25), 1e-9);
        EXPECT_LE(op.MaxDeviation, 1e-9);
        EXPECT_TRUE(input->IsEqual(before, 0.0));
    }
}

// A fit that cannot reproduce its input reports the largest distance from the result to the input.
TEST(SurfaceApproxOperator, ReportedDeviationMatchesBruteForce) {
    struct Case {
        const char* name;
        int degreeU, spansU, degreeV, spansV;
        bool rationalInput;
        int modeU = KAM_SurfaceApproxOperator::kFollowInput;
    };
    const Case cases[] = {
        {"one bicubic span", 3, 1, 3, 1, false},
        {"quadratic by cubic", 2, 2, 3, 2, false},
        {"rational input, cubic spans", 3, 2, 3, 1, true},
        {"arc length in u", 3, 2, 3, 2, false, KAM_SurfaceApproxOperator::kByArcLength},
        {"curvature-weighted length in u", 3, 2, 3, 2, false, KAM_SurfaceApproxOperator::kByAngle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Surface_ptr input;
        if (c.rationalInput) {
            input = query_geometry::MakeSurface(
                3, 3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 3, 3, 3},
                [](int i, int j) { return KAM_Point3d(0.6 * i, 0.6 * j, 0.5 * std::sin(1.7 * i + 0.9 * j)); },
                [](int i, int j) { return 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j); });
        } else {
            input = query_geometry::WavyBicubic(4);
        }
        const KAM_Interval du = input->Domain(0), dv = input->Domain(1);
        KAM_SurfaceApproxOperator op;
        op.Surface = input;
        op.KnotVectors[0] = Knots(c.degreeU, c.spansU, du.Min(), du.Max());
        op.KnotVectors[1] = Knots(c.degreeV, c.spansV, dv.Min(), dv.Max());
        op.ParameterModes[0] = c.modeU;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_Surface_ptr result = op.ResultSurface();
        double brute = 0.0;
        KAM_SurfaceSampleCache cache;
        const int n = 40;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const KAM_Point3d p =
                    result->PointAt(du.ParameterAt(double(i) / n), dv.ParameterAt(double(j) / n), 0, 0);
                KAM_Point3d q;
                double distance = 0.0;
                int flags[2];
                ClosestPointOnSurface(p, input, q, nullptr, &distance, flags, &cache);
                brute = std::max(brute, distance);
            }
        EXPECT_GT(brute, 1e-4);
        EXPECT_GE(op.MaxDeviation, brute - 1e-9);
        EXPECT_LE(op.MaxDeviation, brute * 1.02);
        EXPECT_NEAR(Dist(op.InputPointAtMax, op.ResultPointAtMax), op.MaxDeviation, 1e-12);
        EXPECT_LE(
            Dist(result->PointAt(op.ResultParametersAtMax[0], op.ResultParametersAtMax[1], 0, 0), op.ResultPointAtMax),
            1e-12);
    }
}

// A run that makes no result answers false and holds none, whatever an earlier run made.
TEST(SurfaceApproxOperator, FailingRunClearsTheEarlierResult) {
    struct Case {
        const char* name;
        bool noInput;
        bool spanless;
    };
    const Case cases[] = {{"no input", true, false}, {"knot vector without a span", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceApproxOperator op;
        op.Surface = query_geometry::WavyBicubic(3);
        op.KnotVectors[0] = op.KnotVectors[1] = Knots(3, 2, 0, 3);
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        ASSERT_TRUE(op.ResultSurface());
        if (c.noInput) op.Surface = KAM_Surface_ptr();
        if (c.spanless) {
            op.KnotVectors[1] = KAM_KnotVector();
            op.AlwaysFit = true;
        }
        EXPECT_FALSE(op.Approximate());
        EXPECT_FALSE(op.ResultSurface());
        EXPECT_EQ(op.MaxDeviation, 0.0);
    }
}

// The angle modes follow rational arcs: the quadratic with weights 1, cos(w/2), 1 and the quartic
// with 1, cos(w/4), (cos(w/2) + 2)/3, cos(w/4), 1, both built here on the unit circle.
TEST(SurfaceApproxOperator, ArcAngleMappingFollowsTheRationalArcs) {
    const double w = 2.0;
    const KAM_Interval piece(1.0, 3.0), angles(0.5, 0.5 + w);
    const double h = w / 2, q = w / 4;
    // Quadratic arc from angle 0.5 to 0.5 + w.
    const std::vector<double> w2 = {1, std::cos(h), 1};
    const KAM_Point3d m2 = (1.0 / std::cos(h)) * KAM_Point3d(std::cos(0.5 + h), std::sin(0.5 + h), 0);
    const KAM_Curve3d_ptr quadratic = query_test::MakeCurve3d(
        2, {1, 1, 3, 3}, {{std::cos(0.5), std::sin(0.5), 0}, m2, {std::cos(0.5 + w), std::sin(0.5 + w), 0}}, &w2);
    // Quartic: the square of the half-angle arc, as complex numbers (a + ib)^2 in homogeneous form.
    const double c = std::cos(q), s = std::sin(q);
    // Half-angle arc from -q to q about angle 0, homogeneous control points (x w, y w, w).
    const double hx[3] = {c, 1.0, c}, hy[3] = {-s, 0.0, s}, hw[3] = {1.0, c, 1.0};
    double px[5] = {0}, py[5] = {0}, pw[5] = {0};
    const double binom2[3] = {1, 2, 1}, binom4[5] = {1, 4, 6, 4, 1};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double f = binom2[a] * binom2[b] / binom4[a + b];
            px[a + b] += f * (hx[a] * hx[b] - hy[a] * hy[b]);
            py[a + b] += f * (hx[a] * hy[b] + hy[a] * hx[b]);
            pw[a + b] += f * hw[a] * hw[b];
        }
    std::vector<KAM_Point3d> p4;
    std::vector<double> w4;
    const double mid = 0.5 + h;  // rotate the quartic, centred on angle 0, onto the range
    for (int k = 0; k < 5; ++k) {
        const double x = px[k] / pw[k], y = py[k] / pw[k];
        p4.push_back({x * std::cos(mid) - y * std::sin(mid), x * std::sin(mid) + y * std::cos(mid), 0});
        w4.push_back(pw[k]);
    }
    EXPECT_NEAR(w4[1], std::cos(q), 1e-15);
    EXPECT_NEAR(w4[2], (std::cos(h) + 2) / 3, 1e-15);
    const KAM_Curve3d_ptr quartic = query_test::MakeCurve3d(4, {1, 1, 1, 1, 3, 3, 3, 3}, p4, &w4);
    for (int k = 0; k <= 20; ++k) {
        const double t = piece.ParameterAt(k / 20.0);
        const KAM_Point3d a = quadratic->PointAt(t, 0), b = quartic->PointAt(t, 0);
        EXPECT_NEAR(std::hypot(b.x, b.y), 1.0, 1e-12);
        const double ta = MapFitParameterToInput(KAM_SurfaceApproxOperator::kQuadraticArcAngle, t, piece, angles);
        const double tb = MapFitParameterToInput(KAM_SurfaceApproxOperator::kQuarticArcAngle, t, piece, angles);
        EXPECT_LE(Dist(a, {std::cos(ta), std::sin(ta), 0}), 1e-12) << t;
        EXPECT_LE(Dist(b, {std::cos(tb), std::sin(tb), 0}), 1e-12) << t;
        EXPECT_NEAR(MapFitParameterToInput(KAM_SurfaceApproxOperator::kFollowInput, t, piece, angles),
                    0.5 + w * (t - 1.0) / 2.0, 1e-15);
    }
}

}  // namespace

namespace {

// Largest angle between the result's and the input's cross derivatives along the line of
// direction d at parameter t (d = 0: d/du along u = t), from inside the domain.
double CrossAngle(const KAM_Surface_ptr& input, const KAM_Surface_ptr& result, int d, double t, int n) {
    const KAM_Interval range = input->Domain(1 - d);
    double worst = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double s = range.ParameterAt(double(k) / n);
        const double u = d == 0 ? t : s, v = d == 0 ? s : t;
        const int su = u < input->Domain(0).Max() ? 1 : 0, sv = v < input->Domain(1).Max() ? 1 : 0;
        const KAM_SurfaceDerivatives a = input->DerivativesAt(u, v, 1, su, sv);
        const KAM_SurfaceDerivatives b = result->DerivativesAt(u, v, 1, su, sv);
        const KAM_Point3d x = d == 0 ? a.su : a.sv, y = d == 0 ? b.su : b.sv;
        const double c = std::clamp(DotProduct3d(x, y) / (x.Length() * y.Length()), -1.0, 1.0);
        worst = std::max(worst, std::acos(c));
    }
    return worst;
}

// The parameter of edge e (0 v-min, 1 u-max, 2 v-max, 3 u-min) and the direction across it.
double EdgeParameter(const KAM_Surface& s, int e) {
    return e == 0 ? s.Domain(1).Min() : e == 1 ? s.Domain(0).Max() : e == 2 ? s.Domain(1).Max() : s.Domain(0).Min();
}
int AcrossEdge(int e) { return e % 2 == 1 ? 0 : 1; }

// A fit on coarse knots across a kept edge, and on knots along it that hold the input's, takes the
// input's cross derivative along that edge exactly (its direction, at every point), where the
// plain fit turns it away, and still approximates the input. A
// tangent line inside the domain is served by the fit's derivative rows, to within their weight.
struct KeptEdgeCase {
    const char* name;
    int edge;
    bool asTangentLine;  // the edge given as a tangent parameter line instead
    int alongSpans;      // knots along the edge: the input's own (0) or this many uniform spans
};
const KeptEdgeCase kKeptEdgeCases[] = {{"v-min", 0, false, 0},
                                       {"u-max", 1, false, 0},
                                       {"v-max", 2, false, 0},
                                       {"u-min", 3, false, 0},
                                       {"v-min, refined along", 0, false, 10},
                                       {"u-max, refined along", 1, false, 15},
                                       {"u-min as a line", 3, true, 0},
                                       {"v-max as a line", 2, true, 0}};

// The plain fit depends only on the knots: the direction across and the knots along.
std::pair<int, int> PlainFitKey(const KeptEdgeCase& c) { return {AcrossEdge(c.edge), c.alongSpans}; }

// An entry per plain fit, with the cases that share it.
std::vector<std::pair<int, int>> PlainFitKeys() {
    std::vector<std::pair<int, int>> keys;
    for (const KeptEdgeCase& c : kKeptEdgeCases)
        if (std::find(keys.begin(), keys.end(), PlainFitKey(c)) == keys.end()) keys.push_back(PlainFitKey(c));
    return keys;
}

class SurfaceApproxKeptEdgeTangents : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SurfaceApproxKeptEdgeTangents, FollowTheInput) {
    std::vector<KeptEdgeCase> cases;
    for (const KeptEdgeCase& c : kKeptEdgeCases)
        if (PlainFitKey(c) == GetParam()) cases.push_back(c);
    const int count = int(cases.size());
    const KAM_NurbsSurface_ptr input = query_geometry::WavyBicubic(5);
    struct Fit {
        bool ok = false;
        KAM_Surface_ptr result;
        double deviation = 0.0;
    };
    // The plain fit (0), then each case's, on worker threads; each fits its own copy of the input.
    std::vector<Fit> fits(std::size_t(1 + count));
    kam_test::ForEachCase(1 + count, [&](int n) {
        const KAM_NurbsSurface_ptr own = query_geometry::WavyBicubic(5);
        const int across = GetParam().first, alongSpans = GetParam().second;
        const KAM_Interval range = own->Domain(across), alongRange = own->Domain(1 - across);
        KAM_SurfaceApproxOperator o;
        o.Surface = KAM_Surface_ptr(own);
        o.MeasureDeviation = true;
        o.KnotVectors[across] = Knots(3, 2, range.Min(), range.Max());
        o.KnotVectors[1 - across] =
            alongSpans == 0 ? own->Knots(1 - across) : Knots(3, alongSpans, alongRange.Min(), alongRange.Max());
        if (n > 0) {
            const KeptEdgeCase& c = cases[std::size_t(n - 1)];
            if (c.asTangentLine) {
                o.TangentParameters[across].Append(EdgeParameter(*own, c.edge));
            } else {
                o.KeepEdgeTangents[c.edge] = true;
            }
        }
        Fit& f = fits[std::size_t(n)];
        f.ok = o.Approximate();
        f.result = o.ResultSurface();
        f.deviation = o.MaxDeviation;
    });
    const Fit& plain = fits[0];
    ASSERT_TRUE(plain.ok);
    for (int n = 0; n < count; ++n) {
        const KeptEdgeCase& c = cases[std::size_t(n)];
        SCOPED_TRACE(c.name);
        const int across = AcrossEdge(c.edge);
        const double at = EdgeParameter(*input, c.edge);
        const Fit& op = fits[std::size_t(1 + n)];
        ASSERT_TRUE(op.ok);
        const double kept = CrossAngle(KAM_Surface_ptr(input), op.result, across, at, 400);
        const double free = CrossAngle(KAM_Surface_ptr(input), plain.result, across, at, 400);
        EXPECT_GT(free, 5e-3);
        EXPECT_LT(kept, c.asTangentLine ? 1e-3 : 1e-6);
        EXPECT_LT(kept, 0.1 * free);
        // The edge itself is the input's; the imposed derivative costs the coarse fit some freedom,
        // within twice the plain fit's deviation.
        if (!c.asTangentLine) {
            const KAM_Interval along = input->Domain(1 - across);
            for (int k = 0; k <= 100; ++k) {
                const double s = along.ParameterAt(k / 100.0);
                const double u = across == 0 ? at : s, v = across == 0 ? s : at;
                EXPECT_LT(Dist(input->PointAt(u, v, 0, 0), op.result->PointAt(u, v, 0, 0)), 1e-12);
            }
        }
        EXPECT_LT(op.deviation, 2.0 * plain.deviation + 1e-9) << plain.deviation;
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, SurfaceApproxKeptEdgeTangents, ::testing::ValuesIn(PlainFitKeys()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             const std::string across = info.param.first == 0 ? "across_u" : "across_v";
                             return across + (info.param.second == 0
                                                  ? std::string("_input_knots_along")
                                                  : "_" + std::to_string(info.param.second) + "_spans_along");
                         });

// Tangent requests that cannot serve change nothing: the fit equals the plain one exactly.
TEST(SurfaceApproxOperator, UnservedTangentRequestsLeaveThePlainFit) {
    struct Case {
        const char* name;
        int degree, spans;  // Ku
        double line;        // a u tangent line, or unset
        bool keepUMin;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"NaN line", 3, 2, nan, false},
        {"line outside the domain", 3, 2, 7.5, false},
        {"unset line", 3, 2, KAM_UNSET_VALUE, false},
        {"degree 1 across the edge", 1, 4, KAM_UNSET_VALUE, true},
        {"three control points across the edge", 2, 1, KAM_UNSET_VALUE, true},
    };
    const KAM_NurbsSurface_ptr input = query_geometry::WavyBicubic(5);
    const KAM_Interval du = input->Domain(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceApproxOperator op, plain;
        for (KAM_SurfaceApproxOperator* o : {&op, &plain}) {
            o->Surface = KAM_Surface_ptr(input);
            o->KnotVectors[0] = Knots(c.degree, c.spans, du.Min(), du.Max());
            o->KnotVectors[1] = Knots(3, 3, 0, 5);
        }
        op.TangentParameters[0].Append(c.line);
        op.KeepEdgeTangents[3] = c.keepUMin;
        ASSERT_TRUE(op.Approximate());
        ASSERT_TRUE(plain.Approximate());
        EXPECT_TRUE(KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface())
                        ->IsEqual(*KAM_KindCast<KAM_NurbsSurface>(plain.ResultSurface()), 0.0));
    }
}

// The largest angle between the legs (before, at) and (at, after) over the u lines of a net.
double LegAngle(const KAM_NurbsSurface& s, int before, int at, int after) {
    double worst = 0.0;
    for (int j = 0; j < s.Count(1); ++j) {
        KAM_Point3d a, b, c;
        EXPECT_TRUE(s.GetCV(before, j, a) && s.GetCV(at, j, b) && s.GetCV(after, j, c));
        worst = std::max(worst, AngleBetween3d(b - a, c - b));
    }
    return worst;
}

// A fit on the input's own knots with fairing keeps a tangent-continuous C0 row and a tangent
// seam of a closed input tangent continuous; a real kink, or a seam whose points are kept, stays
// as fitted.
TEST(SurfaceApproxOperator, TangentKinksAndSeamsStayTangent) {
    struct Case {
        const char* name;
        int degree;
        bool closed;    // a closed tube in u, else an open sheet with a C0 row
        double turn;    // how far the legs at the row or seam turn in the input
        bool keepSeam;  // KeepEdgePoints at u-min
        bool tangent;   // the fitted legs are expected collinear
    };
    const Case cases[] = {
        {"cubic kink row, tangent", 3, false, 0.0, false, true},
        {"quadratic kink row, tangent", 2, false, 0.0, false, true},
        {"cubic kink row, kinked", 3, false, 0.1, false, false},
        {"cubic seam, tangent", 3, true, 0.0, false, true},
        {"quadratic seam, tangent", 2, true, 0.0, false, true},
        {"cubic seam, kinked", 3, true, 0.1, false, false},
        {"cubic seam, kept points", 3, true, 0.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int p = c.degree;
        // Open: two Bezier pieces in u joined at control row p; closed: one clamped tube.
        std::vector<double> ku;
        for (int k = 0; k < p; ++k) ku.push_back(0);
        if (c.closed) {
            for (int k = 1; k < 5; ++k) ku.push_back(k);
        } else {
            for (int k = 0; k < p; ++k) ku.push_back(1);
        }
        for (int k = 0; k < p; ++k) ku.push_back(c.closed ? 5 : 2);
        const int nu = int(ku.size()) - p + 1, joint = c.closed ? 0 : p;
        const double turn = c.turn;
        const KAM_NurbsSurface_ptr input =
            query_geometry::MakeSurface(p, 3, ku, {0, 0, 0, 1, 2, 2, 2}, [=](int i, int j) {
                const auto at = [=](int m) {
                    if (c.closed) {
                        const double a = 2 * M_PI * m / (nu - 1) + 0.3 * std::sin(1.7 * m);
                        const double r = 1 + 0.2 * j + 0.15 * std::cos(2.1 * m + j);
                        return KAM_Point3d(r * std::cos(a), r * std::sin(a), j);
                    }
                    return KAM_Point3d(m, j, 0.5 * std::sin(1.3 * m + 0.7 * j));
                };
                const int before = c.closed ? nu - 2 : joint - 1, after = joint + 1;
                if (i == joint || (c.closed && i == nu - 1)) {
                    // On the line between its neighbours, or lifted off it by `turn`.
                    const KAM_Point3d mid = (at(before) + at(after)) * 0.5;
                    return mid + KAM_Point3d(0, 0, turn);
                }
                return at(i);
            });
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.KnotVectors[0] = input->Knots(0);
        op.KnotVectors[1] = input->Knots(1);
        op.AlwaysFit = true;
        op.Closed[0] = c.closed;
        op.KeepEdgePoints[3] = c.keepSeam;
        op.FairingWeights[0] = {0.3, 0.3};
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsSurface& r = *KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
        ASSERT_EQ(r.Count(0), nu);
        double angle = 0.0;
        if (c.closed) {
            for (int j = 0; j < r.Count(1); ++j) {
                KAM_Point3d first, second, last, beforeLast;
                ASSERT_TRUE(r.GetCV(0, j, first) && r.GetCV(1, j, second) && r.GetCV(nu - 1, j, last) &&
                            r.GetCV(nu - 2, j, beforeLast));
                EXPECT_LE(Dist(first, last), 1e-12);
                angle = std::max(angle, AngleBetween3d(last - beforeLast, second - first));
            }
        } else {
            angle = LegAngle(r, joint - 1, joint, joint + 1);
        }
        if (c.tangent) {
            EXPECT_LT(angle, 1e-9);
        } else {
            EXPECT_GT(angle, 1e-3);
        }
    }
}

// The input's sample grids are kept across runs: a run on other knots measures with the grid taken
// before (shifted here to show which one it used), while a new interval, a new piece layout or a
// caller that marks the grids stale brings a fresh grid of the input's points.
TEST(SurfaceApproxOperator, InputSampleGridsAreKeptAcrossRuns) {
    struct Case {
        const char* name;
        bool invalidate;  // the caller marks the grids stale
        bool newInterval;
        bool newPieces;  // a C0 knot splits u into two pieces
        bool cached;     // the shifted grids are used
    };
    const Case cases[] = {
        {"other knots", false, false, false, true},
        {"caller marks them stale", true, false, false, false},
        {"other interval", false, true, false, false},
        {"other piece layout", false, false, true, false},
    };
    const KAM_NurbsSurface_ptr input = query_geometry::WavyBicubic(4);
    const KAM_Interval du = input->Domain(0), dv = input->Domain(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.KnotVectors[0] = Knots(3, 2, du.Min(), du.Max());
        op.KnotVectors[1] = Knots(3, 2, dv.Min(), dv.Max());
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const double first = op.MaxDeviation;
        ASSERT_LT(first, 0.5);
        ASSERT_EQ(op.InputSampleGrids.Rows(), 1);
        ASSERT_EQ(op.InputSampleGrids.Columns(), 1);
        KAM_Matrix<KAM_Point3d>& grid = op.InputSampleGrids(0, 0);
        ASSERT_GT(grid.Count(), 0);
        for (int a = 0; a < grid.Rows(); ++a)
            for (int b = 0; b < grid.Columns(); ++b) grid(a, b).z += 1.0;
        op.KnotVectors[1] = Knots(3, 3, dv.Min(), dv.Max());
        if (c.invalidate) {
            for (KAM_ObjectArray<KAM_Interval>& list : op.SampledIntervals)
                for (int k = 0; k < list.GetCount(); ++k) list[k] = KAM_Interval();
        }
        if (c.newInterval) op.Intervals[0] = KAM_Interval(du.Min(), du.ParameterAt(0.9));
        if (c.newPieces) op.KnotVectors[0] = Knots(3, 2, du.Min(), du.Max(), 3);
        ASSERT_TRUE(op.Approximate());
        EXPECT_LT(op.MaxDeviation, 0.5);  // the searches end on the surfaces themselves
        const KAM_Matrix<KAM_Point3d>& now = op.InputSampleGrids(0, 0);
        ASSERT_GT(now.Count(), 0);
        const double u = op.InputSampleParameters[0][0][0], v = op.InputSampleParameters[1][0][0];
        EXPECT_NEAR(now(0, 0).z - input->PointAt(u, v, 0, 0).z, c.cached ? 1.0 : 0.0, 1e-12);
        const KAM_Interval firstPiece = c.newInterval ? op.Intervals[0]
                                        : c.newPieces ? KAM_Interval(du.Min(), du.ParameterAt(0.5))
                                                      : du;
        EXPECT_EQ(op.SampledIntervals[0][0], firstPiece);
    }
}

// Cumulative chord lengths of a dense polyline along the u iso-curve v = const, as fractions.
std::vector<double> LengthFractions(const KAM_Surface_ptr& s, double v, const std::vector<double>& us) {
    std::vector<double> lengths(us.size(), 0.0);
    for (size_t k = 1; k < us.size(); ++k)
        lengths[k] = lengths[k - 1] + Dist(s->PointAt(us[k - 1], v, 0, 0), s->PointAt(us[k], v, 0, 0));
    for (double& l : lengths) l /= lengths.back();
    return lengths;
}

// Arc-length parameters: the result's u runs with the arc length of the input's u iso-curves (all
// alike on this translational surface), over one piece and over two pieces split at a C0 knot
// whose boundary lands at half the length; v keeps the input's parameter.
TEST(SurfaceApproxOperator, ArcLengthModeFollowsMeasuredLength) {
    struct Case {
        const char* name;
        int mode;
        int interior;  // multiplicity of Ku's middle knot (3: C0, two pieces)
        bool byLength;
    };
    const Case cases[] = {
        {"one piece", KAM_SurfaceApproxOperator::kByArcLength, 1, true},
        {"two pieces", KAM_SurfaceApproxOperator::kByArcLength, 3, true},
        {"following the input", KAM_SurfaceApproxOperator::kFollowInput, 1, false},
    };
    // x grows with the square of u, so the input's u is far from its arc length.
    const int n = 9;
    const KAM_NurbsSurface_ptr input =
        query_geometry::MakeSurface(3, 1, {0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6}, {0, 1}, [=](int i, int j) {
            const double s = double(i) / (n - 1);
            return KAM_Point3d(4 * s * s, 2.0 * j, 0.8 * std::sin(3 * s));
        });
    const KAM_Interval du = input->Domain(0);
    std::vector<double> dense;
    for (int k = 0; k <= 20000; ++k) dense.push_back(du.ParameterAt(k / 20000.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        for (int k = 0; k <= 8; ++k) {
            values.Append(du.ParameterAt(k / 8.0));
            multiplicities.Append(k == 0 || k == 8 ? 3 : k == 4 ? c.interior : 1);
        }
        op.KnotVectors[0] = KAM_KnotVector(3, values, multiplicities);
        op.KnotVectors[1] = Knots(1, 1, 0, 1);
        op.ParameterModes[0] = c.mode;
        ASSERT_TRUE(op.Approximate());
        const KAM_Surface_ptr result = op.ResultSurface();
        const std::vector<double> fractions = LengthFractions(result, 0.3, dense);
        double worst = 0.0;
        for (size_t k = 0; k < dense.size(); k += 500)
            worst = std::max(worst, std::fabs(fractions[k] - du.NormalizedParameterAt(dense[k])));
        if (c.byLength) {
            EXPECT_LT(worst, 2e-3);
        } else {
            EXPECT_GT(worst, 0.1);
        }
        // The v samples are not mapped: the result's y is the input's, 2 v.
        for (double v : {0.0, 0.25, 0.7, 1.0})
            EXPECT_NEAR(result->PointAt(du.ParameterAt(0.4), v, 0, 0).y, 2.0 * v, 1e-9);
    }
}

// Sum of squared second differences of the control points along u, around the period.
double PeriodicBending(const KAM_NurbsSurface& s, int period) {
    double sum = 0.0;
    for (int j = 0; j < s.Count(1); ++j)
        for (int i = 0; i < period; ++i) {
            KAM_Point3d a, b, c;
            EXPECT_TRUE(s.GetCV(i, j, a) && s.GetCV(i + 1, j, b) && s.GetCV(i + 2, j, c));
            sum += (a - b * 2.0 + c).SquaredLength();
        }
    return sum;
}

// Smoothing a periodic tube on its own knots, as the surface smoothing operator asks for it (the
// closure weight, or plain bending): the result stays periodic, closed and C2 across its seam,
// and its bending energy drops.
TEST(SurfaceApproxOperator, PeriodicFitStaysClosedAndSmoothAcrossTheSeam) {
    struct Case {
        const char* name;
        KAM_WeightPair fairing[3];
    };
    const Case cases[] = {
        {"closure weight", {{0, 0}, {0, 0}, {0.3, 0}}},
        {"bending", {{0.3, 0}, {0, 0}, {0, 0}}},
    };
    KAM_Array<double> breaks;
    for (double b : {0.0, 0.5, 1.25, 2.0, 3.0, 3.5, 4.5, 5.0}) breaks.Append(b);
    const KAM_KnotVector ku(3, breaks, true), kv(3, KAM_Interval(0, 2));
    const KAM_NurbsSurface_ptr input = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, false));
    const int cu = input->Count(0), period = cu - 3;
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < input->Count(1); ++j) {
            const int k = i % period;
            const double a = 2 * M_PI * k / period, r = 1 + 0.3 * j + 0.2 * std::sin(2.3 * k + j);
            ASSERT_TRUE(input->SetCV(i, j, KAM_Point3d(r * std::cos(a), r * std::sin(a), j + 0.1 * std::cos(3.1 * k))));
        }
    ASSERT_TRUE(input->IsValid());
    ASSERT_EQ(input->PeriodicContinuity(0), 2);
    const KAM_Interval du = input->Domain(0), dv = input->Domain(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.KnotVectors[0] = input->Knots(0);
        op.KnotVectors[1] = input->Knots(1);
        op.Closed[0] = true;
        op.AlwaysFit = true;
        for (int k = 0; k < 3; ++k) op.FairingWeights[k] = c.fairing[k];
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsSurface& r = *KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
        EXPECT_EQ(r.PeriodicContinuity(0), 2);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < r.Count(1); ++j) {
                KAM_Point3d a, b;
                ASSERT_TRUE(r.GetCV(i, j, a) && r.GetCV(i + period, j, b));
                EXPECT_LE(Dist(a, b), 1e-12);
            }
        for (int k = 0; k <= 10; ++k) {
            const double v = dv.ParameterAt(k / 10.0);
            const KAM_SurfaceDerivatives start = r.DerivativesAt(du.Min(), v, 2, 1, 0);
            const KAM_SurfaceDerivatives end = r.DerivativesAt(du.Max(), v, 2, 0, 0);
            EXPECT_LE(Dist(start.point, end.point), 1e-12);
            EXPECT_LE(Dist(start.su, end.su), 1e-9);
            EXPECT_LE(Dist(start.suu, end.suu), 1e-8);
        }
        EXPECT_GT(MaxPointGap(KAM_Surface_ptr(input), op.ResultSurface(), 20), 1e-3);
        EXPECT_LT(PeriodicBending(r, period), PeriodicBending(*input, period));
    }
}

// A periodic input converts exactly onto knots of lower closure with its break points: its seam
// is clamped (or made less smooth) on a copy, not sampled and fitted.
TEST(SurfaceApproxOperator, PeriodicInputConvertsOntoLowerClosure) {
    KAM_Array<double> breaks;
    for (double b : {0.0, 0.5, 1.25, 2.0, 3.0, 3.5, 4.5, 5.0}) breaks.Append(b);
    const KAM_KnotVector ku(3, breaks, true), kv(3, KAM_Interval(0, 2));
    const KAM_NurbsSurface_ptr input = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, false));
    const int cu = input->Count(0), period = cu - 3;
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < input->Count(1); ++j) {
            const int k = i % period;
            const double a = 2 * M_PI * k / period, r = 1 + 0.3 * j + 0.2 * std::sin(2.3 * k + j);
            ASSERT_TRUE(input->SetCV(i, j, KAM_Point3d(r * std::cos(a), r * std::sin(a), j + 0.1 * std::cos(3.1 * k))));
        }
    ASSERT_EQ(input->PeriodicContinuity(0), 2);
    KAM_KnotVector c1(ku);
    ASSERT_TRUE(c1.MakePeriodic(1));
    struct Case {
        const char* name;
        KAM_KnotVector target;
        int closure;
    };
    const Case cases[] = {{"clamped", KAM_KnotVector(3, breaks, false), 0}, {"periodic C1", c1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.target.PeriodicContinuity(), c.closure);
        KAM_SurfaceApproxOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.KnotVectors[0] = c.target;
        op.KnotVectors[1] = kv;
        op.MeasureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsSurface& r = *KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
        EXPECT_TRUE(r.Knots(0).IsEqual(c.target, 1e-12));
        EXPECT_LE(MaxPointGap(KAM_Surface_ptr(input), op.ResultSurface(), 25), 1e-12);
        // The exact path's report: no deviation, at the middle of the domains.
        EXPECT_EQ(op.MaxDeviation, 0.0);
        EXPECT_EQ(op.InputParametersAtMax[0], r.Domain(0).ParameterAt(0.5));
    }
}

// Unusable settings fail without a result; settings that mean the same as plain ones give the
// plain fit exactly.
TEST(SurfaceApproxOperator, BadSettings) {
    enum Outcome { kFails, kPlain };
    struct Case {
        const char* name;
        Outcome outcome;
        void (*edit)(KAM_SurfaceApproxOperator&);
    };
    const Case cases[] = {
        {"NaN interval end", kFails,
         [](KAM_SurfaceApproxOperator& op) {
             op.Intervals[0] = {0.0, std::nan("")};
         }},
        {"empty interval", kFails,
         [](KAM_SurfaceApproxOperator& op) {
             op.Intervals[1] = {1.0, 1.0};
         }},
        {"reversed interval", kPlain,
         [](KAM_SurfaceApproxOperator& op) {
             op.Intervals[0] = {5.0, 0.0};
         }},
        {"NaN weight", kFails,
         [](KAM_SurfaceApproxOperator& op) {
             ASSERT_TRUE(op.Weights.SetSize(op.KnotVectors[0].Count(), op.KnotVectors[1].Count()));
             for (int a = 0; a < op.Weights.Rows(); ++a)
                 for (int b = 0; b < op.Weights.Columns(); ++b) op.Weights(a, b) = 1.0;
             op.Weights(1, 1) = std::nan("");
         }},
        {"zero weight", kFails,
         [](KAM_SurfaceApproxOperator& op) {
             ASSERT_TRUE(op.Weights.SetSize(op.KnotVectors[0].Count(), op.KnotVectors[1].Count()));
             for (int a = 0; a < op.Weights.Rows(); ++a)
                 for (int b = 0; b < op.Weights.Columns(); ++b) op.Weights(a, b) = 1.0;
             op.Weights(0, 2) = 0.0;
         }},
        {"weights of another size", kPlain,
         [](KAM_SurfaceApproxOperator& op) { ASSERT_TRUE(op.Weights.SetSize(2, 2)); }},
        {"unknown parameter mode", kPlain, [](KAM_SurfaceApproxOperator& op) { op.ParameterModes[0] = 7; }},
        {"NaN fairing weight: no fairing", kPlain,
         [](KAM_SurfaceApproxOperator& op) { op.FairingWeights[0].u = std::nan(""); }},
    };
    auto settle = [](KAM_SurfaceApproxOperator& o, const KAM_NurbsSurface_ptr& input) {
        o.Surface = KAM_Surface_ptr(input);
        o.KnotVectors[0] = Knots(3, 2, 0, 5);
        o.KnotVectors[1] = Knots(3, 3, 0, 5);
        o.MeasureDeviation = true;
    };
    // The plain fit, once: every case compares with the same one.
    KAM_SurfaceApproxOperator plain;
    settle(plain, query_geometry::WavyBicubic(5));
    ASSERT_TRUE(plain.Approximate());
    // Each case fits its own copy of the input: the table runs on worker threads.
    kam_test::ForEachCase(int(std::size(cases)), [&](int n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const KAM_NurbsSurface_ptr input = query_geometry::WavyBicubic(5);
        KAM_SurfaceApproxOperator op;
        settle(op, input);
        c.edit(op);
        if (c.outcome == kFails) {
            EXPECT_FALSE(op.Approximate());
            EXPECT_FALSE(op.ResultSurface());
        } else {
            ASSERT_TRUE(op.Approximate());
            EXPECT_LE(MaxPointGap(op.ResultSurface(), plain.ResultSurface(), 20), 1e-12);
        }
        EXPECT_TRUE(input->IsValid());
    });
}

}  // namespace
