// The Curve Approximation operator without the host: deviation reported against the test's own
// brute-force measure, the degree chosen, knots made from split points, the arc-length mapping, the
// seam of a closed input, the cut of the result, and stored settings outside the dialog's ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "commands/approximation/curve_approximation_operator.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/tool_parameter_access.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_strip.h"
#include "tests/commands/approximation/bspline_reference.h"
#include "tests/support/case_runner.h"
#include "tests/support/nurbs_builders.h"

namespace {

// Features of free kernel geometry, as the host bindings make them.
class ConverterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    void TearDown() override { SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr()); }
};
const ::testing::Environment* const kConverter = ::testing::AddGlobalTestEnvironment(new ConverterEnvironment);

double Dist(const KAM_Point3d& a, const KAM_Point3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The distance from p to the curve: the nearest of dense samples, refined by golden sections in the
// bracket around it (and around the runners-up, so that a second branch is not missed).
double DistanceToCurve(const KAM_Point3d& p, const Bspline& c, const std::vector<double>& ts,
                       const std::vector<KAM_Point3d>& samples) {
    std::vector<int> order(samples.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::partial_sort(order.begin(), order.begin() + 3, order.end(),
                      [&](int a, int b) { return Dist(p, samples[a]) < Dist(p, samples[b]); });
    double best = Dist(p, samples[order[0]]);
    for (int k = 0; k < 3; ++k) {
        const int i = order[k];
        double a = ts[std::max(i - 1, 0)], b = ts[std::min(i + 1, int(ts.size()) - 1)];
        const double g = 0.6180339887498949;
        for (int it = 0; it < 45; ++it) {
            const double x1 = b - g * (b - a), x2 = a + g * (b - a);
            if (Dist(p, c.At(x1)) < Dist(p, c.At(x2)))
                b = x2;
            else
                a = x1;
        }
        best = std::min(best, Dist(p, c.At(0.5 * (a + b))));
    }
    return best;
}

// The largest distance from the input to the pieces: 20 samples per input span, at least 1000.
double BruteForceDeviation(const Bspline& input, const std::vector<Bspline>& pieces) {
    std::vector<std::vector<double>> ts(pieces.size());
    std::vector<std::vector<KAM_Point3d>> samples(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k)
        for (int i = 0; i <= 800; ++i) {
            const double t = pieces[k].T0() + (pieces[k].T1() - pieces[k].T0()) * i / 800.0;
            ts[k].push_back(t);
            samples[k].push_back(pieces[k].At(t));
        }
    const int spans = int(input.points.size()) - input.degree;
    const int n = std::max(1000, 20 * spans);
    double worst = 0;
    for (int i = 0; i <= n; ++i) {
        const KAM_Point3d p = input.At(input.T0() + (input.T1() - input.T0()) * i / n);
        double d = 1e300;
        for (size_t k = 0; k < pieces.size(); ++k) d = std::min(d, DistanceToCurve(p, pieces[k], ts[k], samples[k]));
        worst = std::max(worst, d);
    }
    return worst;
}

class Approximation {
public:
    Approximation() {
        op = KAM_CurveApproximationOperator_ptr::Adopt(new KAM_CurveApproximationOperator);
        op->DefineParameters();
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    }
    void Input(const KAM_NurbsCurve3d_ptr& curve) {
        KAM_ParameterBase_ptr p;
        ASSERT_TRUE(op->GetParameterList()->FindParameter("CurveSelection", p, true));
        KAM_ObjListParameter_ptr list(p);
        ASSERT_TRUE(list->AddObject(CreateFeatureFromGeometry(KAM_Geometry_ptr(curve)), false));
        Value("SolitaryCurve")->SetBoolValue(list->GetCount() == 1, false);
    }
    void Split(const KAM_Point3d& at, int continuity) {
        KAM_ParameterBase_ptr p;
        ASSERT_TRUE(op->GetParameterList()->FindParameter("CA_ToolArray", p, true));
        KAM_ParameterArray_ptr array(p);
        KAM_ParameterList_ptr element;
        element = array->AddNewElement(array->GetElementCount() + 1);
        ASSERT_TRUE(element);
        KAM_PointToolParameterAccess access(element);
        ASSERT_TRUE(access.GetToolPosition());
        access.GetToolPosition()->SetPointValue(at, false);
        KAM_Array<int> c = Value("CA_Continuity")->GetIntListValue();
        c.Append(continuity);
        Value("CA_Continuity")->SetIntListValue(c, false);
    }
    std::vector<Bspline> Pieces() const {
        std::vector<Bspline> out;
        const KAM_FeatureList& f = op->GetOutputFeatures();
        for (int i = 0; i < f.GetCount(); ++i) {
            KAM_NurbsCurve3d_ptr c = GetFeatureNurbsCurve3d(f[i]);
            EXPECT_TRUE(c);
            if (c) out.emplace_back(*c);
        }
        return out;
    }
    KAM_CurveApproximationOperator_ptr op;
};

KAM_NurbsCurve3d_ptr Wave() {
    return Nurbs(5, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2},
                 {{0, 0, 0}, {2, 3, 0}, {4, -3, 0}, {6, 3, 1}, {8, -3, 0}, {10, 2, 0}, {12, 0, 0}});
}

KAM_NurbsCurve3d_ptr RandomCurve(unsigned seed, int degree, int spans) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<KAM_Point3d> pts;
    for (int i = 0; i < degree + spans; ++i) pts.emplace_back(2.0 * i + u(rng), u(rng), u(rng));
    return Nurbs(degree, ClampedKnots(degree, spans), pts);
}

