// The Surface Approximation operator without the host: the degree pairs it tries, its reported
// deviation against the test's own brute-force measure, the deviation label's decimals, and stored
// settings outside the dialog's ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/approximation/surface_approximation_operator.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/commands/approximation/bspline_reference.h"
#include "tests/support/case_runner.h"
#include "tests/support/nurbs_builders.h"

namespace {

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

// The Bezier patch of these degrees over [0, 1]^2 whose control net is f(i / du, j / dv).
template <class F>
KAM_NurbsSurface_ptr Patch(int du, int dv, F f) {
    auto s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(du, dv, du + 1, dv + 1, false));
    for (int d = 0; d < 2; ++d) {
        const int p = d == 0 ? du : dv;
        std::vector<double> k(p, 0.0);
        k.insert(k.end(), p, 1.0);
        EXPECT_TRUE(s->Knots(d).SetKnots(k.data(), int(k.size())));
    }
    for (int i = 0; i <= du; ++i)
        for (int j = 0; j <= dv; ++j) EXPECT_TRUE(s->SetCV(i, j, f(double(i) / du, double(j) / dv)));
    EXPECT_TRUE(s->IsValid());
    return s;
}

// The largest distance from 32 x 32 samples of the reference to the result: the nearest of 32 x 32
// result samples, refined by alternating golden sections in u and v within the bracket around it.
// The rows of reference samples run on worker threads, each with its own copies of the surfaces (their
// evaluation keeps scratch space).
double BruteForceDeviation(const BsplineSurface& input, const BsplineSurface& result) {
    const int n = 31;
    std::vector<KAM_Point3d> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(result.At(result.U0() + (result.U1() - result.U0()) * i / n,
                                     result.V0() + (result.V1() - result.V0()) * j / n));
    std::vector<double> rowWorst(32, 0.0);
    kam_test::ForEachCase(32, [&](int a) {
        const BsplineSurface in(input), out(result);
        double worst = 0;
        for (int b = 0; b < 32; ++b) {
            const KAM_Point3d p =
                in.At(in.U0() + (in.U1() - in.U0()) * a / 31.0, in.V0() + (in.V1() - in.V0()) * b / 31.0);
            int best = 0;
            for (int k = 1; k < int(grid.size()); ++k)
                if (Dist(p, grid[k]) < Dist(p, grid[best])) best = k;
            const double hu = (out.U1() - out.U0()) / n, hv = (out.V1() - out.V0()) / n;
            double u = out.U0() + hu * (best / (n + 1)), v = out.V0() + hv * (best % (n + 1));
            double ulo = std::max(out.U0(), u - hu), uhi = std::min(out.U1(), u + hu);
            double vlo = std::max(out.V0(), v - hv), vhi = std::min(out.V1(), v + hv);
            const double g = 0.6180339887498949;
            // Golden sections keep the bracket end whose inner point is nearer; the inner point kept
            // is the next one's, so each step evaluates once.
            auto section = [&](double lo, double hi, auto at) {
                double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
                double f1 = Dist(p, at(x1)), f2 = Dist(p, at(x2));
                for (int it = 0; it < 24; ++it) {
                    if (f1 < f2)
                        hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = Dist(p, at(x1));
                    else
                        lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = Dist(p, at(x2));
                }
                return 0.5 * (lo + hi);
            };
            for (int round = 0; round < 3; ++round) {
                u = section(ulo, uhi, [&](double x) { return out.At(x, v); });
                v = section(vlo, vhi, [&](double x) { return out.At(u, x); });
            }
            worst = std::max(worst, std::min(Dist(p, out.At(u, v)), Dist(p, grid[best])));
        }
        rowWorst[a] = worst;
    });
    return *std::max_element(rowWorst.begin(), rowWorst.end());
}

class SurfaceApproximation {
public:
    explicit SurfaceApproximation(const KAM_NurbsSurface_ptr& reference) {
        op = KAM_SurfaceApproximationOperator_ptr::Adopt(new KAM_SurfaceApproximationOperator);
        op->DefineParameters();
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter("SrfApproxCurveSelection", p, true));
        EXPECT_TRUE(
            KAM_ObjListParameter_ptr(p)->AddObject(CreateFeatureFromGeometry(KAM_Geometry_ptr(reference)), false));
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    }
    KAM_NurbsSurface_ptr Result() const {
        const KAM_FeatureList& f = op->GetOutputFeatures();
        return f.GetCount() == 1 ? GetFeatureNurbsSurface(f[0]) : KAM_NurbsSurface_ptr();
    }
    KAM_SurfaceApproximationOperator_ptr op;
};

struct SurfaceCase {
    const char* name;
    KAM_NurbsSurface_ptr reference;
    int expectedU, expectedV;
    bool met, measure;
};

std::vector<SurfaceCase> SurfaceCases() {
    // Exact polynomial references: the first pair of the sequence (1, 1), (1, 2), (2, 3), (2, 3),
    // (3, 3) that holds them is the answer.
    const auto bilinear = [](double u, double v) { return KAM_Point3d(10 * u, 10 * v, 3 * u * v); };
    const auto bentInV = [](double u, double v) { return KAM_Point3d(10 * u, 10 * v, v == 0.5 ? 6.0 : 0.0); };
    const auto bentInU = [](double u, double v) { return KAM_Point3d(10 * u, 10 * v, u == 0.5 ? 6.0 : 0.0); };
    const auto wavy = [](double u, double v) {
        return KAM_Point3d(10 * u, 10 * v, 4 * std::sin(6 * u) * std::cos(5 * v));
    };
    return {
        {"bilinear", Patch(1, 1, bilinear), 1, 1, true, false},
        {"bent in v", Patch(1, 2, bentInV), 1, 2, true, false},
        {"bent in u", Patch(2, 1, bentInU), 2, 3, true, true},
        {"wavy quartic", Patch(4, 4, wavy), 3, 3, false, true},
    };
}

