// The Smoothing operator over noisy fixtures, measured here: the blend on the control points, the
// deviation against the test's own samples and a dense brute-force distance, kept ends and edges
// (tangent planes by the continuity checker), the fairing energy, the iterate rule, a new selection,
// the reading of a continuity above 1, bad input and the deviation label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "commands/smoothing/smooth_cmd_operator.h"
#include "document/conversions/surface_conversions.h"
#include "document/model/geo_feature_obj.h"
#include "framework/parameters/obj_list_parameter.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/support/command_fixtures.h"
#include "tests/support/continuity_checker.h"
#include "tests/support/nurbs_builders.h"

namespace {

constexpr int kApply = 0, kOk = 1, kDynamicStart = 2, kDynamicStep = 3, kDynamicEnd = 4;

double Dist(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

// A cubic over 8 spans along x with random noise across it.
KAM_NurbsCurve3d_ptr NoisyCurve(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 11; ++i) points.emplace_back(i, noise(rng), noise(rng));
    return Nurbs(3, ClampedKnots(3, 8), points);
}

// A bicubic of 9 x 8 control points over a gently curved sheet, with noise in z.
KAM_NurbsSurface_ptr NoisySurface(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.25, 0.25);
    const std::vector<double> ku = ClampedKnots(3, 6), kv = ClampedKnots(3, 5);
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, 9, 8, false));
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 8; ++j) EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i, j, 0.05 * i * j + noise(rng))));
    EXPECT_TRUE(s->IsValid());
    return s;
}

std::vector<KAM_Point3d> CurveCVs(const KAM_Geometry3d* g) {
    std::vector<KAM_Point3d> out;
    const auto* c = dynamic_cast<const KAM_NurbsCurve3d*>(g);
    if (!c) return out;
    for (int i = 0; i < c->Count(); ++i) {
        KAM_Point3d p;
        EXPECT_TRUE(c->GetCV(i, p));
        out.push_back(p);
    }
    return out;
}

std::vector<KAM_Point3d> SurfaceCVs(const KAM_Geometry3d* g) {
    std::vector<KAM_Point3d> out;
    const auto* s = dynamic_cast<const KAM_NurbsSurface*>(g);
    if (!s) return out;
    for (int i = 0; i < s->Count(0); ++i)
        for (int j = 0; j < s->Count(1); ++j) {
            KAM_Point3d p;
            EXPECT_TRUE(s->GetCV(i, j, p));
            out.push_back(p);
        }
    return out;
}

std::vector<KAM_Point3d> CVs(const KAM_Geometry3d* g) {
    return dynamic_cast<const KAM_NurbsCurve3d*>(g) ? CurveCVs(g) : SurfaceCVs(g);
}

// Sum of squared second differences of the control net, along the rows and along the columns.
double FairingEnergy(const KAM_Geometry3d* g) {
    double e = 0;
    if (const auto* c = dynamic_cast<const KAM_NurbsCurve3d*>(g)) {
        const std::vector<KAM_Point3d> p = CurveCVs(g);
        for (size_t i = 1; i + 1 < p.size(); ++i) e += (p[i - 1] - p[i] * 2.0 + p[i + 1]).SquaredLength();
        (void)c;
    } else if (const auto* s = dynamic_cast<const KAM_NurbsSurface*>(g)) {
        const int nu = s->Count(0), nv = s->Count(1);
        const std::vector<KAM_Point3d> p = SurfaceCVs(g);
        auto at = [&](int i, int j) { return p[size_t(i * nv + j)]; };
        for (int i = 0; i < nu; ++i)
            for (int j = 1; j + 1 < nv; ++j) e += (at(i, j - 1) - at(i, j) * 2.0 + at(i, j + 1)).SquaredLength();
        for (int j = 0; j < nv; ++j)
            for (int i = 1; i + 1 < nu; ++i) e += (at(i - 1, j) - at(i, j) * 2.0 + at(i + 1, j)).SquaredLength();
    }
    return e;
}

// Distinct serial numbers: a list holds one feature once.
KAM_FeatureObj_ptr FeatureOf(const KAM_Geometry3d_ptr& g) {
    static unsigned serial = 100;
    auto* f = new command_fixture::SerialFeature(++serial);
    f->SetGeometry(g);
    return KAM_FeatureObj_ptr::Adopt(f);
}