TEST(CurveApproximationOperator, ReportedDeviationMatchesBruteForce) {
    struct Case {
        const char* name;
        KAM_NurbsCurve3d_ptr input;
        int maxDegree;
        double maxDeviation;
        bool split;
    };
    const Case cases[] = {
        {"wave, cubic", Wave(), 3, 0.1, false},
        {"wave, quintic", Wave(), 5, 0.001, false},
        {"wave, line", Wave(), 1, 0.1, false},
        {"random 11", RandomCurve(11, 3, 6), 4, 0.01, false},
        {"random 12 with splits", RandomCurve(12, 4, 5), 3, 0.001, true},
        {"random 13", RandomCurve(13, 2, 8), 9, 0.001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approximation a;
        a.Input(c.input);
        a.Value("CA_MaxDegree")->SetIntValue(c.maxDegree, false);
        a.Value("CA_MaxDeviation")->SetDoubleValue(c.maxDeviation, false);
        const Bspline input(*c.input);
        if (c.split) {
            a.Split(input.At(input.T0() + 0.3 * (input.T1() - input.T0())), 0);
            a.Split(input.At(input.T0() + 0.7 * (input.T1() - input.T0())), 1);
        }
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const std::vector<Bspline> pieces = a.Pieces();
        ASSERT_FALSE(pieces.empty());
        const double reported = a.Value("CA_DeviationValue")->GetDoubleValue();
        const double measured = BruteForceDeviation(input, pieces);
        EXPECT_GE(reported, measured * (1 - 1e-9) - 1e-9) << "measured " << measured;
        EXPECT_LE(reported, std::max(measured * 1.01, measured + 1e-7)) << "measured " << measured;
        // The reported points are where the deviation occurs.
        KAM_Point3d e, r;
        a.Value("CA_DeviationExactPosition")->GetPointValue(e);
        a.Value("CA_DeviationResultPosition")->GetPointValue(r);
        EXPECT_NEAR(Dist(e, r), reported, 1e-6 + 1e-6 * reported);
    }
}

TEST(CurveApproximationOperator, ReportedDeviationMatchesBruteForceOnSeededCurves) {
    // Neighbours of the table above: other shapes, degrees, spans and maxima, rational inputs, the
    // three ways of placing the samples, and fits far from their input (a low degree on many
    // spans), where the samples' feet within their windows are not the nearest points. The
    // deviation is the larger of the two one-sided brute forces.
    // Seeds 4 to 13 under make test (12 is a fit far from its input), 0 to 47 with KAM_TEST_LONG=1.
    const int first = kam_test::LongRun() ? 0 : 4, end = kam_test::LongRun() ? 48 : 14;
    for (int seed = first; seed < end; ++seed) {
        std::mt19937 rng(unsigned(3100 + seed));
        // Every other seed a fit far from its input: many spans for a single span of low degree.
        const bool far = seed % 4 < 2;
        const int degree = 2 + int(rng() % 4), spans = far ? 5 + int(rng() % 4) : 1 + int(rng() % 7);
        const int maxDegree = far ? 2 + int(rng() % 3) : 1 + int(rng() % 9);
        const double maxima[] = {0.001, 0.01, 0.1};
        const double maxDeviation = maxima[rng() % 3];
        const int method = seed % 3;
        KAM_NurbsCurve3d_ptr curve = RandomCurve(unsigned(seed), degree, spans);
        if (seed % 2 == 1) {
            std::uniform_real_distribution<double> weight(0.5, 2.0);
            ASSERT_TRUE(curve->Engine().SetRational(true));
            for (int i = 0; i < curve->Count(); ++i) ASSERT_TRUE(curve->Engine().SetWeight(i, weight(rng)));
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed << " degree " << degree << " spans " << spans
                                        << " max degree " << maxDegree << " max deviation " << maxDeviation
                                        << " method " << method << (seed % 2 == 1 ? " rational" : ""));
        Approximation a;
        a.Input(curve);
        a.Value("CA_MaxDegree")->SetIntValue(maxDegree, false);
        a.Value("CA_MaxDeviation")->SetDoubleValue(maxDeviation, false);
        a.Value("CA_DiscMethod")->SetIntValue(method, false);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const std::vector<Bspline> pieces = a.Pieces();
        ASSERT_FALSE(pieces.empty());
        const Bspline input(*curve);
        double measured = BruteForceDeviation(input, pieces);
        for (const Bspline& piece : pieces) measured = std::max(measured, BruteForceDeviation(piece, {input}));
        const double reported = a.Value("CA_DeviationValue")->GetDoubleValue();
        EXPECT_GE(reported, measured * (1 - 1e-6) - 1e-9) << "measured " << measured;
        EXPECT_LE(reported, std::max(measured * 1.01, measured + 1e-7)) << "measured " << measured;
        KAM_Point3d e, r;
        a.Value("CA_DeviationExactPosition")->GetPointValue(e);
        a.Value("CA_DeviationResultPosition")->GetPointValue(r);
        EXPECT_NEAR(Dist(e, r), reported, 1e-6 + 1e-6 * reported);
    }
}

TEST(CurveApproximationOperator, TakesTheFirstDegreeThatMeetsTheDeviation) {
    // The result's degree d meets the maximum deviation and d - 1 does not (run again capped at d - 1);
    // a cap below the first good degree returns the cap's fit with its deviation above the maximum.
    const struct {
        unsigned seed;
        int inputDegree, spans, maxDegree;
        double maxDeviation;
    } cases[] = {
        {21, 3, 1, 9, 0.05}, {22, 4, 1, 9, 0.05}, {23, 5, 1, 9, 0.05}, {24, 3, 2, 9, 0.2}, {25, 5, 1, 2, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        auto run = [&](int maxDegree, int& degree, double& deviation) {
            Approximation a;
            a.Input(RandomCurve(c.seed, c.inputDegree, c.spans));
            a.Value("CA_MaxDegree")->SetIntValue(maxDegree, false);
            a.Value("CA_MaxDeviation")->SetDoubleValue(c.maxDeviation, false);
            ASSERT_EQ(a.op->Execute(0), kStepDone);
            const std::vector<Bspline> pieces = a.Pieces();
            ASSERT_EQ(pieces.size(), 1u);
            degree = pieces[0].degree;
            deviation = a.Value("CA_DeviationValue")->GetDoubleValue();
            EXPECT_EQ(a.op->ResultDegree(), degree);
        };
        int degree = 0;
        double deviation = 0;
        run(c.maxDegree, degree, deviation);
        if (degree < c.maxDegree) EXPECT_LE(deviation, c.maxDeviation);
        if (deviation > c.maxDeviation) EXPECT_EQ(degree, c.maxDegree);
        if (degree > 1) {
            int lower = 0;
            double lowerDeviation = 0;
            run(degree - 1, lower, lowerDeviation);
            EXPECT_EQ(lower, degree - 1);
            EXPECT_GT(lowerDeviation, c.maxDeviation);
        }
    }
}

TEST(CurveApproximationOperator, SplitContinuityGivesKnotMultiplicity) {
    // Degree 3 throughout: continuity c gives multiplicity max(3 - c, 1) at the split's parameter.
    const KAM_NurbsCurve3d_ptr wave = Wave();
    const Bspline input(*wave);
    const double t = 0.8;
    for (int continuity = 0; continuity <= 3; ++continuity) {
        SCOPED_TRACE(continuity);
        Approximation a;
        a.Input(wave);
        a.Value("CA_MaxDegree")->SetIntValue(3, false);
        a.Value("CA_MaxDeviation")->SetDoubleValue(0.001, false);
        a.Value("CA_SingleCurve")->SetBoolValue(true, false);
        a.Split(input.At(t), continuity);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const std::vector<Bspline> pieces = a.Pieces();
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].degree, 3);
        EXPECT_EQ(pieces[0].Multiplicity(t), std::max(3 - continuity, 1));
    }
}