TEST(SurfaceApproximationOperator, DegreePairsOfTheSequence) {
    for (const SurfaceCase& c : SurfaceCases()) {
        SCOPED_TRACE(c.name);
        SurfaceApproximation a(c.reference);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const KAM_NurbsSurface_ptr result = a.Result();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Degree(0), c.expectedU);
        EXPECT_EQ(result->Degree(1), c.expectedV);
        EXPECT_EQ(result->Count(0), c.expectedU + 1);
        EXPECT_EQ(result->Count(1), c.expectedV + 1);
        const double reported = a.Value("SrfApproxDeviationValue")->GetDoubleValue();
        EXPECT_EQ(reported <= 0.1, c.met) << reported;
    }
}

TEST(SurfaceApproximationOperator, ReportedDeviationMatchesBruteForce) {
    for (const SurfaceCase& c : SurfaceCases()) {
        if (!c.measure) continue;
        SCOPED_TRACE(c.name);
        SurfaceApproximation a(c.reference);
        ASSERT_EQ(a.op->Execute(0), kStepDone);
        const KAM_NurbsSurface_ptr result = a.Result();
        ASSERT_TRUE(result);
        const double reported = a.Value("SrfApproxDeviationValue")->GetDoubleValue();
        const double measured = BruteForceDeviation(BsplineSurface(*c.reference), BsplineSurface(*result));
        EXPECT_GE(reported, measured * (1 - 1e-6) - 1e-7) << "measured " << measured;
        EXPECT_LE(reported, std::max(measured * 1.01, measured + 1e-7)) << "measured " << measured;
    }
}

// A step with nothing changed since the last answers that fit again; a changed reference or setting
// is fitted anew. Every step outputs a surface of its own.
TEST(SurfaceApproximationOperator, ARepeatedStepFollowsItsInputAndSettings) {
    const std::vector<SurfaceCase> cases = SurfaceCases();
    const SurfaceCase &bilinear = cases[0], &bentInV = cases[1];
    SurfaceApproximation a(bilinear.reference);
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    const KAM_NurbsSurface_ptr first = a.Result();
    ASSERT_TRUE(first);
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    ASSERT_TRUE(a.Result());
    EXPECT_NE(a.Result().Get(), first.Get()) << "each step outputs its own surface";
    EXPECT_TRUE(a.Result()->IsEqual(*first, 0.0));
    // Another reference.
    KAM_ParameterBase_ptr p;
    ASSERT_TRUE(a.op->GetParameterList()->FindParameter("SrfApproxCurveSelection", p, true));
    KAM_ObjListParameter_ptr(p)->Clear(false);
    ASSERT_TRUE(
        KAM_ObjListParameter_ptr(p)->AddObject(CreateFeatureFromGeometry(KAM_Geometry_ptr(bentInV.reference)), false));
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    ASSERT_TRUE(a.Result());
    EXPECT_EQ(a.Result()->Degree(1), 2);
    EXPECT_LE(a.Value("SrfApproxDeviationValue")->GetDoubleValue(), 0.1);
    // A lower degree bound: the bend cannot be held any more.
    a.Value("SrfApproxMaxDegree_V")->SetIntValue(1, false);
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    ASSERT_TRUE(a.Result());
    EXPECT_EQ(a.Result()->Degree(1), 1);
    EXPECT_GT(a.Value("SrfApproxDeviationValue")->GetDoubleValue(), 0.1);
}

TEST(SurfaceApproximationOperator, DeviationLabelDecimals) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {{0.00004, L"Max 0.00004"},   {0.0000004, L"Max 0.000000"}, {0.00000004, L"Max 0.0000"},
                 {0.1234567, L"Max 0.1235"},  {0.0, L"Max 0.0000"},         {0.000123, L"Max 0.0001"},
                 {0.0000123, L"Max 0.00001"}, {2.5, L"Max 2.5000"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(KAM_SurfaceApproximationOperator::DeviationLabel(c.value).c_str()), c.text) << c.value;
}

TEST(SurfaceApproximationOperator, StoredSettingsOutsideTheRangesAreClamped) {
    SurfaceApproximation a(Patch(2, 2, [](double u, double v) { return KAM_Point3d(u, v, u * v); }));
    a.Value("SrfApproxMaxDegree_U")->SetIntValue(0, false);
    a.Value("SrfApproxMaxDegree_V")->SetIntValue(99, false);
    a.Value("SrfApproxMaxDeviation")->SetDoubleValue(-1.0, false);
    a.Value("SrfApproxDiscMethod")->SetIntValue(9, false);
    EXPECT_EQ(a.op->MaxDegreeU(), 1);
    EXPECT_EQ(a.op->MaxDegreeV(), 32);
    EXPECT_EQ(a.op->MaxDeviation(), 0.001);
    EXPECT_EQ(a.op->DiscMethod(), 2);
    a.Value("SrfApproxMaxDegree_V")->SetIntValue(0, false);
    ASSERT_EQ(a.op->Execute(0), kStepDone);
    ASSERT_TRUE(a.Result());
    EXPECT_EQ(a.Result()->Degree(0), 1);
    EXPECT_EQ(a.Result()->Degree(1), 1);
}

TEST(SurfaceApproximationOperator, NoReferenceAnswersNothingDone) {
    auto op = KAM_SurfaceApproximationOperator_ptr::Adopt(new KAM_SurfaceApproximationOperator);
    op->DefineParameters();
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
}

}  // namespace