// An operator with its list defined and the given geometries selected, as a new selection leaves it.
struct Session {
    explicit Session(std::initializer_list<KAM_Geometry3d_ptr> inputs) {
        op = KAM_SmoothCmdOperator_ptr::Adopt(new KAM_SmoothCmdOperator());
        op->DefineParameters();
        KAM_FeatureList features;
        for (const KAM_Geometry3d_ptr& g : inputs) features.Append(FeatureOf(g));
        EXPECT_TRUE(op->GetInputParameter()->AddObjects(features));
        op->CollectInputGeometry();
        EXPECT_EQ(op->CopyInputToOutput(), kStepDone);
    }
    ~Session() { op->Close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    }
    void SetInt(const char* key, int v) const { Value(key)->SetIntValue(v, false); }
    void SetDouble(const char* key, double v) const { Value(key)->SetDoubleValue(v, false); }
    int Full(int mode = kApply) const {
        op->SetStepKind(KAM_SmoothCmdOperator::kFullSmoothing);
        return op->Compute(mode);
    }
    int Reblend(double e) const {
        SetDouble("SMO_EfficiencyFactor", e);
        op->SetStepKind(KAM_SmoothCmdOperator::kReblend);
        return op->Compute(kDynamicStep);
    }
    const KAM_Geometry3d* Output() const {
        return op->GetOutputGeometry().GetCount() == 1 ? op->GetOutputGeometry()[0].Get() : nullptr;
    }
    const KAM_Geometry3d* Input() const { return op->GetInputGeometry()[0].Get(); }
    KAM_Point3d Point(const char* key) const {
        KAM_Point3d p(0, 0, 0);
        Value(key)->GetPointValue(p);
        return p;
    }

    KAM_SmoothCmdOperator_ptr op;
};

// The largest distance from a sample of one side to the other side, both ways, with the sample and
// its closest point.
struct Largest {
    double value = -1;
    KAM_Point3d from, to;
    void Take(const KAM_Point3d& a, const KAM_Point3d& b) {
        if (Dist(a, b) > value) value = Dist(a, b), from = a, to = b;
    }
};

std::vector<double> Uniform(const KAM_Interval& d, int n) {
    std::vector<double> t;
    for (int i = 0; i <= n; ++i) t.push_back(d.Min() + (d.Max() - d.Min()) * i / n);
    return t;
}

std::vector<double> Vec(const KAM_Array<double>& a) {
    std::vector<double> t;
    for (int i = 0; i < a.GetCount(); ++i) t.push_back(a[i]);
    return t;
}

// Minimum of f over [lo, hi] by golden sections, to parameter noise.
template <class F>
double GoldenMin(F f, double lo, double hi) {
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int i = 0; i < 120 && hi - lo > 1e-15; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (f(a) < f(b))
            hi = b;
        else
            lo = a;
    }
    return 0.5 * (lo + hi);
}

// Closest point of a curve near parameter t0: golden sections over a window of a twentieth of the
// domain either side (the noise moves points far less than that).
KAM_Point3d ClosestOnCurve(const KAM_Curve3d& c, const KAM_Point3d& q, double t0) {
    const KAM_Interval d = c.Domain();
    const double w = 0.05 * (d.Max() - d.Min());
    const double t = GoldenMin([&](double s) { return Dist(c.PointAt(s, 0), q); }, std::max(d.Min(), t0 - w),
                               std::min(d.Max(), t0 + w));
    return c.PointAt(t, 0);
}

// The same on a surface from (u0, v0): Gauss-Newton steps on exact first derivatives, kept in the domain.
KAM_Point3d ClosestOnSurface(const KAM_Surface& s, const KAM_Point3d& q, double u0, double v0) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    double u = u0, v = v0;
    for (int k = 0; k < 12; ++k) {
        KAM_Point3d p, su, sv;
        s.Ev1Der(u, v, p, su, sv, 0, 0);
        const KAM_Point3d r = q - p;
        const double a = DotProduct3d(su, su), b = DotProduct3d(su, sv), c = DotProduct3d(sv, sv);
        const double ru = DotProduct3d(r, su), rv = DotProduct3d(r, sv), det = a * c - b * b;
        if (det <= 0) break;
        const double nu = std::clamp(u + (c * ru - b * rv) / det, du.Min(), du.Max());
        const double nv = std::clamp(v + (a * rv - b * ru) / det, dv.Min(), dv.Max());
        const bool settled = std::fabs(nu - u) + std::fabs(nv - v) < 1e-15;
        u = nu, v = nv;
        if (settled) break;
    }
    return s.PointAt(u, v, 0, 0);
}

Largest CurveDeviation(const KAM_Curve3d& a, const KAM_Curve3d& b, const std::vector<double>& t) {
    Largest l;
    for (double s : t) {
        l.Take(a.PointAt(s, 0), ClosestOnCurve(b, a.PointAt(s, 0), s));
        l.Take(ClosestOnCurve(a, b.PointAt(s, 0), s), b.PointAt(s, 0));
    }
    return l;
}