TEST(CurveApproximationOperator, ArcLengthPutsTheSplitAtTheLengthFraction) {
    // A straight line along x whose speed varies from span to span: ten quadratic spans whose
    // control points grow like i^2.5. The split at half the length lies elsewhere in the own parameter.
    std::vector<KAM_Point3d> pts;
    for (int i = 0; i < 12; ++i) pts.emplace_back(std::pow(double(i), 2.5), 0, 0);
    const KAM_NurbsCurve3d_ptr line = Nurbs(2, ClampedKnots(2, 10), pts);
    const Bspline input(*line);
    const double half = 0.5 * input.At(10).x;
    double lo = 0, hi = 10;
    for (int it = 0; it < 100; ++it) (input.At(0.5 * (lo + hi)).x < half ? lo : hi) = 0.5 * (lo + hi);
    const double own = 0.5 * (lo + hi);
    ASSERT_GT(std::fabs(own - 5.0), 0.5);
    const struct {
        int method;
        double expected, tolerance;
    } cases[] = {{0, own, 1e-6}, {1, 5.0, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Approximation a;
        a.Input(line);
        a.Value("CA_DiscMethod")->SetIntValue(c.method, false);
        a.Value("CA_MaxDegree")->SetIntValue(2, false);
        a.Value("CA_MaxDeviation")->SetDoubleValue(0.001, false);
        a.Value("CA_SingleCurve")->SetBoolValue(true, false);
        a.Split(KAM_Point3d(half, 0, 0), 0);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const std::vector<Bspline> pieces = a.Pieces();
        ASSERT_EQ(pieces.size(), 1u);
        std::vector<double> interior;
        for (size_t i = pieces[0].degree; i + pieces[0].degree < pieces[0].knots.size(); ++i)
            if (pieces[0].knots[i] > pieces[0].T0() && pieces[0].knots[i] < pieces[0].T1())
                interior.push_back(pieces[0].knots[i]);
        ASSERT_FALSE(interior.empty());
        EXPECT_NEAR(interior.front(), c.expected, c.tolerance);
    }
}

TEST(CurveApproximationOperator, ClosedInputTakesItsSeamAtTheOnlySplitPoint) {
    // A closed cubic loop (first and last control points equal), one split point half way round.
    const KAM_NurbsCurve3d_ptr loop =
        Nurbs(3, ClampedKnots(3, 4),
              {{10, 0, 0}, {10, 8, 0}, {-2, 10, 0}, {-10, 0, 0}, {-2, -10, 0}, {10, -8, 0}, {10, 0, 0}});
    const Bspline input(*loop);
    const KAM_Point3d seam = input.At(2.0);
    Approximation a;
    a.Input(loop);
    a.Value("CA_MaxDeviation")->SetDoubleValue(0.05, false);
    a.Value("CA_MaxDegree")->SetIntValue(5, false);
    a.Split(seam, 0);
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    const std::vector<Bspline> pieces = a.Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    const double deviation = a.Value("CA_DeviationValue")->GetDoubleValue();
    EXPECT_LT(Dist(pieces[0].At(pieces[0].T0()), seam), deviation + 1e-6);
    EXPECT_LT(Dist(pieces[0].At(pieces[0].T1()), seam), deviation + 1e-6);
    EXPECT_GT(Dist(pieces[0].At(pieces[0].T0()), KAM_Point3d(10, 0, 0)), 5.0);
}

TEST(CurveApproximationOperator, KSplitsWithoutJoinGiveKPlusOneCurvesThatMeet) {
    const KAM_NurbsCurve3d_ptr wave = Wave();
    const Bspline input(*wave);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        Approximation a;
        a.Input(wave);
        for (int i = 1; i <= k; ++i) a.Split(input.At(2.0 * i / (k + 1)), 1);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const std::vector<Bspline> pieces = a.Pieces();
        ASSERT_EQ(int(pieces.size()), k + 1);
        for (int i = 0; i + 1 <= k; ++i)
            EXPECT_LT(Dist(pieces[i].At(pieces[i].T1()), pieces[i + 1].At(pieces[i + 1].T0())), 1e-9);
        EXPECT_LT(Dist(pieces.front().At(pieces.front().T0()), input.At(0)), 1e-6);
        EXPECT_LT(Dist(pieces.back().At(pieces.back().T1()), input.At(2)), 1e-6);
    }
}