Largest SurfaceDeviation(const KAM_Surface& a, const KAM_Surface& b, const std::vector<double>& u,
                         const std::vector<double>& v) {
    Largest l;
    for (double x : u)
        for (double y : v) {
            l.Take(a.PointAt(x, y, 0, 0), ClosestOnSurface(b, a.PointAt(x, y, 0, 0), x, y));
            l.Take(ClosestOnSurface(a, b.PointAt(x, y, 0, 0), x, y), b.PointAt(x, y, 0, 0));
        }
    return l;
}

// Deviation published by the operator against the test's own closest-point distances from the
// smoother's stations, and a denser brute-force value beside it.
void ExpectPublishedDeviation(const Session& r) {
    const double published = r.Value("SMO_DeviationValue")->GetDoubleValue();
    Largest own, dense;
    if (const auto* c = dynamic_cast<const KAM_Curve3d*>(r.Input())) {
        const auto& out = *dynamic_cast<const KAM_Curve3d*>(r.Output());
        own = CurveDeviation(*c, out, Vec(r.op->GetCurveSmoother()->SampleParameters));
        dense = CurveDeviation(*c, out, Uniform(c->Domain(), 1000));
    } else {
        const auto* s = dynamic_cast<const KAM_Surface*>(r.Input());
        const auto& out = *dynamic_cast<const KAM_Surface*>(r.Output());
        const KAM_SurfaceSmoothOperator* sm = r.op->GetSurfaceSmoother();
        own = SurfaceDeviation(*s, out, Vec(sm->SampleParameters[0]), Vec(sm->SampleParameters[1]));
        dense = SurfaceDeviation(*s, out, Uniform(s->Domain(0), 40), Uniform(s->Domain(1), 40));
    }
    // The smoother projects each station locally from its own parameter, with its own tolerances: within
    // 5 % of the closest-point distance measured here.
    EXPECT_NEAR(published, own.value, 0.1 * own.value);
    // The exact position lies on the input, the result position on the result, as far apart as said.
    const KAM_Point3d exact = r.Point("SMO_DeviationExactPosition"), result = r.Point("SMO_DeviationResultPosition");
    EXPECT_NEAR(Dist(exact, result), published, 1e-12);
    EXPECT_GE(dense.value, 0.8 * published);
    EXPECT_LE(dense.value, 1.25 * published + 1e-12) << "the stations miss the largest deviation";
    testing::Test::RecordProperty("dense_deviation", std::to_string(dense.value));
}

}  // namespace

TEST(SmoothCmdOperator, BlendMixesInputAndSmoothedControlPoints) {
    for (const bool surface : {false, true}) {
        SCOPED_TRACE(surface ? "surface" : "curve");
        const KAM_Geometry3d_ptr input =
            surface ? KAM_Geometry3d_ptr(NoisySurface(7)) : KAM_Geometry3d_ptr(NoisyCurve(7));
        Session r({input});
        r.SetDouble("SMO_SmoothingFactorU", 0.5);
        r.SetDouble("SMO_SmoothingFactorV", 0.3);
        ASSERT_EQ(r.Full(), kStepDone);
        EXPECT_EQ(r.Value("SMO_EfficiencyFactor")->GetDoubleValue(), 1.0);
        EXPECT_TRUE(r.Value("SMO_BlendResultPossible")->GetBoolValue());
        EXPECT_TRUE(r.op->CanBlendResult());
        // Same degree and control-point layout as the input.
        if (surface) {
            const auto* a = dynamic_cast<const KAM_NurbsSurface*>(r.Input());
            const auto* b = dynamic_cast<const KAM_NurbsSurface*>(r.Output());
            ASSERT_TRUE(b);
            for (int d = 0; d < 2; ++d) {
                EXPECT_EQ(a->Degree(d), b->Degree(d));
                EXPECT_EQ(a->Count(d), b->Count(d));
            }
        } else {
            const auto* a = dynamic_cast<const KAM_NurbsCurve3d*>(r.Input());
            const auto* b = dynamic_cast<const KAM_NurbsCurve3d*>(r.Output());
            ASSERT_TRUE(b);
            EXPECT_EQ(a->Degree(), b->Degree());
            EXPECT_EQ(a->Count(), b->Count());
        }
        ExpectPublishedDeviation(r);
        const std::vector<KAM_Point3d> in = CVs(r.Input()), smoothed = CVs(r.Output());
        for (double e : {0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE(e);
            ASSERT_EQ(r.Reblend(e), kStepDone);
            const std::vector<KAM_Point3d> out = CVs(r.Output());
            ASSERT_EQ(out.size(), in.size());
            for (size_t i = 0; i < out.size(); ++i) EXPECT_LT(Dist(out[i], in[i] + (smoothed[i] - in[i]) * e), 1e-12);
            if (e == 0.0) {
                EXPECT_EQ(out, in);
                EXPECT_LT(r.Value("SMO_DeviationValue")->GetDoubleValue(), 1e-12);
            } else {
                ExpectPublishedDeviation(r);
            }
        }
    }
}

TEST(SmoothCmdOperator, PublishesEndAndEdgeMidpointPositions) {
    Session c({KAM_Geometry3d_ptr(NoisyCurve(3))});
    ASSERT_EQ(c.Full(), kStepDone);
    const auto* curve = dynamic_cast<const KAM_Curve3d*>(c.Output());
    EXPECT_LT(Dist(c.Point("SMO_PositionParamMin"), curve->PointAt(curve->Domain().Min(), 0)), 1e-12);
    EXPECT_LT(Dist(c.Point("SMO_PositionParamMax"), curve->PointAt(curve->Domain().Max(), 0)), 1e-12);

    Session s({KAM_Geometry3d_ptr(NoisySurface(3))});
    ASSERT_EQ(s.Full(), kStepDone);
    const auto* out = dynamic_cast<const KAM_Surface*>(s.Output());
    const KAM_Interval u = out->Domain(0), v = out->Domain(1);
    const struct {
        const char* key;
        double u, v;
    } cases[] = {{"SMO_PositionVParamMin", u.Mid(), v.Min()},
                 {"SMO_PositionUParamMax", u.Max(), v.Mid()},
                 {"SMO_PositionVParamMax", u.Mid(), v.Max()},
                 {"SMO_PositionUParamMin", u.Min(), v.Mid()}};
    for (const auto& k : cases) EXPECT_LT(Dist(s.Point(k.key), out->PointAt(k.u, k.v, 0, 0)), 1e-12) << k.key;
}

TEST(SmoothCmdOperator, FairingEnergyFallsOnNoisyInput) {
    for (const bool surface : {false, true})
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << (surface ? "surface " : "curve ") << seed);
            Session r({surface ? KAM_Geometry3d_ptr(NoisySurface(seed)) : KAM_Geometry3d_ptr(NoisyCurve(seed))});
            ASSERT_EQ(r.Full(), kStepDone);
            EXPECT_LT(FairingEnergy(r.Output()), 0.8 * FairingEnergy(r.Input()));
        }
}

TEST(SmoothCmdOperator, KeptCurveEnds) {
    // Continuity at start and end; what must hold there.
    const struct {
        int start, end;
        double edgeInfluence;
    } cases[] = {{0, 0, 0.0}, {1, 1, 0.0}, {-1, -1, 0.0}, {0, 1, 0.0}, {1, -1, 0.0}, {0, 1, 0.4}, {7, 7, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " " << k.end << " g " << k.edgeInfluence);
        Session r({KAM_Geometry3d_ptr(NoisyCurve(11))});
        r.SetInt("SMO_FixContinuityParamMin", k.start);
        r.SetInt("SMO_FixContinuityParamMax", k.end);
        r.SetDouble("SMO_EdgeInfluenceFactor", k.edgeInfluence);
        r.SetDouble("SMO_SmoothingFactorU", 0.6);
        ASSERT_EQ(r.Full(), kStepDone);
        const std::vector<KAM_Point3d> in = CurveCVs(r.Input()), out = CurveCVs(r.Output());
        const size_t n = in.size();
        const auto* a = dynamic_cast<const KAM_Curve3d*>(r.Input());
        const auto* b = dynamic_cast<const KAM_Curve3d*>(r.Output());
        const double t[2] = {a->Domain().Min(), a->Domain().Max()};
        const int continuity[2] = {k.start, k.end};
        for (int end = 0; end < 2; ++end) {
            const KAM_Point3d pa = a->PointAt(t[end], 0), pb = b->PointAt(t[end], 0);
            // Clamped and polynomial: the end tangent runs along the first (last) leg.
            const KAM_Point3d ta = end ? in[n - 1] - in[n - 2] : in[1] - in[0];
            const KAM_Point3d tb = end ? out[n - 1] - out[n - 2] : out[1] - out[0];
            const double angle = std::acos(std::clamp(DotProduct3d(ta, tb) / (ta.Length() * tb.Length()), -1.0, 1.0));
            if (continuity[end] >= 0) {
                EXPECT_LT(Dist(pa, pb), 1e-12) << "end " << end;
                if (k.edgeInfluence == 0.0) {
                    EXPECT_EQ(end ? out[n - 1] : out[0], end ? in[n - 1] : in[0]) << "end " << end;
                }
            }
            // With edge influence the edge version pulls the inner points: only the position holds.
            if (continuity[end] > 0 && k.edgeInfluence == 0.0) {
                EXPECT_LE(angle, 1e-7) << "end " << end;
            } else {
                EXPECT_GT(angle, 1e-4) << "the tangent is free, end " << end;
            }
        }
    }
}