TEST(CurveApproximationOperator, StoredSettingsOutsideTheRangesAreClamped) {
    const struct {
        int degree;
        double deviation;
        int method;
        int expectedDegree;
        double expectedDeviation;
        int expectedMethod;
    } cases[] = {
        {0, 0.0, -1, 1, 0.001, 0}, {-4, -2.0, 3, 1, 0.001, 2}, {50, 1e9, 7, 9, 100.0, 2}, {3, 0.5, 1, 3, 0.5, 1}};
    for (const auto& c : cases) {
        Approximation a;
        a.Input(Wave());
        a.Value("CA_MaxDegree")->SetIntValue(c.degree, false);
        a.Value("CA_MaxDeviation")->SetDoubleValue(c.deviation, false);
        a.Value("CA_DiscMethod")->SetIntValue(c.method, false);
        EXPECT_EQ(a.op->MaxDegree(), c.expectedDegree);
        EXPECT_EQ(a.op->MaxDeviation(), c.expectedDeviation);
        EXPECT_EQ(a.op->DiscMethod(), c.expectedMethod);
        // Degree 0 stored still fits (at degree 1), never degree 0.
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        for (const Bspline& p : a.Pieces()) EXPECT_GE(p.degree, 1);
    }
}

TEST(CurveApproximationOperator, NothingToFitAnswersNothingDone) {
    Approximation a;
    EXPECT_EQ(a.op->Execute(0), kStepNothingDone);
    EXPECT_EQ(a.Value("CA_DeviationValue")->GetDoubleValue(), KAM_UNSET_VALUE);
    EXPECT_TRUE(a.op->GetOutputFeatures().IsEmpty());
}

TEST(CurveApproximationOperator, CollinearPolylineVerticesAreDropped) {
    KAM_ObjectArray<KAM_Strip_ptr> in, out;
    in.Append(KAM_Strip_ptr::Adopt(new KAM_CurveStrip(
        KAM_Curve3d_ptr(Nurbs(1, {0, 1, 2, 3, 4}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}})))));
    ConvertPolylineStrips(in, out);
    ASSERT_EQ(out.GetCount(), 1);
    KAM_NurbsCurve3d_ptr c = out[0]->GetNurbsCurve();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Count(), 3);
    // Chord-length parameters from 0.
    EXPECT_DOUBLE_EQ(c->Domain().Min(), 0.0);
    EXPECT_DOUBLE_EQ(c->Domain().Max(), 5.0);
}

}  // namespace