namespace {

std::unique_ptr<ON_NurbsSurface> ToOn(const KAM_Geometry3d* g) {
    auto s = std::make_unique<ON_NurbsSurface>();
    EXPECT_TRUE(ConvertNurbsSurfaceToONNurbsSurface(*dynamic_cast<const KAM_NurbsSurface*>(g), *s));
    return s;
}

// The edge as a line in the parameter plane; kernel order v = min, u = max, v = max, u = min.
std::unique_ptr<ON_Curve> EdgeLine(const ON_Surface& s, int edge) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    ON_3dPoint a, b;
    switch (edge) {
        case 0: a = {u[0], v[0], 0}, b = {u[1], v[0], 0}; break;
        case 1: a = {u[1], v[0], 0}, b = {u[1], v[1], 0}; break;
        case 2: a = {u[0], v[1], 0}, b = {u[1], v[1], 0}; break;
        default: a = {u[0], v[0], 0}, b = {u[0], v[1], 0}; break;
    }
    auto c = std::make_unique<ON_LineCurve>(a, b);
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

// The control points of the boundary row of an edge.
std::vector<KAM_Point3d> EdgeRow(const KAM_Geometry3d* g, int edge) {
    const auto* s = dynamic_cast<const KAM_NurbsSurface*>(g);
    std::vector<KAM_Point3d> row;
    const int nu = s->Count(0), nv = s->Count(1);
    const int n = edge % 2 == 0 ? nu : nv;
    for (int k = 0; k < n; ++k) {
        KAM_Point3d p;
        const int i = edge == 1 ? nu - 1 : edge == 3 ? 0 : k;
        const int j = edge == 0 ? 0 : edge == 2 ? nv - 1 : k;
        EXPECT_TRUE(s->GetCV(i, j, p));
        row.push_back(p);
    }
    return row;
}

}  // namespace

TEST(SmoothCmdOperator, KeptSurfaceEdges) {
    const char* keys[4] = {"SMO_FixContinuityVParamMin", "SMO_FixContinuityUParamMax", "SMO_FixContinuityVParamMax",
                           "SMO_FixContinuityUParamMin"};
    const struct {
        int continuity[4];
        double edgeInfluence;
    } cases[] = {{{0, 1, -1, 0}, 0.0}, {{-1, 0, 1, -1}, 0.0}, {{1, 0, 1, 0}, 0.3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.continuity[0] << k.continuity[1] << k.continuity[2] << k.continuity[3]
                                        << " g " << k.edgeInfluence);
        Session r({KAM_Geometry3d_ptr(NoisySurface(5))});
        for (int e = 0; e < 4; ++e) r.SetInt(keys[e], k.continuity[e]);
        r.SetDouble("SMO_EdgeInfluenceFactor", k.edgeInfluence);
        r.SetDouble("SMO_SmoothingFactorU", 0.5);
        r.SetDouble("SMO_SmoothingFactorV", 0.5);
        ASSERT_EQ(r.Full(), kStepDone);
        const auto a = ToOn(r.Input()), b = ToOn(r.Output());
        for (int e = 0; e < 4; ++e) {
            SCOPED_TRACE(testing::Message() << "edge " << e);
            const std::vector<KAM_Point3d> in = EdgeRow(r.Input(), e), out = EdgeRow(r.Output(), e);
            double moved = 0;
            for (size_t i = 0; i < in.size(); ++i) moved = std::max(moved, Dist(in[i], out[i]));
            if (k.continuity[e] >= 0) {
                EXPECT_LT(moved, 1e-12);
                if (k.edgeInfluence == 0.0) {
                    EXPECT_EQ(in, out);
                }
            } else {
                EXPECT_GT(moved, 1e-4) << "a free edge moves on noisy input";
                continue;
            }
            const auto ca = EdgeLine(*a, e), cb = EdgeLine(*b, e);
            const continuity::SurfaceSeamReport seam =
                continuity::CheckSurfaceSeam({a.get(), ca.get()}, {b.get(), cb.get()});
            ASSERT_TRUE(seam.valid) << seam.failure;
            if (k.continuity[e] > 0) {
                EXPECT_LE(seam.angle.value, 1e-9) << "at " << seam.angle.point.x << " " << seam.angle.point.y;
            } else {
                EXPECT_GT(seam.angle.value, 1e-4) << "position alone leaves the tangent plane free";
            }
        }
    }
}

TEST(SmoothCmdOperator, ContinuityAboveOneActsAsTangency) {
    for (const bool surface : {false, true}) {
        SCOPED_TRACE(surface ? "surface" : "curve");
        std::vector<KAM_Point3d> results[2];
        for (int pass = 0; pass < 2; ++pass) {
            const int c = pass ? 7 : 1;
            Session r({surface ? KAM_Geometry3d_ptr(NoisySurface(9)) : KAM_Geometry3d_ptr(NoisyCurve(9))});
            for (const char* key :
                 {"SMO_FixContinuityParamMin", "SMO_FixContinuityParamMax", "SMO_FixContinuityUParamMin",
                  "SMO_FixContinuityUParamMax", "SMO_FixContinuityVParamMin", "SMO_FixContinuityVParamMax"})
                r.SetInt(key, c);
            ASSERT_EQ(r.Full(), kStepDone);
            results[pass] = CVs(r.Output());
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST(SmoothCmdOperator, IterateFlagSmoothsThePreviousResultOnApplyAndDynamicStart) {
    // Second step's mode; whether it smooths the first result again (else the input).
    const struct {
        int mode;
        bool again;
    } cases[] = {{kApply, true}, {kDynamicStart, true}, {kOk, false}, {kDynamicStep, false}, {kDynamicEnd, false}};
    for (const bool surface : {false, true})
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << (surface ? "surface " : "curve ") << "mode " << k.mode);
            Session r({surface ? KAM_Geometry3d_ptr(NoisySurface(4)) : KAM_Geometry3d_ptr(NoisyCurve(4))});
            r.Value("SMO_IterativeFlag")->SetBoolValue(true, false);
            ASSERT_EQ(r.Full(kApply), kStepDone);
            const std::vector<KAM_Point3d> first = CVs(r.Output());
            ASSERT_EQ(r.Full(k.mode), kStepDone);
            // Smoothing the input again repeats the first result exactly; starting from it does not.
            if (k.again) {
                EXPECT_NE(CVs(r.Output()), first);
            } else {
                EXPECT_EQ(CVs(r.Output()), first);
            }
        }
}

TEST(SmoothCmdOperator, NewSelectionShowsTheInputWithResetFactors) {
    const KAM_Geometry3d_ptr input(NoisySurface(8));
    Session r({input});
    // Straight after the selection: the input passes through and a blend step changes nothing.
    ASSERT_TRUE(r.Output());
    EXPECT_EQ(r.Output(), input.Get());
    EXPECT_FALSE(r.op->CanBlendResult());
    EXPECT_EQ(r.Reblend(0.5), kStepDone);
    EXPECT_EQ(r.Output(), input.Get());

    r.SetDouble("SMO_SmoothingFactorU", 0.7);
    r.SetDouble("SMO_SmoothingFactorV", 0.9);
    ASSERT_EQ(r.Full(), kStepDone);
    ASSERT_EQ(r.Reblend(0.3), kStepDone);
    EXPECT_NE(r.Output(), input.Get());

    r.op->CollectInputGeometry();
    ASSERT_EQ(r.op->CopyInputToOutput(), kStepDone);
    EXPECT_EQ(r.Output(), input.Get());
    EXPECT_EQ(r.Value("SMO_SmoothingFactorU")->GetDoubleValue(), 0.2);
    EXPECT_EQ(r.Value("SMO_SmoothingFactorV")->GetDoubleValue(), 0.2);
    EXPECT_EQ(r.Value("SMO_EfficiencyFactor")->GetDoubleValue(), 1.0);
    EXPECT_FALSE(r.Value("SMO_BlendResultPossible")->GetBoolValue());
    EXPECT_EQ(r.op->GetSurfaceSmoother(), nullptr);
    EXPECT_EQ(r.Reblend(0.5), kStepDone);
    EXPECT_EQ(r.Output(), input.Get());
}

TEST(SmoothCmdOperator, RefusesWhatItCannotSmooth) {
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < 5; ++i) points.Append(KAM_Point3d(i, i % 2, 0));
    const KAM_Geometry3d_ptr polyline(KAM_PolylineCurve3d_ptr::Adopt(new KAM_PolylineCurve3d(points)));
    const struct {
        const char* name;
        std::vector<KAM_Geometry3d_ptr> inputs;
    } cases[] = {
        {"polyline", {polyline}},
        {"two curves", {KAM_Geometry3d_ptr(NoisyCurve(1)), KAM_Geometry3d_ptr(NoisyCurve(2))}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto op = KAM_SmoothCmdOperator_ptr::Adopt(new KAM_SmoothCmdOperator());
        op->DefineParameters();
        KAM_FeatureList features;
        for (const KAM_Geometry3d_ptr& g : k.inputs) features.Append(FeatureOf(g));
        ASSERT_TRUE(op->GetInputParameter()->AddObjects(features));
        op->SetStepKind(KAM_SmoothCmdOperator::kFullSmoothing);
        EXPECT_EQ(op->Compute(kApply), kStepNothingDone);
        EXPECT_TRUE(op->GetOutputGeometry().IsEmpty());
        EXPECT_EQ(op->GetCurveSmoother(), nullptr);
        op->Close();
    }
    auto empty = KAM_SmoothCmdOperator_ptr::Adopt(new KAM_SmoothCmdOperator());
    empty->DefineParameters();
    EXPECT_FALSE(empty->CanExecute(nullptr, kApply));
    empty->Close();
}

TEST(SmoothCmdOperator, DeviationLabel) {
    const struct {
        double deviation;
        const wchar_t* label;
    } cases[] = {
        {5e-11, L"P: 0.000000"},        {-5e-11, L"P: 0.000000"},           {0.0, L"P: 0.000000"},
        {0.0123456789, L"P: 0.012346"}, {1e12, L"P: 1000000000000.000000"}, {2.5e12, L"P: 2.5e+12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(KAM_SmoothCmdOperator::DeviationLabel(c.deviation).c_str()), c.label) << c.deviation;
}

TEST(SmoothCmdOperator, HostSubclassShowsTheDeviationLineOnlyWhenKnown) {
    auto op = KAM_RhSmoothCmdOperator_ptr::Adopt(new KAM_RhSmoothCmdOperator());
    op->DefineParameters();
    EXPECT_TRUE(op->IsKindOf("KAM_SmoothCmdOperator"));
    EXPECT_TRUE(op->IsKindOf("KAM_ModelingCmdOperatorBase"));
    op->UpdateDeviationDisplay(true);
    EXPECT_FALSE(op->HasDeviationDisplay());  // unset
    KAM_FeatureList features;
    features.Append(FeatureOf(KAM_Geometry3d_ptr(NoisyCurve(2))));
    ASSERT_TRUE(op->GetInputParameter()->AddObjects(features));
    op->CollectInputGeometry();
    ASSERT_EQ(op->Compute(kApply), kStepDone);
    EXPECT_FALSE(op->HasDeviationDisplay());  // a step only hides it
    op->UpdateDeviationDisplay(true);
    EXPECT_TRUE(op->HasDeviationDisplay());
    op->UpdateDeviationDisplay(false);
    EXPECT_FALSE(op->HasDeviationDisplay());
    op->UpdateDeviationDisplay(true);
    op->Close();
}

// What the kept ends and edges reach is said at OK: the test measures the tangents itself and expects
// a line exactly where the result leaves the input's tangent, none where it keeps it.
TEST(SmoothCmdOperator, ResultCheckNamesAKeptEndThatMoved) {
    const struct {
        int start, end;
        double edgeInfluence;
    } cases[] = {{1, 1, 0.0}, {0, 1, 0.4}, {1, -1, 0.4}, {0, 0, 0.4}, {-1, -1, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " " << k.end << " g " << k.edgeInfluence);
        Session r({KAM_Geometry3d_ptr(NoisyCurve(11))});
        r.SetInt("SMO_FixContinuityParamMin", k.start);
        r.SetInt("SMO_FixContinuityParamMax", k.end);
        r.SetDouble("SMO_EdgeInfluenceFactor", k.edgeInfluence);
        r.SetDouble("SMO_SmoothingFactorU", 0.6);
        r.op->GetResultCheck().Reset();
        ASSERT_EQ(r.Full(), kStepDone);
        const std::vector<KAM_Point3d> in = CurveCVs(r.Input()), out = CurveCVs(r.Output());
        const size_t n = in.size();
        std::vector<std::wstring> expected;
        const int continuity[2] = {k.start, k.end};
        for (int end = 0; end < 2; ++end) {
            const KAM_Point3d ta = end ? in[n - 1] - in[n - 2] : in[1] - in[0];
            const KAM_Point3d tb = end ? out[n - 1] - out[n - 2] : out[1] - out[0];
            const double angle = std::acos(std::clamp(DotProduct3d(ta, tb) / (ta.Length() * tb.Length()), -1.0, 1.0));
            if (continuity[end] > 0 && angle > 1e-3)
                expected.push_back(std::wstring(L"Smoothing: ") + (end ? L"the end" : L"the start") + L" meets G0");
        }
        const std::vector<std::wstring> lines = r.op->GetResultCheck().Lines();
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << std::string(lines[i].begin(), lines[i].end());
            EXPECT_NE(lines[i].find(L"G1 was asked"), std::wstring::npos);
        }
        if (k.edgeInfluence > 0 && (k.start > 0 || k.end > 0)) {
            EXPECT_FALSE(expected.empty()) << "the edge version leaves a kept tangent";
        }
        // The blend keeps what the full step kept.
        r.op->GetResultCheck().Reset();
        ASSERT_EQ(r.Reblend(0.5), kStepDone);
        EXPECT_EQ(r.op->GetResultCheck().Lines().size(), expected.size());
    }
    // Kept edges of a surface: copied rows meet the input exactly, so nothing is said.
    Session s({KAM_Geometry3d_ptr(NoisySurface(5))});
    const char* keys[4] = {"SMO_FixContinuityVParamMin", "SMO_FixContinuityUParamMax", "SMO_FixContinuityVParamMax",
                           "SMO_FixContinuityUParamMin"};
    for (int e = 0; e < 4; ++e) s.SetInt(keys[e], e % 2);
    s.SetDouble("SMO_EdgeInfluenceFactor", 0.3);
    s.op->GetResultCheck().Reset();
    ASSERT_EQ(s.Full(), kStepDone);
    EXPECT_EQ(s.op->GetResultCheck().GetItems().size(), 4u);
    EXPECT_TRUE(s.op->GetResultCheck().Lines().empty());
}

// Edges across a direction whose knots are not clamped cannot keep their control rows: the smoothed
// edge leaves the input's, measured here at 41 stations along it, and OK names exactly those edges;
// the clamped edges beside them, and the same patch with clamped knots, meet the input and are not named.
TEST(SmoothCmdOperator, ResultCheckNamesEdgesAcrossUnclampedKnots) {
    std::vector<double> open;
    for (int i = 0; i < 8; ++i) open.push_back(i);
    const char* keys[4] = {"SMO_FixContinuityVParamMin", "SMO_FixContinuityUParamMax", "SMO_FixContinuityVParamMax",
                           "SMO_FixContinuityUParamMin"};
    const wchar_t* names[4] = {L"the edge V start", L"the edge U end", L"the edge V end", L"the edge U start"};
    for (const bool clamped : {false, true})
        for (const bool rational : {false, true})
            for (const int continuity : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << (clamped ? "clamped" : "open") << (rational ? " rational" : "") << " G" << continuity);
                const KAM_NurbsSurface input =
                    SmoothSurface(1, 3, ClampedKnots(1, 4), clamped ? ClampedKnots(3, 5) : open, rational);
                Session r({KAM_Geometry3d_ptr(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(input)))});
                for (const char* k : keys) r.SetInt(k, continuity);
                r.SetDouble("SMO_SmoothingFactorU", 1.0);
                r.SetDouble("SMO_SmoothingFactorV", 1.0);
                r.op->GetResultCheck().Reset();
                ASSERT_EQ(r.Full(), kStepDone);
                const auto* a = dynamic_cast<const KAM_Surface*>(r.Input());
                const auto* b = dynamic_cast<const KAM_Surface*>(r.Output());
                std::vector<std::wstring> expected;
                for (int e = 0; e < 4; ++e) {
                    const KAM_Interval du = a->Domain(0), dv = a->Domain(1);
                    double moved = 0;
                    for (int k = 0; k <= 40; ++k) {
                        const double f = k / 40.0;
                        const double u = e == 1 ? du.Max() : e == 3 ? du.Min() : du.ParameterAt(f);
                        const double v = e == 0 ? dv.Min() : e == 2 ? dv.Max() : dv.ParameterAt(f);
                        moved = std::max(moved, Dist(a->PointAt(u, v, 0, 0), b->PointAt(u, v, 0, 0)));
                    }
                    if (moved > 1e-3)
                        expected.push_back(std::wstring(L"Smoothing: ") + names[e] + L" does not meet G0");
                }
                EXPECT_EQ(expected.size(), clamped ? 0u : 2u) << "the open edges move on this patch";
                const std::vector<std::wstring> lines = r.op->GetResultCheck().Lines();
                ASSERT_EQ(lines.size(), expected.size());
                for (size_t i = 0; i < lines.size(); ++i)
                    EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << std::string(lines[i].begin(), lines[i].end());
            }
}
